// Removing a window without calling its procedure: its thread or its process has ended, or
// its creation failed.
#pragma once

#include "sim/device/device.h"

namespace sim {

// Removes the window and what goes with it (see WindowManager::GoingWith); when it was the
// foreground window, the foreground passes on. Lock held.
void RemoveWindow(Device& device, HWND window);

}  // namespace sim
