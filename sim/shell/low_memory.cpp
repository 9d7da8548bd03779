#include "sim/shell/low_memory.h"

#include <algorithm>

#include "sim/shell/application_close.h"
#include "sim/text/event_names.h"
#include "sim/text/unicode_text.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

// WM_HIBERNATE of the platform's headers.
constexpr UINT kHibernate = 0x03FF;

}  // namespace

std::vector<Application> ApplicationsByUse(Device& device) {
    std::vector<Application> frontFirst;
    for (HWND handle : Windows(device).ZOrderFrontFirst()) {
        const DeviceWindow* window = Windows(device).Window(handle);
        if (window == nullptr || window->destroying || !window->IsTopLevel() ||
            window->owner != nullptr) {
            continue;
        }
        const DeviceProcess* process = device.Processes().Process(window->pid);
        if (process == nullptr || process->ended || process->system) continue;
        auto listed = std::find_if(frontFirst.begin(), frontFirst.end(),
                                   [&](const Application& app) { return app.pid == window->pid; });
        // Its place in the order is its window nearest the front; its main window the first
        // it made (handles grow), which a popup of its own in front of it does not replace.
        if (listed == frontFirst.end()) {
            frontFirst.push_back(Application{handle, window->pid, {}, false});
        } else if (reinterpret_cast<std::uintptr_t>(handle) <
                   reinterpret_cast<std::uintptr_t>(listed->window)) {
            listed->window = handle;
        }
    }
    for (Application& app : frontFirst) {
        const DeviceWindow* main = Windows(device).Window(app.window);
        app.windowClass = Narrow(main->windowClass.name);
        app.visible = main->visible;
    }
    std::reverse(frontFirst.begin(), frontFirst.end());
    return frontFirst;
}

void RelieveLowMemory(Device& device, std::unique_lock<std::mutex>& lock, DeviceThread& self) {
    device.Emit(events::kLowMemory, {});
    const DeviceWindow* front = Windows(device).Window(Windows(device).Foreground());
    const std::uint32_t frontPid = front != nullptr ? front->pid : 0;
    std::vector<Application> behind = ApplicationsByUse(device);
    std::erase_if(behind, [&](const Application& app) { return app.pid == frontPid; });
    // "Does not send WM_HIBERNATE messages to invisible windows" (Handling Application
    // Hibernation).
    for (const Application& app : behind) {
        if (!app.visible) continue;
        device.Emit(
            events::kHibernate,
            {{"hwnd", static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(app.window))},
             {"class", app.windowClass},
             {"pid", std::int64_t{app.pid}}});
        PostToApplication(device, app.window, kHibernate);
    }
    // Memory that stays low closes every application but the one in front.
    for (const Application& app : behind) {
        const DeviceProcess* process = device.Processes().Process(app.pid);
        if (process == nullptr || process->ended) continue;
        CloseApplication(device, lock, self, app.window);
    }
}

}  // namespace sim
