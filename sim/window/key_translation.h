// TranslateMessage's work, for the platform call and for the loops the device runs itself
// (a dialog's modal loop).
#pragma once

#include "sim/device/device.h"

namespace sim {

// Every key message counts as translated (true), whether or not its key has a character; a
// press of a key that has one posts that character, with the press's lParam, to the
// message's window (or to `caller`, the translating thread, for none). Lock held.
bool TranslateKey(Device& device, DeviceThread& caller, const MSG& msg);

}  // namespace sim
