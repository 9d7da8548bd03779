// The device runtime's stream and random functions, under the names the program calls.
// This file sees the device's declarations, so it must not include the host's C library.
#undef PLATFORM_HOST_SIDE
#include "platform.h"
#include "sim/api/runtime_bridge.h"

struct DeviceFile {};

FILE* fopen(const char* path, const char* mode) {
    return static_cast<FILE*>(sim::runtime::OpenFile(path, mode));
}

std::size_t fwrite(const void* data, std::size_t size, std::size_t count, FILE* file) {
    return sim::runtime::WriteFile(data, size, count, file);
}

int fclose(FILE* file) {
    return sim::runtime::CloseFile(file);
}

int rand() {
    std::uint32_t* state = sim::runtime::RandState();
    *state = *state * 214013u + 2531011u;
    return static_cast<int>((*state >> 16) & 0x7FFF);
}
