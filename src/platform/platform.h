// The one list of platform operations that Quorvel calls: types, constants and functions,
// with the platform's names, argument orders and types.
//
// On Windows this is the real <windows.h> plus what the desktop headers lack (the Windows
// Mobile shell functions, GetProcAddressW, and platform_smartphone.h). Everywhere else it
// declares the same operations for the simulated device, which implements them.
#pragma once

#if defined(_WIN32)
#include "platform_windows.h"
#else
#include "platform_device.h"
#endif
