// The device's shell: owns the desktop window, which receives settings-change notices.
#pragma once

#include "platform.h"

namespace sim {

inline constexpr const WCHAR* kDesktopClass = u"DesktopExplorerWindow";

// Body of the shell's main thread: creates the desktop window and serves its messages.
DWORD RunDesktopShell();

}  // namespace sim
