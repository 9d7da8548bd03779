// The phone's calendar clock as the Home screen shows it. The device has no clock of its own
// beyond its time since boot, so the clock is set at boot to one fixed moment (Monday,
// 1 January 2007, 09:00) and runs with the device's time: the same run shows the same time.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct PhoneClockTexts {
    std::u16string time;  // "9:05"
    std::u16string date;  // "Mon, Jan 1, 2007"
};

// The clock's texts `msSinceBoot` after boot.
PhoneClockTexts PhoneClockAt(std::uint64_t msSinceBoot);

}  // namespace sim
