/*
 * Checks MicroTime, a 64-bit count of microseconds, and its conversions to and from Milliseconds
 * and ScaledTime. Conversions to whole units truncate, while conversions that involve a ScaledTime
 * round to the nearest count. Most cases sit where a narrower or signed type would give a
 * different number: above 32 bits, at the top bit, or on an exact half. The tests use plain values
 * and need no environment or clock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/Date.h"
#include "core/MicroTime.h"
#include "core/Milliseconds.h"

namespace KESTRO_UNITY_ID {

TEST(MicroTimeTest, UnitConstants) {
    EXPECT_EQ(MicroTime::Millisecond.Value(), 1000u);
    EXPECT_EQ(MicroTime::Second.Value(), 1000000u);
    EXPECT_EQ(MicroTime::Minute.Value(), 60000000u);
    EXPECT_EQ(MicroTime::Day.Value(), 86400000000ull);
    // The day no longer fits in 32 bits, so it also checks the split into halves: 20 * 2^32 +
    // 500654080 = 86400000000.
    EXPECT_EQ(MicroTime::Day.Low(), 500654080u);
    EXPECT_EQ(MicroTime::Day.High(), 20u);
}

struct UnitCase {
    const char* name;
    uint64_t micro;
    uint64_t ms, seconds, minutes, days;
    double secondsExact;
};

class MicroTimeUnitTest : public testing::TestWithParam<UnitCase> {};

TEST_P(MicroTimeUnitTest, WholeUnitsTruncate) {
    const UnitCase& c = GetParam();
    // Braces are needed here: with parentheses around UInt64(c.micro) the line would declare a
    // function.
    const MicroTime time{UInt64(c.micro)};
    EXPECT_EQ(time.ToMilliseconds().Value(), c.ms);
    EXPECT_EQ(time.ToSeconds().Value(), c.seconds);
    EXPECT_EQ(time.ToMinutes().Value(), c.minutes);
    EXPECT_EQ(time.ToDays().Value(), c.days);
    EXPECT_DOUBLE_EQ(time.SecondsExact(), c.secondsExact);
}

// Each whole unit is cut off separately and none is a remainder: 90061 seconds are 1501 minutes
// and 1 day, not 1 minute past an hour. The first row, one microsecond short of two seconds, would
// give 2 seconds if the division rounded.
INSTANTIATE_TEST_SUITE_P(
    Counts, MicroTimeUnitTest,
    testing::Values(UnitCase{"JustUnderTwoSeconds", 1999999, 1999, 1, 0, 0, 1.999999},
                    UnitCase{"OneDay", 86400000000ull, 86400000, 86400, 1440, 1, 86400.0},
                    UnitCase{"DayAndAnHourAndAMinuteAndASecond", 90061000000ull, 90061000, 90061, 1501, 1, 90061.0},
                    // Above 2^63: unsigned division, positive double.
                    UnitCase{"HighBit", 0x8000000000000000ull, 9223372036854775ull, 9223372036854ull,
                             153722867280ull, 106751991ull, 9223372036854.775808}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MicroTimeTest, ExactUnitsDivideAsDoubles) {
    const MicroTime time(1500u);
    EXPECT_EQ(time.MillisecondsExact(), 1.5);
    EXPECT_EQ(MicroTime(90000000u).MinutesExact(), 1.5);
    EXPECT_EQ(MicroTime::Day.DaysExact(), 1.0);
    EXPECT_EQ(MicroTime(43200000000ull).DaysExact(), 0.5);
}

TEST(MicroTimeTest, FromMillisecondsHasNoThirtyTwoBitOverflow) {
    // 0xFFFFFFFF * 1000 needs 42 bits, so the factor has to be widened before multiplying; a
    // 32-bit product would lose the upper part.
    const MicroTime time(Milliseconds(0xFFFFFFFFu));
    EXPECT_EQ(time.Value(), 4294967295000ull);
    MicroTime assigned(5u);
    assigned = Milliseconds(3);
    EXPECT_EQ(assigned.Value(), 3000u);
    assigned = 7u;
    EXPECT_EQ(assigned.Value(), 7u);
    // The low half comes first and the high half second, so this is 2^32.
    assigned = UInt64(0u, 1u);
    EXPECT_EQ(assigned.Value(), 0x100000000ull);
    // Assigning a value to itself must leave it intact.
    assigned.Assign(assigned);
    EXPECT_EQ(assigned.Value(), 0x100000000ull);
    EXPECT_EQ(assigned.ToUInt64().Value(), 0x100000000ull);
}

TEST(MicroTimeTest, SumsAndDifferencesAreMicroTimes) {
    const MicroTime a(5u);
    const MicroTime b(7u);
    // The operators have to yield MicroTime and not a base or plain integer type, or the unit
    // conversions could not be called on a result.
    static_assert(std::is_same_v<decltype(a + b), MicroTime>);
    static_assert(std::is_same_v<decltype(a - b), MicroTime>);
    static_assert(std::is_same_v<decltype(a + 1), MicroTime>);
    // Differences wrap modulo 2^64, so 5 - 7 is 2^64 - 2. Milliseconds behaves differently and
    // stops at zero.
    EXPECT_EQ((a - b).Value(), 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ((a + b).Value(), 12u);
    EXPECT_EQ((a + 1).Value(), 6u);
    MicroTime c(a);
    c += b;
    ++c;
    EXPECT_EQ(c.Value(), 13u);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(MicroTime::Day > MicroTime::Minute);
}

TEST(MicroTimeTest, MillisecondsKeepLowThirtyTwoBits) {
    const MicroTime time(10000000000000ull);
    EXPECT_EQ(Milliseconds(time).Value(), 1410065408u);  // 10^10 mod 2^32
    Milliseconds assigned;
    assigned = time;
    EXPECT_EQ(assigned.Value(), 1410065408u);
    Milliseconds named;
    // Narrowing to milliseconds truncates: 2999 microseconds are 2 ms, not 3.
    named.Assign(MicroTime(2999u));
    EXPECT_EQ(named.Value(), 2u);
}

TEST(MicroTimeTest, TimeOfDayKeepsCountsAboveOneDay) {
    // The count is 86400 + 3661 seconds and is not reduced to the 3661 seconds past midnight.
    EXPECT_EQ(MicroTime(90061000000ull).ToTimeOfDay().Value(), 90061u);
    EXPECT_EQ(MicroTime(1999999u).ToTimeOfDay().Value(), 1u);
}

// --- ScaledTime and MicroTime ---

struct ToScaledCase {
    const char* name;
    uint64_t micro;
    uint32_t scale;
    uint32_t count;
};

class MicroTimeToScaledTest : public testing::TestWithParam<ToScaledCase> {};

// Rescaled straight from microseconds, rounding half away from zero.
TEST_P(MicroTimeToScaledTest, RescalesFromMicroseconds) {
    const ToScaledCase& c = GetParam();
    const MicroTime time{UInt64(c.micro)};
    EXPECT_EQ(ScaledTime(c.scale, time).Count(), c.count);

    // The start count of 99 is no expected result, so an assignment that did nothing would be
    // noticed. Assignment keeps the target's scale and changes just the count.
    ScaledTime assigned(c.scale, 99);
    assigned = time;
    EXPECT_EQ(assigned.Count(), c.count);
    ScaledTime named(c.scale, 99);
    named.AssignMicroTime(time);
    EXPECT_EQ(named.Count(), c.count);
    ScaledTime reset(1, 99);
    // Set replaces the scale as well, which is why this value starts with scale 1 instead of the
    // case's scale.
    reset.Set(c.scale, time);
    EXPECT_EQ(reset.Scale(), c.scale == 0 ? 1 : c.scale);
    EXPECT_EQ(reset.Count(), c.count);
}

// The count is micro * scale / 1000000. For 1500 microseconds at scale 1000 that is 1.5, which
// rounds to 2; going through whole milliseconds first would truncate to 1. Scale 0 is taken as 1,
// so 2.5 seconds become 3.
INSTANTIATE_TEST_SUITE_P(
    Conversions, MicroTimeToScaledTest,
    testing::Values(ToScaledCase{"MovieScale", 5000000, 600, 3000},
                    ToScaledCase{"MillisecondScale", 5000000, 1000, 5000},
                    ToScaledCase{"HalfAMillisecondRoundsUp", 1500, 1000, 2},
                    ToScaledCase{"MicrosecondScaleKeepsTheCount", 1500, 1000000, 1500},
                    ToScaledCase{"ScaleZeroIsOne", 2500000, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

struct FromScaledCase {
    const char* name;
    uint32_t scale;
    uint32_t count;
    uint64_t micro;
};

class ScaledTimeToMicroTimeTest : public testing::TestWithParam<FromScaledCase> {};

TEST_P(ScaledTimeToMicroTimeTest, RescalesToMicroseconds) {
    const FromScaledCase& c = GetParam();
    EXPECT_EQ(ScaledTime(c.scale, c.count).ToMicroTime().Value(), c.micro);
}

// The result is count * 1000000 / scale. One tick at scale 600 is 1666.67 microseconds and rounds
// to 1667; 4320000 ticks are 7200 seconds.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ScaledTimeToMicroTimeTest,
    testing::Values(FromScaledCase{"MicrosecondScaleCopies", 1000000, 0xFFFFFFFFu, 0xFFFFFFFFull},
                    FromScaledCase{"MovieTickRounds", 600, 1, 1667},
                    FromScaledCase{"Milliseconds", 1000, 2500, 2500000},
                    // Two hours of a movie: far beyond 32 bits of microseconds.
                    FromScaledCase{"LongMovieKeepsAllBits", 600, 4320000, 7200000000ull}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
