// Where a drawing context draws.
#pragma once

#include "sim/device/device.h"

namespace sim {

// The surface `dc` draws into: its window's for a paint DC, its bitmap's for a memory DC.
// Null when `dc` is no DC, or its window is gone. Lock held.
Surface* DrawTargetOf(Device& device, HDC dc);

}  // namespace sim
