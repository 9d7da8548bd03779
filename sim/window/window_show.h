// Showing, hiding, moving and ordering windows, with the messages Win32 sends for them:
// WM_SHOWWINDOW (ShowWindow only), WM_WINDOWPOSCHANGING, the activation, then
// WM_WINDOWPOSCHANGED (whose default handling sends WM_MOVE and WM_SIZE).
#pragma once

#include "sim/device/api_call.h"
#include "sim/window/device_window.h"

namespace sim {

// ShowWindow: the answer is whether the window was visible before.
BOOL ShowDeviceWindow(ApiCall& call, HWND window, int showCommand);

// SetWindowPos on a window that exists.
void PositionDeviceWindow(ApiCall& call, HWND window, HWND insertAfter, int x, int y, int cx,
                          int cy, UINT flags);

// The first part of destroying a window: a visible one is hidden, and activation and focus
// leave it.
void HideForDestroy(ApiCall& call, HWND window);

// What a window gets once it is created: its size and place, unless it is an overlapped
// window, which gets them when it is first shown.
void SendCreationSize(ApiCall& call, HWND window);

// WM_WINDOWPOSCHANGED's default handling.
void SendMoveAndSize(ApiCall& call, HWND window, const WINDOWPOS& position);

}  // namespace sim
