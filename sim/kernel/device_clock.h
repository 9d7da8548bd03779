// The phone's clock as programs read it: device time from the processor, and the offset that
// GetTickCount adds to it (set to cross the 32-bit wrap soon after boot). Lock held.
#pragma once

#include <cstdint>

#include "platform.h"
#include "sim/kernel/device_cpu.h"

namespace sim {

class DeviceClock {
  public:
    explicit DeviceClock(const DeviceCpu& cpu) : cpu_(cpu) {}

    // Milliseconds since boot.
    std::uint32_t Now() const { return static_cast<std::uint32_t>(cpu_.NowUs() / 1000); }
    DWORD TickCount() const { return Now() + tickOffset_; }
    void SetTickOffset(std::uint32_t offset) { tickOffset_ = offset; }

  private:
    const DeviceCpu& cpu_;
    std::uint32_t tickOffset_ = 0;
};

}  // namespace sim
