/*
 * Holds a loudness level and converts it from and to other scales: the media library's, the output
 * device's and thousandths. Results that become a SoundVolume are clamped after 64-bit arithmetic,
 * so large inputs do not overflow on the way. The thousandths conversions share sVolumeStep, so
 * changing it changes what both answer.
 */
#include "core/SoundVolume.h"

#include "host/Machine.h"

int32_t SoundVolume::sVolumeStep = 10;

namespace {

int32_t ClampLevel(int64_t level) {
    return level < SoundVolume::kMin ? SoundVolume::kMin
           : level > SoundVolume::kMax ? SoundVolume::kMax
                                        : static_cast<int32_t>(level);
}

// The steps are unbounded; at the ends of the 32-bit range they wrap.
int32_t StepLevel(int32_t level, int32_t by) {
    return static_cast<int32_t>(static_cast<uint32_t>(level) + static_cast<uint32_t>(by));
}

constexpr int64_t kQuickTimeFullLevel = 256;
constexpr int64_t kDeviceFull = 0xFFFF;
constexpr int64_t kMaxThousandths = 1000;

// numerator / denominator (denominator > 0) rounded to nearest, halves away from zero.
int64_t RoundedQuotient(int64_t numerator, int64_t denominator) {
    // Adding half the divisor before dividing rounds; doubling both sides keeps that half whole
    // for odd divisors. 3200 / 256 = 12.5 becomes (6400 + 256) / 512 = 13, and -3200 becomes -13.
    const int64_t magnitude = (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

}  // namespace

SoundVolume::SoundVolume(int32_t level) : fLevel(ClampLevel(level)) {}

SoundVolume::SoundVolume(const SoundVolume& other) : fLevel(ClampLevel(other.fLevel)) {}

SoundVolume& SoundVolume::Assign(const SoundVolume& other) {
    if (this != &other) fLevel = ClampLevel(other.fLevel);
    return *this;
}

void SoundVolume::Set(int32_t level) { fLevel = ClampLevel(level); }

SoundVolume SoundVolume::FromQuickTimeVolume(int16_t volume16) {
    return SoundVolume(ClampLevel(RoundedQuotient(int64_t{volume16} * kMax, kQuickTimeFullLevel)));
}

int16_t SoundVolume::ToQuickTimeVolume() const {
    // Levels 0 to 100 survive the trip: 33 gives 84.48, so 84, which comes back as 32.8, so 33.
    const int64_t volume = RoundedQuotient(int64_t{fLevel} * kQuickTimeFullLevel, kMax);
    if (volume < 0) return 0;
    return static_cast<int16_t>(volume > kQuickTimeFullLevel ? kQuickTimeFullLevel : volume);
}

SoundVolume SoundVolume::FromSystemVolume(const kestro::host::SystemControl& system) {
    return SoundVolume(ClampLevel(int64_t{system.DeviceVolume().right} * kMax / kDeviceFull));
}

SoundVolume SoundVolume::FromThousandths(int32_t value) {
    const int64_t thousandths = value < 0 ? 0 : value > kMaxThousandths ? kMaxThousandths : value;
    // The step is the program's to set; one below 1 would divide by zero or
    // turn the scale around.
    const int64_t step = sVolumeStep < 1 ? 1 : sVolumeStep;
    // With the step at 10, 375 gives level 37; at 5, 1000 gives 200, which is clamped to 100.
    return SoundVolume(ClampLevel(thousandths / step));
}

int32_t SoundVolume::Thousandths() const {
    return static_cast<int32_t>(static_cast<int64_t>(fLevel) * sVolumeStep);
}

SoundVolume& SoundVolume::operator++() {
    fLevel = StepLevel(fLevel, 1);
    return *this;
}

SoundVolume& SoundVolume::operator--() {
    fLevel = StepLevel(fLevel, -1);
    return *this;
}

SoundVolume SoundVolume::operator++(int) {
    // Built from the level, so clamped: at 101 this answers 100 and leaves 102.
    const SoundVolume old(fLevel);
    ++*this;
    return old;
}

SoundVolume SoundVolume::operator--(int) {
    const SoundVolume old(fLevel);
    --*this;
    return old;
}
