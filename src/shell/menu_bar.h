// The soft-key menu bar of the main window.
#pragma once

#include "platform.h"

// Attaches the "Enable"/"Exit" bar to `window`; 0 on success, -1 on failure.
int CreateMenuBar(HWND window);

// String 104, loaded while the bar is built; only the load's success matters.
constexpr int kProductNameCapacity = 30;
extern WCHAR productName[kProductNameCapacity];
