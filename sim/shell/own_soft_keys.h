// A window of the shell that serves as its own soft-key bar: while it is in front the bar shows
// its two labels, and the soft keys and Back come to it as keys. The shell's windows make no
// bar window, so the handles of the windows that programs make stay as they were.
#pragma once

#include <string>

#include "platform.h"

namespace sim {

// Lock not held.
void GiveOwnSoftKeys(HWND window, const std::u16string& left, const std::u16string& right);

}  // namespace sim
