#include "sim/device/device.h"
#include "sim/driver/driver.h"
#include "sim/shell/task_manager.h"

namespace sim {

void Driver::CloseApplication(const std::string& windowClass) {
    const auto lock = Lock();
    RequestClose(device_, windowClass);
}

void Driver::LowMemory() {
    const auto lock = Lock();
    RequestLowMemory(device_);
}

void Driver::SetStorageDelay(std::uint32_t milliseconds) {
    const auto lock = Lock();
    device_.Storage().SetReadDelay(milliseconds);
}

}  // namespace sim
