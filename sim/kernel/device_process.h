// A device process: an image, its threads, and its exit code once it has ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform.h"

namespace sim {

struct DeviceProcess {
    std::uint32_t pid = 0;
    std::string image;  // device path of the executable
    HMODULE module = nullptr;
    std::uint32_t mainTid = 0;
    bool system = false;  // part of the device itself: not reported, not ended at shutdown
    bool ended = false;
    int picturesDecoded = 0;  // bitmaps made from images and resources, in order
    std::optional<int> exitCode;
};

}  // namespace sim
