#pragma once

#include <cstdint>

namespace kestro::host {

// A calendar reading in the user's local time zone.
struct LocalDateTime {
    int year = 0;         // e.g. 2026
    int month = 0;        // 1..12
    int day = 0;          // 1..31
    int dayOfWeek = 0;    // 0 = Sunday .. 6 = Saturday
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59
    int millisecond = 0;  // 0..999
};

// The one source of time for the program. Every "now" above the host layer is
// read from here, so two readings are always comparable.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary origin fixed for the life of the clock.
    virtual uint64_t Milliseconds() const = 0;
    virtual uint64_t Microseconds() const = 0;
    virtual LocalDateTime LocalNow() const = 0;
};

}  // namespace kestro::host
