// What the driver can tell of the program, for the window's title: whether its process runs,
// whether its main window (the first window it created) is shown, and which window is in front.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "sim/driver/driver.h"
#include "tools/quorvel_sim/window/window_title.h"

namespace runner::window {

class ProgramWatch {
  public:
    ProgramWatch(sim::Driver& device, std::uint32_t program);
    // A handful of driver calls, each taking the device lock only for itself.
    ProgramState Read() const;

  private:
    sim::Driver& device_;
    std::uint32_t program_;
    // Set by a device event listener, which outlives this watch.
    std::shared_ptr<std::atomic<std::uintptr_t>> mainWindow_;
};

}  // namespace runner::window
