// The driver's access to the device's file system, beside the device runtime.
#include "sim/device/device.h"
#include "sim/driver/driver.h"

namespace sim {

bool Driver::WriteDeviceFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.files.WriteWhole(Widen(path), bytes);
}

std::optional<std::vector<std::uint8_t>> Driver::ReadDeviceFile(const std::string& path) const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.files.ReadWhole(Widen(path));
}

bool Driver::DeviceFileExists(const std::string& path) const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.files.IsFile(Widen(path));
}

}  // namespace sim
