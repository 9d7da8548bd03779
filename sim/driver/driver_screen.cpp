// The driver's view of the screen and of the device's drawing objects.
#include "sim/device/device.h"
#include "sim/driver/driver.h"
#include "sim/gdi/png_writer.h"
#include "sim/screen/screen_composer.h"
#include "sim/text/event_names.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_surface.h"

namespace sim {

Surface Driver::Screenshot() const {
    const auto lock = Lock();
    return ComposeScreen(device_);
}

bool Driver::SaveScreenshot(const std::filesystem::path& path, std::string* error, Surface* shot) {
    Surface screen = Screenshot();
    if (!WritePng(screen, path, error)) return false;
    if (shot != nullptr) *shot = std::move(screen);
    const auto lock = Lock();
    device_.Emit(events::kShot, {{"file", path.string()}});
    return true;
}

std::optional<Surface> Driver::WindowSurface(std::uintptr_t hwnd) const {
    const auto lock = Lock();
    DeviceWindow* window = sim::Windows(device_).Window(reinterpret_cast<HWND>(hwnd));
    if (window == nullptr) return std::nullopt;
    return ClientPixels(device_, *window);
}

std::optional<Surface> Driver::BitmapSurface(std::uintptr_t bitmap) const {
    const auto lock = Lock();
    const GdiObject* object =
        device_.GdiObjects().Find(reinterpret_cast<HGDIOBJ>(bitmap), GdiKind::Bitmap);
    if (object == nullptr) return std::nullopt;
    return object->pixels;
}

std::size_t Driver::DrawingObjectCount(std::uint32_t pid) const {
    const auto lock = Lock();
    return device_.GdiObjects().CountOf(pid);
}

}  // namespace sim
