// What it means for each platform operation the program calls to fail, as the platform
// documents it: the result the caller gets and the last error (for the registry, the error is
// the result and the last error is left alone). The sweep makes each call fail this way.
#pragma once

#include <cstdint>
#include <string_view>

namespace sweep {

struct PlatformFailure {
    const char* function;
    // What the caller gets back; null for an operation that has no failure to give (no
    // result, or no result that means failure).
    const char* result;
    std::uint32_t lastError;
};

// The row of `function`, or null when the table has none.
const PlatformFailure* FailureOf(std::string_view function);

// Whether the operation can fail at all.
inline bool CanFail(const PlatformFailure& failure) {
    return failure.result != nullptr;
}

}  // namespace sweep
