// Where a drawing context draws.
#pragma once

#include <functional>
#include <optional>

#include "sim/device/device.h"

namespace sim {

// The surface `dc` draws into: its window's for a paint or window DC, its bitmap's for a
// memory DC. Null when `dc` is no DC, draws into the screen, or its window is gone. Lock
// held.
Surface* DrawTargetOf(Device& device, HDC dc);

// Draws through `dc`: `draw` gets the DC's surface, and every pixel outside the DC's clip
// is kept as it was. False (and nothing drawn) when `dc` has no surface. Lock held.
bool DrawThrough(Device& device, HDC dc, const std::function<void(Surface&)>& draw);

// GetPixel: a memory DC's pixel from its bitmap; through a window's DC what its top-level
// window shows there (the window, or a child over it), as if no other top-level window
// covered it; a screen DC's from the screen. None outside the bitmap, or outside the part
// of the window that shows. Lock held.
std::optional<Rgb> PixelThrough(Device& device, HDC dc, int x, int y);

}  // namespace sim
