// Dialog units on this device: the base units of a dialog's font, and the conversion of
// template coordinates into pixels.
#pragma once

#include "sim/device/profile.h"
#include "sim/window/dialog_state.h"

namespace sim {

// The base units of the device's typeface at `pointSize` points (0: the system font, which
// is 9 points on both phones).
DialogBaseUnits BaseUnitsFor(const DeviceProfile& profile, int pointSize);

// Template coordinates to pixels, rounded as the platform's MulDiv rounds.
int HorizontalPixels(const DialogBaseUnits& units, int dialogUnits);
int VerticalPixels(const DialogBaseUnits& units, int dialogUnits);

}  // namespace sim
