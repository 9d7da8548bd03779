// The phone shell's task manager on Wine, done by the driver as the device's shell does it:
// End (WM_CLOSE to the window of a class, the process ended when it has not gone within
// 8 s) and low memory (WM_HIBERNATE to the shown programs behind the one in front, then End
// for each, the least recently used first), with the same events.
#pragma once

#include <string>

#include "wine/driver/process_watch.h"

namespace winharness {

// Returns once the close has its outcome.
void CloseApplication(ProcessWatch& watch, const std::wstring& windowClass);
void RelieveLowMemory(ProcessWatch& watch);

}  // namespace winharness
