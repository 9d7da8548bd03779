#include "sim/window/window_surface.h"

#include <algorithm>

namespace sim {

namespace {

// Far beyond any phone screen; a window sized past it draws into this much of itself.
constexpr int kMaxSurfaceDimension = 4096;

int SurfaceDimension(int windowDimension) {
    return std::clamp(windowDimension, 0, kMaxSurfaceDimension);
}

}  // namespace

Surface& SurfaceOf(DeviceWindow& window) {
    Surface& surface = window.surface;
    const int width = SurfaceDimension(window.ClientWidth());
    const int height = SurfaceDimension(window.ClientHeight());
    if (surface.Width() != width || surface.Height() != height) {
        // A window that changes size keeps what it showed where it still has room.
        Surface resized(width, height);
        Blit(resized, 0, 0, surface.Width(), surface.Height(), surface, 0, 0);
        surface = std::move(resized);
    }
    return surface;
}

}  // namespace sim
