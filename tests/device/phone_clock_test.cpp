// The phone's clock: set to Monday, 1 January 2007, 09:00 at boot, running with device time,
// through days, months, a leap day and a year's end.
#include "sim/shell/phone_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::uint64_t kMinute = 60 * 1000;
constexpr std::uint64_t kHour = 60 * kMinute;
constexpr std::uint64_t kDay = 24 * kHour;

std::string Ascii(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

TEST(PhoneClockTest, ShowsTheTimeAndDateSinceItsSettingAtBoot) {
    struct Case {
        std::uint64_t ms;
        const char* time;
        const char* date;
    };
    const Case cases[] = {
        {0, "9:00", "Mon, Jan 1, 2007"},
        {kMinute - 1, "9:00", "Mon, Jan 1, 2007"},  // whole minutes only
        {kMinute, "9:01", "Mon, Jan 1, 2007"},
        {kHour + 9 * kMinute, "10:09", "Mon, Jan 1, 2007"},
        {15 * kHour, "0:00", "Tue, Jan 2, 2007"},
        {30 * kDay, "9:00", "Wed, Jan 31, 2007"},
        {31 * kDay, "9:00", "Thu, Feb 1, 2007"},
        {58 * kDay, "9:00", "Wed, Feb 28, 2007"},
        {59 * kDay, "9:00", "Thu, Mar 1, 2007"},  // 2007 has no 29 February
        {364 * kDay, "9:00", "Mon, Dec 31, 2007"},
        {365 * kDay, "9:00", "Tue, Jan 1, 2008"},
        {(365 + 59) * kDay, "9:00", "Fri, Feb 29, 2008"},  // a leap year's
        {(365 + 366) * kDay, "9:00", "Thu, Jan 1, 2009"},
    };
    for (const Case& c : cases) {
        const sim::PhoneClockTexts clock = sim::PhoneClockAt(c.ms);
        EXPECT_EQ(Ascii(clock.time), c.time) << c.ms;
        EXPECT_EQ(Ascii(clock.date), c.date) << c.ms;
    }
}

}  // namespace
