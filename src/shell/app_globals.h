// Process-wide values that the shell reads once during start-up.
#pragma once

#include "platform.h"

// The program's own instance handle; its resources are loaded through it.
extern HINSTANCE appInstance;
// Right and bottom edges of the work area, read once while the main window is created.
extern LONG screenWidth;
extern LONG screenHeight;

// A work area exactly this wide selects the wide layouts of the info screen and the popup.
inline constexpr LONG kWideScreenWidth = 240;
