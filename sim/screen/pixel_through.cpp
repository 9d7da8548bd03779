#include "sim/screen/pixel_through.h"

#include "sim/screen/screen_composer.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_surface.h"
#include "sim/window/window_tree.h"

namespace sim {

std::optional<Rgb> PixelThrough(Device& device, HDC handle, int x, int y) {
    const GdiObject* dc = device.GdiObjects().FindDc(handle);
    if (dc == nullptr) return std::nullopt;
    if (!dc->DrawsIntoWindow()) {
        const GdiObject* bitmap = device.GdiObjects().Find(dc->bitmap, GdiKind::Bitmap);
        if (bitmap == nullptr || !bitmap->pixels.Contains(x, y)) return std::nullopt;
        return bitmap->pixels.Pixel(x, y);
    }
    if (dc->window == nullptr) return ScreenPixel(device, x, y);
    DeviceWindow* window = Windows(device).Window(dc->window);
    if (window == nullptr || !VisibleClientArea(device, *window).Contains(x, y)) {
        return std::nullopt;
    }
    // What the surface holds there, whichever window of the tree drew it last.
    const TreePlace place = PlaceInTree(device, *window);
    if (place.top == nullptr) return std::nullopt;
    return TopLevelPixel(*place.top, place.x + x, place.y + y);
}

}  // namespace sim
