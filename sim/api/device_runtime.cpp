// The device runtime's stream and random functions, which the program reaches under the
// platform's names.
#include "platform.h"
#include "sim/api/runtime_bridge.h"

namespace device_runtime {

std::FILE* fopen(const char* path, const char* mode) {
    return static_cast<std::FILE*>(sim::runtime::OpenFile(path, mode));
}

std::size_t fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file) {
    return sim::runtime::WriteFile(data, size, count, file);
}

int fclose(std::FILE* file) {
    return sim::runtime::CloseFile(file);
}

int rand() {
    std::uint32_t* state = sim::runtime::RandState();
    *state = *state * 214013u + 2531011u;
    return static_cast<int>((*state >> 16) & kRandMax);
}

}  // namespace device_runtime
