/*
 * Elapsed times are measured from a steady clock reading taken at construction, so changes to the
 * system time do not disturb them. The local date and time come from the system clock instead, and
 * share no state with the elapsed times.
 */
#include "host/SystemClock.h"

#include <ctime>

namespace kestro::host {

SystemClock::SystemClock() : fOrigin(std::chrono::steady_clock::now()) {}

uint64_t SystemClock::Milliseconds() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - fOrigin)
                                     .count());
}

uint64_t SystemClock::Microseconds() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - fOrigin)
                                     .count());
}

LocalDateTime SystemClock::LocalNow() const {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    LocalDateTime result;
    // The C library counts years from 1900 and months from 0.
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.dayOfWeek = parts.tm_wday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    // Before 1970 the remainder can be negative; -1 becomes 999, keeping the field within 0 to
    // 999.
    result.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
    return result;
}

}  // namespace kestro::host
