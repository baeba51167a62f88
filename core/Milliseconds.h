#pragma once

#include <compare>
#include <cstdint>

class MicroTime;

// The nearest integer to x, halves away from zero (2.5 gives 3, -2.5 gives -3).
// Callers keep the low 32 bits. NaN gives 0; values beyond the signed 64-bit
// range give its nearer end.
int64_t RoundToLong(double x);

// An unsigned 32-bit count of milliseconds: delays, time stamps and how long ago
// something happened. Sums wrap modulo 2^32; subtraction and decrement stop at 0.
//
// Both clock readings, Now and SetNow, come from the one host clock and are
// therefore comparable with each other; like the system's millisecond clock
// they wrap after 2^32 ms (about 49.7 days).
class TimeOfDay;

class Milliseconds {
public:
    constexpr Milliseconds() = default;
    constexpr Milliseconds(uint32_t count) : fCount(count) {}  // NOLINT: a count
    constexpr Milliseconds(const Milliseconds&) = default;
    // The low 32 bits of the whole milliseconds of time.
    Milliseconds(const MicroTime& time);  // NOLINT: a time
    Milliseconds& operator=(const MicroTime& time);
    Milliseconds& Assign(const MicroTime& time);

    constexpr Milliseconds& operator=(const Milliseconds&) = default;
    constexpr Milliseconds& Assign(const Milliseconds& other) {
        if (this != &other) fCount = other.fCount;
        return *this;
    }
    constexpr void Set(uint32_t count) { fCount = count; }
    constexpr uint32_t Value() const { return fCount; }
    // Hours and minutes 0, the whole seconds in the seconds.
    TimeOfDay ToTimeOfDay() const;

    // The clock. SetNow reads it into this value; Now is the reading that
    // TimeSpan measures with.
    void SetNow();
    static void Now(Milliseconds& out);
    static Milliseconds Now();

    // a is later than b: a > b, unsigned.
    static constexpr bool IsLater(const Milliseconds& a, const Milliseconds& b) { return a.fCount > b.fCount; }

    friend constexpr bool operator==(const Milliseconds& a, const Milliseconds& b) { return a.fCount == b.fCount; }
    friend constexpr std::strong_ordering operator<=>(const Milliseconds& a, const Milliseconds& b) {
        return a.fCount <=> b.fCount;
    }

    friend constexpr Milliseconds operator+(const Milliseconds& a, const Milliseconds& b) {
        return Milliseconds(a.fCount + b.fCount);
    }
    // Never below zero: 5 - 9 is 0.
    friend constexpr Milliseconds operator-(const Milliseconds& a, const Milliseconds& b) {
        return Milliseconds(a.fCount >= b.fCount ? a.fCount - b.fCount : 0);
    }
    constexpr Milliseconds& operator+=(const Milliseconds& b) {
        fCount += b.fCount;
        return *this;
    }
    constexpr Milliseconds& operator-=(const Milliseconds& b) {
        fCount = fCount >= b.fCount ? fCount - b.fCount : 0;
        return *this;
    }
    constexpr Milliseconds& operator++() {
        ++fCount;
        return *this;
    }
    constexpr Milliseconds operator++(int) {
        Milliseconds old = *this;
        ++fCount;
        return old;
    }
    constexpr Milliseconds& operator--() {
        if (fCount != 0) --fCount;
        return *this;
    }
    constexpr Milliseconds operator--(int) {
        Milliseconds old = *this;
        if (fCount != 0) --fCount;
        return old;
    }

    // Whole units, truncated.
    constexpr uint32_t Hours() const { return fCount / 3600000; }
    constexpr uint32_t Minutes() const { return fCount / 60000; }
    constexpr uint32_t WholeSeconds() const { return fCount / 1000; }
    // Multiplied by the reciprocal of the unit, so 1,800,000 ms is
    // 0.49999999999999994 hours, not 0.5.
    constexpr double HoursExact() const { return fCount * (1.0 / 3600000.0); }
    constexpr double MinutesExact() const { return fCount * (1.0 / 60000.0); }
    constexpr double SecondsExact() const { return fCount * 0.001; }

private:
    uint32_t fCount = 0;
};

// A count of time units together with its scale, the units per second (never
// 0; 1000 makes the count milliseconds). Conversions between scales compute in
// double precision and round half away from zero (RoundToLong), keeping the low
// 32 bits.
//
// Assignment from another ScaledTime keeps this value's own scale and rescales
// the other's count into it; only copy construction copies the scale.
class ScaledTime {
public:
    ScaledTime(uint32_t scale, uint32_t count) : fCount(count), fScale(ValidScale(scale)) {}
    ScaledTime(const ScaledTime&) = default;
    // The millisecond count rescaled to scale.
    ScaledTime(const Milliseconds& ms, uint32_t scale);
    static ScaledTime FromMilliseconds(const Milliseconds& ms, uint32_t scale) { return ScaledTime(ms, scale); }
    // The microseconds of time rescaled to scale (low 32 bits).
    ScaledTime(uint32_t scale, const MicroTime& time);

    uint32_t Count() const { return fCount; }
    uint32_t Scale() const { return fScale; }
    void SetCount(uint32_t count) { fCount = count; }
    void Set(uint32_t scale, uint32_t count) {
        fScale = ValidScale(scale);
        fCount = count;
    }
    // The count is not rescaled.
    void SetScale(uint32_t scale) { fScale = ValidScale(scale); }
    // A new scale, then time assigned into it.
    void Set(uint32_t scale, const MicroTime& time);

    ScaledTime& Assign(const ScaledTime& other);
    ScaledTime& operator=(const ScaledTime& other);
    ScaledTime& operator=(const Milliseconds& ms);
    ScaledTime& AssignMilliseconds(const Milliseconds& ms);
    ScaledTime& operator=(const MicroTime& time);
    ScaledTime& AssignMicroTime(const MicroTime& time);

    Milliseconds ToMilliseconds() const;
    MicroTime ToMicroTime() const;
    double Seconds() const { return static_cast<double>(fCount) / fScale; }

    // Equal scales compare the counts; different scales compare the cross
    // products count x other scale in double precision. Equality (and the
    // equal part of LessOrEqual) allows the products to differ by under 1e-15.
    static bool Less(const ScaledTime& a, const ScaledTime& b);
    static bool Greater(const ScaledTime& a, const ScaledTime& b) { return Less(b, a); }
    static bool LessOrEqual(const ScaledTime& a, const ScaledTime& b);
    static bool GreaterOrEqual(const ScaledTime& a, const ScaledTime& b) { return LessOrEqual(b, a); }
    static bool Equal(const ScaledTime& a, const ScaledTime& b);
    // The earlier of the two, compared across scales; a when they are equal.
    static ScaledTime Min(const ScaledTime& a, const ScaledTime& b) { return Less(b, a) ? b : a; }
    static bool NotEqual(const ScaledTime& a, const ScaledTime& b) { return !Equal(a, b); }
    friend bool operator<(const ScaledTime& a, const ScaledTime& b) { return Less(a, b); }
    friend bool operator>(const ScaledTime& a, const ScaledTime& b) { return Less(b, a); }
    friend bool operator<=(const ScaledTime& a, const ScaledTime& b) { return LessOrEqual(a, b); }
    friend bool operator>=(const ScaledTime& a, const ScaledTime& b) { return LessOrEqual(b, a); }
    friend bool operator==(const ScaledTime& a, const ScaledTime& b) { return Equal(a, b); }
    friend bool operator!=(const ScaledTime& a, const ScaledTime& b) { return !Equal(a, b); }

    // Times of different scales neither add nor subtract: the value is left
    // unchanged. Subtract also refuses to go below zero.
    ScaledTime& Add(const ScaledTime& other);
    ScaledTime& Subtract(const ScaledTime& other);
    static ScaledTime Sum(const ScaledTime& a, const ScaledTime& b) { return ScaledTime(a).Add(b); }
    static ScaledTime Difference(const ScaledTime& a, const ScaledTime& b) { return ScaledTime(a).Subtract(b); }
    friend ScaledTime operator+(const ScaledTime& a, const ScaledTime& b) { return Sum(a, b); }
    friend ScaledTime operator-(const ScaledTime& a, const ScaledTime& b) { return Difference(a, b); }
    ScaledTime& operator+=(const ScaledTime& b) { return Add(b); }
    ScaledTime& operator-=(const ScaledTime& b) { return Subtract(b); }
    // low when t is before it, else high when t is after it, else t.
    static ScaledTime Clamp(const ScaledTime& t, const ScaledTime& low, const ScaledTime& high);

    // By one unit, wrapping both ways.
    ScaledTime& operator++() {
        ++fCount;
        return *this;
    }
    ScaledTime operator++(int) {
        ScaledTime old = *this;
        ++fCount;
        return old;
    }
    ScaledTime& operator--() {
        --fCount;
        return *this;
    }
    ScaledTime operator--(int) {
        ScaledTime old = *this;
        --fCount;
        return old;
    }

private:
    static uint32_t ValidScale(uint32_t scale) { return scale == 0 ? 1 : scale; }

    uint32_t fCount;
    uint32_t fScale;
};

// A stopwatch over Milliseconds::Now that adds up any number of running
// periods. A clock reading behind the start counts as no time.
class TimeSpan {
public:
    TimeSpan() = default;
    // Started at once when start is true.
    explicit TimeSpan(bool start);
    TimeSpan(const TimeSpan&) = default;
    virtual ~TimeSpan();
    TimeSpan& operator=(const TimeSpan&) = default;
    TimeSpan& Assign(const TimeSpan& other);

    friend bool operator==(const TimeSpan& a, const TimeSpan& b);

    void Start();
    void Stop();
    void Toggle();
    void Reset();
    // The accumulated time, plus the current period while running; a stopped
    // span does not read the clock.
    Milliseconds Elapsed() const;

private:
    int32_t fRunning = 0;
    Milliseconds fStart;
    Milliseconds fAccumulated;
};
