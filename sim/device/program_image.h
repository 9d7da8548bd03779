// What the device needs to start a program: its path, its entry and its resources.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform.h"

namespace sim {

using WinMainEntry = int (*)(HINSTANCE, HINSTANCE, LPWSTR, int);

struct ProgramImage {
    std::string path;  // device path, e.g. "\\Program Files\\Quorvel\\quorvel.exe"
    WinMainEntry entry = nullptr;
    std::span<const std::uint8_t> resources;  // a .res image
};

}  // namespace sim
