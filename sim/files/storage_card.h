// Where the program and its files are kept: a storage card, which may be slow. Each operation
// that reads the program's resources or a file takes the card's read delay of device time
// before it goes on as usual, as a read from a slow card holds its thread up.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

// Not synchronised: the device calls it under its lock.
class StorageCard {
  public:
    // 0, the default: reads take no time of their own, as from the phone's own memory.
    void SetReadDelay(std::uint32_t milliseconds) { readDelayMs_ = milliseconds; }
    std::uint32_t ReadDelay() const { return readDelayMs_; }
    // The delay a call of `function` takes: the read delay for the operations that read from
    // the card, else 0.
    std::uint32_t DelayOf(std::string_view function) const;

  private:
    std::uint32_t readDelayMs_ = 0;
};

}  // namespace sim
