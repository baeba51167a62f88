/*
 * Checks a percent rate that is held between -1000 and 1000. Construction, assignment and the
 * conversions from other units clamp into that range, while the increment and decrement operators
 * may step outside it. The tables cover clamping, the 16.16 fixed-point form in which 65536 is 100
 * percent, and magnitudes in tenths of a percent with a separate sign flag. The plain tests add
 * rounding, comparisons and the stepping rules.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "media/BoundedValue.h"

namespace KESTRO_UNITY_ID {

// Both limits are inclusive: 1000 is kept as it is, and 1001 is the first value cut back. The
// INT32 extremes show that clamping holds for the whole input type.
struct ClampCase {
    int32_t given;
    int32_t kept;
};

class BoundedValueClampTest : public testing::TestWithParam<ClampCase> {};

TEST_P(BoundedValueClampTest, ConstructionAndAssignmentClamp)
{
    EXPECT_EQ(BoundedValue(GetParam().given).Value(), GetParam().kept);
    BoundedValue assigned;
    assigned = GetParam().given;
    EXPECT_EQ(assigned.Value(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Rates, BoundedValueClampTest,
                         testing::Values(ClampCase{0, 0}, ClampCase{100, 100}, ClampCase{-250, -250},
                                         ClampCase{1000, 1000}, ClampCase{1001, 1000}, ClampCase{5000, 1000},
                                         ClampCase{-5000, -1000}, ClampCase{INT32_MIN, -1000},
                                         ClampCase{INT32_MAX, 1000}));

// The fixed rate is percent * 65536 / 100, cut toward zero: 3 percent is 1966.08 and becomes 1966,
// and -3 becomes -1966, where rounding down would give -1967.
struct FixedCase {
    int32_t percent;
    int32_t fixed;
};

class BoundedValueFixedTest : public testing::TestWithParam<FixedCase> {};

TEST_P(BoundedValueFixedTest, ConvertsToAndFromSixteenDotSixteen)
{
    EXPECT_EQ(BoundedValue(GetParam().percent).ToFixedRate(), GetParam().fixed);
    // The way back has to round to the nearest percent. 1966 stands for 2.9999 percent, so cutting
    // the fraction off would turn 3 into 2.
    EXPECT_EQ(BoundedValue::FromFixedRate(GetParam().fixed).Value(), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Rates, BoundedValueFixedTest,
                         testing::Values(FixedCase{100, 65536}, FixedCase{50, 32768}, FixedCase{-100, -65536},
                                         FixedCase{0, 0}, FixedCase{3, 1966}, FixedCase{-3, -1966},
                                         FixedCase{1000, 655360}, FixedCase{-1000, -655360}));

TEST(BoundedValueTest, FixedRatesRoundAndClamp)
{
    EXPECT_EQ(BoundedValue::FromFixedRate(327).Value(), 0);  // 0.499 percent
    EXPECT_EQ(BoundedValue::FromFixedRate(328).Value(), 1);  // 0.500 percent
    EXPECT_EQ(BoundedValue::FromFixedRate(-328).Value(), -1);
    // INT32_MAX is about 3.28 million percent, far past the limit. Multiplying it by 100 would not
    // fit in 32 bits, so the conversion must not wrap before it clamps.
    EXPECT_EQ(BoundedValue::FromFixedRate(INT32_MAX).Value(), 1000);
    EXPECT_EQ(BoundedValue::FromFixedRate(INT32_MIN).Value(), -1000);
}

// The magnitude counts tenths of a percent, and leftover tenths are dropped toward zero: 555 with
// the flag gives -55, and 9 gives 0. Magnitudes above 10000 count as 10000, which is 1000 percent.
// UINT32_MAX must come out as the upper limit; read as a signed number it would be -1.
struct MagnitudeCase {
    uint32_t magnitude;
    int32_t negative;
    int32_t value;
};

class BoundedValueMagnitudeTest : public testing::TestWithParam<MagnitudeCase> {};

TEST_P(BoundedValueMagnitudeTest, TakesTenthsOfAPercentUpToTenThousand)
{
    const MagnitudeCase& c = GetParam();
    EXPECT_EQ(BoundedValue::FromMagnitude(c.magnitude, c.negative).Value(), c.value);
}

INSTANTIATE_TEST_SUITE_P(Rates, BoundedValueMagnitudeTest,
                         testing::Values(MagnitudeCase{1000, 0, 100}, MagnitudeCase{1000, 1, -100},
                                         MagnitudeCase{555, 1, -55}, MagnitudeCase{9, 0, 0},
                                         MagnitudeCase{10000, 0, 1000}, MagnitudeCase{20000, 1, -1000},
                                         MagnitudeCase{UINT32_MAX, 0, 1000},
                                         // Only the flag 1 means negative.
                                         MagnitudeCase{1000, 2, 100}));

TEST(BoundedValueTest, SignsComparisonsAndSteps)
{
    const BoundedValue back(-1000);
    EXPECT_EQ(back.Abs().Value(), 1000);
    EXPECT_EQ((-back).Value(), 1000);
    EXPECT_TRUE(back.IsNegative());
    EXPECT_FALSE(back.IsPositive());
    EXPECT_TRUE(BoundedValue().IsZero());
    EXPECT_TRUE(BoundedValue(-1) < BoundedValue(0));
    // 5000 is clamped to 1000 on construction, so the comparison sees two equal values.
    EXPECT_TRUE(BoundedValue(5000) == BoundedValue(1000));
    EXPECT_TRUE(BoundedValue(7) >= BoundedValue(7));
    EXPECT_TRUE(BoundedValue(8) != BoundedValue(7));

    // The steps are raw; the post forms answer the old value clamped.
    BoundedValue top(1000);
    // The first step answers 1000 and leaves 1001. The second answers that 1001 clamped to 1000
    // and leaves 1002, which Value then reports unclamped.
    EXPECT_EQ((top++).Value(), 1000);
    EXPECT_EQ((top++).Value(), 1000);
    EXPECT_EQ(top.Value(), 1002);
    BoundedValue low(0);
    EXPECT_EQ((--low).Value(), -1);
    EXPECT_EQ((low--).Value(), -1);
    EXPECT_EQ(low.Value(), -2);
}

}  // namespace
