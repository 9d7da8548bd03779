#include "sim/window/window_invalidation.h"

#include <algorithm>

#include "sim/window/window_manager.h"
#include "sim/window/window_tree.h"

namespace sim {

namespace {

// The rectangle a RECT names, its corners in order; the whole client area for null.
ClipRect AreaOf(const DeviceWindow& window, const RECT* area) {
    if (area == nullptr) return {0, 0, window.ClientWidth(), window.ClientHeight()};
    return {static_cast<int>(std::min(area->left, area->right)),
            static_cast<int>(std::min(area->top, area->bottom)),
            static_cast<int>(std::max(area->left, area->right)),
            static_cast<int>(std::max(area->top, area->bottom))};
}

RECT AsRect(const ClipRect& rect) {
    return RECT{rect.left, rect.top, rect.right, rect.bottom};
}

// The part of `area` (the parent's client coordinates) that falls on the child, in the
// child's coordinates.
RECT PartOnChild(const ClipRect& area, const DeviceWindow& child) {
    const int x = child.x + child.Border();
    const int y = child.y + child.Border();
    const ClipRect moved{area.left - x, area.top - y, area.right - x, area.bottom - y};
    return AsRect(Intersect(moved, {0, 0, child.ClientWidth(), child.ClientHeight()}));
}

bool ReachesChildren(const DeviceWindow& window) {
    return (window.style & WS_CLIPCHILDREN) == 0;
}

}  // namespace

void Invalidate(Device& device, DeviceWindow& window, const RECT* area, bool erase) {
    const ClipRect rect = Intersect(AreaOf(window, area), VisibleClientArea(device, window));
    if (rect.IsEmpty()) return;
    window.update.region.Add(rect);
    if (erase) window.update.erase = true;
    if (ReachesChildren(window)) {
        for (HWND handle : ChildrenFrontFirst(device, window.handle)) {
            DeviceWindow* child = Windows(device).Window(handle);
            const RECT part = PartOnChild(rect, *child);
            if (part.right > part.left) Invalidate(device, *child, &part, erase);
        }
    }
    device.cpu.Changed();
}

void Validate(Device& device, DeviceWindow& window, const RECT* area) {
    const ClipRect rect = AreaOf(window, area);
    window.update.region.Subtract(rect);
    if (!window.update.NeedsPaint()) window.update.erase = false;
    if (ReachesChildren(window)) {
        for (HWND handle : ChildrenFrontFirst(device, window.handle)) {
            DeviceWindow* child = Windows(device).Window(handle);
            const RECT part = PartOnChild(rect, *child);
            if (part.right > part.left) Validate(device, *child, &part);
        }
    }
}

void InvalidateTree(Device& device, DeviceWindow& window) {
    const ClipRect rect = VisibleClientArea(device, window);
    if (rect.IsEmpty()) return;
    window.update.region.Add(rect);
    window.update.erase = true;
    for (HWND handle : ChildrenFrontFirst(device, window.handle)) {
        InvalidateTree(device, *Windows(device).Window(handle));
    }
    device.cpu.Changed();
}

void InvalidateUncovered(Device& device, const DeviceWindow& child, const ClipRect& place) {
    DeviceWindow* parent = Windows(device).Window(child.parent);
    if (child.IsTopLevel() || parent == nullptr) return;
    const RECT area = AsRect(place);
    Invalidate(device, *parent, &area, true);
}

void DropUpdateTree(Device& device, DeviceWindow& window) {
    window.update = WindowUpdate{};
    for (HWND handle : ChildrenFrontFirst(device, window.handle)) {
        DropUpdateTree(device, *Windows(device).Window(handle));
    }
}

bool TakeUpdate(Device& device, DeviceWindow& window) {
    const bool erase = window.update.erase;
    window.update.region = RectRegion();
    window.update.erase = false;
    device.cpu.Changed();
    return erase;
}

}  // namespace sim
