// Reading a pixel through a drawing context, as GetPixel does.
#pragma once

#include <optional>

#include "sim/device/device.h"

namespace sim {

// GetPixel: a memory DC's pixel from its bitmap; through a window's DC what its top-level
// window's surface holds there (drawn by the window, or by a window of its tree that drew
// over it), as if no other top-level window covered it, clipped or not; a screen DC's from the
// screen. None outside the bitmap, or outside the part of the window that shows. Lock held.
std::optional<Rgb> PixelThrough(Device& device, HDC dc, int x, int y);

}  // namespace sim
