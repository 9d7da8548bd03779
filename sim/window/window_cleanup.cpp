#include "sim/window/window_cleanup.h"

#include "sim/window/window_manager.h"
#include "sim/window/window_removal.h"

namespace sim {

namespace {

template <typename Belongs>
void RemoveWindowsOf(Device& device, Belongs belongs) {
    std::vector<HWND> own;
    for (const auto& [value, window] : Windows(device).All()) {
        if (belongs(window)) own.push_back(window.handle);
    }
    for (HWND handle : own) RemoveWindow(device, handle);
}

}  // namespace

void WindowCleanup::ThreadEnded(const DeviceThread& thread) {
    RemoveWindowsOf(device_, [&](const DeviceWindow& window) { return window.tid == thread.tid; });
}

void WindowCleanup::ProcessEnded(std::uint32_t pid) {
    RemoveWindowsOf(device_, [&](const DeviceWindow& window) { return window.pid == pid; });
    Windows(device_).Classes().ForgetProcess(pid);
}

}  // namespace sim
