#pragma once

#include <concepts>
#include <cstdint>

#include "core/Milliseconds.h"
#include "core/UInt64.h"

class TimeOfDay;

// A 64-bit count of microseconds, for times and durations that outgrow a 32-bit
// millisecond count.
class MicroTime : public UInt64 {
public:
    static const MicroTime Millisecond;
    static const MicroTime Second;
    static const MicroTime Minute;
    static const MicroTime Day;

    constexpr MicroTime() = default;
    constexpr MicroTime(const MicroTime&) = default;
    // That many microseconds. Explicit, so that a bare number given where a
    // Milliseconds or a MicroTime would do is always taken as milliseconds.
    template <std::integral T>
    explicit constexpr MicroTime(T count) : UInt64(count) {}
    explicit constexpr MicroTime(const UInt64& count) : UInt64(count) {}
    // ms x 1000, without 32-bit overflow.
    constexpr MicroTime(const Milliseconds& ms) : UInt64(uint64_t{ms.Value()} * 1000) {}  // NOLINT: a time

    constexpr MicroTime& operator=(const MicroTime&) = default;
    constexpr MicroTime& Assign(const MicroTime& other) {
        UInt64::Assign(other);
        return *this;
    }
    constexpr MicroTime& operator=(const Milliseconds& ms) { return *this = MicroTime(ms); }
    template <std::integral T>
    constexpr MicroTime& operator=(T count) {
        return *this = MicroTime(count);
    }
    constexpr MicroTime& operator=(const UInt64& count) { return *this = MicroTime(count); }

    friend constexpr MicroTime operator+(const MicroTime& a, const MicroTime& b) {
        return MicroTime(a.Value() + b.Value());
    }
    friend constexpr MicroTime operator-(const MicroTime& a, const MicroTime& b) {
        return MicroTime(a.Value() - b.Value());
    }
    template <std::integral T>
    friend constexpr MicroTime operator+(const MicroTime& a, T b) {
        return a + MicroTime(b);
    }
    template <std::integral T>
    friend constexpr MicroTime operator+(T a, const MicroTime& b) {
        return MicroTime(a) + b;
    }
    template <std::integral T>
    friend constexpr MicroTime operator-(const MicroTime& a, T b) {
        return a - MicroTime(b);
    }
    template <std::integral T>
    friend constexpr MicroTime operator-(T a, const MicroTime& b) {
        return MicroTime(a) - b;
    }

    // Whole units, truncated.
    constexpr UInt64 ToMilliseconds() const { return *this / Millisecond; }
    constexpr UInt64 ToSeconds() const { return *this / Second; }
    constexpr UInt64 ToMinutes() const { return *this / Minute; }
    constexpr UInt64 ToDays() const { return *this / Day; }
    // Fractional units.
    constexpr double MillisecondsExact() const { return ToDouble() / Millisecond.ToDouble(); }
    constexpr double SecondsExact() const { return ToDouble() / Second.ToDouble(); }
    constexpr double MinutesExact() const { return ToDouble() / Minute.ToDouble(); }
    constexpr double DaysExact() const { return ToDouble() / Day.ToDouble(); }

    constexpr UInt64 ToUInt64() const { return *this; }
    // Hours and minutes 0, seconds the low 32 bits of the whole seconds: a
    // duration of more than a day stays above one day.
    TimeOfDay ToTimeOfDay() const;
};

inline constexpr MicroTime MicroTime::Millisecond{1000u};
inline constexpr MicroTime MicroTime::Second{1000000u};
inline constexpr MicroTime MicroTime::Minute{60000000u};
inline constexpr MicroTime MicroTime::Day{UInt64(500654080u, 20u)};
