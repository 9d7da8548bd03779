// The surface each window paints into: its client area, the size of the window.
#pragma once

#include "sim/window/device_window.h"

namespace sim {

// The window's surface, made anew (white) whenever the window's size differs from it:
// after creation and after SetWindowPos changed the size.
Surface& SurfaceOf(DeviceWindow& window);

}  // namespace sim
