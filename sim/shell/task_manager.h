// The shell's task manager: its End, which sends WM_CLOSE to a program's top-level window and
// ends the program when it has not gone within the time the platform gives it, and what the
// shell does when memory runs low (sim/shell/low_memory.h). Tasks are done one at a time, in
// the order they were asked for, on a thread of the shell's own.
#pragma once

#include <string>

#include "sim/device/device.h"

namespace sim {

// Lock held. End for the application window of `windowClass` nearest the front.
void RequestClose(Device& device, std::string windowClass);
// Lock held. What the shell does when memory runs low.
void RequestLowMemory(Device& device);
// Lock held. Whether every task asked for is done.
bool TaskManagerDone(const Device& device);

}  // namespace sim
