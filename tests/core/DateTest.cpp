/*
 * Tests Date, Days, Seconds and TimeOfDay, which all wrap one unsigned 32-bit count: days for
 * dates and day spans, seconds for the other two. Date cases convert between year, month and day
 * and the Julian day number in both directions, then cover validity, clamping, texts, the host
 * clock and the stored form. The count rules are checked with shared tables: sums wrap, in-place
 * subtraction stops at 0, and subtraction into a new value gives the distance. Only the clock
 * tests need the fake environment.
 */
#include "core/Date.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/MemoryRecordStream.h"
#include "core/Milliseconds.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

// A plain calendar triple for expected and actual dates. The fields are signed because day numbers
// before year 1 give year 0 and negative years.
struct Ymd {
    int32_t year;
    int32_t month;
    int32_t day;
};

bool operator==(const Ymd& a, const Ymd& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

std::ostream& operator<<(std::ostream& out, const Ymd& d) {
    return out << d.year << '-' << d.month << '-' << d.day;
}

// Starts from -1 in all fields, so a conversion that wrote nothing would show as month -1, which
// no real date has.
Ymd ToYmd(uint32_t julianDay) {
    Ymd d{-1, -1, -1};
    Date::JulianDayToDate(julianDay, &d.year, &d.month, &d.day);
    return d;
}

// Building a std::string from a null pointer is undefined, so a String without text becomes an
// empty one. These tests therefore cannot tell null text from empty text.
std::string Text(const String& s) { return s.Text() == nullptr ? std::string() : std::string(s.Text()); }

// --- Julian day numbers of valid dates ---

struct CalendarCase {
    const char* name;
    Ymd date;
    uint32_t julianDay;
    uint32_t dayOfWeek;  // 0 Sunday
    bool leapYear;
};
// GoogleTest calls this for the parameter of a test; without it a failure would show the raw bytes
// of the struct.
void PrintTo(const CalendarCase& c, std::ostream* out) { *out << c.name; }

class DateCalendarTest : public testing::TestWithParam<CalendarCase> {};

TEST_P(DateCalendarTest, DayNumberFieldsAndWeekday) {
    const CalendarCase& c = GetParam();
    // Both directions are compared with the table rather than only with each other, so two
    // matching errors cannot cancel out.
    EXPECT_EQ(Date::JulianDayOf(c.date.year, c.date.month, c.date.day), c.julianDay);
    EXPECT_EQ(ToYmd(c.julianDay), c.date);

    const Date date(c.date.year, c.date.month, c.date.day);
    EXPECT_EQ(date.Value(), c.julianDay);
    EXPECT_EQ(date.Year(), c.date.year);
    EXPECT_EQ(date.Month(), c.date.month);
    EXPECT_EQ(date.Day(), c.date.day);
    Ymd fields{};
    date.GetYearMonthDay(fields.year, fields.month, fields.day);
    EXPECT_EQ(fields, c.date);
    EXPECT_EQ(date.DayOfWeek(), c.dayOfWeek);
    // Century is the plain quotient, not the ordinal century: 1996 splits into 19 and 96, and 2000
    // into 20 and 0.
    EXPECT_EQ(date.YearInCentury(), c.date.year % 100);
    EXPECT_EQ(date.Century(), c.date.year / 100);
    EXPECT_EQ(date.IsLeapYear(), c.leapYear);
    EXPECT_EQ(date.IsLeapDay(), c.date.month == 2 && c.date.day == 29);
}

// The Gregorian leap rule applies to the whole range, also before 1582. The weekday agrees with
// (day number + 1) % 7: for 2440588 that is 4, a Thursday. 1900 and 5000 are not leap years
// because they divide by 100 but not by 400.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateCalendarTest,
    testing::Values(CalendarCase{"FirstDayOfRange", {1, 1, 1}, 1721426, 1, false},
                    CalendarCase{"EndOfYearOne", {1, 12, 31}, 1721790, 1, false},
                    CalendarCase{"LastDayOfRange", {5000, 12, 31}, 3547637, 3, false},
                    CalendarCase{"GregorianReform", {1582, 10, 15}, 2299161, 5, false},
                    CalendarCase{"AfterNonLeap1900", {1900, 3, 1}, 2415080, 4, false},
                    CalendarCase{"FixedDate", {1968, 10, 13}, 2440143, 0, true},
                    CalendarCase{"UnixEpoch", {1970, 1, 1}, 2440588, 4, false},
                    CalendarCase{"AprilFirst1996", {1996, 4, 1}, 2450175, 1, true},
                    CalendarCase{"Millennium", {2000, 1, 1}, 2451545, 6, true},
                    CalendarCase{"LeapDay2000", {2000, 2, 29}, 2451604, 2, true},
                    CalendarCase{"LeapDay4000", {4000, 2, 29}, 3182089, 2, true}),
    [](const testing::TestParamInfo<CalendarCase>& info) { return std::string(info.param.name); });

// Every day of years 1 to 5000 maps to a valid triple that maps back to it, and
// each follows the one before by one calendar day.
TEST(DateCalendar, EveryDayOfTheRangeRoundTrips) {
    // The day before the range is 31 December of year 0, so the first pass through the loop
    // already satisfies nextYear.
    Ymd previous = ToYmd(Date::kFirstJulianDay - 1);
    for (uint32_t j = Date::kFirstJulianDay; j <= Date::kLastJulianDay; ++j) {
        const Ymd d = ToYmd(j);
        // ASSERT ends the test at the first bad day; the loop covers about 1.8 million days, and
        // one fault could otherwise flood the log.
        ASSERT_TRUE(Date::IsValidDate(d.year, d.month, d.day)) << j << " gives " << d;
        ASSERT_EQ(Date::JulianDayOf(d.year, d.month, d.day), j) << d;
        const bool nextDay = d.year == previous.year && d.month == previous.month && d.day == previous.day + 1;
        const bool nextMonth = d.year == previous.year && d.month == previous.month + 1 && d.day == 1;
        const bool nextYear = d.year == previous.year + 1 && d.month == 1 && d.day == 1;
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << previous << " then " << d;
        previous = d;
    }
}

// Day numbers outside years 1 to 5000 come from day arithmetic and from stored
// records; their calendar fields are still the true proleptic dates, also where
// the 32-bit formula would overflow (4 x J beyond INT32_MAX from 536,802,843 on).
struct OutsideCase {
    const char* name;
    uint32_t julianDay;
    Ymd date;
};
void PrintTo(const OutsideCase& c, std::ostream* out) { *out << c.name; }

class DateOutsideRangeTest : public testing::TestWithParam<OutsideCase> {};

// There is no way back through JulianDayOf here, since it clamps years to 1 to 5000. The fields
// are compared with the table alone.
TEST_P(DateOutsideRangeTest, FieldsAreTheProlepticDate) {
    const OutsideCase& c = GetParam();
    EXPECT_EQ(ToYmd(c.julianDay), c.date);
    const Date date(c.julianDay);
    EXPECT_EQ(date.Year(), c.date.year);
    EXPECT_EQ(date.Month(), c.date.month);
    EXPECT_EQ(date.Day(), c.date.day);
}

// Year 0 exists in this count and is a leap year: its 29 February is day 1721119, and 306 days
// later day 1721425 is its last day. Day 0 falls on 24 November of year -4713.
INSTANTIATE_TEST_SUITE_P(
    DayNumbers, DateOutsideRangeTest,
    testing::Values(OutsideCase{"DayZero", 0, {-4713, 11, 24}}, OutsideCase{"DayOne", 1, {-4713, 11, 25}},
                    OutsideCase{"YearZeroLeapDay", 1721119, {0, 2, 29}},
                    OutsideCase{"DayBeforeYearOne", 1721425, {0, 12, 31}},
                    OutsideCase{"DayAfterYear5000", 3547638, {5001, 1, 1}},
                    OutsideCase{"LastWithout32BitOverflow", 536802842, {1465004, 2, 29}},
                    OutsideCase{"FirstWith32BitOverflow", 536802843, {1465004, 3, 1}},
                    OutsideCase{"SignBoundary", 0x80000000u, {5874898, 6, 4}},
                    OutsideCase{"LargestDayNumber", 0xFFFFFFFFu, {11754508, 12, 13}}),
    [](const testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.name); });

TEST(DateCalendar, ConsecutiveDayNumbersStayConsecutiveDaysUpToTheLargest) {
    // Probe pairs spread over the whole unsigned range.
    for (uint64_t j = 0; j < 0xFFFFFFFFull; j += 7919 * 1009) {
        // The counter is 64 bits wide so that its last step can pass 2^32 and end the loop instead
        // of wrapping. It stays below 0xFFFFFFFF inside the loop, so j + 1 still fits in 32 bits.
        const Ymd a = ToYmd(static_cast<uint32_t>(j));
        const Ymd b = ToYmd(static_cast<uint32_t>(j + 1));
        ASSERT_GE(a.month, 1) << j;
        ASSERT_LE(a.month, 12) << j;
        ASSERT_GE(a.day, 1) << j;
        ASSERT_LE(a.day, 31) << j;
        const bool next = (b.year == a.year && b.month == a.month && b.day == a.day + 1) ||
                          (b.year == a.year && b.month == a.month + 1 && b.day == 1) ||
                          (b.year == a.year + 1 && a.month == 12 && b.month == 1 && b.day == 1);
        ASSERT_TRUE(next) << j << ": " << a << " then " << b;
    }
}

TEST(DateCalendar, JulianDayToDateWritesNothingWithoutAllOutputs) {
    int32_t year = 7, month = 7, day = 7;
    // Each call leaves out a different output. The other two must keep their 7, which shows that
    // the pointers are checked before anything is written.
    Date::JulianDayToDate(2450175, nullptr, &month, &day);
    Date::JulianDayToDate(2450175, &year, nullptr, &day);
    Date::JulianDayToDate(2450175, &year, &month, nullptr);
    EXPECT_EQ(year, 7);
    EXPECT_EQ(month, 7);
    EXPECT_EQ(day, 7);
}

// --- Validity and clamping ---

struct ValidityCase {
    const char* name;
    Ymd date;
    bool valid;
};
void PrintTo(const ValidityCase& c, std::ostream* out) { *out << c.name; }

// Runs one triple through the three entry points that judge it: the validity check, Set and the
// constructor.
class DateValidityTest : public testing::TestWithParam<ValidityCase> {};

TEST_P(DateValidityTest, IsValidDateSetAndConstructorAgree) {
    const ValidityCase& c = GetParam();
    EXPECT_EQ(Date::IsValidDate(c.date.year, c.date.month, c.date.day), c.valid);

    // The date starts at a known day, so a rejected Set can be seen to have changed nothing. The
    // uint32_t picks the constructor that takes a day number.
    Date date(uint32_t{2450175});
    EXPECT_EQ(date.Set(c.date.year, c.date.month, c.date.day), c.valid);
    const Date made(c.date.year, c.date.month, c.date.day);
    if (c.valid) {
        EXPECT_EQ(ToYmd(date.Value()), c.date);
        EXPECT_EQ(made.Value(), date.Value());
    } else {
        EXPECT_EQ(date.Value(), 2450175u) << "an invalid triple leaves the date as it was";
        // The constructor has no result to report failure with, so an invalid triple becomes the
        // first day of the range and looks the same as a real 1 January of year 1.
        EXPECT_EQ(made.Value(), Date::kFirstJulianDay);
    }
}

// The extreme integers check that the tests on range come before any arithmetic that could
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Triples, DateValidityTest,
    testing::Values(ValidityCase{"FirstDay", {1, 1, 1}, true}, ValidityCase{"LastDay", {5000, 12, 31}, true},
                    ValidityCase{"Year0", {0, 1, 1}, false}, ValidityCase{"Year5001", {5001, 1, 1}, false},
                    ValidityCase{"Month0", {1999, 0, 1}, false}, ValidityCase{"Month13", {1999, 13, 1}, false},
                    ValidityCase{"Day0", {1999, 1, 0}, false}, ValidityCase{"January32", {1999, 1, 32}, false},
                    ValidityCase{"April31", {1999, 4, 31}, false}, ValidityCase{"April30", {1999, 4, 30}, true},
                    ValidityCase{"LeapDay1900", {1900, 2, 29}, false}, ValidityCase{"LeapDay2000", {2000, 2, 29}, true},
                    ValidityCase{"LeapDay1996", {1996, 2, 29}, true}, ValidityCase{"LeapDay1999", {1999, 2, 29}, false},
                    ValidityCase{"February30In2000", {2000, 2, 30}, false},
                    ValidityCase{"LeapDay5000", {5000, 2, 29}, false},
                    ValidityCase{"SmallestInts", {INT32_MIN, INT32_MIN, INT32_MIN}, false},
                    ValidityCase{"LargestInts", {INT32_MAX, INT32_MAX, INT32_MAX}, false}),
    [](const testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

struct ClampCase {
    const char* name;
    Ymd given;
    Ymd clamped;
};
void PrintTo(const ClampCase& c, std::ostream* out) { *out << c.name; }

// JulianDayOf never rejects a triple; it moves each field to the nearest allowed value, unlike Set
// and the constructor.
class DateClampTest : public testing::TestWithParam<ClampCase> {};

TEST_P(DateClampTest, JulianDayOfClampsEachField) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(ToYmd(Date::JulianDayOf(c.given.year, c.given.month, c.given.day)), c.clamped);
}

// The day limit comes from the month and year after their own clamping: {6000, 13, 40} first
// becomes December 5000, then day 31. 31 February becomes the 28th in 1999 and the 29th in 2000.
INSTANTIATE_TEST_SUITE_P(
    Triples, DateClampTest,
    testing::Values(ClampCase{"AllZero", {0, 0, 0}, {1, 1, 1}},
                    ClampCase{"February31", {1999, 2, 31}, {1999, 2, 28}},
                    ClampCase{"LeapFebruary31", {2000, 2, 31}, {2000, 2, 29}},
                    ClampCase{"Month0", {1999, 0, 5}, {1999, 1, 5}},
                    ClampCase{"PastEverything", {6000, 13, 40}, {5000, 12, 31}},
                    ClampCase{"SmallestInts", {INT32_MIN, INT32_MIN, INT32_MIN}, {1, 1, 1}},
                    ClampCase{"LargestInts", {INT32_MAX, INT32_MAX, INT32_MAX}, {5000, 12, 31}}),
    [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

TEST(DateCalendar, DaysInMonthAndLeapYears) {
    // The month comes first, then the year. A month or year out of range gives 0 days instead of
    // being clamped.
    EXPECT_EQ(Date::DaysInMonth(2, 1900), 28);
    EXPECT_EQ(Date::DaysInMonth(2, 2000), 29);
    EXPECT_EQ(Date::DaysInMonth(4, 1999), 30);
    EXPECT_EQ(Date::DaysInMonth(12, 5000), 31);
    EXPECT_EQ(Date::DaysInMonth(0, 1999), 0);
    EXPECT_EQ(Date::DaysInMonth(13, 1999), 0);
    EXPECT_EQ(Date::DaysInMonth(1, 0), 0);
    EXPECT_EQ(Date::DaysInMonth(1, 5001), 0);

    EXPECT_TRUE(Date::IsLeapYearOf(1996));
    EXPECT_TRUE(Date::IsLeapYearOf(2000));
    EXPECT_TRUE(Date::IsLeapYearOf(4000));
    EXPECT_FALSE(Date::IsLeapYearOf(1900));
    EXPECT_FALSE(Date::IsLeapYearOf(1999));
    EXPECT_FALSE(Date::IsLeapYearOf(5000));
}

TEST(DateCalendar, DefaultIsFirstDayAndFixedIsOctober13th1968) {
    Date date;
    EXPECT_EQ(date.Value(), 1721426u);
    EXPECT_EQ(date.SetFixed(), 2440143u);
    EXPECT_EQ(date.Value(), 2440143u);
}

// --- Day arithmetic ---

TEST(DateArithmetic, SubtractionStopsAtZeroInPlaceAndGivesTheDistanceAsNewValue) {
    Date inPlace;
    // The default date is 1721426, one less than the span. In place the result stops at 0, while
    // the binary minus below gives the distance, 1.
    inPlace -= Days(1721427);
    EXPECT_EQ(inPlace.Value(), 0u);
    EXPECT_EQ((Date() - Days(1721427)).Value(), 1u);

    const Date a(1996, 4, 1), b(2000, 1, 1);
    EXPECT_EQ((b - a).Value(), 1370u);
    // The distance has no sign, so swapping the dates changes nothing: 2451545 - 2450175 = 1370
    // either way. Compare the dates themselves to learn which is earlier.
    EXPECT_EQ((a - b).Value(), 1370u);
    EXPECT_EQ(Days(a, b).Value(), 1370u);
    uint32_t out = 0;
    Days::Difference(b, a, out);
    EXPECT_EQ(out, 1370u);
}

TEST(DateArithmetic, StepsCrossMonthsAndYearsAndStopOrWrapAtTheEnds) {
    Date date(1999, 12, 31);
    const Date old = date++;
    EXPECT_EQ(ToYmd(old.Value()), (Ymd{1999, 12, 31}));
    EXPECT_EQ(ToYmd(date.Value()), (Ymd{2000, 1, 1}));

    date = Date(2000, 3, 1);
    EXPECT_EQ(ToYmd((--date).Value()), (Ymd{2000, 2, 29}));

    Date zero(uint32_t{0});
    // Decrementing stops at 0 in both forms, whereas incrementing the largest value, as tested
    // below, wraps to 0.
    EXPECT_EQ((zero--).Value(), 0u);
    EXPECT_EQ((--zero).Value(), 0u);

    Date last(uint32_t{0xFFFFFFFF});
    EXPECT_EQ((++last).Value(), 0u);
    EXPECT_EQ((Date(uint32_t{0xFFFFFFFF}) + Days(2)).Value(), 1u);

    date = Date(2000, 2, 28);
    // The span crosses 29 February 2000, so it takes 366 days, not 365, to reach the same date a
    // year later.
    date += Days(366);
    EXPECT_EQ(ToYmd(date.Value()), (Ymd{2001, 2, 28}));
}

TEST(DateArithmetic, ComparisonsAreUnsignedAndAssignmentCopies) {
    // Read as a signed number, 0x80000000 would be negative and sort before 1.
    EXPECT_GT(Date(uint32_t{0x80000000}), Date(uint32_t{1}));
    EXPECT_LT(Date(1999, 12, 31), Date(2000, 1, 1));
    EXPECT_EQ(Date(2000, 1, 1), Date(uint32_t{2451545}));
    EXPECT_NE(Date(2000, 1, 1), Date());

    Date date;
    // A second name for the same object, so that the assignment below is a self-assignment, which
    // must keep the value.
    Date& self = date;
    date.Assign(Date(1996, 4, 1));
    date = self;
    EXPECT_EQ(date.Value(), 2450175u);
}

// --- Texts ---

struct DateTextCase {
    const char* name;
    uint32_t julianDay;
    const char* text;
    const char* longText;
};
void PrintTo(const DateTextCase& c, std::ostream* out) { *out << c.name; }

class DateTextTest : public testing::TestWithParam<DateTextCase> {};

// Builds the date from its day number, so the table can also hold dates outside years 1 to 5000.
TEST_P(DateTextTest, ShortAndLongTexts) {
    const DateTextCase& c = GetParam();
    const Date date(c.julianDay);
    EXPECT_EQ(Text(date.ToText()), c.text);
    EXPECT_EQ(Text(date.ToLongText()), c.longText);
}

// The short text keeps two digits of the year, so years 2000 and 5000 both end in 00. The
// remainder keeps its sign: -4713 % 100 is -13, which gives "11/24/-13". The long text prints the
// year in full and unpadded.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateTextTest,
    testing::Values(DateTextCase{"AprilFirst1996", 2450175, "4/1/96", "April 1, 1996"},
                    DateTextCase{"PaddedYear2005", Date::JulianDayOf(2005, 3, 5), "3/5/05", "March 5, 2005"},
                    DateTextCase{"Year2000", Date::JulianDayOf(2000, 12, 31), "12/31/00", "December 31, 2000"},
                    DateTextCase{"FirstDayOfRange", 1721426, "1/1/01", "January 1, 1"},
                    DateTextCase{"LastDayOfRange", 3547637, "12/31/00", "December 31, 5000"},
                    DateTextCase{"DayZero", 0, "11/24/-13", "November 24, -4713"}),
    [](const testing::TestParamInfo<DateTextCase>& info) { return std::string(info.param.name); });

TEST(DateText, MonthNamesAreEnglish) {
    const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
    for (int32_t month = 1; month <= 12; ++month) {
        // The first of the month is valid in all twelve months, so the constructor never falls
        // back to its default date.
        EXPECT_EQ(Text(Date(2001, month, 1).MonthName()), names[month - 1]);
    }
}

// --- Today from the host clock ---

class DateTodayTest : public testing::Test {
protected:
    FakeCoreEnvironment fEnvironment;
};

TEST_F(DateTodayTest, TodayIsTheHostClocksLocalDate) {
    // The clock starts at 23:59 on 14 March 2026, one minute before the local date changes.
    fEnvironment.Manual().SetLocalOrigin({2026, 3, 14, 6, 23, 59, 0, 0});
    Date date;
    EXPECT_EQ(date.SetToday(), 2461114u);
    EXPECT_EQ(date.Value(), 2461114u);
    EXPECT_EQ(Date::TodayJulianDay(), 2461114u);

    // Two minutes later the local date has moved to the 15th.
    fEnvironment.Manual().SetMicroseconds(120ull * 1000 * 1000);
    // TodayJulianDay follows the clock at once, while a Date keeps its stored day until SetToday
    // is called again.
    EXPECT_EQ(Date::TodayJulianDay(), 2461115u);
    EXPECT_EQ(date.SetToday(), 2461115u);
}

TEST_F(DateTodayTest, AClockOutsideTheRangeIsClampedIntoIt) {
    // Only the year is out of range, so it drops to 5000 while month and day stay.
    fEnvironment.Manual().SetLocalOrigin({6000, 3, 31, 0, 12, 0, 0, 0});
    EXPECT_EQ(Date::TodayJulianDay(), 3547362u);  // 31 March 5000
}

// --- Stored form ---

constexpr uint32_t kDateTag = 0x44617465;  // 'Date'

// Fixes the exact bytes of a stored date, so data written earlier stays readable. The tag goes to
// the stream with the record and is not among the four data bytes.
TEST(DateStored, WritesTheDayNumberAsOneBigEndianLong) {
    MemoryRecordStream stream;
    const Date date(1996, 4, 1);  // 2,450,175 = 0x002562FF
    EXPECT_EQ(date.StoredSize(nullptr), 4u);
    date.WriteTo(&stream, kDateTag);

    const std::vector<uint8_t> golden{0x00, 0x25, 0x62, 0xFF};
    EXPECT_EQ(stream.Data(), golden);
    // One single record of four bytes is expected; splitting the value over several writes would
    // break the stored form.
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].tag, kDateTag);
    EXPECT_EQ(stream.Written()[0].bytes, golden);

    // Reading has to start from the beginning again, since the write left the stream at its end.
    stream.Rewind();
    // Starting from 0 shows that the value really came from the stream.
    Date read(uint32_t{0});
    read.ReadFrom(&stream, kDateTag, nullptr);
    EXPECT_EQ(read.Value(), 2450175u);
}

TEST(DateStored, ReadsAnyStoredDayNumber) {
    MemoryRecordStream stream(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF});
    Date date;
    // Reading does no range check: a day number far past year 5000 is taken as it stands and still
    // has a text.
    date.ReadFrom(&stream, kDateTag, nullptr);
    EXPECT_EQ(date.Value(), 0xFFFFFFFFu);
    EXPECT_EQ(Text(date.ToLongText()), "December 13, 11754508");
}

TEST(DateStored, NullStreamDoesNothing) {
    Date date(1996, 4, 1);
    // Both calls must return quietly, and the failed read must leave the date as it was.
    date.WriteTo(nullptr, kDateTag);
    date.ReadFrom(nullptr, kDateTag, nullptr);
    EXPECT_EQ(date.Value(), 2450175u);
}

// --- Times of day ---

struct ClockTextCase {
    // One time with its three texts. Exactly one of IsMorning and IsAfternoon must hold, so a
    // single flag covers both.
    const char* name;
    TimeOfDay time;
    const char* text;
    const char* withSeconds;
    const char* text12;
    bool morning;
};
void PrintTo(const ClockTextCase& c, std::ostream* out) { *out << c.name; }

class TimeOfDayTextTest : public testing::TestWithParam<ClockTextCase> {};

TEST_P(TimeOfDayTextTest, ClockTexts) {
    const ClockTextCase& c = GetParam();
    EXPECT_EQ(Text(c.time.ToText()), c.text);
    EXPECT_EQ(Text(c.time.ToTextWithSeconds()), c.withSeconds);
    EXPECT_EQ(Text(c.time.ToText12()), c.text12);
    EXPECT_EQ(c.time.IsMorning(), c.morning);
    EXPECT_EQ(c.time.IsAfternoon(), !c.morning);
}

// Texts and the morning test use the time within the day, so 25 hours reads as 1:00. On the
// 12-hour clock both hour 0 and hour 12 show as 12, and 13 becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Times, TimeOfDayTextTest,
    testing::Values(ClockTextCase{"Midnight", TimeOfDay(), "0:00", "0:00:00", "12:00 AM", true},
                    ClockTextCase{"HalfPastMidnight", TimeOfDay(0, 30, 0), "0:30", "0:30:00", "12:30 AM", true},
                    ClockTextCase{"Morning", TimeOfDay(9, 5, 7), "9:05", "9:05:07", "9:05 AM", true},
                    ClockTextCase{"BeforeNoon", TimeOfDay(11, 59, 59), "11:59", "11:59:59", "11:59 AM", true},
                    ClockTextCase{"Noon", TimeOfDay(12, 0, 0), "12:00", "12:00:00", "12:00 PM", false},
                    ClockTextCase{"Afternoon", TimeOfDay(13, 1, 9), "13:01", "13:01:09", "1:01 PM", false},
                    ClockTextCase{"LastSecond", TimeOfDay(23, 59, 59), "23:59", "23:59:59", "11:59 PM", false},
                    ClockTextCase{"NextDay", TimeOfDay(25, 0, 0), "1:00", "1:00:00", "1:00 AM", true},
                    // 4,294,967,295 s is 23,295 s past a whole day: 6:28:15.
                    ClockTextCase{"LargestCount", TimeOfDay(0, 0, 0xFFFFFFFF), "6:28", "6:28:15", "6:28 AM", true}),
    [](const testing::TestParamInfo<ClockTextCase>& info) { return std::string(info.param.name); });

TEST(TimeOfDayValue, FieldsAreNotRangeCheckedAndWrapModulo2To32) {
    EXPECT_EQ(TimeOfDay(1, 2, 3).Value(), 3723u);
    // Minutes beyond 59 simply add up: 90 minutes are 5400 seconds.
    EXPECT_EQ(TimeOfDay(0, 90, 0).Value(), 5400u);
    EXPECT_EQ(TimeOfDay(0x100000, 0, 0).Value(), 3774873600u);
    EXPECT_EQ(TimeOfDay(0x200000, 0, 0).Value(), 3254779904u);  // 2^21 x 3600 mod 2^32

    TimeOfDay time(9, 0, 0);
    time.Set(25, 0, 0);
    // The count keeps all 25 hours; the reduction to one day happens only when the time is shown.
    EXPECT_EQ(time.Value(), 90000u);
}

TEST(TimeOfDayValue, ConversionsToMillisecondsWrap) {
    EXPECT_EQ(TimeOfDay(1, 0, 0).ToMilliseconds().Value(), 3600000u);
    // Milliseconds are 32 bits wide too. The largest count of seconds that converts without
    // wrapping is 4,294,967.
    EXPECT_EQ(TimeOfDay(0, 0, 4294968).ToMilliseconds().Value(), 704u);  // 4,294,968,000 mod 2^32
    EXPECT_EQ(Seconds(4294968).ToMilliseconds().Value(), 704u);
    EXPECT_EQ(Seconds(90).ToMilliseconds().Value(), 90000u);
}

TEST(TimeOfDayValue, DifferenceOfTwoTimesIsSeconds) {
    const TimeOfDay early(9, 0, 0), late(10, 30, 15);
    // 10:30:15 is 37,815 seconds and 9:00 is 32,400, so the distance is 5,415 in either order.
    EXPECT_EQ((late - early).Value(), 5415u);
    EXPECT_EQ((early - late).Value(), 5415u);
    EXPECT_EQ(Seconds(early, late).Value(), 5415u);
    uint32_t out = 0;
    // Difference hands the result back twice, as its return value and through the last argument.
    EXPECT_EQ(Seconds::Difference(late, early, out), 5415u);
    EXPECT_EQ(out, 5415u);
}

// --- The count rules shared by all four classes ---

struct CountCase {
    const char* name;
    uint32_t a;
    uint32_t b;
    uint32_t sum;       // wraps
    uint32_t distance;  // a new value
    uint32_t reduced;   // in place, stops at 0
};
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class CountRulesTest : public testing::TestWithParam<CountCase> {};

// Applies the same numbers to all four classes, so that a change to the arithmetic of one of them
// cannot drift away from the others unnoticed.
TEST_P(CountRulesTest, SumsWrapSubtractionStopsOrGivesTheDistance) {
    const CountCase& c = GetParam();

    Days days(c.a);
    EXPECT_EQ((days + Days(c.b)).Value(), c.sum);
    EXPECT_EQ((days - Days(c.b)).Value(), c.distance);
    days += Days(c.b);
    EXPECT_EQ(days.Value(), c.sum);
    // The sum has replaced the value, so it is restored before the in-place subtraction is tried.
    days = Days(c.a);
    days -= Days(c.b);
    EXPECT_EQ(days.Value(), c.reduced);

    Seconds seconds(c.a);
    EXPECT_EQ((seconds + Seconds(c.b)).Value(), c.sum);
    EXPECT_EQ((seconds - Seconds(c.b)).Value(), c.distance);
    seconds += Seconds(c.b);
    EXPECT_EQ(seconds.Value(), c.sum);
    seconds = Seconds(c.a);
    seconds -= Seconds(c.b);
    EXPECT_EQ(seconds.Value(), c.reduced);

    TimeOfDay time(0, 0, c.a);
    EXPECT_EQ((time + Seconds(c.b)).Value(), c.sum);
    EXPECT_EQ((time - Seconds(c.b)).Value(), c.distance);
    // Subtracting another time follows the same distance rule as subtracting a span of seconds.
    EXPECT_EQ((time - TimeOfDay(0, 0, c.b)).Value(), c.distance);
    time += Seconds(c.b);
    EXPECT_EQ(time.Value(), c.sum);
    time = TimeOfDay(0, 0, c.a);
    time -= Seconds(c.b);
    EXPECT_EQ(time.Value(), c.reduced);

    Date date(c.a);
    EXPECT_EQ((date + Days(c.b)).Value(), c.sum);
    EXPECT_EQ((date - Days(c.b)).Value(), c.distance);
    EXPECT_EQ((date - Date(c.b)).Value(), c.distance);
    date += Days(c.b);
    EXPECT_EQ(date.Value(), c.sum);
    date = Date(c.a);
    date -= Days(c.b);
    EXPECT_EQ(date.Value(), c.reduced);

    EXPECT_EQ(Days::AbsoluteDifference(c.a, c.b), c.distance);
    EXPECT_EQ(Seconds::AbsoluteDifference(c.a, c.b), c.distance);
}

// The last case straddles the sign bit: 0x7FFFFFFF and 0x80000000 are 1 apart, which signed
// arithmetic would get wrong. In SumWraps, 0xFFFFFFFF + 2 wraps to 1.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountRulesTest,
    testing::Values(CountCase{"SmallerMinusLarger", 5, 9, 14, 4, 0}, CountCase{"LargerMinusSmaller", 9, 5, 14, 4, 4},
                    CountCase{"Equal", 7, 7, 14, 0, 0}, CountCase{"SumWraps", 0xFFFFFFFF, 2, 1, 0xFFFFFFFD, 0xFFFFFFFD},
                    CountCase{"ZeroMinusLargest", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0},
                    CountCase{"AcrossTheSignBit", 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 1, 0}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// A starting count with its neighbours, where the ends of the range are special: one below 0 is
// still 0, and one above 0xFFFFFFFF is 0.
struct StepCase {
    const char* name;
    uint32_t start;
    uint32_t incremented;
    uint32_t decremented;
};
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class CountStepTest : public testing::TestWithParam<StepCase> {};

// Each class: the prefix form answers the new value, the postfix form the old.
template <typename T>
void CheckSteps(const StepCase& c, T value, uint32_t (*count)(const T&)) {
    // x is set back to the starting value before each form, so one wrong step cannot spoil the
    // checks that follow.
    T x = value;
    EXPECT_EQ(count(x++), c.start);
    EXPECT_EQ(count(x), c.incremented);
    x = value;
    EXPECT_EQ(count(++x), c.incremented);
    x = value;
    EXPECT_EQ(count(x--), c.start);
    EXPECT_EQ(count(x), c.decremented);
    x = value;
    EXPECT_EQ(count(--x), c.decremented);
}

TEST_P(CountStepTest, IncrementWrapsDecrementStopsAtZero) {
    const StepCase& c = GetParam();
    // The type is spelled out because T cannot be deduced from a lambda. Once T is known, the
    // captureless lambda converts to the function pointer.
    CheckSteps<Days>(c, Days(c.start), [](const Days& v) { return v.Value(); });
    CheckSteps<Seconds>(c, Seconds(c.start), [](const Seconds& v) { return v.Value(); });
    CheckSteps<TimeOfDay>(c, TimeOfDay(0, 0, c.start), [](const TimeOfDay& v) { return v.Value(); });
    CheckSteps<Date>(c, Date(c.start), [](const Date& v) { return v.Value(); });
}

INSTANTIATE_TEST_SUITE_P(Counts, CountStepTest,
                         testing::Values(StepCase{"Zero", 0, 1, 0}, StepCase{"One", 1, 2, 0},
                                         StepCase{"Largest", 0xFFFFFFFF, 0, 0xFFFFFFFE}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(CountRules, ComparisonsAreUnsigned) {
    EXPECT_GT(Days(0x80000000), Days(1));
    EXPECT_GT(Seconds(0x80000000), Seconds(1));
    EXPECT_GT(TimeOfDay(0, 0, 0x80000000), TimeOfDay(0, 0, 1));
    EXPECT_LE(Days(3), Days(3));
    EXPECT_NE(Seconds(3), Seconds(4));
}

TEST(CountRules, UnitConversions) {
    // A year counts as 365 days, leap days ignored, and the remainder is dropped: 729 days are
    // still 1 year.
    EXPECT_EQ(Days(730).Years(), 2u);
    EXPECT_EQ(Days(729).Years(), 1u);
    EXPECT_EQ(Days(1).ToSeconds().Value(), 86400u);
    EXPECT_EQ(Days(49711).ToSeconds().Value(), 63104u);  // 4,295,030,400 mod 2^32

    // Hours and Minutes give the whole span, not clock fields: 2 x 24 + 3 = 51 hours, and 51 x 60
    // + 4 = 3064 minutes.
    const Seconds s(2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    EXPECT_EQ(s.Days(), 2u);
    EXPECT_EQ(s.Hours(), 51u);
    EXPECT_EQ(s.Minutes(), 3064u);
}

}  // namespace

TEST(MillisecondsToTimeOfDayTest, KeepsWholeSecondsBeyondOneDay) {
    // 90,061 seconds are 25:01:01, so the count runs on past midnight. Leftover milliseconds are
    // cut off, not rounded, which is why 999 gives 0.
    EXPECT_EQ(Milliseconds(90061999).ToTimeOfDay().Value(), 90061u);
    EXPECT_EQ(Milliseconds(999).ToTimeOfDay().Value(), 0u);
}
