// A popup as tests and the runner see it: a dialog box of a program, from its first paint to
// its end.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct PopupInfo {
    std::uintptr_t hwnd = 0;
    std::string text;           // the first line of text it drew
    int picture = -1;           // the picture number of the first bitmap it drew
    std::uint32_t shownAt = 0;  // milliseconds since boot
    bool closed = false;
    std::uint32_t closedAt = 0;
    std::int64_t ms = 0;  // how long it was on screen, once closed
};

}  // namespace sim
