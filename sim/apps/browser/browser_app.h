// The device's web browser: "\Windows\iexplore.exe", a top-level window of class "IExplore"
// filling the work area, showing the built-in pages.
#pragma once

#include "platform.h"

namespace sim::browser {

inline constexpr WCHAR kBrowserClass[] = u"IExplore";
inline constexpr WCHAR kBrowserTitle[] = u"Internet Explorer";

// The main thread of the browser's process.
DWORD RunBrowser();

}  // namespace sim::browser
