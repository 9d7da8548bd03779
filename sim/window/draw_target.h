// Where a drawing context draws.
#pragma once

#include <functional>

#include "sim/device/device.h"

namespace sim {

// The surface `dc` draws into: its window's for a paint or window DC, its bitmap's for a
// memory DC. Null when `dc` is no DC, draws into the screen, or its window is gone. Lock
// held.
Surface* DrawTargetOf(Device& device, HDC dc);

// Draws through `dc`: `draw` gets the DC's surface, and every pixel outside the DC's clip
// is kept as it was. False (and nothing drawn) when `dc` has no surface. Lock held.
bool DrawThrough(Device& device, HDC dc, const std::function<void(Surface&)>& draw);

}  // namespace sim
