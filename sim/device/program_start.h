// Starting a further copy of the program, as the runner's `start` step and the Start menu do:
// on an image of the program that no earlier copy has run on.
#pragma once

#include <cstdint>
#include <string>

#include "sim/device/device.h"

namespace sim {

// The new copy's process id; 0 with *why when every image has run a copy already. The device
// must have a program image. Lock held.
std::uint32_t StartProgramCopy(Device& device, int showCommand, std::string* why);

}  // namespace sim
