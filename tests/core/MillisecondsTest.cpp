/*
 * Checks the 32-bit Milliseconds count, the rounding helper RoundToLong, ScaledTime, which is a
 * count of ticks at a given number per second, and the TimeSpan stopwatch. The value types are
 * tested with plain numbers, mostly at wrap-around, at zero and on exact halves. Code that reads
 * the time gets it from the host clock of the environment alive in the test, so that environment
 * has to exist before the first reading. The types differ in how they treat underflow and unequal
 * scales, and the tests fix those differences.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/Milliseconds.h"
#include "host/Clock.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

// A clock the test sets to any reading, backwards included, and that counts
// how often it is read.
class SettableClock : public kestro::host::Clock {
public:
    // Truncates like a real millisecond reading and counts as one read, the same as
    // Microseconds(), so a test need not know which of the two the code under test uses.
    uint64_t Milliseconds() const override {
        ++fReads;
        return fMicroseconds / 1000;
    }
    uint64_t Microseconds() const override {
        ++fReads;
        return fMicroseconds;
    }
    // Not driven by fMicroseconds: moving the clock has no effect on the local date and time.
    kestro::host::LocalDateTime LocalNow() const override { return {}; }

    void SetMilliseconds(uint64_t ms) { fMicroseconds = ms * 1000; }
    // Adds to the 64-bit reading, which therefore passes 2^32 ms without wrapping; the wrap
    // appears when the code under test keeps 32 bits.
    void Advance(uint64_t ms) { fMicroseconds += ms * 1000; }
    int Reads() const { return fReads; }

private:
    uint64_t fMicroseconds = 0;
    // Mutable because the reading methods are const in the Clock interface but still have to
    // count.
    mutable int fReads = 0;
};

// Replaces the clock of the fake environment through the virtual Clock(), so code that asks the
// environment for the time reads fSettable.
class ClockEnvironment : public FakeCoreEnvironment {
public:
    kestro::host::Clock& Clock() override { return fSettable; }
    SettableClock fSettable;
};

// googletest builds a new fixture for each test, so every test starts at time 0 with no reads
// counted.
class ClockTest : public testing::Test {
protected:
    ClockEnvironment fEnvironment;
    // Returns the concrete type, because the setters and Reads() are not part of the Clock
    // interface.
    SettableClock& Clock() { return fEnvironment.fSettable; }
};

// --- Milliseconds arithmetic ---

struct ArithmeticCase {
    const char* name;
    uint32_t a;
    // '+' selects addition; any other character is treated as subtraction.
    char op;
    uint32_t b;
    uint32_t expected;
};

class MillisecondsArithmeticTest : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(MillisecondsArithmeticTest, SumsWrapDifferencesStopAtZero) {
    const ArithmeticCase& c = GetParam();
    const Milliseconds a(c.a);
    const Milliseconds b(c.b);
    EXPECT_EQ((c.op == '+' ? a + b : a - b).Value(), c.expected);
    // The binary operators must return a new value and leave the left operand alone, unlike the
    // compound forms below.
    EXPECT_EQ(a.Value(), c.a);

    Milliseconds target(c.a);
    if (c.op == '+') {
        target += b;
    } else {
        target -= b;
    }
    EXPECT_EQ(target.Value(), c.expected);
}

// Sums wrap modulo 2^32, so 0xFFFFFFFF + 2 is 1, but a difference that would be negative is 0: 5 -
// 9 gives 0. The last row would fail if the operands were compared as signed numbers, where
// 0x80000000 is less than 1.
INSTANTIATE_TEST_SUITE_P(
    Operators, MillisecondsArithmeticTest,
    testing::Values(ArithmeticCase{"Sum", 300, '+', 200, 500},
                    ArithmeticCase{"SumWraps", 0xFFFFFFFFu, '+', 2, 1},
                    ArithmeticCase{"Difference", 9, '-', 5, 4},
                    ArithmeticCase{"DifferenceStopsAtZero", 5, '-', 9, 0},
                    ArithmeticCase{"DifferenceOfEqualIsZero", 7, '-', 7, 0},
                    ArithmeticCase{"DifferenceIsUnsigned", 0x80000000u, '-', 1, 0x7FFFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MillisecondsTest, IncrementWrapsDecrementStopsAtZero) {
    Milliseconds value(0xFFFFFFFFu);
    EXPECT_EQ((value++).Value(), 0xFFFFFFFFu);
    EXPECT_EQ(value.Value(), 0u);
    // The value is already 0 here, so the decrement has nothing to take away and both the returned
    // and the stored value stay 0.
    EXPECT_EQ((value--).Value(), 0u);
    EXPECT_EQ(value.Value(), 0u);
    EXPECT_EQ((--value).Value(), 0u);
    EXPECT_EQ((++value).Value(), 1u);
    EXPECT_EQ((--value).Value(), 0u);
}

TEST(MillisecondsTest, ComparisonsAreUnsigned) {
    // Negative when read as a signed 32-bit number, so a signed comparison would reverse every
    // result against one.
    const Milliseconds big(0x80000000u);
    const Milliseconds one(1);
    EXPECT_TRUE(big > one);
    EXPECT_TRUE(one < big);
    EXPECT_TRUE(big >= big);
    EXPECT_TRUE(one <= one);
    EXPECT_TRUE(one == Milliseconds(1));
    EXPECT_TRUE(Milliseconds::IsLater(big, one));
    EXPECT_FALSE(Milliseconds::IsLater(one, big));
    // Strict: a time is not later than itself.
    EXPECT_FALSE(Milliseconds::IsLater(one, one));
}

TEST(MillisecondsTest, SetAndAssign) {
    Milliseconds value;
    EXPECT_EQ(value.Value(), 0u);
    value.Set(4000);
    EXPECT_EQ(value.Value(), 4000u);
    Milliseconds other(50);
    other.Assign(value);
    EXPECT_EQ(other.Value(), 4000u);
    other.Assign(other);
    EXPECT_EQ(other.Value(), 4000u);
}

struct UnitCase {
    const char* name;
    uint32_t count;
    uint32_t hours, minutes, seconds;
    double hoursExact, minutesExact, secondsExact;
};

class MillisecondsUnitTest : public testing::TestWithParam<UnitCase> {};

// The exact forms multiply by the reciprocal of the unit, and the results are
// compared bit for bit.
TEST_P(MillisecondsUnitTest, WholeUnitsTruncateExactUnitsMultiply) {
    const UnitCase& c = GetParam();
    const Milliseconds value(c.count);
    EXPECT_EQ(value.Hours(), c.hours);
    EXPECT_EQ(value.Minutes(), c.minutes);
    EXPECT_EQ(value.WholeSeconds(), c.seconds);
    // EXPECT_EQ instead of EXPECT_DOUBLE_EQ, since the latter tolerates a few units in the last
    // place and would accept 0.5 for half an hour. Multiplying 1800000 by the rounded reciprocal
    // of 3600000 gives 0.49999999999999994, and replacing that by a division would change the
    // result.
    EXPECT_EQ(value.HoursExact(), c.hoursExact);
    EXPECT_EQ(value.MinutesExact(), c.minutesExact);
    EXPECT_EQ(value.SecondsExact(), c.secondsExact);
}

// The whole units are totals, not the parts of a clock display: 3599999 ms are 59 minutes and also
// 3599 seconds. The largest count must still give 1193 hours, which requires unsigned division.
INSTANTIATE_TEST_SUITE_P(
    Counts, MillisecondsUnitTest,
    testing::Values(UnitCase{"JustUnderAnHour", 3599999, 0, 59, 3599, 0.9999997222222221, 59.99998333333333,
                             3599.9990000000003},
                    UnitCase{"HalfAnHourIsNotQuiteHalf", 1800000, 0, 30, 1800, 0.49999999999999994, 30.0, 1800.0},
                    UnitCase{"MinuteAndAHalf", 90000, 0, 1, 90, 0.024999999999999998, 1.5, 90.0},
                    UnitCase{"Largest", 0xFFFFFFFFu, 1193, 71582, 4294967, 1193.0464708333332, 71582.78825, 4294967.295}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The clock ---

TEST(MillisecondsClockTest, BothReadingsComeFromTheHostClock) {
    FakeCoreEnvironment environment;
    // 1234567 microseconds are 1234.567 ms, so each reading below also shows that the fraction is
    // cut off and not rounded up.
    environment.Manual().SetMicroseconds(1234567);
    EXPECT_EQ(Milliseconds::Now().Value(), 1234u);
    Milliseconds out(9);
    Milliseconds::Now(out);
    EXPECT_EQ(out.Value(), 1234u);
    Milliseconds coarse;
    coarse.SetNow();
    EXPECT_EQ(coarse.Value(), 1234u);
}

TEST(MillisecondsClockTest, ReadingsWrapAfterTwoTo32Milliseconds) {
    FakeCoreEnvironment environment;
    // The clock stands at 2^32 ms plus 5.999 ms. Dropping the fraction and keeping the low 32 bits
    // leaves 5. The shift needs the 64-bit operand, because shifting a 32-bit int by 32 is
    // undefined.
    environment.Manual().SetMicroseconds((uint64_t{1} << 32) * 1000 + 5999);
    EXPECT_EQ(Milliseconds::Now().Value(), 5u);
    Milliseconds coarse;
    coarse.SetNow();
    EXPECT_EQ(coarse.Value(), 5u);
}

// --- RoundToLong ---

struct RoundCase {
    const char* name;
    double value;
    int64_t expected;
};

class RoundToLongTest : public testing::TestWithParam<RoundCase> {};

// Away from zero means that -2.5 becomes -3; adding 0.5 and taking the floor would give -2.
TEST_P(RoundToLongTest, HalvesGoAwayFromZero) { EXPECT_EQ(RoundToLong(GetParam().value), GetParam().expected); }

// NaN and values outside the 64-bit range have defined results here, 0 and the nearest limit. A
// plain cast from double to integer is undefined for them.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundToLongTest,
    testing::Values(RoundCase{"HalfUp", 2.5, 3}, RoundCase{"HalfDown", -2.5, -3}, RoundCase{"BelowHalf", 2.4, 2},
                    RoundCase{"NegativeBelowHalf", -2.4, -2}, RoundCase{"Zero", 0.0, 0},
                    RoundCase{"AboveThirtyTwoBits", 4294967295.4, 4294967295ll},
                    RoundCase{"NaNGivesZero", std::numeric_limits<double>::quiet_NaN(), 0},
                    RoundCase{"HugeClampsToLargest", 1e300, INT64_MAX},
                    RoundCase{"HugeNegativeClampsToSmallest", -1e300, INT64_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

// --- ScaledTime ---

TEST(ScaledTimeTest, ScaleIsNeverZero) {
    const ScaledTime fromZero(0, 5);
    EXPECT_EQ(fromZero.Scale(), 1u);
    EXPECT_EQ(fromZero.Count(), 5u);
    ScaledTime value(600, 7);
    value.SetScale(0);
    EXPECT_EQ(value.Scale(), 1u);
    // SetScale does not convert the count: 7 ticks at 600 become 7 ticks at 1, which is a
    // different length of time.
    EXPECT_EQ(value.Count(), 7u);
    value.Set(0, 9);
    EXPECT_EQ(value.Scale(), 1u);
    EXPECT_EQ(value.Count(), 9u);
    EXPECT_EQ(ScaledTime::FromMilliseconds(Milliseconds(1), 0).Scale(), 1u);
}

TEST(ScaledTimeTest, SetStoresScaleAndCount) {
    ScaledTime value(1000, 5);
    value.Set(600, 42);
    EXPECT_EQ(value.Scale(), 600u);
    EXPECT_EQ(value.Count(), 42u);
    value.SetCount(3);
    EXPECT_EQ(value.Scale(), 600u);
    EXPECT_EQ(value.Count(), 3u);
    // Seconds are count / scale, here 900 / 600.
    EXPECT_EQ(ScaledTime(600, 900).Seconds(), 1.5);
}

struct FromMillisecondsCase {
    const char* name;
    uint32_t ms;
    uint32_t scale;
    uint32_t count;
};

class ScaledTimeFromMillisecondsTest : public testing::TestWithParam<FromMillisecondsCase> {};

TEST_P(ScaledTimeFromMillisecondsTest, RescalesWithRounding) {
    const FromMillisecondsCase& c = GetParam();
    const ScaledTime built = ScaledTime::FromMilliseconds(Milliseconds(c.ms), c.scale);
    EXPECT_EQ(built.Count(), c.count);

    // Assignment converts into the value's own scale the same way.
    ScaledTime assigned(c.scale, 12345);
    assigned = Milliseconds(c.ms);
    EXPECT_EQ(assigned.Count(), c.count);
    EXPECT_EQ(assigned.Scale(), built.Scale());
    ScaledTime named(c.scale, 12345);
    named.AssignMilliseconds(Milliseconds(c.ms));
    EXPECT_EQ(named.Count(), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ScaledTimeFromMillisecondsTest,
    testing::Values(FromMillisecondsCase{"MovieScale", 1500, 600, 900},
                    FromMillisecondsCase{"RoundsDown", 1, 3, 0},
                    FromMillisecondsCase{"RoundsUp", 1, 600, 1},
                    FromMillisecondsCase{"HalfRoundsAwayFromZero", 5, 100, 1},
                    FromMillisecondsCase{"MillisecondScaleCopies", 0xFFFFFFFFu, 1000, 0xFFFFFFFFu},
                    FromMillisecondsCase{"ScaleZeroIsOne", 2500, 0, 3},
                    FromMillisecondsCase{"MicrosecondScaleKeepsLow32Bits", 5000, 1000000, 5000000u}),
    [](const auto& info) { return std::string(info.param.name); });

struct ToMillisecondsCase {
    const char* name;
    uint32_t scale;
    uint32_t count;
    uint32_t ms;
};

class ScaledTimeToMillisecondsTest : public testing::TestWithParam<ToMillisecondsCase> {};

TEST_P(ScaledTimeToMillisecondsTest, RescalesWithRounding) {
    const ToMillisecondsCase& c = GetParam();
    EXPECT_EQ(ScaledTime(c.scale, c.count).ToMilliseconds().Value(), c.ms);
}

// The result is count * 1000 / scale, rounded: 301 ticks at 600 are 501.67 ms and give 502. In the
// last row 5000000 seconds are 5000000000 ms, of which the low 32 bits, 705032704, remain.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ScaledTimeToMillisecondsTest,
    testing::Values(ToMillisecondsCase{"OneMovieTick", 600, 1, 2},
                    ToMillisecondsCase{"HalfRoundsUp", 2000, 1, 1},
                    ToMillisecondsCase{"MovieTicks", 600, 301, 502},
                    ToMillisecondsCase{"MillisecondScaleCopies", 1000, 0xFFFFFFFFu, 0xFFFFFFFFu},
                    ToMillisecondsCase{"BeyondThirtyTwoBitsKeepsLowBits", 1, 5000000, 705032704u}),
    [](const auto& info) { return std::string(info.param.name); });

struct AssignCase {
    const char* name;
    uint32_t targetScale;
    uint32_t sourceScale;
    uint32_t sourceCount;
    uint32_t count;
};

class ScaledTimeAssignTest : public testing::TestWithParam<AssignCase> {};

TEST_P(ScaledTimeAssignTest, KeepsOwnScaleAndRescales) {
    const AssignCase& c = GetParam();
    const ScaledTime source(c.sourceScale, c.sourceCount);

    ScaledTime assigned(c.targetScale, 77);
    // Unlike a usual copy, assignment keeps the target's scale and converts the source's count
    // into it. Code that needs the source's scale as well has to copy-construct or call Set.
    assigned.Assign(source);
    EXPECT_EQ(assigned.Scale(), c.targetScale);
    EXPECT_EQ(assigned.Count(), c.count);

    ScaledTime operatorForm(c.targetScale, 77);
    operatorForm = source;
    EXPECT_EQ(operatorForm.Scale(), c.targetScale);
    EXPECT_EQ(operatorForm.Count(), c.count);
}

// 1500 ticks at 1000 become 900 at 600, the same 1.5 seconds. With equal scales the count must
// arrive bit for bit, even at 0xFFFFFFFF and at a scale such as 7 that does not divide evenly.
INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledTimeAssignTest,
    testing::Values(AssignCase{"MovieTickIntoMilliseconds", 1000, 600, 1, 2},
                    AssignCase{"MillisecondsIntoMovieScale", 600, 1000, 1500, 900},
                    AssignCase{"EqualScalesCopyExactly", 1000, 1000, 0x80000001u, 0x80000001u},
                    AssignCase{"EqualOddScalesCopyExactly", 7, 7, 0xFFFFFFFFu, 0xFFFFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaledTimeTest, CopyConstructionCopiesScale) {
    const ScaledTime source(600, 42);
    // Construction takes the scale over, where assignment would convert to the target's own.
    const ScaledTime copy(source);
    EXPECT_EQ(copy.Scale(), 600u);
    EXPECT_EQ(copy.Count(), 42u);
    ScaledTime self(600, 42);
    self.Assign(self);
    EXPECT_EQ(self.Count(), 42u);
}

struct CompareCase {
    const char* name;
    uint32_t aScale, aCount, bScale, bCount;
    bool less, greater, equal, greaterOrEqual;
};

class ScaledTimeCompareTest : public testing::TestWithParam<CompareCase> {};

// Two times are compared without dividing: aCount * bScale against bCount * aScale. For 1 tick at
// 600 and 2 ticks at 1000 that is 1000 against 1200, so the first is less, with no rounding
// involved.
TEST_P(ScaledTimeCompareTest, ComparesCrossProducts) {
    const CompareCase& c = GetParam();
    const ScaledTime a(c.aScale, c.aCount);
    const ScaledTime b(c.bScale, c.bCount);
    EXPECT_EQ(a < b, c.less);
    EXPECT_EQ(a > b, c.greater);
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(a >= b, c.greaterOrEqual);
    EXPECT_EQ(a != b, !c.equal);
    EXPECT_EQ(a <= b, c.less || c.equal);
    // The arguments are swapped on purpose: b <= a is the same statement as a >= b.
    EXPECT_EQ(ScaledTime::LessOrEqual(b, a), c.greaterOrEqual);
}

// The pairs with equal times in different scales must count as equal, not just as neither less nor
// greater. For 0x80000000 at scale 1000, a product kept in 32 bits would wrap to 0 and turn the
// order around.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ScaledTimeCompareTest,
    testing::Values(CompareCase{"HalfSecondInTwoScales", 2, 1, 1000, 500, false, false, true, true},
                    CompareCase{"OneSecondInTwoScales", 600, 600, 1000, 1000, false, false, true, true},
                    CompareCase{"OneSecondInTwoScalesReversed", 1000, 1000, 600, 600, false, false, true, true},
                    CompareCase{"SmallerAcrossScales", 600, 1, 1000, 2, true, false, false, false},
                    CompareCase{"LargerAcrossScales", 1000, 2, 600, 1, false, true, false, true},
                    CompareCase{"EqualScalesUnsigned", 1000, 0x80000000u, 1000, 1, false, true, false, true},
                    CompareCase{"EqualScalesEqualCounts", 600, 5, 600, 5, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaledTimeTest, AddsOnlyEqualScales) {
    const ScaledTime movie(600, 10);
    const ScaledTime ms(1000, 500);
    EXPECT_EQ((ms + ScaledTime(1000, 250)).Count(), 750u);
    // With unequal scales nothing is converted or added; the result is the left operand, 500 at
    // scale 1000.
    const ScaledTime mixed = ms + movie;
    EXPECT_EQ(mixed.Count(), 500u);
    EXPECT_EQ(mixed.Scale(), 1000u);

    ScaledTime target(1000, 0xFFFFFFFFu);
    target += ScaledTime(1000, 2);
    // With equal scales the sum wraps modulo 2^32, as it does for Milliseconds.
    EXPECT_EQ(target.Count(), 1u);
    target += movie;
    EXPECT_EQ(target.Count(), 1u);
}

TEST(ScaledTimeTest, SubtractsOnlyEqualScalesAndNeverBelowZero) {
    ScaledTime value(1000, 500);
    value.Subtract(ScaledTime(1000, 200));
    EXPECT_EQ(value.Count(), 300u);
    // One tick too many: the subtraction is skipped as a whole and 300 stays. Milliseconds would
    // stop at 0 in the same situation.
    value.Subtract(ScaledTime(1000, 301));
    EXPECT_EQ(value.Count(), 300u);
    // Skipped because the scales differ, although 1/600 s is shorter than the remaining 0.3 s.
    value.Subtract(ScaledTime(600, 1));
    EXPECT_EQ(value.Count(), 300u);
    // Taking away exactly what is left is allowed and gives 0.
    value.Subtract(ScaledTime(1000, 300));
    EXPECT_EQ(value.Count(), 0u);

    const ScaledTime difference = ScaledTime::Difference(ScaledTime(600, 900), ScaledTime(600, 300));
    EXPECT_EQ(difference.Count(), 600u);
    EXPECT_EQ(difference.Scale(), 600u);
    // Difference and operator- follow the same rule, so a subtrahend that is too large returns the
    // left operand, 5.
    EXPECT_EQ((ScaledTime(600, 5) - ScaledTime(600, 6)).Count(), 5u);
}

TEST(ScaledTimeTest, ClampComparesAcrossScales) {
    const ScaledTime low(1000, 100);
    const ScaledTime high(1000, 2000);
    // 1 s at scale 600 lies inside 0.1 s .. 2 s and keeps its own scale.
    const ScaledTime inside = ScaledTime::Clamp(ScaledTime(600, 600), low, high);
    EXPECT_EQ(inside.Scale(), 600u);
    EXPECT_EQ(inside.Count(), 600u);
    // 30 ticks at 600 are 50 ms, below the limit of 100 ms. The result is the limit's own count,
    // 100, and not 0.1 s converted to scale 600, which would be 60. In the same way 3 s gives the
    // upper limit's 2000.
    EXPECT_EQ(ScaledTime::Clamp(ScaledTime(600, 30), low, high).Count(), 100u);
    EXPECT_EQ(ScaledTime::Clamp(ScaledTime(600, 1800), low, high).Count(), 2000u);
}

TEST(ScaledTimeTest, IncrementAndDecrementWrapBothWays) {
    ScaledTime value(600, 0);
    // ScaledTime goes from 0 to 0xFFFFFFFF on decrement, unlike Milliseconds, which stays at 0.
    // The scale is not touched.
    EXPECT_EQ((value--).Count(), 0u);
    EXPECT_EQ(value.Count(), 0xFFFFFFFFu);
    EXPECT_EQ((++value).Count(), 0u);
    EXPECT_EQ((value++).Count(), 0u);
    EXPECT_EQ((--value).Count(), 0u);
    EXPECT_EQ(value.Scale(), 600u);
}

// --- TimeSpan ---

using TimeSpanTest = ClockTest;

TEST_F(TimeSpanTest, AddsUpRunningPeriods) {
    TimeSpan span;
    span.Start();
    Clock().Advance(300);
    span.Stop();
    Clock().Advance(1000);  // stopped: not counted
    span.Start();
    Clock().Advance(200);
    // Read while running: the 300 ms stored by Stop() plus the 200 ms of the period still open.
    EXPECT_EQ(span.Elapsed().Value(), 500u);
    span.Stop();
    Clock().Advance(50);
    EXPECT_EQ(span.Elapsed().Value(), 500u);
}

TEST_F(TimeSpanTest, StartWhileRunningAndStopWhileStoppedChangeNothing) {
    Clock().SetMilliseconds(1000);
    TimeSpan span(true);
    Clock().Advance(100);
    // Had this call restarted the period at 1100, the span would show 100 ms below and not 200.
    span.Start();
    Clock().Advance(100);
    EXPECT_EQ(span.Elapsed().Value(), 200u);

    span.Stop();
    // A copy taken before the second Stop(), so the comparison would reveal a change in any field
    // that equality covers, not just in the elapsed time.
    const TimeSpan stopped(span);
    Clock().Advance(100);
    span.Stop();
    EXPECT_TRUE(span == stopped);
}

TEST_F(TimeSpanTest, ToggleStartsAndStops) {
    TimeSpan span;
    span.Toggle();
    Clock().Advance(40);
    span.Toggle();
    Clock().Advance(40);
    EXPECT_EQ(span.Elapsed().Value(), 40u);
    // A further toggle resumes and does not start over: 40 + 2 = 42 ms.
    span.Toggle();
    Clock().Advance(2);
    EXPECT_EQ(span.Elapsed().Value(), 42u);
}

TEST_F(TimeSpanTest, ResetClearsEverything) {
    // A start time other than 0 makes a start value left behind by Reset() visible in the
    // comparison with a new span.
    Clock().SetMilliseconds(77);
    TimeSpan span(true);
    Clock().Advance(10);
    span.Reset();
    EXPECT_TRUE(span == TimeSpan());
    EXPECT_EQ(span.Elapsed().Value(), 0u);
}

TEST_F(TimeSpanTest, StoppedSpanDoesNotReadTheClock) {
    TimeSpan span(true);
    Clock().Advance(25);
    span.Stop();
    // Taken after Stop(), which may itself read the clock; what counts is that Elapsed() on a
    // stopped span adds no read.
    const int reads = Clock().Reads();
    EXPECT_EQ(span.Elapsed().Value(), 25u);
    EXPECT_EQ(Clock().Reads(), reads);
}

TEST_F(TimeSpanTest, ClockBehindStartCountsAsNoTime) {
    // The 32-bit reading wraps: just after the wrap "now" is below the start.
    Clock().SetMilliseconds(0xFFFFFF00u);
    TimeSpan span(true);
    // The reading becomes 0x100000100, whose low 32 bits are 0x100, below the start of 0xFFFFFF00.
    // The period then counts as 0 rather than as a huge or wrapped difference, both while running
    // and after Stop().
    Clock().Advance(0x200);
    EXPECT_EQ(span.Elapsed().Value(), 0u);
    span.Stop();
    EXPECT_EQ(span.Elapsed().Value(), 0u);
}

TEST_F(TimeSpanTest, EqualityAndAssignmentCoverAllFields) {
    Clock().SetMilliseconds(500);
    TimeSpan running(true);
    TimeSpan stopped;
    EXPECT_FALSE(running == stopped);
    EXPECT_TRUE(running != stopped);
    // Copies the running state and start time too, so the target runs on from the same start and
    // shows 30 ms after the clock advances.
    stopped.Assign(running);
    EXPECT_TRUE(stopped == running);
    Clock().Advance(30);
    EXPECT_EQ(stopped.Elapsed().Value(), 30u);
    TimeSpan copy;
    copy = running;
    EXPECT_TRUE(copy == running);
}

TEST(ScaledTimeTest, MinComparesAcrossScales) {
    const ScaledTime half(600, 300);     // 500 ms
    const ScaledTime longer(1000, 700);  // 700 ms
    EXPECT_EQ(ScaledTime::Min(half, longer).Scale(), 600u);
    EXPECT_EQ(ScaledTime::Min(longer, half).Scale(), 600u);
    const ScaledTime same(1000, 500);
    // Both are 500 ms (500 * 600 equals 300 * 1000). On a tie the first argument is returned,
    // which the scale of 1000 shows.
    EXPECT_EQ(ScaledTime::Min(same, half).Scale(), 1000u);
}

}  // namespace
