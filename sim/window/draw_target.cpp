#include "sim/window/draw_target.h"

#include "sim/window/window_manager.h"
#include "sim/window/window_surface.h"

namespace sim {

namespace {

// Draws into `target` everywhere, then keeps only what lies within `region`.
void DrawWithin(Surface& target, const RectRegion& region,
                const std::function<void(Surface&)>& draw) {
    if (region.Rects().size() == 1 &&
        Intersect(region.Rects().front(), target.Bounds()) == target.Bounds()) {
        draw(target);
        return;
    }
    Surface kept = target;
    draw(target);
    for (const ClipRect& rect : region.Rects()) {
        Blit(kept, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, target,
             rect.left, rect.top);
    }
    target = std::move(kept);
}

}  // namespace

bool HasDrawTarget(Device& device, HDC handle) {
    const GdiObject* dc = device.GdiObjects().FindDc(handle);
    if (dc == nullptr) return false;
    if (dc->DrawsIntoWindow()) return Windows(device).Window(dc->window) != nullptr;
    return device.GdiObjects().Find(dc->bitmap, GdiKind::Bitmap) != nullptr;
}

const Surface* SourcePixels(Device& device, HDC handle, Surface& scratch) {
    GdiObject* dc = device.GdiObjects().FindDc(handle);
    if (dc == nullptr) return nullptr;
    if (dc->DrawsIntoWindow()) {
        DeviceWindow* window = Windows(device).Window(dc->window);
        if (window == nullptr) return nullptr;
        scratch = ClientPixels(device, *window);
        return &scratch;
    }
    GdiObject* bitmap = device.GdiObjects().Find(dc->bitmap, GdiKind::Bitmap);
    return bitmap == nullptr ? nullptr : &bitmap->pixels;
}

bool DrawThrough(Device& device, HDC handle, const std::function<void(Surface&)>& draw) {
    const GdiObject* dc = device.GdiObjects().FindDc(handle);
    if (dc == nullptr) return false;
    if (!dc->DrawsIntoWindow()) {
        GdiObject* bitmap = device.GdiObjects().Find(dc->bitmap, GdiKind::Bitmap);
        if (bitmap == nullptr) return false;
        if (!dc->clip) {
            draw(bitmap->pixels);
        } else {
            DrawWithin(bitmap->pixels, *dc->clip, draw);
        }
        return true;
    }
    DeviceWindow* window = Windows(device).Window(dc->window);
    if (window == nullptr) return false;
    RectRegion region = DrawnRegion(device, *window);
    if (dc->clip) region.IntersectWith(*dc->clip);
    const TreePlace place = PlaceInTree(device, *window);
    if (place.top == nullptr) return true;
    Surface& tree = SurfaceOf(*place.top);
    if (place.top == window) {
        DrawWithin(tree, region, draw);
        return true;
    }
    // A child draws into a copy of its part of the tree's surface, and what it may draw into
    // goes back.
    Surface part = ClientPixels(device, *window);
    draw(part);
    for (const ClipRect& rect : region.Rects()) {
        Blit(tree, place.x + rect.left, place.y + rect.top, rect.right - rect.left,
             rect.bottom - rect.top, part, rect.left, rect.top);
    }
    return true;
}

}  // namespace sim
