/*
 * Produces repeatable or clock-seeded whole numbers within a range. A generator takes its first
 * seed from ProgramSeeds when it is built, and each draw steps that seed and reduces it to the
 * range. The injected seed is shared by the whole program, so the order in which generators are
 * built decides which seed each one gets.
 */
#include "core/RandomGenerator.h"

#include <optional>
#include <utility>

#include "core/Milliseconds.h"

// --- ProgramSeeds ---

namespace {

std::optional<uint32_t>& InjectedSeed() {
    static std::optional<uint32_t> seed;
    return seed;
}

}  // namespace

uint32_t ProgramSeeds::Next() {
    std::optional<uint32_t>& injected = InjectedSeed();
    if (!injected.has_value()) return RandomSeed::ClockNow();
    const uint32_t seed = *injected;
    // Built with an explicit seed, since the default constructor would call back into this
    // function. After Inject(1) the first call answers 1 and the second 1103527590.
    RandomSeed sequence(seed);
    injected = sequence.Step();
    return seed;
}

void ProgramSeeds::Inject(uint32_t seed) { InjectedSeed() = seed; }

void ProgramSeeds::UseClock() { InjectedSeed().reset(); }

// --- RandomSeed ---

RandomSeed::RandomSeed() : fSeed(ProgramSeeds::Next()) {}

RandomSeed::RandomSeed(uint32_t seed) : fSeed(seed) {}

RandomSeed::~RandomSeed() = default;

uint32_t RandomSeed::Step() {
    fSeed = fSeed * 1103515245u + 12345u;
    return fSeed;
}

uint32_t RandomSeed::Reseed() {
    fSeed = ClockNow();
    return fSeed;
}

uint32_t RandomSeed::ClockNow() {
    Milliseconds now;
    now.SetNow();
    return now.Value();
}

// --- RandomGenerator ---

RandomGenerator::RandomGenerator(int32_t low, int32_t high) : fLow(low), fHigh(high) {
    if (fHigh < fLow) std::swap(fLow, fHigh);
    if (fLow == -2147483647 && fHigh == 2147483647) fHigh = 2147483646;
}

RandomGenerator::~RandomGenerator() = default;

int32_t RandomGenerator::Next() { return Draw(); }

int32_t RandomGenerator::Draw() {
    Step();
    // Unsigned arithmetic keeps wide ranges from overflowing: -5..5 gives 11, and an offset of 10
    // wraps back to 5 when the low bound is added.
    const uint32_t range = static_cast<uint32_t>(fHigh) - static_cast<uint32_t>(fLow) + 1;
    // A range of 0 is the whole 32-bit range (-2147483648..2147483647): every
    // seed is in it.
    const uint32_t offset = range == 0 ? fSeed : fSeed % range;
    return static_cast<int32_t>(offset + static_cast<uint32_t>(fLow));
}

void RandomGenerator::GetRange(int32_t* low, int32_t* high) const {
    if (low == nullptr || high == nullptr) return;
    *low = fLow;
    *high = fHigh;
}

// --- ClockRandomGenerator ---

ClockRandomGenerator::ClockRandomGenerator(int32_t low, int32_t high) : RandomGenerator(low, high) {}

ClockRandomGenerator::~ClockRandomGenerator() = default;

int32_t ClockRandomGenerator::Next() {
    if (ClockNow() != fLastClock) {
        fSeed = ClockNow();
        // Remembers the reading that became the seed, not the one compared above, as the clock may
        // tick between the two calls.
        fLastClock = fSeed;
    }
    return Draw();
}
