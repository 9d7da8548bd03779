// The device's web browser: "\Windows\iexplore.exe", a top-level window of class "IExplore"
// filling the work area, showing the built-in pages.
#pragma once

#include "sim/platform/device_platform.h"

namespace sim::browser {

inline constexpr WCHAR kBrowserClass[] = TEXT("IExplore");
inline constexpr WCHAR kBrowserTitle[] = TEXT("Internet Explorer");

// Where the browser's window goes. The phone gives a default place the work area; a desktop
// build names the work area itself, in a window without a frame, and takes the foreground.
struct BrowserPlace {
    DWORD style = 0;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    bool takeForeground = false;
    // What Back does at the first page, with nothing to go back to in the browser: on the
    // phone the shell goes back to the window before (none on the desktop).
    void (*backFromFirstPage)(HWND window) = nullptr;
};

// The main thread of the browser's process.
DWORD RunBrowser(const BrowserPlace& place = BrowserPlace());

}  // namespace sim::browser
