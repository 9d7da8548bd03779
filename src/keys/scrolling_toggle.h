// Volume-up in the browser flips the switch: each press on a thread of its own, which
// announces the new state in a popup and then sets the keypad click to match.
#pragma once

#include <atomic>

#include "platform.h"

// Toggles taken, toggles whose flip is done, toggles whose popup has closed. Toggles
// overlap when presses come faster than popups close: each waits for its turn, so that
// they flip and announce in the order they were taken.
extern std::atomic<LONG> togglesTaken;
extern std::atomic<LONG> togglesFlipped;
extern std::atomic<LONG> togglesAnnounced;

// From the hook: starts a toggle thread and returns at once.
void StartScrollingToggle();
// Once the run is ending, a toggle changes neither the switch nor the click, and shows
// nothing: those waiting for their turn, and those still to come, end at once.
void EndScrollingToggles();
DWORD WINAPI ToggleScrollingThread(LPVOID parameter);
