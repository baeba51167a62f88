#pragma once

#include <cstdint>

#include "core/EmptyBase.h"

// Where the program's generators take their seeds when built without one: the
// millisecond clock, or, once a seed is injected, the sequence that starts at
// it (each generator built takes the next seed of it), so that the draws of a
// run can be told in advance.
class ProgramSeeds {
public:
    // The seed for the next generator built without one.
    static uint32_t Next();
    // Seeds every later generator from the sequence that starts at seed.
    static void Inject(uint32_t seed);
    // Seeds every later generator from the clock again.
    static void UseClock();
};

// A linear congruential sequence of 32-bit seeds (seed x 1103515245 + 12345,
// modulo 2^32), seeded from the program's seeds unless given a seed.
class RandomSeed : public EmptyBase {
public:
    RandomSeed();
    explicit RandomSeed(uint32_t seed);
    virtual ~RandomSeed();

    // Advances the seed and answers the new one.
    uint32_t Step();
    // Seeds from the clock again and answers the new seed.
    uint32_t Reseed();
    void SetSeed(uint32_t seed) { fSeed = seed; }

    // The millisecond clock the seeds are taken from.
    static uint32_t ClockNow();

protected:
    uint32_t fSeed;
};

// Whole numbers drawn from the closed range low..high. The bounds are swapped
// when given the wrong way round, so every range holds at least one number.
// Without an injected seed, generators built within the same millisecond with
// the same bounds draw the same numbers.
class RandomGenerator : public RandomSeed {
public:
    RandomGenerator(int32_t low, int32_t high);
    ~RandomGenerator() override;

    virtual int32_t Next();
    // Writes the bounds only when both addresses are given.
    void GetRange(int32_t* low, int32_t* high) const;

protected:
    // Steps the seed and maps it into the range.
    int32_t Draw();

    int32_t fLow;
    int32_t fHigh;
};

// A generator that seeds itself from the clock again whenever the clock has
// moved on since its last draw; draws within one millisecond continue its own
// sequence.
class ClockRandomGenerator : public RandomGenerator {
public:
    ClockRandomGenerator(int32_t low, int32_t high);
    ~ClockRandomGenerator() override;

    int32_t Next() override;

private:
    uint32_t fLastClock = 0;
};
