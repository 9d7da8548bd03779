// The driver's access to the device's file system, beside the device runtime.
#include "sim/device/device.h"
#include "sim/driver/driver.h"

namespace sim {

bool Driver::WriteDeviceFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const auto lock = Lock();
    return device_.Files().WriteWhole(Widen(path), bytes);
}

std::optional<std::vector<std::uint8_t>> Driver::ReadDeviceFile(const std::string& path) const {
    const auto lock = Lock();
    return device_.Files().ReadWhole(Widen(path));
}

bool Driver::DeviceFileExists(const std::string& path) const {
    const auto lock = Lock();
    return device_.Files().IsFile(Widen(path));
}

}  // namespace sim
