#include "sim/window/window_tree.h"

namespace sim {

std::vector<HWND> ChildrenFrontFirst(const Device& device, HWND parent) {
    // Handles grow with creation, so the map's order is the order of creation.
    std::vector<HWND> children;
    for (const auto& [value, window] : device.windows) {
        if (window.parent == parent && !window.IsTopLevel()) children.push_back(window.handle);
    }
    return children;
}

bool ShowsOnScreen(const Device& device, const DeviceWindow& window) {
    for (const DeviceWindow* w = &window; w != nullptr; w = device.Window(w->parent)) {
        if (!w->visible || w->destroying) return false;
        if (w->IsTopLevel()) return true;
    }
    return false;  // a child whose parent is gone
}

ScreenPoint ClientOrigin(const Device& device, const DeviceWindow& window) {
    ScreenPoint origin;
    for (const DeviceWindow* w = &window; w != nullptr; w = device.Window(w->parent)) {
        origin.x += w->x;
        origin.y += w->y;
        if (w->IsTopLevel()) break;
    }
    return origin;
}

ClipRect VisibleClientArea(const Device& device, const DeviceWindow& window) {
    if (!ShowsOnScreen(device, window)) return {};
    ClipRect area{0, 0, window.width, window.height};
    // Walking up, (dx, dy) is where the current ancestor's client area starts in the
    // window's own coordinates.
    int dx = 0;
    int dy = 0;
    for (const DeviceWindow* w = &window; !w->IsTopLevel();) {
        dx -= w->x;
        dy -= w->y;
        w = device.Window(w->parent);
        if (w == nullptr) return {};
        area = Intersect(area, {dx, dy, dx + w->width, dy + w->height});
    }
    return area;
}

}  // namespace sim
