// The Home screen as the shell draws it, in a simple form: the phone's clock, its time and
// its date, and the soft keys Start and Contacts. Start opens the Start menu; the device has
// no contacts, so Contacts does nothing. Back does nothing here; HOME, wherever the phone is,
// closes the Start menu and brings the Home screen to the front, the programs running behind.
#pragma once

#include "platform.h"

namespace sim {

// On the shell's thread, lock not held, as all of these.
void GiveHomeScreenItsSoftKeys(HWND home);
void PaintHomeScreen(HWND home);
// Coming to the front in a later minute than its last paint, it paints its clock again.
void OnHomeScreenActivated(HWND home);
void OnHomeScreenKeyUp(HWND home, WPARAM vk);

}  // namespace sim
