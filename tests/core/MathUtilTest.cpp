/*
 * Checks the numeric helpers of MathUtil: tolerance comparison, constants, remainder, divisors and
 * multiples, point distances and double-to-integer conversion. Tables drive the remainder, signed
 * divisor, distance and conversion tests, where edge cases matter most, and plain tests cover the
 * rest. Several expectations fix results for input that native operations leave undefined, such as
 * division by zero or a double outside the target type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

#include "core/MathUtil.h"
#include "core/Rect.h"

namespace KESTRO_UNITY_ID {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

TEST(MathUtilTest, NearlyEqualIsStrict) {
    // The difference must be less than the tolerance, not equal to it. Here it is exactly 0.5, so
    // the answer is false, and a tolerance of 0 rejects even identical values.
    EXPECT_FALSE(MathUtil::NearlyEqual(1.0, 1.5, 0.5));
    EXPECT_TRUE(MathUtil::NearlyEqual(1.0, 1.4, 0.5));
    EXPECT_TRUE(MathUtil::NearlyEqual(1.4, 1.0, 0.5));
    EXPECT_FALSE(MathUtil::NearlyEqual(2.0, 2.0, 0.0));
}

TEST(MathUtilTest, ConstantsAndFunctions) {
    EXPECT_DOUBLE_EQ(MathUtil::Pi(), std::numbers::pi);
    EXPECT_DOUBLE_EQ(MathUtil::TwoPi(), 2 * std::numbers::pi);
    // Allows an error of up to 1e-14, wider than the four units in the last place that
    // EXPECT_DOUBLE_EQ accepts.
    EXPECT_NEAR(MathUtil::QuarterPi(), std::numbers::pi / 4, 1e-14);
    EXPECT_DOUBLE_EQ(MathUtil::GoldenRatio(), std::numbers::phi);
    EXPECT_DOUBLE_EQ(MathUtil::ATan(1.0), std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(MathUtil::ATan2(1.0, -1.0), 3 * std::numbers::pi / 4);
    // Both parts keep the sign of the input and add up to it: -0.75 + -2.0 = -2.75. Rounding down
    // would give 0.25 and -3.
    EXPECT_DOUBLE_EQ(MathUtil::FractionalPart(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(MathUtil::IntegralPart(-2.75), -2.0);
    EXPECT_DOUBLE_EQ(MathUtil::Cube(-3.0), -27.0);
    EXPECT_DOUBLE_EQ(MathUtil::Log10(1000.0), 3.0);
    EXPECT_DOUBLE_EQ(MathUtil::FMod(-7.0, 2.0), -1.0);
}

// Shared by the remainder and signed divisor suites; result belongs to the order a, b.
struct IntCase {
    const char* name;
    int32_t a;
    int32_t b;
    int32_t result;
};

class RemainderTest : public testing::TestWithParam<IntCase> {};

TEST_P(RemainderTest, TakesTheSignOfTheDividend) {
    EXPECT_EQ(MathUtil::Remainder(GetParam().a, GetParam().b), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemainderTest,
                         testing::Values(IntCase{"NegativeDividend", -7, 2, -1},
                                         IntCase{"NegativeDivisor", 7, -2, 1},
                                         IntCase{"Exact", 12, 4, 0},
                                         // These two fault in the processor's division.
                                         IntCase{"ByZeroKeepsTheDividend", -7, 0, -7},
                                         IntCase{"MinimumByMinusOne", kMin32, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class SignedGcdTest : public testing::TestWithParam<IntCase> {};

// Swapping the operands must not change the result, even when signs differ.
TEST_P(SignedGcdTest, Euclid) {
    EXPECT_EQ(MathUtil::Gcd(GetParam().a, GetParam().b), GetParam().result);
    EXPECT_EQ(MathUtil::Gcd(GetParam().b, GetParam().a), GetParam().result);
}

// The sign follows from signed remainders and is not forced positive. For -4 and 6: -4 % 6 = -4, 6
// % -4 = 2, -4 % 2 = 0, which leaves 2. For kMin32 and -1 the first remainder is 0, which leaves
// -1.
INSTANTIATE_TEST_SUITE_P(Cases, SignedGcdTest,
                         testing::Values(IntCase{"Positive", 12, 18, 6},
                                         IntCase{"OneNegative", -4, 6, 2},
                                         IntCase{"WithZero", 5, 0, 5},
                                         IntCase{"BothZero", 0, 0, 0},
                                         IntCase{"Coprime", 17, 5, 1},
                                         IntCase{"MinimumAndMinusOne", kMin32, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// For the wrapping row, 0x10000 * 0x10001 is 0x100010000, whose low 32 bits are 0x10000; the
// divisor is 1, so that stays the result. Two zeros have divisor 0, yet the multiple must come out
// as 0.
TEST(MathUtilTest, UnsignedGcdAndLcm) {
    EXPECT_EQ(MathUtil::Gcd(12u, 18u), 6u);
    EXPECT_EQ(MathUtil::Gcd(0u, 7u), 7u);
    EXPECT_EQ(MathUtil::Gcd(0xFFFFFFFEu, 4u), 2u);
    EXPECT_EQ(MathUtil::Lcm(4u, 6u), 12u);
    EXPECT_EQ(MathUtil::Lcm(0u, 5u), 0u);
    EXPECT_EQ(MathUtil::Lcm(0u, 0u), 0u);
    // The product wraps to 32 bits before the division.
    EXPECT_EQ(MathUtil::Lcm(0x10000u, 0x10001u), 0x10000u);
}

TEST(MathUtilTest, SignedLcm) {
    EXPECT_EQ(MathUtil::Lcm(4, 6), 12);
    // The sign of the product survives: -4 * 6 = -24, divided by 2, is -12.
    EXPECT_EQ(MathUtil::Lcm(-4, 6), -12);
    EXPECT_EQ(MathUtil::Lcm(0, 5), 0);
    EXPECT_EQ(MathUtil::Lcm(0, 0), 0);
    // The true multiple, 2^31, does not fit in int32_t, so the result wraps to kMin32.
    EXPECT_EQ(MathUtil::Lcm(kMin32, -1), kMin32);
}

struct DistanceCase {
    const char* name;
    int32_t x1, y1, x2, y2;
    // Matches the sum of both differences less half the smaller one, rounded down: 3 and 4 give 7
    // - 1 = 6, while 5 and 3 give 8 - 1 = 7. Results above kMax32 are clamped.
    int32_t approx;
    double exact;
};

class DistanceTest : public testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceTest, ApproximateAndExact) {
    const DistanceCase& c = GetParam();
    const Point p(c.x1, c.y1);
    const Point q(c.x2, c.y2);
    EXPECT_EQ(MathUtil::ApproxDistance(p, q), c.approx);
    EXPECT_EQ(MathUtil::ApproxDistance(q, p), c.approx);
    EXPECT_DOUBLE_EQ(MathUtil::Distance(p, q), c.exact);
    EXPECT_DOUBLE_EQ(MathUtil::Distance(q, p), c.exact);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DistanceTest,
    testing::Values(DistanceCase{"ThreeFour", 0, 0, 3, 4, 6, 5.0},
                    DistanceCase{"Horizontal", -5, 2, 5, 2, 10, 10.0},
                    DistanceCase{"Vertical", 1, -3, 1, 4, 7, 7.0},
                    DistanceCase{"Same", 9, 9, 9, 9, 0, 0.0},
                    DistanceCase{"OddMinimum", 0, 0, 5, 3, 7, std::hypot(5.0, 3.0)},
                    // Differences beyond the 32-bit range.
                    DistanceCase{"WholeRangeAcross", kMin32, 0, kMax32, 0, kMax32, 4294967295.0},
                    DistanceCase{"WholeRangeBothWays", kMin32, kMin32, kMax32, kMax32, kMax32,
                                 std::hypot(4294967295.0, 4294967295.0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MathUtilTest, ApproxLengthIsFromTheOrigin) {
    EXPECT_EQ(MathUtil::ApproxLength(3, 4), 6);
    EXPECT_EQ(MathUtil::ApproxLength(-3, -4), 6);
    // The magnitude of kMin32 is 2^31, one more than int32_t holds, so the length clamps to
    // kMax32.
    EXPECT_EQ(MathUtil::ApproxLength(kMin32, 0), kMax32);
}

// --- Doubles to integers ---

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One double with its expected result in four integer types, since each type clamps at its own
// limits.
struct ConversionCase {
    const char* name;
    double value;
    int32_t int32;
    uint32_t uint32;
    int64_t int64;
    uint64_t uint64;
};

class DoubleConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(DoubleConversionTest, ClampsToTheRange) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(MathUtil::ToInt32(c.value), c.int32);
    EXPECT_EQ(MathUtil::ToUInt32(c.value), c.uint32);
    EXPECT_EQ(MathUtil::ToInt64(c.value), c.int64);
    EXPECT_EQ(MathUtil::ToUInt64(c.value), c.uint64);
}

constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Values, DoubleConversionTest,
    testing::Values(ConversionCase{"Zero", 0.0, 0, 0, 0, 0},
                    ConversionCase{"TruncatesTowardZero", 2.9, 2, 2, 2, 2},
                    ConversionCase{"NegativeTruncates", -2.9, -2, 0, -2, 0},
                    ConversionCase{"SmallNegativeFraction", -0.5, 0, 0, 0, 0},
                    ConversionCase{"Int32Top", 2147483647.0, kMax32, 2147483647u, 2147483647, 2147483647},
                    ConversionCase{"AboveInt32", 2147483648.0, kMax32, 2147483648u, 2147483648, 2147483648u},
                    ConversionCase{"Int32Bottom", -2147483648.0, kMin32, 0, -2147483648LL, 0},
                    ConversionCase{"BelowInt32", -2147483649.5, kMin32, 0, -2147483649LL, 0},
                    ConversionCase{"AboveUInt32", 4294967296.0, kMax32, 0xFFFFFFFFu, 4294967296LL, 4294967296u},
                    ConversionCase{"TwoToThe63", 9223372036854775808.0, kMax32, 0xFFFFFFFFu, kMax64,
                                   9223372036854775808u},
                    ConversionCase{"TwoToThe64", 18446744073709551616.0, kMax32, 0xFFFFFFFFu, kMax64, kMaxU64},
                    ConversionCase{"MinusTwoToThe63", -9223372036854775808.0, kMin32, 0, kMin64, 0},
                    ConversionCase{"PlusInfinity", kInf, kMax32, 0xFFFFFFFFu, kMax64, kMaxU64},
                    ConversionCase{"MinusInfinity", -kInf, kMin32, 0, kMin64, 0},
                    ConversionCase{"NaN", kNaN, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
