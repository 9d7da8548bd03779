// The platform's dialog class, "#32770", which every process's dialog boxes use.
#pragma once

#include "sim/device/device.h"
#include "sim/window/device_window.h"

namespace sim {

inline constexpr char16_t kDialogClassName[] = u"#32770";
inline constexpr ATOM kDialogClassAtom = 32770;

// The dialog class, registered for every process on first use. Lock held.
const WindowClass& DialogClass(Device& device);

// The class's window procedure: the dialog procedure answers first; what it leaves gets the
// default handling, except that closing a dialog does not destroy it.
LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace sim
