// Where a drawing context draws.
#pragma once

#include <functional>

#include "sim/device/device.h"

namespace sim {

// Whether `dc` draws anywhere: a paint or window DC whose window is there, or a memory DC
// with its bitmap. False for what is no DC and for a DC of the screen. Lock held.
bool HasDrawTarget(Device& device, HDC dc);

// The pixels `dc` reads from as a source: a memory DC's bitmap, or a copy in `scratch` of its
// window's client area as the window's top-level surface holds it. Null when `dc` has no
// target. Lock held.
const Surface* SourcePixels(Device& device, HDC dc, Surface& scratch);

// Draws through `dc`: `draw` gets a surface in the DC's own coordinates (a memory DC's bitmap,
// or the window's client area), and only what lies within the DC's clip, and for a window DC
// within what the window's styles let it draw into (DrawnRegion), is kept. False (and nothing
// drawn) when `dc` has no target. Lock held.
bool DrawThrough(Device& device, HDC dc, const std::function<void(Surface&)>& draw);

}  // namespace sim
