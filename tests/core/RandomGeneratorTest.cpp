/*
 * Checks seeds and bounded draws against worked numbers of a congruential sequence. A draw steps
 * the generator's seed and folds the result into the range by a remainder, so a known seed makes
 * the draws predictable. Without a set seed a generator starts from the millisecond clock, which
 * the fixture moves by hand. A source shared by the whole program can hand out seeds instead, and
 * tests that inject one have to give the clock its role back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/RandomGenerator.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

class RandomTest : public testing::Test {
protected:
    // The manual clock counts microseconds, seeds count milliseconds: SetClock(1000) sets 1000000,
    // which ClockNow reads as 1000.
    void SetClock(uint64_t ms) { fEnvironment.Manual().SetMicroseconds(ms * 1000); }

    FakeCoreEnvironment fEnvironment;
};

using RandomSeedTest = RandomTest;

TEST_F(RandomSeedTest, StepsTheCongruentialSequence) {
    RandomSeed seed(0);
    // Seed 0 cancels the multiplier, so the first step shows the increment alone. The seed is the
    // whole state, which is why setting it to 0 again repeats the sequence.
    EXPECT_EQ(seed.Step(), 12345u);
    EXPECT_EQ(seed.Step(), 3554416254u);
    EXPECT_EQ(seed.Step(), 2802067423u);
    seed.SetSeed(0);
    EXPECT_EQ(seed.Step(), 12345u);
}

TEST_F(RandomSeedTest, SeedsFromTheMillisecondClock) {
    SetClock(1000);
    EXPECT_EQ(RandomSeed::ClockNow(), 1000u);
    // Reads the clock while it is constructed, so the clock has to be set before. Equal next steps
    // stand for equal seeds.
    RandomSeed fromClock;
    RandomSeed explicitSeed(1000);
    EXPECT_EQ(fromClock.Step(), explicitSeed.Step());

    SetClock(2500);
    EXPECT_EQ(fromClock.Reseed(), 2500u);
    RandomSeed later(2500);
    EXPECT_EQ(fromClock.Step(), later.Step());
}

// --- Ranges ---

struct RangeCase {
    const char* name;
    int32_t low, high;            // as given
    int32_t rangeLow, rangeHigh;  // as kept
    // The first step from seed 0 is 12345, and this is where it lands in the range.
    int32_t firstFromSeedZero;
};

class RandomRangeTest : public testing::TestWithParam<RangeCase> {
protected:
    FakeCoreEnvironment fEnvironment;
};

TEST_P(RandomRangeTest, DrawsWithinTheClosedRange) {
    const RangeCase& c = GetParam();
    RandomGenerator generator(c.low, c.high);
    // Low above high can be no kept range, so the pair shows whether GetRange wrote to it.
    int32_t low = 1;
    int32_t high = 0;
    generator.GetRange(&low, &high);
    EXPECT_EQ(low, c.rangeLow);
    EXPECT_EQ(high, c.rangeHigh);

    generator.SetSeed(0);
    EXPECT_EQ(generator.Next(), c.firstFromSeedZero);
    for (int i = 0; i < 1000; ++i) {
        const int32_t drawn = generator.Next();
        ASSERT_GE(drawn, c.rangeLow);
        ASSERT_LE(drawn, c.rangeHigh);
    }
}

// A draw is the low bound plus the stepped seed modulo the number of values. Negative has 10
// values: 12345 modulo 10 is 5, and -10 + 5 gives -5. The whole range has 2^32 values, a count
// that wraps to 0 in 32 bits and cannot be a divisor, so there the seed is added as it is.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RandomRangeTest,
    testing::Values(RangeCase{"OneToFour", 1, 4, 1, 4, 2},  // 1 + 12345 mod 4
                    RangeCase{"SwappedBounds", 10, 3, 3, 10, 4},  // 3 + 12345 mod 8
                    RangeCase{"SingleValue", 5, 5, 5, 5, 5},
                    RangeCase{"Negative", -10, -1, -10, -1, -5},
                    // The symmetric full range is narrowed to end one lower.
                    RangeCase{"SymmetricFullRange", -2147483647, 2147483647, -2147483647, 2147483646,
                              -2147483647 + 12345},
                    // All 2^32 values: every seed is in range.
                    RangeCase{"WholeThirtyTwoBitRange", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX,
                              INT32_MIN + 12345}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RandomTest, SequenceFromAKnownSeed) {
    RandomGenerator generator(0, 9);
    generator.SetSeed(0);
    // The seeds 12345, 3554416254, 2802067423 taken modulo 10.
    EXPECT_EQ(generator.Next(), 5);
    EXPECT_EQ(generator.Next(), 4);
    EXPECT_EQ(generator.Next(), 3);
}

TEST_F(RandomTest, ReachesBothEndsOfASmallRange) {
    RandomGenerator generator(-3, 3);
    generator.SetSeed(0);
    std::set<int32_t> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(generator.Next());
    // Equal sets rule out a missing end as well as a value outside the range.
    EXPECT_EQ(seen, (std::set<int32_t>{-3, -2, -1, 0, 1, 2, 3}));
}

TEST_F(RandomTest, SameMillisecondSameBoundsSameNumbers) {
    SetClock(4242);
    RandomGenerator first(1, 100);
    RandomGenerator second(1, 100);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(first.Next(), second.Next());

    SetClock(4243);
    RandomGenerator later(1, 100);
    RandomGenerator reference(1, 100);
    // Sets outright the seed that later should have taken from the clock.
    reference.SetSeed(4243);
    EXPECT_EQ(later.Next(), reference.Next());
}

TEST_F(RandomTest, GetRangeNeedsBothAddresses) {
    RandomGenerator generator(2, 8);
    int32_t low = -1;
    generator.GetRange(&low, nullptr);
    // With one address missing nothing is written, not even the bound whose address is there.
    EXPECT_EQ(low, -1);
}

TEST_F(RandomTest, ClockGeneratorReseedsWhenTheClockMoves) {
    SetClock(1000);
    // Each draw compares the clock with the last reseed. The first draw at 1000 seeds with 1000,
    // the second steps on, and the move to 1001 drops the old sequence for a new one.
    ClockRandomGenerator generator(1, 1000);
    RandomGenerator from1000(1, 1000);
    from1000.SetSeed(1000);

    // Within one millisecond the generator continues its own sequence.
    EXPECT_EQ(generator.Next(), from1000.Next());
    EXPECT_EQ(generator.Next(), from1000.Next());

    SetClock(1001);
    RandomGenerator from1001(1, 1000);
    from1001.SetSeed(1001);
    EXPECT_EQ(generator.Next(), from1001.Next());
    EXPECT_EQ(generator.Next(), from1001.Next());
}

TEST_F(RandomTest, ClockGeneratorKeepsItsSeedWhileTheClockReadsZero) {
    // The last reseed starts at 0, so a clock at 0 is no move.
    ClockRandomGenerator generator(0, 9);
    // Reseeding with 0 before each draw would give 5 twice; the 4 shows that the sequence went on.
    generator.SetSeed(0);
    EXPECT_EQ(generator.Next(), 5);
    EXPECT_EQ(generator.Next(), 4);
}

// --- The program's seeds ---

class ProgramSeedsTest : public RandomTest {
protected:
    // The injected seed outlives the test's own objects, so the clock is restored here, even after
    // a failed assertion.
    ~ProgramSeedsTest() override { ProgramSeeds::UseClock(); }
};

TEST_F(ProgramSeedsTest, AnInjectedSeedStartsTheSequenceThatLaterGeneratorsTakeInTurn) {
    SetClock(777);
    ProgramSeeds::Inject(0);
    RandomGenerator first(0, 9);
    RandomGenerator second(0, 9);
    // The first takes the seed 0 itself, the second the next seed, 12345.
    EXPECT_EQ(first.Next(), 5);
    // Made after first and second, so that it does not take a seed out of their turn. Its own seed
    // is replaced at once.
    RandomGenerator fromNext(0, 9);
    fromNext.SetSeed(12345);
    EXPECT_EQ(second.Next(), fromNext.Next());

    // Back on the clock, generators of one millisecond agree again.
    ProgramSeeds::UseClock();
    RandomGenerator fromClock(0, 9);
    RandomGenerator reference(0, 9);
    reference.SetSeed(777);
    EXPECT_EQ(fromClock.Next(), reference.Next());
}

TEST_F(ProgramSeedsTest, InjectingTheSameSeedAgainRepeatsTheDraws) {
    std::vector<int32_t> runs[2];
    for (std::vector<int32_t>& run : runs) {
        ProgramSeeds::Inject(4242);
        // A new generator for each number, so the four draws use four seeds handed out in turn,
        // and injecting again has to restart that order.
        for (int i = 0; i < 4; ++i) run.push_back(RandomGenerator(1, 100).Next());
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
