// Makes chosen platform operations fail, so that tests can walk the program's error paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct FaultSpec {
    std::string function;     // e.g. "LoadStringW"
    std::uint32_t pid = 0;    // 0: any process
    int skip = 0;             // calls that still succeed before the first failure
    int times = -1;           // failures to give; -1: every call from then on
    std::uint32_t error = 0;  // last error to set; 0: the operation's usual one
    // Nonzero: the call does not fail but is slowed down by this long, as a busy device would
    // slow it, and then does what it always does.
    std::uint32_t delayMs = 0;
    // Set: the call does not fail either; it does what it always does and then leaves this last
    // error behind in place of its own, as an error of an earlier call stays where a platform
    // sets none on success.
    std::optional<std::uint32_t> leavesError = std::nullopt;
};

struct FaultOutcome {
    std::uint32_t error = 0;
    std::uint32_t delayMs = 0;
    std::optional<std::uint32_t> leavesError = std::nullopt;
};

// Not synchronised: the device calls it under its lock.
class FaultInjector {
  public:
    void Add(FaultSpec rule) { faults_.push_back(Active{std::move(rule)}); }
    void Clear() { faults_.clear(); }
    // Whether a fault applies to this call: its error code (0 when none was chosen), its delay
    // or the last error it leaves.
    std::optional<FaultOutcome> Check(const char* function, std::uint32_t pid);

  private:
    struct Active {
        FaultSpec rule;
        int seen = 0;
        int given = 0;
    };
    std::vector<Active> faults_;
};

}  // namespace sim
