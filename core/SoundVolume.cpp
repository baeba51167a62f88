#include "core/SoundVolume.h"

int32_t SoundVolume::sVolumeStep = 10;

namespace {

int32_t Clamp(int32_t level) {
    return level < SoundVolume::kMin ? SoundVolume::kMin : level > SoundVolume::kMax ? SoundVolume::kMax : level;
}

// The steps are unbounded; at the ends of the 32-bit range they wrap.
int32_t Step(int32_t level, int32_t by) {
    return static_cast<int32_t>(static_cast<uint32_t>(level) + static_cast<uint32_t>(by));
}

}  // namespace

SoundVolume::SoundVolume(int32_t level) : fLevel(Clamp(level)) {}

SoundVolume& SoundVolume::operator++() {
    fLevel = Step(fLevel, 1);
    return *this;
}

SoundVolume& SoundVolume::operator--() {
    fLevel = Step(fLevel, -1);
    return *this;
}

SoundVolume SoundVolume::operator++(int) {
    const SoundVolume old(fLevel);
    ++*this;
    return old;
}

SoundVolume SoundVolume::operator--(int) {
    const SoundVolume old(fLevel);
    --*this;
    return old;
}
