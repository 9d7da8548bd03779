#include "sim/shell/phone_clock.h"

namespace sim {

namespace {

constexpr std::uint64_t kClockMsPerMinute = 60 * 1000;
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kBootMinuteOfDay = 9 * 60;
constexpr int kBootYear = 2007;  // 1 January 2007 was a Monday

const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int month, int year) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && IsLeap(year) ? 29 : kDays[month];
}

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

}  // namespace

PhoneClockTexts PhoneClockAt(std::uint64_t msSinceBoot) {
    const std::uint64_t minutes = kBootMinuteOfDay + msSinceBoot / kClockMsPerMinute;
    const int minuteOfDay = static_cast<int>(minutes % kMinutesPerDay);
    std::uint64_t days = minutes / kMinutesPerDay;
    const int weekday = static_cast<int>(days % 7);
    int year = kBootYear;
    int month = 0;
    while (days >= static_cast<std::uint64_t>(IsLeap(year) ? 366 : 365)) {
        days -= IsLeap(year) ? 366 : 365;
        ++year;
    }
    while (days >= static_cast<std::uint64_t>(DaysIn(month, year))) {
        days -= static_cast<std::uint64_t>(DaysIn(month, year));
        ++month;
    }
    const int minute = minuteOfDay % 60;
    PhoneClockTexts texts;
    texts.time = Wide(std::to_string(minuteOfDay / 60) + (minute < 10 ? ":0" : ":") +
                      std::to_string(minute));
    texts.date = Wide(std::string(kWeekdays[weekday]) + ", " + kMonths[month] + " " +
                      std::to_string(days + 1) + ", " + std::to_string(year));
    return texts;
}

}  // namespace sim
