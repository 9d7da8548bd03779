// The device's shell: owns the desktop window, which is the phone's Home screen (drawn and
// keyed in home_screen.h, with the Start menu of start_menu.h) and receives settings-change
// notices.
#pragma once

#include "platform.h"

namespace sim {

inline constexpr const WCHAR* kDesktopClass = u"DesktopExplorerWindow";

// Body of the shell's main thread: creates the Home screen and serves its messages.
DWORD RunDesktopShell();

}  // namespace sim
