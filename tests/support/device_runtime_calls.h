// The device runtime's stream functions for test code, which sees the host's C library and
// so cannot declare them under their own names.
#pragma once

#include <cstddef>

namespace quorvel_test {

struct DeviceStream;

DeviceStream* DeviceFopen(const char* path, const char* mode);
std::size_t DeviceFwrite(const void* data, std::size_t size, std::size_t count,
                         DeviceStream* stream);
int DeviceFclose(DeviceStream* stream);

}  // namespace quorvel_test
