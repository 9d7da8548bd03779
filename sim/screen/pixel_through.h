// Reading a pixel through a drawing context, as GetPixel does.
#pragma once

#include <optional>

#include "sim/device/device.h"

namespace sim {

// GetPixel: a memory DC's pixel from its bitmap; through a window's DC what its top-level
// window shows there (the window, or a child over it), as if no other top-level window
// covered it; a screen DC's from the screen. None outside the bitmap, or outside the part
// of the window that shows. Lock held.
std::optional<Rgb> PixelThrough(Device& device, HDC dc, int x, int y);

}  // namespace sim
