#include "sim/window/draw_target.h"

#include "sim/window/window_manager.h"
#include "sim/window/window_surface.h"

namespace sim {

Surface* DrawTargetOf(Device& device, HDC handle) {
    GdiObject* dc = device.GdiObjects().FindDc(handle);
    if (dc == nullptr) return nullptr;
    if (dc->DrawsIntoWindow()) {
        DeviceWindow* window = Windows(device).Window(dc->window);
        return window == nullptr ? nullptr : &SurfaceOf(*window);
    }
    GdiObject* bitmap = device.GdiObjects().Find(dc->bitmap, GdiKind::Bitmap);
    return bitmap == nullptr ? nullptr : &bitmap->pixels;
}

bool DrawThrough(Device& device, HDC handle, const std::function<void(Surface&)>& draw) {
    Surface* target = DrawTargetOf(device, handle);
    if (target == nullptr) return false;
    const GdiObject* dc = device.GdiObjects().FindDc(handle);
    const RectRegion* clip = dc->clip ? &*dc->clip : nullptr;
    if (clip == nullptr ||
        (clip->Rects().size() == 1 &&
         Intersect(clip->Rects().front(), target->Bounds()) == target->Bounds())) {
        draw(*target);
        return true;
    }
    // Draw everywhere, then put back what lies outside the clip.
    Surface kept = *target;
    draw(*target);
    for (const ClipRect& rect : clip->Rects()) {
        Blit(kept, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, *target,
             rect.left, rect.top);
    }
    *target = std::move(kept);
    return true;
}

}  // namespace sim
