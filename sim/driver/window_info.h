// A snapshot of one window, as tests and the runner see it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct WindowInfo {
    std::uintptr_t hwnd = 0;
    std::uint32_t pid = 0;
    std::string className;
    std::string title;
    bool visible = false;
    bool topmost = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uintptr_t owner = 0;
    std::uintptr_t menuBar = 0;
    std::vector<std::string> softKeys;  // labels, on a menu bar window
};

}  // namespace sim
