#pragma once

#include <cstdint>

// A loudness from 0 (silent) to 100 (full). Construction clamps; stepping with ++
// and -- does not.
class SoundVolume {
public:
    static constexpr int32_t kMin = 0;
    static constexpr int32_t kMax = 100;

    SoundVolume() = default;
    explicit SoundVolume(int32_t level);

    int32_t Level() const { return fLevel; }

    friend bool operator==(const SoundVolume& a, const SoundVolume& b) { return a.fLevel == b.fLevel; }
    friend bool operator!=(const SoundVolume& a, const SoundVolume& b) { return a.fLevel != b.fLevel; }
    friend bool operator<(const SoundVolume& a, const SoundVolume& b) { return a.fLevel < b.fLevel; }
    friend bool operator<=(const SoundVolume& a, const SoundVolume& b) { return a.fLevel <= b.fLevel; }
    friend bool operator>(const SoundVolume& a, const SoundVolume& b) { return a.fLevel > b.fLevel; }
    friend bool operator>=(const SoundVolume& a, const SoundVolume& b) { return a.fLevel >= b.fLevel; }

    SoundVolume& operator++();
    SoundVolume& operator--();
    // The old volume, clamped to 0..100; then the step.
    SoundVolume operator++(int);
    SoundVolume operator--(int);

    // The volume step of the program, 10 from start-up.
    static int32_t sVolumeStep;

    int32_t fLevel = 0;
};
