// The images of the program in this host process and which of them have been used. On the
// phone every running copy of a program is a process with globals of its own; here a copy's
// globals are those of the image it runs on, and they are never reset, so a copy that starts
// takes an image that nothing has run on yet.
#pragma once

#include <cstddef>
#include <vector>

#include "sim/device/program_image.h"

namespace sim {

class ProgramImages {
  public:
    ProgramImages() = default;
    explicit ProgramImages(const ProgramImage& program);

    std::size_t Count() const { return entries_.size(); }
    // The entry of the first image nothing has run on, now taken; null when none is left.
    WinMainEntry TakeUnused();
    // Test code run in the program calls the program's functions by their normal names, which
    // are the first image's: it shares that image's globals, and no copy starts on it after.
    void UseFirst();

  private:
    std::vector<WinMainEntry> entries_;  // the program as linked first, then its copies
    std::size_t used_ = 0;               // images [0, used_) have been run on
};

}  // namespace sim
