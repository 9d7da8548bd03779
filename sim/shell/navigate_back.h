// What the phone's shell does with Back in a top-level program window unless the program
// overrides the key: it goes back to the window that was in front before. The window left goes
// behind every other one (the Home screen too), so that Back after Back walks the windows in
// the order they were last in front and ends on the Home screen.
#pragma once

#include "platform.h"

namespace sim {

// On a device thread of the window's process; lock not held.
void NavigateBack(HWND from);

}  // namespace sim
