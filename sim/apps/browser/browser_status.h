// What the running browser shows, published for the driver after every change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim::browser {

struct BrowserStatus {
    std::uint32_t pid = 0;  // filled in by the driver
    std::uintptr_t hwnd = 0;
    int page = 0;
    std::string title;  // the page's title
    int scrollX = 0;
    int scrollY = 0;
    int focusedLine = -1;  // the line of the link Enter follows, -1 for none
    int lineHeight = 0;    // of one line of the page, in pixels
};

void PublishStatus(const BrowserStatus& status);
void ClearStatus();
// Null while no browser window exists.
std::optional<BrowserStatus> CurrentStatus();

}  // namespace sim::browser
