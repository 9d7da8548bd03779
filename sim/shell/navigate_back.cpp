#include "sim/shell/navigate_back.h"

#include "sim/device/device.h"
#include "sim/device/key_event_fields.h"
#include "sim/text/event_names.h"
#include "sim/text/unicode_text.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

// The window that owns `window` at the top of its owners, which goes with its owned windows.
HWND RootOwner(const Device& device, HWND window) {
    for (const DeviceWindow* w = Windows(device).Window(window); w != nullptr;
         w = Windows(device).Window(w->owner)) {
        window = w->handle;
    }
    return window;
}

EventFields WindowFields(const Device& device, const char* role, HWND handle) {
    const DeviceWindow* window = Windows(device).Window(handle);
    return {{std::string(role), HandleNumber(handle)},
            {std::string(role) + "-class",
             window == nullptr ? std::string() : Narrow(window->windowClass.name)}};
}

}  // namespace

void NavigateBack(HWND from) {
    Device& device = Device::Get();
    HWND leaving = nullptr;
    {
        std::lock_guard lock(device.mutex);
        leaving = RootOwner(device, from);
    }
    if (leaving == nullptr) return;
    SetWindowPos(leaving, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND next = nullptr;
    {
        std::lock_guard lock(device.mutex);
        next = Windows(device).NextForegroundCandidate(leaving);
        EventFields fields = WindowFields(device, "from", leaving);
        for (auto& field : WindowFields(device, "to", next)) fields.push_back(std::move(field));
        device.Emit(events::kNavigateBack, std::move(fields));
    }
    if (next != nullptr) SetForegroundWindow(next);
}

}  // namespace sim
