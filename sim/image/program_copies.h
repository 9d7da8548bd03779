// The renamed copies of the program library linked into this host executable (the build
// makes them; cmake/program_copies.cmake): each one's WinMain, with globals of its own.
#pragma once

#include <vector>

#include "sim/device/program_image.h"

namespace sim {

std::vector<WinMainEntry> ProgramCopyEntries();

}  // namespace sim
