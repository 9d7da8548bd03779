// Windows as a tree: children over their parent, in their order among siblings, placed
// relative to the parent's client area. Lock held.
#pragma once

#include <vector>

#include "sim/device/device.h"
#include "sim/window/device_window.h"

namespace sim {

// The window's children, front first. Among siblings the one created first lies on top,
// until SetWindowPos reorders them.
std::vector<HWND> ChildrenFrontFirst(const Device& device, HWND parent);

// Moves a child among its siblings as SetWindowPos's insertAfter says (HWND_TOP or a topmost
// choice to the front, HWND_BOTTOM to the back, or behind a sibling); false when its place
// stays as it was.
bool PlaceChild(Device& device, HWND child, HWND insertAfter);

// Whether `inner` is `outer` or lies within it, as a child or a child's child.
bool LiesIn(const Device& device, HWND inner, HWND outer);

// Whether the window is on the screen: it and every window it lies in are visible and
// none of them is being destroyed.
bool ShowsOnScreen(const Device& device, const DeviceWindow& window);

// Where the window's client area starts on the screen.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};
ScreenPoint ClientOrigin(const Device& device, const DeviceWindow& window);

// The part of the window's client area that the windows it lies in leave on the screen, in
// its own client coordinates; empty when it does not show.
ClipRect VisibleClientArea(const Device& device, const DeviceWindow& window);

}  // namespace sim
