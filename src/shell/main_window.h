// The main window: class "HelloApp", the info screen and its two soft-key commands.
#pragma once

#include "platform.h"

// Window class name, single-instance mutex name and the class of the instance search.
inline constexpr const WCHAR* kMainWindowClass = TEXT("HelloApp");

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
