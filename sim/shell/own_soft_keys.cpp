#include "sim/shell/own_soft_keys.h"

#include "sim/device/device.h"
#include "sim/window/window_manager.h"

namespace sim {

void GiveOwnSoftKeys(HWND window, const std::u16string& left, const std::u16string& right) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    DeviceWindow* shellWindow = Windows(device).Window(window);
    if (shellWindow == nullptr) return;
    Windows(device).SetMenuBar(*shellWindow, *shellWindow, {SoftKey{0, left}, SoftKey{0, right}});
}

}  // namespace sim
