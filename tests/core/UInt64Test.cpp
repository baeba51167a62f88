/*
 * Checks that UInt64 behaves as an unsigned 64-bit number and keeps its own rules where native
 * arithmetic is undefined, such as division by zero, long shifts and doubles out of range. Tables
 * run each case through the form that returns a new value and the one that changes its target, and
 * single tests cover construction, conversion and mixed expressions. Results are mostly compared
 * as native numbers taken with Value(), so the class's own comparisons do not judge its
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "core/String.h"
#include "core/UInt64.h"
#include "tests/core/ArithmeticOperators.h"

namespace KESTRO_UNITY_ID {

constexpr uint64_t kAllOnes = 0xFFFFFFFFFFFFFFFFull;
// The sign bit of a signed 64-bit number, so a value wrongly treated as signed shows up with it.
constexpr uint64_t kHighBit = 0x8000000000000000ull;

// --- Binary operators: the new-value form, the in-place form, and the same
// operator with a native right operand must all agree ---

struct BinaryCase {
    const char* name;
    uint64_t a;
    char op;
    uint64_t b;
    uint64_t expected;
};

class UInt64BinaryTest : public testing::TestWithParam<BinaryCase> {};

TEST_P(UInt64BinaryTest, NewValueInPlaceAndNativeOperandAgree) {
    const BinaryCase& c = GetParam();
    const UInt64 a(c.a);
    const UInt64 b(c.b);

    EXPECT_EQ(Apply(a, c.op, b).Value(), c.expected);
    // The new-value form must leave both operands as they were.
    EXPECT_EQ(a.Value(), c.a);
    EXPECT_EQ(b.Value(), c.b);

    UInt64 target(c.a);
    UInt64& result = ApplyInPlace(target, c.op, b);
    // The in-place form returns its target and not a copy, so a chained operation works on the
    // same object.
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(target.Value(), c.expected);

    EXPECT_EQ(ApplyNative(a, c.op, c.b).Value(), c.expected);
}

// Results are kept modulo 2^64: 0x100000001 squared is 2^64 + 2^33 + 1, which leaves 0x200000001.
// All ones divided by 2 would be 0 if it were read as the signed -1. A zero divisor hands back the
// left operand for both quotient and remainder, so 10 / 0 and 10 % 0 are 10.
INSTANTIATE_TEST_SUITE_P(
    Operators, UInt64BinaryTest,
    testing::Values(BinaryCase{"AddCarriesIntoHighHalf", 0xFFFFFFFFull, '+', 1, 0x100000000ull},
                    BinaryCase{"AddWraps", kAllOnes, '+', 2, 1},
                    BinaryCase{"SubtractBorrowsFromHighHalf", 0x100000000ull, '-', 1, 0xFFFFFFFFull},
                    BinaryCase{"ZeroMinusOneIsAllOnes", 0, '-', 1, kAllOnes},
                    BinaryCase{"MultiplyKeepsLow64Bits", 0x100000001ull, '*', 0x100000001ull, 0x200000001ull},
                    BinaryCase{"MultiplyAcrossHalves", 0xFFFFFFFFull, '*', 0xFFFFFFFFull, 0xFFFFFFFE00000001ull},
                    BinaryCase{"DivideIsUnsigned", kAllOnes, '/', 2, 0x7FFFFFFFFFFFFFFFull},
                    BinaryCase{"DivideByZeroKeepsLeft", 10, '/', 0, 10},
                    BinaryCase{"DivideHighBitByZeroKeepsLeft", kHighBit, '/', 0, kHighBit},
                    BinaryCase{"RemainderIsUnsigned", kAllOnes, '%', 10, 5},
                    BinaryCase{"RemainderByZeroKeepsLeft", 10, '%', 0, 10},
                    BinaryCase{"And", 0xFF00FF00FF00FF00ull, '&', 0x0FF00FF00FF00FF0ull, 0x0F000F000F000F00ull},
                    BinaryCase{"Or", 0xFF00000000000000ull, '|', 0xFFull, 0xFF000000000000FFull},
                    BinaryCase{"Xor", kAllOnes, '^', 0x00000000FFFFFFFFull, 0xFFFFFFFF00000000ull}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Shifts ---

struct ShiftCase {
    const char* name;
    uint64_t value;
    bool left;
    uint32_t count;
    uint64_t expected;
};

class UInt64ShiftTest : public testing::TestWithParam<ShiftCase> {};

// The count is cut to its low eight bits, and what is left then gives 0 from 64 on. Native C++
// leaves shifts by 64 or more undefined, so the class has to handle these counts itself.
TEST_P(UInt64ShiftTest, UsesLowEightBitsOfCount) {
    const ShiftCase& c = GetParam();
    const UInt64 value(c.value);
    EXPECT_EQ((c.left ? value << c.count : value >> c.count).Value(), c.expected);

    UInt64 target(c.value);
    if (c.left) {
        target <<= c.count;
    } else {
        target >>= c.count;
    }
    EXPECT_EQ(target.Value(), c.expected);
}

// 300 is 256 + 44, so the low eight bits shift by 44. 256 leaves 0 and the value unchanged, while
// 255 stays 255 and gives 0. Shifting 3 left by 63 pushes its upper bit out and keeps the lower
// one as the high bit.
INSTANTIATE_TEST_SUITE_P(
    Counts, UInt64ShiftTest,
    testing::Values(ShiftCase{"RightIsLogical", kHighBit, false, 1, 0x4000000000000000ull},
                    ShiftCase{"RightAcrossHalves", 0x100000000ull, false, 1, 0x80000000ull},
                    ShiftCase{"Right63", kAllOnes, false, 63, 1},
                    ShiftCase{"Right64GivesZero", kAllOnes, false, 64, 0},
                    ShiftCase{"Right255GivesZero", kAllOnes, false, 255, 0},
                    ShiftCase{"Right256ShiftsByZero", 0x1234ull, false, 256, 0x1234ull},
                    ShiftCase{"RightAllBitsCountIs255", kAllOnes, false, 0xFFFFFFFFu, 0},
                    ShiftCase{"LeftAcrossHalves", 0x80000000ull, true, 1, 0x100000000ull},
                    ShiftCase{"Left32MovesLowIntoHigh", 0xDEADBEEFull, true, 32, 0xDEADBEEF00000000ull},
                    ShiftCase{"Left63", 3, true, 63, kHighBit},
                    ShiftCase{"Left64GivesZero", 1, true, 64, 0},
                    ShiftCase{"Left300ShiftsBy44", 1, true, 300, 1ull << 44}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Comparisons ---

TEST(UInt64Test, ComparesUnsignedHighHalfFirst) {
    // The low half comes first in the constructor, so this is the high bit alone. A signed
    // comparison would put it below 1.
    const UInt64 highBit(0u, 0x80000000u);
    EXPECT_TRUE(highBit > UInt64(1u));
    EXPECT_TRUE(UInt64(1u) < highBit);
    // 1 in the high half is 2^32, one more than the largest low half. Comparing the low halves
    // first would get this wrong.
    EXPECT_TRUE(UInt64(0u, 1u) > UInt64(0xFFFFFFFFu, 0u));
    EXPECT_TRUE(UInt64(5u) <= UInt64(5u));
    EXPECT_TRUE(UInt64(5u) >= UInt64(5u));
    EXPECT_TRUE(UInt64(5u) != UInt64(6u));
    // Against native numbers on either side.
    EXPECT_TRUE(highBit > 1);
    EXPECT_TRUE(1 < highBit);
    // The native -1 is widened by its sign to all ones, which is the largest value.
    EXPECT_TRUE(UInt64::Largest() == -1);
}

// --- Construction and access ---

TEST(UInt64Test, ExtendsThirtyTwoBitValuesBySign) {
    // The argument's type decides: the same 32 one bits stay 0xFFFFFFFF when unsigned but fill all
    // 64 bits as int32_t -1.
    EXPECT_EQ(UInt64(0xFFFFFFFFu).Value(), 0xFFFFFFFFull);
    EXPECT_EQ(UInt64(int32_t{-1}).Value(), kAllOnes);
    UInt64 assigned;
    assigned = int32_t{-2};
    EXPECT_EQ(assigned.Value(), kAllOnes - 1);
}

TEST(UInt64Test, HalvesAreLowThenHigh) {
    // The digits differ between the halves, so mixing up the argument order would show.
    const UInt64 value(0x89ABCDEFu, 0x01234567u);
    EXPECT_EQ(value.Value(), 0x0123456789ABCDEFull);
    EXPECT_EQ(value.Low(), 0x89ABCDEFu);
    EXPECT_EQ(value.High(), 0x01234567u);
    UInt64 assigned;
    assigned.Assign(1u, 2u);
    EXPECT_EQ(assigned.Value(), 0x200000001ull);
    EXPECT_EQ(UInt64::ByteSize(), 8u);
    // Fails the build if a field or a virtual function makes the class larger than the number
    // itself.
    static_assert(sizeof(UInt64) == 8);
    const auto low = static_cast<uint32_t>(value);  // the conversion to 32 bits keeps the low half
    EXPECT_EQ(low, 0x89ABCDEFu);
}

TEST(UInt64Test, ConstantsHoldTheEnds) {
    EXPECT_EQ(UInt64::Largest().Value(), kAllOnes);
    EXPECT_EQ(UInt64::Zero().Value(), 0u);
}

// --- Increment, decrement, negation, complement ---

TEST(UInt64Test, IncrementAndDecrementWrap) {
    // Starts at the top so that each step crosses the wrap between all ones and 0. The postfix
    // forms return the value from before the step, the prefix forms the one after it.
    UInt64 value(kAllOnes);
    EXPECT_EQ((value++).Value(), kAllOnes);
    EXPECT_EQ(value.Value(), 0u);
    EXPECT_EQ((value--).Value(), 0u);
    EXPECT_EQ(value.Value(), kAllOnes);
    EXPECT_EQ((++value).Value(), 0u);
    EXPECT_EQ((--value).Value(), kAllOnes);
}

TEST(UInt64Test, NegationMakesNewValue) {
    const UInt64 one(1u);
    // 0 - 1 modulo 2^64. Unlike the complement below, unary minus leaves its operand alone.
    EXPECT_EQ((-one).Value(), kAllOnes);
    EXPECT_EQ(one.Value(), 1u);
}

// Unlike the native operator, this one flips the bits of the object itself as well as returning
// them. Take a copy first where the old value is still needed.
TEST(UInt64Test, ComplementChangesItsOperand) {
    UInt64 value(0xF0F0F0F0u, 0u);
    const UInt64 result = ~value;
    EXPECT_EQ(value.Value(), 0xFFFFFFFF0F0F0F0Full);
    EXPECT_EQ(result.Value(), 0xFFFFFFFF0F0F0F0Full);
}

TEST(UInt64Test, AssignToItselfKeepsValue) {
    UInt64 value(42u);
    // Source and target are one object, so the value must be read before the target is changed.
    value.Assign(value);
    EXPECT_EQ(value.Value(), 42u);
}

// --- Doubles ---

struct FromDoubleCase {
    const char* name;
    double value;
    uint64_t expected;
};

class UInt64FromDoubleTest : public testing::TestWithParam<FromDoubleCase> {};

TEST_P(UInt64FromDoubleTest, TruncatesAndClamps) {
    EXPECT_EQ(UInt64(GetParam().value).Value(), GetParam().expected);
    // Starts at 7, so an assignment that skipped a result of 0 would be noticed.
    UInt64 assigned(7u);
    assigned = GetParam().value;
    EXPECT_EQ(assigned.Value(), GetParam().expected);
}

// Converting NaN or a double out of range is undefined in native C++, so the class sets its own
// limits: NaN and negative values give 0, and 2^64 or more gives all ones. 18446744073709549568 is
// 2^64 - 2048, the last double below 2^64, and must still convert exactly.
INSTANTIATE_TEST_SUITE_P(
    Values, UInt64FromDoubleTest,
    testing::Values(FromDoubleCase{"TruncatesTowardZero", 2.7, 2},
                    FromDoubleCase{"SmallNegativeTruncatesToZero", -0.5, 0},
                    FromDoubleCase{"NegativeClampsToZero", -2.7, 0},
                    FromDoubleCase{"HugeNegativeClampsToZero", -1e30, 0},
                    FromDoubleCase{"NaNGivesZero", std::numeric_limits<double>::quiet_NaN(), 0},
                    FromDoubleCase{"HighBitExact", 9223372036854775808.0, kHighBit},
                    FromDoubleCase{"LargestDoubleBelowTwoTo64", 18446744073709549568.0, 18446744073709549568ull},
                    FromDoubleCase{"TwoTo64ClampsToLargest", 18446744073709551616.0, kAllOnes},
                    FromDoubleCase{"InfinityClampsToLargest", std::numeric_limits<double>::infinity(), kAllOnes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UInt64Test, HighValuesConvertToPositiveDoubles) {
    EXPECT_EQ(UInt64(kHighBit).ToDouble(), 9223372036854775808.0);
    // 2^64 - 1 needs 64 significant bits and a double has 53, so it rounds up to 2^64. The largest
    // value therefore cannot be told from 2^64 once it is a double.
    EXPECT_EQ(UInt64::Largest().ToDouble(), 18446744073709551616.0);
    const double implicit = UInt64(kHighBit);
    EXPECT_GT(implicit, 0.0);
}

// --- Mixed with native numbers ---

TEST(UInt64Test, MixedExpressionsUseTheValueRules) {
    UInt64 value(10u);
    // A native number on either side still gives a UInt64, so the class's rules for zero divisors
    // and long shifts hold for the whole expression.
    static_assert(std::is_same_v<decltype(value + 1), UInt64>);
    static_assert(std::is_same_v<decltype(1 + value), UInt64>);
    static_assert(std::is_same_v<decltype(value >> 1), UInt64>);
    // A native zero divisor still takes the zero-divisor rule.
    EXPECT_EQ((value / 0).Value(), 10u);
    EXPECT_EQ((value % 0).Value(), 10u);
    value /= 0;
    EXPECT_EQ(value.Value(), 10u);
    EXPECT_EQ((value >> 64).Value(), 0u);
    // 3 - 10 wraps to 2^64 - 7, which is all ones minus 6.
    EXPECT_EQ((3 - value).Value(), kAllOnes - 6);
    value += 5;
    EXPECT_EQ(value.Value(), 15u);
    uint64_t native = value;
    EXPECT_EQ(native, 15u);
}

TEST(UInt64Test, ConvertsThroughNumberTexts) {
    UInt64 value(7u);
    String("18446744073709551615").ToUInt64(value);
    EXPECT_EQ(value.Value(), kAllOnes);
    // A negative text gives 0 and does not wrap to all ones. The variable held all ones before, so
    // the 0 was stored by this call.
    String("-1").ToUInt64(value);
    EXPECT_EQ(value.Value(), 0u);
    EXPECT_STREQ(String::FromUInt64(UInt64(kHighBit)).Text(), "9223372036854775808");
    String text;
    text.AssignUInt64(UInt64(0u, 1u));
    // High half 1 over low half 0 is 2^32, so both halves take part in the text.
    EXPECT_STREQ(text.Text(), "4294967296");
}

}  // namespace
