#pragma once

// Steering the clock-seeded generators in tests: the first seed from a
// millisecond on whose generator draws a wanted number first.

#include <cstdint>
#include <optional>

#include "core/RandomGenerator.h"

inline std::optional<uint32_t> FirstSeedDrawing(uint32_t from, int32_t low, int32_t high, int32_t wanted)
{
    for (uint32_t seed = from; seed < from + 10000; ++seed) {
        RandomGenerator generator(low, high);
        generator.SetSeed(seed);
        if (generator.Next() == wanted) return seed;
    }
    return std::nullopt;
}
