// Sees the device's declarations, like the program does, so it must not include the host's
// C library.
#undef PLATFORM_HOST_SIDE
#include "support/device_runtime_calls.h"

#include "platform.h"

namespace quorvel_test {

DeviceStream* DeviceFopen(const char* path, const char* mode) {
    return reinterpret_cast<DeviceStream*>(fopen(path, mode));
}

std::size_t DeviceFwrite(const void* data, std::size_t size, std::size_t count,
                         DeviceStream* stream) {
    return fwrite(data, size, count, reinterpret_cast<FILE*>(stream));
}

int DeviceFclose(DeviceStream* stream) {
    return fclose(reinterpret_cast<FILE*>(stream));
}

}  // namespace quorvel_test
