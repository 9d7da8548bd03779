#include "tools/quorvel_sim/window/front_application.h"

namespace runner::window {

namespace {

constexpr const char* kHomeScreenClass = "DesktopExplorerWindow";

}  // namespace

std::optional<std::string> FrontApplicationClass(const sim::Driver& device) {
    std::optional<sim::WindowInfo> front = device.Foreground();
    if (!front || front->className == kHomeScreenClass) return std::nullopt;
    // Its program's main window: the first unowned top-level window it made (handles grow),
    // not a popup of its own in front of it.
    std::optional<sim::WindowInfo> main;
    for (const sim::WindowInfo& window : device.Windows()) {
        if (window.pid != front->pid || window.owner != 0) continue;
        if (!main || window.hwnd < main->hwnd) main = window;
    }
    return main ? main->className : front->className;
}

}  // namespace runner::window
