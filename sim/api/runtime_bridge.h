// What the device runtime's C functions reach in the device. Plain types only: the file
// that defines those functions cannot see the host's C library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim::runtime {

std::uint32_t* RandState();  // of the calling device thread
void* OpenFile(const char* path, const char* mode);
std::size_t WriteFile(const void* data, std::size_t size, std::size_t count, void* file);
int CloseFile(void* file);

}  // namespace sim::runtime
