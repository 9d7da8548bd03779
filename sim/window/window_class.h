// A registered window class: per process, or the device's own for every process.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

namespace sim {

struct WindowClass {
    ATOM atom = 0;
    std::u16string name;
    std::uint32_t pid = 0;  // 0: a class of the device, usable by every process
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
};

}  // namespace sim
