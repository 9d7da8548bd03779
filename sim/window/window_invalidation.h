// Changing what of a window waits to be painted: InvalidateRect, ValidateRect, and the
// window manager's showing, hiding and resizing. Lock held.
#pragma once

#include "sim/device/device.h"
#include "sim/window/device_window.h"

namespace sim {

// Adds `area` (client coordinates; null for the whole client area) to the update region,
// clipped to what of the window shows; with `erase` the background is to be erased first.
// Children take their part as well, unless the window clips its children (WS_CLIPCHILDREN).
// A window that does not show gets nothing.
void Invalidate(Device& device, DeviceWindow& window, const RECT* area, bool erase);

// Takes `area` (null for all) out of the update region, and out of the children's unless
// the window clips its children.
void Validate(Device& device, DeviceWindow& window, const RECT* area);

// A window that has come to show: all of it and of every window in it is to be painted,
// erased first.
void InvalidateTree(Device& device, DeviceWindow& window);

// A child that no longer covers `place` (where it lay, in its parent's client coordinates,
// as it was shown): the parent paints that part again, erased first.
void InvalidateUncovered(Device& device, const DeviceWindow& child, const ClipRect& place);

// A window that no longer shows: it and every window in it keep nothing to paint.
void DropUpdateTree(Device& device, DeviceWindow& window);

// BeginPaint takes the whole update region: whether it was to be erased. Told to the
// processor, for the window's thread no longer has a paint waiting.
bool TakeUpdate(Device& device, DeviceWindow& window);

}  // namespace sim
