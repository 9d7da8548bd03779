#include "tools/quorvel_sim/window/front_application.h"

namespace runner::window {

namespace {

constexpr const char* kHomeScreenClass = "DesktopExplorerWindow";

}  // namespace

std::optional<std::string> FrontApplicationClass(const sim::Driver& device) {
    std::optional<sim::WindowInfo> front = device.Foreground();
    if (!front) return std::nullopt;
    const std::vector<sim::WindowInfo> windows = device.Windows();
    // An owner chain ends: owners are made before what they own.
    while (front->owner != 0) {
        std::optional<sim::WindowInfo> owner;
        for (const sim::WindowInfo& window : windows) {
            if (window.hwnd == front->owner) owner = window;
        }
        if (!owner) break;
        front = owner;
    }
    if (front->className == kHomeScreenClass) return std::nullopt;
    return front->className;
}

}  // namespace runner::window
