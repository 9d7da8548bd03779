/*
 * Resolves a DC's handle through a second lookup, of its window or its bitmap, so a DC that
 * outlives either gives null and not a stale surface.
 */
#include "sim/api/draw_target.h"

#include "sim/screen/window_surface.h"

namespace sim {

Surface* DrawTargetOf(Device& device, HDC handle) {
    GdiObject* dc = device.gdi.FindDc(handle);
    if (dc == nullptr) return nullptr;
    if (dc->kind == GdiKind::PaintDc) {
        DeviceWindow* window = device.Window(dc->window);
        return window == nullptr ? nullptr : &SurfaceOf(*window);
    }
    GdiObject* bitmap = device.gdi.Find(dc->bitmap, GdiKind::Bitmap);
    return bitmap == nullptr ? nullptr : &bitmap->pixels;
}

}  // namespace sim
