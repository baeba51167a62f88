#pragma once

#include <cstdint>

namespace kestro::host {
class SystemControl;
}

// A loudness from 0 (silent) to 100 (full), and its conversions to and from
// the media library's volume (a signed 16-bit fixed-point value, 256 = full)
// and the output device's. Construction, copying and assignment clamp; stepping
// with ++ and -- does not, so a stepped volume may stand outside the range until
// it is copied.
class SoundVolume {
public:
    static constexpr int32_t kMin = 0;
    static constexpr int32_t kMax = 100;

    SoundVolume() = default;
    explicit SoundVolume(int32_t level);
    SoundVolume(const SoundVolume& other);
    SoundVolume& operator=(const SoundVolume& other) { return Assign(other); }
    ~SoundVolume() = default;

    // Assigning a volume to itself leaves it as it is, even out of range.
    SoundVolume& Assign(const SoundVolume& other);
    void Set(int32_t level);
    int32_t Level() const { return fLevel; }
    static constexpr int32_t Min() { return kMin; }
    static constexpr int32_t Max() { return kMax; }

    // volume16 * 100 / 256, rounded to nearest with halves away from zero.
    static SoundVolume FromQuickTimeVolume(int16_t volume16);
    // Level * 256 / 100 rounded the same way; a negative result (a stepped
    // volume below 0) gives 0 and one above 256 gives 256.
    int16_t ToQuickTimeVolume() const;
    // The right channel of the output device, 0..0xFFFF scaled to 0..100 with
    // the remainder dropped.
    static SoundVolume FromSystemVolume(const kestro::host::SystemControl& system);
    // A value 0..1000 divided by the volume step. A negative value is silence:
    // read as unsigned it would be the loudest volume there is.
    static SoundVolume FromThousandths(int32_t value);
    int32_t Thousandths() const;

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

    // The volume step of the program, 10 from start-up: thousandths per level.
    static int32_t sVolumeStep;

    int32_t fLevel = 0;
};
