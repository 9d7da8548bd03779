// The pixels windows paint into. A top-level window and everything that lies in it share one
// surface, its client area, as a top-level window and its children share the screen's pixels
// on Win32: a child's DC draws into its part of that surface, clipped to what its styles
// leave it (WS_CLIPCHILDREN, WS_CLIPSIBLINGS), so a window that clips nothing draws over the
// windows that lie in front of it, and what was drawn last shows. The screen is composed of
// the top-level windows' surfaces alone. Lock held.
#pragma once

#include "sim/device/device.h"
#include "sim/gdi/rect_region.h"
#include "sim/window/device_window.h"

namespace sim {

// A top-level window's surface, which its children draw into too; made anew (white) whenever
// the window's size differs from it: after creation and after SetWindowPos changed the size.
Surface& SurfaceOf(DeviceWindow& top);

// Where a window's client area lies in the surface of the top-level window it lies in: the
// top-level window (null when a window it lies in is gone) and the offset.
struct TreePlace {
    DeviceWindow* top = nullptr;
    int x = 0;
    int y = 0;
};
TreePlace PlaceInTree(Device& device, DeviceWindow& window);

// What of the window its DC draws into, in its client area's coordinates: the client area
// (with `frame`, the whole window, border included) within the client areas of the windows
// it lies in, less its visible children when it has WS_CLIPCHILDREN (never with `frame`),
// and less the visible siblings in front of it, and of each window it lies in, that has
// WS_CLIPSIBLINGS. Empty when it, or a child it lies in, is hidden; a hidden top-level
// window still draws into its surface, which shows once the window does.
RectRegion DrawnRegion(Device& device, DeviceWindow& window, bool frame = false);

// The window's client area as its top-level window's surface holds it (a child or a sibling
// that drew over it shows there); white where it lies beyond that surface.
Surface ClientPixels(Device& device, DeviceWindow& window);

// Draws a child's thin border into its top-level window's surface, where the child's frame
// may draw; nothing for a window without one.
void DrawChildBorder(Device& device, DeviceWindow& window);

// The system's colour for a window's thin border.
constexpr Rgb kBorderColour = kBlack;

// A child moved by SetWindowPos takes its pixels along: the block it covered, as much of it
// as it still covers, goes to its new place within what its frame may draw into.
void CarryChildPixels(Device& device, DeviceWindow& window, const ClipRect& before);

}  // namespace sim
