// The soft-key bar: a window of the device's class "menu_worker" owned by the window it
// serves; the two soft keys reach it and it sends the buttons' commands to its owner.
#pragma once

#include "platform.h"

namespace sim {

inline constexpr const WCHAR* kMenuBarClass = u"menu_worker";

LRESULT CALLBACK MenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace sim
