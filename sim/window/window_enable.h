// Enabling and disabling windows: WS_DISABLED, the WM_ENABLE that announces a change, and the
// focus that a disabled window gives up.
#pragma once

#include "sim/device/api_call.h"
#include "sim/window/device_window.h"

namespace sim {

// EnableWindow on a window that exists: the answer is whether it was disabled before.
BOOL EnableDeviceWindow(ApiCall& call, HWND window, bool enable);

}  // namespace sim
