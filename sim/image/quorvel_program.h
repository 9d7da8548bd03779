// The Quorvel program as a device image: its entry, the entries of its renamed copies and the
// resources linked into this host executable. Only executables that link the program include
// this.
#pragma once

#include "platform.h"
#include "sim/device/program_image.h"
#include "sim/image/program_copies.h"
#include "sim/image/program_resources.h"

namespace sim {

inline ProgramImage QuorvelProgram() {
    return ProgramImage{"\\Program Files\\Quorvel\\quorvel.exe", &WinMain, ProgramResources(),
                        ProgramCopyEntries()};
}

}  // namespace sim
