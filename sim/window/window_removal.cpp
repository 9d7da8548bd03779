#include "sim/window/window_removal.h"

#include "sim/device/key_event_fields.h"
#include "sim/text/event_names.h"
#include "sim/window/activation.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

// Key messages still queued for a window that goes: no window will read them now, and the
// transcript says so rather than lose them without a word.
void ReportUnreadKeys(Device& device, const DeviceWindow& window) {
    const DeviceThread* thread = device.Processes().Thread(window.tid);
    if (thread == nullptr) return;
    for (const MSG& msg : thread->queue.Input()) {
        if (msg.hwnd != window.handle) continue;
        device.Emit(
            events::kKeyDiscarded,
            WindowKeyFields(window.handle, Narrow(window.windowClass.name),
                            msg.message == WM_KEYDOWN, static_cast<std::uint32_t>(msg.wParam)));
    }
}

}  // namespace

void RemoveWindow(Device& device, HWND handle) {
    WindowManager& windows = Windows(device);
    if (windows.Window(handle) == nullptr) return;
    for (HWND dependant : windows.GoingWith(handle)) RemoveWindow(device, dependant);
    const DeviceWindow* window = windows.Window(handle);
    if (window == nullptr) return;
    const bool wasForeground = windows.Foreground() == handle;
    HWND next = wasForeground ? windows.NextForegroundCandidate(handle) : nullptr;
    ForgetWindow(device, handle);
    const bool report = !device.Processes().IsSystem(window->pid);
    if (report) ReportUnreadKeys(device, *window);
    windows.Erase(handle);
    if (report) device.Emit(events::kWindowDestroy, {{"hwnd", HandleNumber(handle)}});
    if (wasForeground) MakeForeground(device, nullptr, next);
    device.cpu.Changed();
}

}  // namespace sim
