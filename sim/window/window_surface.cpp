#include "sim/window/window_surface.h"

#include <algorithm>

#include "sim/window/window_manager.h"
#include "sim/window/window_tree.h"

namespace sim {

namespace {

// Far beyond any phone screen; a window sized past it draws into this much of itself.
constexpr int kMaxSurfaceDimension = 4096;

int SurfaceDimension(int windowDimension) {
    return std::clamp(windowDimension, 0, kMaxSurfaceDimension);
}

ClipRect WindowRect(const DeviceWindow& window) {
    return {window.x, window.y, window.x + window.width, window.y + window.height};
}

ClipRect Moved(const ClipRect& rect, int dx, int dy) {
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// Takes away the visible siblings in front of `window` that `region` (in the coordinates of
// `window`'s parent's client area, moved by (dx, dy)) meets.
void ClipSiblingsInFront(Device& device, const DeviceWindow& window, RectRegion& region, int dx,
                         int dy) {
    for (HWND handle : ChildrenFrontFirst(device, window.parent)) {
        if (handle == window.handle) return;
        const DeviceWindow* sibling = Windows(device).Window(handle);
        if (sibling == nullptr || !sibling->visible || sibling->destroying) continue;
        region.Subtract(Moved(WindowRect(*sibling), dx, dy));
    }
}

}  // namespace

Surface& SurfaceOf(DeviceWindow& top) {
    Surface& surface = top.surface;
    const int width = SurfaceDimension(top.ClientWidth());
    const int height = SurfaceDimension(top.ClientHeight());
    if (surface.Width() != width || surface.Height() != height) {
        // A window that changes size keeps what it showed where it still has room.
        Surface resized(width, height);
        Blit(resized, 0, 0, surface.Width(), surface.Height(), surface, 0, 0);
        surface = std::move(resized);
    }
    return surface;
}

TreePlace PlaceInTree(Device& device, DeviceWindow& window) {
    TreePlace place;
    DeviceWindow* w = &window;
    for (std::size_t steps = 0; !w->IsTopLevel(); ++steps) {
        place.x += w->x + w->Border();
        place.y += w->y + w->Border();
        w = Windows(device).Window(w->parent);
        if (w == nullptr || steps > Windows(device).All().size()) return {};
    }
    place.top = w;
    return place;
}

RectRegion DrawnRegion(Device& device, DeviceWindow& window, bool frame) {
    const int border = window.Border();
    RectRegion region(
        frame ? ClipRect{-border, -border, window.width - border, window.height - border}
              : ClipRect{0, 0, window.ClientWidth(), window.ClientHeight()});
    if (!frame && (window.style & WS_CLIPCHILDREN) != 0) {
        for (HWND handle : ChildrenFrontFirst(device, window.handle)) {
            const DeviceWindow* child = Windows(device).Window(handle);
            if (child == nullptr || !child->visible || child->destroying) continue;
            region.Subtract(WindowRect(*child));
        }
    }
    // Walking up, (dx, dy) is where the current window's parent's client area starts in the
    // window's own coordinates.
    int dx = 0;
    int dy = 0;
    for (DeviceWindow* w = &window; !w->IsTopLevel();) {
        if (!w->visible || w->destroying) return {};
        dx -= w->x + w->Border();
        dy -= w->y + w->Border();
        if ((w->style & WS_CLIPSIBLINGS) != 0) ClipSiblingsInFront(device, *w, region, dx, dy);
        w = Windows(device).Window(w->parent);
        if (w == nullptr) return {};
        region.IntersectWith(ClipRect{dx, dy, dx + w->ClientWidth(), dy + w->ClientHeight()});
    }
    return region;
}

Surface ClientPixels(Device& device, DeviceWindow& window) {
    const TreePlace place = PlaceInTree(device, window);
    Surface pixels(SurfaceDimension(window.ClientWidth()), SurfaceDimension(window.ClientHeight()));
    if (place.top == nullptr) return pixels;
    const Surface& tree = SurfaceOf(*place.top);
    Blit(pixels, 0, 0, pixels.Width(), pixels.Height(), tree, place.x, place.y);
    return pixels;
}

void DrawChildBorder(Device& device, DeviceWindow& window) {
    const int border = window.Border();
    if (border == 0 || window.IsTopLevel()) return;
    const TreePlace place = PlaceInTree(device, window);
    if (place.top == nullptr) return;
    RectRegion frame = DrawnRegion(device, window, true);
    frame.Subtract({0, 0, window.ClientWidth(), window.ClientHeight()});
    Surface& tree = SurfaceOf(*place.top);
    for (const ClipRect& rect : frame.Rects()) {
        tree.Fill(Moved(rect, place.x, place.y), kBorderColour);
    }
}

void CarryChildPixels(Device& device, DeviceWindow& window, const ClipRect& before) {
    DeviceWindow* parent = Windows(device).Window(window.parent);
    if (parent == nullptr) return;
    const TreePlace parentPlace = PlaceInTree(device, *parent);
    const TreePlace place = PlaceInTree(device, window);
    if (parentPlace.top == nullptr || place.top == nullptr) return;
    const int border = window.Border();
    RectRegion into = DrawnRegion(device, window, true).Offset(place.x, place.y);
    const int width = std::min(before.right - before.left, window.width);
    const int height = std::min(before.bottom - before.top, window.height);
    Surface& tree = SurfaceOf(*place.top);
    const Surface old = tree;  // the blocks may overlap; each part comes from the old place
    for (const ClipRect& rect : into.Rects()) {
        Blit(tree, place.x - border, place.y - border, width, height, old,
             parentPlace.x + before.left, parentPlace.y + before.top, rect);
    }
}

}  // namespace sim
