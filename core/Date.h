#pragma once

#include <compare>
#include <cstdint>

#include "core/RecordBuffer.h"
#include "core/String.h"

class Milliseconds;

// Calendar and clock values: a day of the Gregorian calendar (Date), a clock time
// held as seconds (TimeOfDay), and the two counts that measure the distance
// between them (Days, Seconds).
//
// All four hold one unsigned 32-bit count and share one arithmetic habit: sums
// wrap modulo 2^32, subtraction in place and decrement stop at 0, a subtraction
// that makes a new value gives the absolute difference, and comparisons are
// unsigned.
namespace TimeCount {

constexpr uint32_t Sum(uint32_t a, uint32_t b) { return a + b; }
// a - b, or 0 when b is larger.
constexpr uint32_t Reduced(uint32_t a, uint32_t b) { return a >= b ? a - b : 0; }
constexpr uint32_t Distance(uint32_t a, uint32_t b) { return a >= b ? a - b : b - a; }
constexpr uint32_t Next(uint32_t a) { return a + 1; }
constexpr uint32_t Previous(uint32_t a) { return a == 0 ? 0 : a - 1; }

}  // namespace TimeCount

class Seconds;
class TimeOfDay;
class Date;

// A count of days.
class Days {
public:
    constexpr Days() = default;
    constexpr explicit Days(uint32_t count) : fCount(count) {}
    constexpr Days(const Days& other) = default;
    // The distance between two dates, whichever comes first.
    Days(const Date& a, const Date& b);

    constexpr Days& operator=(const Days& other) = default;
    constexpr void Set(uint32_t count) { fCount = count; }
    constexpr uint32_t Value() const { return fCount; }

    friend constexpr bool operator==(const Days&, const Days&) = default;
    friend constexpr auto operator<=>(const Days&, const Days&) = default;

    constexpr Days operator+(const Days& other) const { return Days(TimeCount::Sum(fCount, other.fCount)); }
    constexpr Days& operator+=(const Days& other) {
        fCount = TimeCount::Sum(fCount, other.fCount);
        return *this;
    }
    constexpr Days operator-(const Days& other) const { return Days(TimeCount::Distance(fCount, other.fCount)); }
    constexpr Days& operator-=(const Days& other) {
        fCount = TimeCount::Reduced(fCount, other.fCount);
        return *this;
    }
    constexpr Days& operator++() {
        fCount = TimeCount::Next(fCount);
        return *this;
    }
    constexpr Days operator++(int) {
        const Days old = *this;
        fCount = TimeCount::Next(fCount);
        return old;
    }
    constexpr Days& operator--() {
        fCount = TimeCount::Previous(fCount);
        return *this;
    }
    constexpr Days operator--(int) {
        const Days old = *this;
        fCount = TimeCount::Previous(fCount);
        return old;
    }

    // days x 86,400, modulo 2^32.
    Seconds ToSeconds() const;
    // Whole 365-day years; leap days are not counted.
    constexpr uint32_t Years() const { return fCount / 365; }

    // The distance between two dates, written to out.
    static void Difference(const Date& a, const Date& b, uint32_t& out);
    static constexpr uint32_t AbsoluteDifference(uint32_t a, uint32_t b) { return TimeCount::Distance(a, b); }

private:
    uint32_t fCount = 0;
};

// A count of seconds.
class Seconds {
public:
    constexpr Seconds() = default;
    constexpr explicit Seconds(uint32_t count) : fCount(count) {}
    constexpr Seconds(const Seconds& other) = default;
    // The distance between two times of day, whichever comes first.
    Seconds(const TimeOfDay& a, const TimeOfDay& b);

    constexpr Seconds& operator=(const Seconds& other) = default;
    constexpr void Set(uint32_t count) { fCount = count; }
    constexpr uint32_t Value() const { return fCount; }

    friend constexpr bool operator==(const Seconds&, const Seconds&) = default;
    friend constexpr auto operator<=>(const Seconds&, const Seconds&) = default;

    constexpr Seconds operator+(const Seconds& other) const { return Seconds(TimeCount::Sum(fCount, other.fCount)); }
    constexpr Seconds& operator+=(const Seconds& other) {
        fCount = TimeCount::Sum(fCount, other.fCount);
        return *this;
    }
    constexpr Seconds operator-(const Seconds& other) const {
        return Seconds(TimeCount::Distance(fCount, other.fCount));
    }
    constexpr Seconds& operator-=(const Seconds& other) {
        fCount = TimeCount::Reduced(fCount, other.fCount);
        return *this;
    }
    constexpr Seconds& operator++() {
        fCount = TimeCount::Next(fCount);
        return *this;
    }
    constexpr Seconds operator++(int) {
        const Seconds old = *this;
        fCount = TimeCount::Next(fCount);
        return old;
    }
    constexpr Seconds& operator--() {
        fCount = TimeCount::Previous(fCount);
        return *this;
    }
    constexpr Seconds operator--(int) {
        const Seconds old = *this;
        fCount = TimeCount::Previous(fCount);
        return old;
    }

    // seconds x 1000, modulo 2^32.
    Milliseconds ToMilliseconds() const;
    // Whole days, hours and minutes.
    constexpr uint32_t Days() const { return fCount / 86400; }
    constexpr uint32_t Hours() const { return fCount / 3600; }
    constexpr uint32_t Minutes() const { return fCount / 60; }

    // The distance between two times of day, written to out and answered.
    static uint32_t Difference(const TimeOfDay& a, const TimeOfDay& b, uint32_t& out);
    static constexpr uint32_t AbsoluteDifference(uint32_t a, uint32_t b) { return TimeCount::Distance(a, b); }

private:
    uint32_t fCount = 0;
};

// A clock time as a count of seconds. The count is not reduced to one day: sums
// may pass 86,400, and whatever reads the clock face takes it modulo one day.
class TimeOfDay {
public:
    static constexpr uint32_t kSecondsPerDay = 86400;

    constexpr TimeOfDay() = default;
    constexpr TimeOfDay(const TimeOfDay& other) = default;
    // hours x 3600 + minutes x 60 + seconds, modulo 2^32; no range test.
    constexpr TimeOfDay(uint32_t hours, uint32_t minutes, uint32_t seconds)
        : fCount(hours * 3600 + minutes * 60 + seconds) {}

    constexpr TimeOfDay& operator=(const TimeOfDay& other) = default;
    constexpr void Set(uint32_t hours, uint32_t minutes, uint32_t seconds) {
        fCount = hours * 3600 + minutes * 60 + seconds;
    }
    // The count of seconds.
    constexpr uint32_t Value() const { return fCount; }

    friend constexpr bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
    friend constexpr auto operator<=>(const TimeOfDay&, const TimeOfDay&) = default;

    constexpr TimeOfDay operator+(const Seconds& s) const { return FromCount(TimeCount::Sum(fCount, s.Value())); }
    constexpr TimeOfDay& operator+=(const Seconds& s) {
        fCount = TimeCount::Sum(fCount, s.Value());
        return *this;
    }
    constexpr TimeOfDay operator-(const Seconds& s) const { return FromCount(TimeCount::Distance(fCount, s.Value())); }
    constexpr TimeOfDay& operator-=(const Seconds& s) {
        fCount = TimeCount::Reduced(fCount, s.Value());
        return *this;
    }
    constexpr Seconds operator-(const TimeOfDay& other) const {
        return Seconds(TimeCount::Distance(fCount, other.fCount));
    }
    constexpr TimeOfDay& operator++() {
        fCount = TimeCount::Next(fCount);
        return *this;
    }
    constexpr TimeOfDay operator++(int) {
        const TimeOfDay old = *this;
        fCount = TimeCount::Next(fCount);
        return old;
    }
    constexpr TimeOfDay& operator--() {
        fCount = TimeCount::Previous(fCount);
        return *this;
    }
    constexpr TimeOfDay operator--(int) {
        const TimeOfDay old = *this;
        fCount = TimeCount::Previous(fCount);
        return old;
    }

    // count x 1000, modulo 2^32.
    Milliseconds ToMilliseconds() const;
    // Before noon and from noon on, by the clock face.
    constexpr bool IsMorning() const { return fCount % kSecondsPerDay / 3600 < 12; }
    constexpr bool IsAfternoon() const { return !IsMorning(); }

    // 9:05 (24-hour clock, unpadded hour).
    String ToText() const;
    // 9:05:07.
    String ToTextWithSeconds() const;
    // 9:05 AM, 12:30 AM for half past midnight, 12:00 PM for noon.
    String ToText12() const;

private:
    static constexpr TimeOfDay FromCount(uint32_t count) {
        TimeOfDay t;
        t.fCount = count;
        return t;
    }

    uint32_t fCount = 0;
};

// A day of the proleptic Gregorian calendar, held as its Julian day number (day 0
// is 24 November 4714 BC). Dates are made and checked for years 1 to 5000; day
// arithmetic may carry a date beyond them, and the calendar fields of any day
// number are still answered correctly. Stored as one big-endian 32-bit value.
class Date : public Streamable {
public:
    static constexpr int32_t kMinYear = 1;
    static constexpr int32_t kMaxYear = 5000;
    static constexpr int32_t kMinMonth = 1;
    static constexpr int32_t kMaxMonth = 12;
    static constexpr int32_t kMinDay = 1;
    static constexpr int32_t kMaxDay = 31;
    // 1 January of year 1 and 31 December 5000.
    static constexpr uint32_t kFirstJulianDay = 1721426;
    static constexpr uint32_t kLastJulianDay = 3547637;

    // 1 January of year 1.
    Date() = default;
    Date(const Date& other) = default;
    explicit Date(uint32_t julianDay) : fJulianDay(julianDay) {}
    // An invalid triple gives 1 January of year 1.
    Date(int32_t year, int32_t month, int32_t day);
    ~Date() override = default;

    Date& operator=(const Date& other);
    // Nothing for the date itself.
    Date& Assign(const Date& other);
    // False, and the date unchanged, for an invalid triple.
    bool Set(int32_t year, int32_t month, int32_t day);
    // The Julian day number.
    uint32_t Value() const { return fJulianDay; }

    friend bool operator==(const Date& a, const Date& b) { return a.fJulianDay == b.fJulianDay; }
    friend std::strong_ordering operator<=>(const Date& a, const Date& b) { return a.fJulianDay <=> b.fJulianDay; }

    Date operator+(const Days& days) const { return Date(TimeCount::Sum(fJulianDay, days.Value())); }
    Date& operator+=(const Days& days) {
        fJulianDay = TimeCount::Sum(fJulianDay, days.Value());
        return *this;
    }
    Date operator-(const Days& days) const { return Date(TimeCount::Distance(fJulianDay, days.Value())); }
    Date& operator-=(const Days& days) {
        fJulianDay = TimeCount::Reduced(fJulianDay, days.Value());
        return *this;
    }
    Days operator-(const Date& other) const { return Days(TimeCount::Distance(fJulianDay, other.fJulianDay)); }
    Date& operator++() {
        fJulianDay = TimeCount::Next(fJulianDay);
        return *this;
    }
    Date operator++(int) {
        const Date old = *this;
        fJulianDay = TimeCount::Next(fJulianDay);
        return old;
    }
    Date& operator--() {
        fJulianDay = TimeCount::Previous(fJulianDay);
        return *this;
    }
    Date operator--(int) {
        const Date old = *this;
        fJulianDay = TimeCount::Previous(fJulianDay);
        return old;
    }

    // --- Calendar fields ---
    int32_t Year() const;
    int32_t Month() const;
    int32_t Day() const;
    void GetYearMonthDay(int32_t& year, int32_t& month, int32_t& day) const;
    // 0 Sunday, 1 Monday ... 6 Saturday.
    uint32_t DayOfWeek() const { return (fJulianDay + 1) % 7; }
    int32_t YearInCentury() const { return Year() % 100; }
    int32_t Century() const { return Year() / 100; }
    bool IsLeapYear() const { return IsLeapYearOf(Year()); }
    // 29 February.
    bool IsLeapDay() const;

    // Today's local date from the host clock; answers the new day number.
    uint32_t SetToday();
    // 13 October 1968; answers the new day number.
    uint32_t SetFixed();

    // --- Texts ---
    // month/day/two-digit year: 4/1/96, 3/5/05.
    String ToText() const;
    // The English name of the date's month: "April".
    String MonthName() const;
    // April 1, 1996.
    String ToLongText() const;

    // --- Stored form: the day number in one 4-byte record ---
    void WriteTo(RecordStream* stream, uint32_t tag) const override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) override;
    uint32_t StoredSize(const CNeoFormat* format) const override;

    // --- The calendar ---
    // Years 1 to 5000, months 1 to 12, days 1 to the month's length.
    static bool IsValidDate(int32_t year, int32_t month, int32_t day);
    // Note the order. 0 for a month outside 1 to 12 or a year outside 1 to 5000.
    static int32_t DaysInMonth(int32_t month, int32_t year);
    // Divisible by 4 and not by 100, or divisible by 400.
    static bool IsLeapYearOf(int32_t year);
    // The day number of a triple, each part first clamped into its range (the day
    // to the month's length): (1999, 2, 31) is 28 February 1999.
    static uint32_t JulianDayOf(int32_t year, int32_t month, int32_t day);
    // The calendar date of a day number; writes nothing unless all three outputs
    // are given.
    static void JulianDayToDate(uint32_t julianDay, int32_t* year, int32_t* month, int32_t* day);
    // Today's day number, as SetToday finds it.
    static uint32_t TodayJulianDay();

private:
    uint32_t fJulianDay = kFirstJulianDay;
};
