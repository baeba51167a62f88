/*
 * Checks Int64 arithmetic, shifts, comparisons and conversions against native int64_t results.
 * Three parameterized suites run tables of binary operators, shifts and doubles through a shared
 * test body, so one row covers several ways to reach the same result. Plain tests then cover
 * construction, constants, unary operators, mixed native operands and number texts. Many operands
 * sit at zero, at the 32-bit boundary or at the ends of the range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "core/Int64.h"
#include "core/String.h"
#include "tests/core/ArithmeticOperators.h"

namespace KESTRO_UNITY_ID {

constexpr int64_t kMin = INT64_MIN;
constexpr int64_t kMax = INT64_MAX;

// --- Binary operators: new value, in place and with a native right operand ---

struct BinaryCase {
    // Becomes the last part of the test name, so it must be unique in the table and use only
    // letters, digits or underscores.
    const char* name;
    int64_t a;
    // Selects the operation in Apply, ApplyInPlace and ApplyNative, which run the same row in
    // three forms.
    char op;
    int64_t b;
    int64_t expected;
};

class Int64BinaryTest : public testing::TestWithParam<BinaryCase> {};

TEST_P(Int64BinaryTest, NewValueInPlaceAndNativeOperandAgree) {
    const BinaryCase& c = GetParam();
    const Int64 a(c.a);
    const Int64 b(c.b);

    EXPECT_EQ(Apply(a, c.op, b).Value(), c.expected);
    EXPECT_EQ(a.Value(), c.a);

    Int64 target(c.a);
    Int64& result = ApplyInPlace(target, c.op, b);
    // Compares addresses, because an operator that returned a copy would still pass the value
    // check.
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(target.Value(), c.expected);

    EXPECT_EQ(ApplyNative(a, c.op, c.b).Value(), c.expected);
}

// Rows that native division leaves undefined pin a result here: -7 / 0 and -7 % 0 give back -7,
// and kMin / -1, mathematically 2^63, wraps to kMin with remainder 0. Xor of -1 with 0xFF clears
// the low eight bits, which leaves -256.
INSTANTIATE_TEST_SUITE_P(
    Operators, Int64BinaryTest,
    testing::Values(BinaryCase{"AddCarriesIntoHighHalf", 0xFFFFFFFFll, '+', 1, 0x100000000ll},
                    BinaryCase{"AddCrossesZero", -1, '+', 1, 0},
                    BinaryCase{"AddWrapsAtLargest", kMax, '+', 1, kMin},
                    BinaryCase{"SubtractWrapsAtSmallest", kMin, '-', 1, kMax},
                    // The smallest constant is one above the smallest value.
                    BinaryCase{"SmallestConstantMinusOne", -kMax, '+', -1, kMin},
                    BinaryCase{"MultiplySigns", -3, '*', 7, -21},
                    BinaryCase{"MultiplyWraps", kMin, '*', -1, kMin},
                    BinaryCase{"DivideTruncatesTowardZero", -7, '/', 2, -3},
                    BinaryCase{"DividePositiveByNegative", 7, '/', -2, -3},
                    BinaryCase{"DivideByZeroKeepsLeft", -7, '/', 0, -7},
                    BinaryCase{"DivideSmallestByMinusOneWraps", kMin, '/', -1, kMin},
                    BinaryCase{"RemainderHasSignOfDividend", -7, '%', 2, -1},
                    BinaryCase{"RemainderOfPositiveByNegative", 7, '%', -2, 1},
                    BinaryCase{"RemainderByZeroKeepsLeft", -7, '%', 0, -7},
                    BinaryCase{"RemainderSmallestByMinusOne", kMin, '%', -1, 0},
                    BinaryCase{"And", -1, '&', 0x0F0F, 0x0F0F},
                    BinaryCase{"Or", kMin, '|', 1, kMin + 1},
                    BinaryCase{"Xor", -1, '^', 0xFF, -256}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Shifts ---

struct ShiftCase {
    const char* name;
    int64_t value;
    bool left;
    uint32_t count;
    int64_t expected;
};

class Int64ShiftTest : public testing::TestWithParam<ShiftCase> {};

TEST_P(Int64ShiftTest, RightShiftCopiesTheSign) {
    const ShiftCase& c = GetParam();
    const Int64 value(c.value);
    EXPECT_EQ((c.left ? value << c.count : value >> c.count).Value(), c.expected);

    Int64 target(c.value);
    if (c.left) {
        target <<= c.count;
    } else {
        target >>= c.count;
    }
    EXPECT_EQ(target.Value(), c.expected);
}

// Shifting -0x100000000 right by 4 carries bits from the high half into the low one. A right shift
// by 70 leaves only the sign fill, so -8 gives -1 and 8 gives 0. A count of 256 acts as 0 instead,
// so large counts do not all saturate.
INSTANTIATE_TEST_SUITE_P(
    Counts, Int64ShiftTest,
    testing::Values(ShiftCase{"NegativeRightByOne", -8, false, 1, -4},
                    ShiftCase{"NegativeRightAcrossHalves", -0x100000000ll, false, 4, -0x10000000ll},
                    ShiftCase{"NegativeRight63", kMin, false, 63, -1},
                    ShiftCase{"NegativeRight70GivesMinusOne", -8, false, 70, -1},
                    ShiftCase{"PositiveRight70GivesZero", 8, false, 70, 0},
                    ShiftCase{"NegativeRight256ShiftsByZero", -8, false, 256, -8},
                    ShiftCase{"LeftIntoSignBit", 1, true, 63, kMin},
                    ShiftCase{"NegativeLeft", -1, true, 4, -16},
                    ShiftCase{"Left64GivesZero", -1, true, 64, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Comparisons ---

TEST(Int64Test, ComparesSignedHighHalfThenUnsignedLowHalf) {
    EXPECT_TRUE(Int64(-1) < Int64(0));
    EXPECT_TRUE(Int64(-1) < Int64(1));
    // The constructor takes the low half first. With equal high halves the low ones must compare
    // as unsigned: read as signed, 0xFFFFFFFF would be -1 and sort below 0.
    EXPECT_TRUE(Int64(0xFFFFFFFFu, 0) > Int64(0u, 0));
    EXPECT_TRUE(Int64(0u, -1) < Int64(0xFFFFFFFFu, 0));
    EXPECT_TRUE(Int64::Smallest() < Int64::Largest());
    EXPECT_TRUE(Int64(-1) < 0);
    EXPECT_TRUE(0 > Int64(-1));
    EXPECT_TRUE(Int64(-1) == -1);
    EXPECT_TRUE(Int64(3) != 4);
}

// --- Construction, constants and access ---

TEST(Int64Test, ExtendsThirtyTwoBitValues) {
    // The argument type picks the extension: int32_t copies its sign into the high half, uint32_t
    // fills it with zeros. The bits 0xFFFFFFFF thus become -1 or 4294967295.
    EXPECT_EQ(Int64(int32_t{-1}).Value(), -1);
    EXPECT_EQ(Int64(0xFFFFFFFFu).Value(), 0xFFFFFFFFll);
    const Int64 halves(0x89ABCDEFu, -2);
    EXPECT_EQ(halves.Value(), static_cast<int64_t>(0xFFFFFFFE89ABCDEFull));
    EXPECT_EQ(halves.Low(), 0x89ABCDEFu);
    EXPECT_EQ(halves.High(), -2);
    EXPECT_EQ(Int64::ByteSize(), 8u);
}

// Smallest() is -kMax, with halves 1 and INT32_MIN, so negating it cannot overflow. kMin lies one
// lower and is still reachable through arithmetic. The exact-double limits are 2^53 and -2^53.
TEST(Int64Test, ConstantsAreSymmetric) {
    EXPECT_EQ(Int64::Largest().Value(), kMax);
    EXPECT_EQ(Int64::Smallest().Value(), -kMax);
    EXPECT_EQ(Int64::Smallest().Low(), 1u);
    EXPECT_EQ(Int64::Smallest().High(), INT32_MIN);
    EXPECT_EQ(Int64::MaxExactDouble().Value(), 9007199254740992ll);
    EXPECT_EQ(Int64::MinExactDouble().Value(), -9007199254740992ll);
    EXPECT_EQ(Int64::MinExactDouble().ToDouble(), -9007199254740992.0);
}

TEST(Int64Test, CopyToWritesTheOther) {
    Int64 other(5);
    Int64(-9).CopyTo(other);
    EXPECT_EQ(other.Value(), -9);
}

TEST(Int64Test, IncrementDecrementAndNegationWrap) {
    Int64 value(kMax);
    EXPECT_EQ((value++).Value(), kMax);
    EXPECT_EQ(value.Value(), kMin);
    EXPECT_EQ((value--).Value(), kMin);
    EXPECT_EQ(value.Value(), kMax);
    EXPECT_EQ((-Int64(kMin)).Value(), kMin);
    EXPECT_EQ((-Int64(5)).Value(), -5);
}

// Unlike the built-in operator, ~ also writes the complement back into its operand, so an
// expression using ~value changes value itself, here from 0 to -1.
TEST(Int64Test, ComplementChangesItsOperand) {
    Int64 value(0);
    const Int64 result = ~value;
    EXPECT_EQ(value.Value(), -1);
    EXPECT_EQ(result.Value(), -1);
}

// --- Doubles ---

struct FromDoubleCase {
    const char* name;
    double value;
    int64_t expected;
};

class Int64FromDoubleTest : public testing::TestWithParam<FromDoubleCase> {};

TEST_P(Int64FromDoubleTest, TruncatesTowardZeroAndClamps) {
    EXPECT_EQ(Int64(GetParam().value).Value(), GetParam().expected);
    // Starts at 7, which no row expects, so an assignment that did nothing would fail.
    Int64 assigned(7);
    assigned = GetParam().value;
    EXPECT_EQ(assigned.Value(), GetParam().expected);
}

// 2^63 is one above kMax and clamps down to it, while -2^63 equals kMin and converts exactly.
INSTANTIATE_TEST_SUITE_P(
    Values, Int64FromDoubleTest,
    testing::Values(FromDoubleCase{"Positive", 2.7, 2},
                    FromDoubleCase{"Negative", -2.7, -2},
                    FromDoubleCase{"NaNGivesZero", std::numeric_limits<double>::quiet_NaN(), 0},
                    FromDoubleCase{"TwoTo63ClampsToLargest", 9223372036854775808.0, kMax},
                    FromDoubleCase{"InfinityClampsToLargest", std::numeric_limits<double>::infinity(), kMax},
                    FromDoubleCase{"MinusTwoTo63IsExact", -9223372036854775808.0, kMin},
                    FromDoubleCase{"BelowRangeClampsToSmallest", -1e19, kMin},
                    FromDoubleCase{"LargestExact", 9007199254740992.0, 9007199254740992ll}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Mixed with native numbers ---

TEST(Int64Test, MixedExpressionsUseTheValueRules) {
    Int64 value(-7);
    // Checked at compile time: a native operand on either side still gives an Int64, so the
    // zero-divisor and large-count rules apply.
    static_assert(std::is_same_v<decltype(value * 2), Int64>);
    static_assert(std::is_same_v<decltype(2 * value), Int64>);
    EXPECT_EQ((value / 0).Value(), -7);
    EXPECT_EQ((value % 0).Value(), -7);
    EXPECT_EQ((value >> 70).Value(), -1);
    // An unsigned native number is zero-extended, not taken as negative.
    EXPECT_EQ((value + 0xFFFFFFFFu).Value(), 0xFFFFFFF8ll);
    value -= 3;
    EXPECT_EQ(value.Value(), -10);
    const int64_t native = value;
    EXPECT_EQ(native, -10);
}

TEST(Int64Test, ConvertsThroughNumberTexts) {
    Int64 value(7);
    String("-9223372036854775807").ToInt64(value);
    EXPECT_EQ(value.Value(), -kMax);
    // One past the largest value is not clamped: the text stores 0 over the earlier result.
    String("9223372036854775808").ToInt64(value);
    EXPECT_EQ(value.Value(), 0);
    EXPECT_STREQ(String::FromInt64(Int64(-42)).Text(), "-42");
    String text;
    text.AssignInt64(Int64::Smallest());
    EXPECT_STREQ(text.Text(), "-9223372036854775807");
}

}  // namespace
