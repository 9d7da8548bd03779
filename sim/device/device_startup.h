// What the boot set up for the processes that start later: the shell's process, whose threads
// the shell's tasks join, and the program's module with the images its copies run on. Lock
// held.
#pragma once

#include <cstdint>

#include "platform.h"
#include "sim/device/program_image.h"
#include "sim/device/program_images.h"

namespace sim {

class DeviceStartup {
  public:
    explicit DeviceStartup(const ProgramImage& program) : images_(program) {}

    // Set once each, as the device boots.
    void SetShellPid(std::uint32_t pid) { shellPid_ = pid; }
    void SetProgramModule(HMODULE module) { programModule_ = module; }

    std::uint32_t ShellPid() const { return shellPid_; }
    // Null when the device was booted without a program.
    HMODULE ProgramModule() const { return programModule_; }
    // Each running copy of the program on one of its own.
    ProgramImages& Images() { return images_; }

  private:
    std::uint32_t shellPid_ = 0;
    HMODULE programModule_ = nullptr;
    ProgramImages images_;
};

}  // namespace sim
