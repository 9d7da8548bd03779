// TranslateMessage's work, for the platform call and for the loops the device runs itself
// (a dialog's modal loop).
#pragma once

#include "sim/device/device.h"

namespace sim {

// Posts the characters a key press types to the thread of the window it is for. Lock held.
bool TranslateKey(Device& device, const MSG& msg);

}  // namespace sim
