/*
 * Holds a stereo balance and scales it to and from the media library's range with integers.
 * Setting and copying clamp, while stepping only adds, so a stepped value can stand out of range
 * while its copies do not.
 */
#include "core/SoundBalance.h"

namespace {

int32_t Clamp(int64_t value) {
    return value < SoundBalance::kMin ? SoundBalance::kMin
           : value > SoundBalance::kMax ? SoundBalance::kMax
                                         : static_cast<int32_t>(value);
}

// The steps are unbounded; at the ends of the 32-bit range they wrap.
int32_t Step(int32_t value, int32_t by) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(by));
}

constexpr int64_t kQuickTimeFull = 128;

}  // namespace

SoundBalance::SoundBalance(int32_t value) : fValue(Clamp(value)) {}

SoundBalance::SoundBalance(const SoundBalance& other) : fValue(Clamp(other.fValue)) {}

SoundBalance& SoundBalance::Assign(const SoundBalance& other) {
    if (this != &other) fValue = Clamp(other.fValue);
    return *this;
}

void SoundBalance::Set(int32_t value) { fValue = Clamp(value); }

int32_t SoundBalance::ToQuickTimeBalance() const {
    // 33 gives 4224 / 100 = 42, and 42 comes back as 4200 / 128 = 32, so a round trip can lose one
    // step.
    return static_cast<int32_t>(int64_t{fValue} * kQuickTimeFull / kMax);
}

SoundBalance SoundBalance::FromQuickTimeBalance(int16_t balance16) {
    return SoundBalance(Clamp(int64_t{balance16} * kMax / kQuickTimeFull));
}

SoundBalance& SoundBalance::operator++() {
    fValue = Step(fValue, 1);
    return *this;
}

SoundBalance& SoundBalance::operator--() {
    fValue = Step(fValue, -1);
    return *this;
}

SoundBalance SoundBalance::operator++(int) {
    // The copy clamps: at 101 this answers 100 and leaves 102.
    const SoundBalance old(*this);
    ++*this;
    return old;
}

SoundBalance SoundBalance::operator--(int) {
    const SoundBalance old(*this);
    --*this;
    return old;
}
