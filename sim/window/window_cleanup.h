// What a thread or a process that ends leaves of windows: its windows go (without messages to
// them), and with a process its window classes.
#pragma once

#include "sim/device/device.h"
#include "sim/device/ending_listener.h"

namespace sim {

class WindowCleanup : public EndingListener {
  public:
    explicit WindowCleanup(Device& device) : device_(device) {}
    void ThreadEnded(const DeviceThread& thread) override;
    void ProcessEnded(std::uint32_t pid) override;

  private:
    Device& device_;
};

}  // namespace sim
