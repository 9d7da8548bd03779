// The order of the top-level windows, front first: topmost windows lead, and a window moved
// in the order takes its owner and owned windows with it, the owned ones in front.
#pragma once

#include "sim/device/device.h"

namespace sim {

// A new top-level window goes to the front of its band (topmost or not) on its own.
void InsertNewWindow(Device& device, HWND window);

// Moves a top-level window as SetWindowPos's insertAfter says (HWND_TOP, HWND_BOTTOM,
// HWND_TOPMOST, HWND_NOTOPMOST or a window to go behind); false when the order and the
// window's topmost state stay as they were.
bool PlaceWindow(Device& device, HWND window, HWND insertAfter);

}  // namespace sim
