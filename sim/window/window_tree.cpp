#include "sim/window/window_tree.h"

#include <algorithm>

#include "sim/window/window_manager.h"

namespace sim {

std::vector<HWND> ChildrenFrontFirst(const Device& device, HWND parent) {
    const DeviceWindow* window = Windows(device).Window(parent);
    return window == nullptr ? std::vector<HWND>{} : window->children;
}

bool PlaceChild(Device& device, HWND child, HWND insertAfter) {
    const DeviceWindow* window = Windows(device).Window(child);
    DeviceWindow* parent = window == nullptr ? nullptr : Windows(device).Window(window->parent);
    if (parent == nullptr) return false;
    std::vector<HWND>& order = parent->children;
    const std::vector<HWND> before = order;
    std::erase(order, child);
    auto at = order.begin();
    if (insertAfter == HWND_BOTTOM) {
        at = order.end();
    } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST &&
               insertAfter != HWND_NOTOPMOST) {
        auto sibling = std::find(order.begin(), order.end(), insertAfter);
        at = sibling == order.end() ? order.begin() : sibling + 1;
    }
    order.insert(at, child);
    return order != before;
}

bool LiesIn(const Device& device, HWND inner, HWND outer) {
    for (std::size_t steps = 0; inner != nullptr && steps <= Windows(device).All().size();
         ++steps) {
        if (inner == outer) return true;
        const DeviceWindow* window = Windows(device).Window(inner);
        if (window == nullptr || window->IsTopLevel()) return false;
        inner = window->parent;
    }
    return false;
}

bool ShowsOnScreen(const Device& device, const DeviceWindow& window) {
    for (const DeviceWindow* w = &window; w != nullptr; w = Windows(device).Window(w->parent)) {
        if (!w->visible || w->destroying) return false;
        if (w->IsTopLevel()) return true;
    }
    return false;  // a child whose parent is gone
}

ScreenPoint ClientOrigin(const Device& device, const DeviceWindow& window) {
    ScreenPoint origin;
    for (const DeviceWindow* w = &window; w != nullptr; w = Windows(device).Window(w->parent)) {
        origin.x += w->x + w->Border();
        origin.y += w->y + w->Border();
        if (w->IsTopLevel()) break;
    }
    return origin;
}

ClipRect VisibleClientArea(const Device& device, const DeviceWindow& window) {
    if (!ShowsOnScreen(device, window)) return {};
    ClipRect area{0, 0, window.ClientWidth(), window.ClientHeight()};
    // Walking up, (dx, dy) is where the current ancestor's client area starts in the
    // window's own coordinates.
    int dx = 0;
    int dy = 0;
    for (const DeviceWindow* w = &window; !w->IsTopLevel();) {
        dx -= w->x + w->Border();
        dy -= w->y + w->Border();
        w = Windows(device).Window(w->parent);
        if (w == nullptr) return {};
        area = Intersect(area, {dx, dy, dx + w->ClientWidth(), dy + w->ClientHeight()});
    }
    return area;
}

}  // namespace sim
