/*
 * Pins down the unsigned 32-bit arithmetic of BitFlags, above all which operations wrap at the
 * ends of the range and which stop there. A table of operand pairs drives one parameterized test
 * for distance, sum, clamped difference and ordering. Separate tests cover stepping, neighbouring
 * values, range checks and assignment.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/BitFlags.h"

namespace KESTRO_UNITY_ID {

// The largest 32-bit value: adding 2 to it is expected to give 1.
constexpr uint32_t kNone = BitFlags::kNone;

struct PairCase {
    const char* name;
    uint32_t a;
    uint32_t b;
    uint32_t distance;
    uint32_t sum;
    uint32_t clampedDifference;  // a - b, held at 0
};

class BitFlagsPairTest : public testing::TestWithParam<PairCase> {};

// Each row checks Distance in both orders, so it must be symmetric. The ordering results are
// compared with native uint32_t operators, so a signed comparison would fail on the row with
// 0x80000000 and 1.
TEST_P(BitFlagsPairTest, ArithmeticIsUnsigned) {
    const PairCase& c = GetParam();
    EXPECT_EQ(BitFlags::Distance(c.a, c.b).Value(), c.distance);
    EXPECT_EQ(BitFlags::Distance(c.b, c.a).Value(), c.distance);
    EXPECT_EQ(BitFlags::Sum(c.a, c.b).Value(), c.sum);
    BitFlags added(c.a);
    EXPECT_EQ(added.Add(c.b).Value(), c.sum);
    BitFlags reduced(c.a);
    EXPECT_EQ(reduced.SubtractClamped(c.b).Value(), c.clampedDifference);
    EXPECT_EQ(BitFlags(c.a).Greater(c.b), c.a > c.b);
    EXPECT_EQ(BitFlags(c.a).LessEqual(c.b), c.a <= c.b);
    EXPECT_EQ(BitFlags(c.a).GreaterEqual(c.b), c.a >= c.b);
    EXPECT_EQ(BitFlags(c.a) < BitFlags(c.b), c.a < c.b);
}

// SumWraps shows the difference in overflow handling: 0xFFFFFFFF + 2 wraps to 1, while 3 - 10 in
// Small is held at 0.
INSTANTIATE_TEST_SUITE_P(Pairs, BitFlagsPairTest,
                         testing::Values(PairCase{"Small", 3, 10, 7, 13, 0},
                                         PairCase{"Reversed", 10, 3, 7, 13, 7},
                                         PairCase{"FullRange", 0, kNone, kNone, kNone, 0},
                                         PairCase{"SumWraps", kNone, 2, kNone - 2, 1, kNone - 2},
                                         PairCase{"HighBitIsLarge", 0x80000000, 1, 0x7FFFFFFF, 0x80000001,
                                                  0x7FFFFFFF},
                                         PairCase{"Equal", 5, 5, 0, 10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stepping is asymmetric: going down from 0 stays at 0, but going up from the largest value wraps
// to 0. The postfix forms return the value before the step, even when the step changes nothing.
TEST(BitFlagsTest, StepsStopOrWrapAsTheirNamesSay) {
    BitFlags zero;
    EXPECT_EQ(zero.Decrement().Value(), 0u);
    BitFlags top(kNone);
    EXPECT_EQ(top.Increment().Value(), 0u);

    BitFlags v(1);
    const BitFlags old = v--;
    EXPECT_EQ(old.Value(), 1u);
    EXPECT_EQ(v.Value(), 0u);
    EXPECT_EQ((v--).Value(), 0u);
    EXPECT_EQ(v.Value(), 0u);
    EXPECT_EQ((v++).Value(), 0u);
    EXPECT_EQ(v.Value(), 1u);
    EXPECT_EQ((++v).Value(), 2u);
    EXPECT_EQ((--v).Value(), 1u);
}

// The result depends on the argument, not on what v held before. Unlike Increment, SetSuccessor
// stops at the top: kNone stays kNone.
TEST(BitFlagsTest, PredecessorAndSuccessorKeepTheirEnds) {
    BitFlags v;
    EXPECT_EQ(v.SetPredecessor(5).Value(), 4u);
    EXPECT_EQ(v.SetPredecessor(0).Value(), 0u);
    EXPECT_EQ(v.SetSuccessor(5).Value(), 6u);
    EXPECT_EQ(v.SetSuccessor(kNone).Value(), kNone);
    EXPECT_EQ(v.SetSuccessor(kNone - 1).Value(), kNone);
    EXPECT_EQ(v.SetZero().Value(), 0u);
    EXPECT_EQ(v.SetNone().Value(), kNone);
}

TEST(BitFlagsTest, BetweenTakesTheEndsInEitherOrder) {
    EXPECT_TRUE(BitFlags(5).Between(3, 7));
    EXPECT_TRUE(BitFlags(5).Between(7, 3));
    EXPECT_TRUE(BitFlags(3).Between(7, 3));
    EXPECT_TRUE(BitFlags(7).Between(7, 3));
    EXPECT_FALSE(BitFlags(8).Between(3, 7));
    EXPECT_FALSE(BitFlags(kNone).Between(0, 0x7FFFFFFF));
}

TEST(BitFlagsTest, AssignAndCompare) {
    BitFlags a(0x10), b;
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    EXPECT_FALSE(b.NotEquals(a));
    b.Assign(b);
    EXPECT_EQ(b.Value(), 0x10u);
    EXPECT_EQ(b.SetRaw(0x20).Value(), 0x20u);
    EXPECT_TRUE(b.NotEquals(a));
    EXPECT_TRUE(b != a);
}

}  // namespace
