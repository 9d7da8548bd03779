// What the device needs to start a program: its path, its entries and its resources.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform.h"

namespace sim {

using WinMainEntry = int (*)(HINSTANCE, HINSTANCE, LPWSTR, int);

struct ProgramImage {
    std::string path;  // device path, e.g. "\\Program Files\\Quorvel\\quorvel.exe"
    // The program as linked: the entry whose functions and globals host code (tests that run
    // code in the program) reaches by their normal names.
    WinMainEntry entry = nullptr;
    std::span<const std::uint8_t> resources;  // a .res image
    // The same program linked again with its symbols renamed, each copy with globals of its
    // own: a further running copy of the program starts on one of these. Without any, one
    // copy runs in a host process.
    std::vector<WinMainEntry> copies = {};
};

}  // namespace sim
