// "idle" on Wine, as the device means it: nothing left to do. The window in front has taken
// the marker key sent after the script's keys (the driver's marker hook, marker-hook.dll,
// must be in), every process of the program and the browser has a window (or has ended) and
// has come to wait for input, every thread with a window of theirs has taken the marker
// message posted to it in its own message loop, no popup is showing
// (its timer still runs), no thread the program started still runs (the desktop layer's
// thread events), and two such looks in a row find no new event.
#pragma once

#include <windows.h>

#include <string>

#include "wine/driver/process_watch.h"

namespace winharness {

// Puts the marker hook in for every process of the session; false when it cannot.
bool InstallMarkerHook(const std::wstring& driverFolder);

bool WaitIdle(ProcessWatch& watch, const std::wstring& eventFolder, DWORD timeoutMs);

// A popup showing, by the events, within the time.
bool WaitPopup(const std::wstring& eventFolder, DWORD timeoutMs);

}  // namespace winharness
