/*
 * Keeps a microsecond count that can only grow and works out a local calendar time from it.
 * LocalNow starts from the stored origin on each call and changes neither value, so repeated reads
 * agree until the count or the origin is set again.
 */
#include "host/headless/ManualClock.h"

namespace kestro::host {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

void ManualClock::SetMicroseconds(uint64_t microseconds) {
    if (microseconds > fMicroseconds) fMicroseconds = microseconds;
}

LocalDateTime ManualClock::LocalNow() const {
    LocalDateTime t = fLocalOrigin;
    // The origin's time of day is added before days are split off, so midnight carries by itself:
    // 06:00 plus 18 hours makes 86400000 ms, which is one day and 00:00.
    uint64_t ms = fMicroseconds / 1000 + static_cast<uint64_t>(t.millisecond) +
                  1000 * (static_cast<uint64_t>(t.second) + 60 * (static_cast<uint64_t>(t.minute) +
                                                                  60 * static_cast<uint64_t>(t.hour)));
    uint64_t days = ms / 86400000;
    ms %= 86400000;
    t.millisecond = static_cast<int>(ms % 1000);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.hour = static_cast<int>(ms / 3600000);
    t.dayOfWeek = static_cast<int>((static_cast<uint64_t>(t.dayOfWeek) + days) % 7);
    for (; days > 0; --days) {
        // The month is looked up afresh for each day, so leap years crossed on the way count.
        if (++t.day > DaysInMonth(t.year, t.month)) {
            t.day = 1;
            if (++t.month > 12) {
                t.month = 1;
                ++t.year;
            }
        }
    }
    return t;
}

}  // namespace kestro::host
