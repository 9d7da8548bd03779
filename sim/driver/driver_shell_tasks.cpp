#include "sim/device/device.h"
#include "sim/driver/driver.h"
#include "sim/shell/task_manager.h"

namespace sim {

void Driver::CloseApplication(const std::string& windowClass) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    RequestClose(device, windowClass);
}

void Driver::LowMemory() {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    RequestLowMemory(device);
}

void Driver::SetStorageDelay(std::uint32_t milliseconds) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.storage.SetReadDelay(milliseconds);
}

}  // namespace sim
