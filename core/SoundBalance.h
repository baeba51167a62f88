#pragma once

#include <cstdint>

// A stereo balance from -100 (left) to 100 (right), and its conversion to and
// from the media library's balance (a signed 16-bit value, -128 left to 128
// right). Construction, copying and assignment clamp; ++ and -- do not.
class SoundBalance {
public:
    static constexpr int32_t kMin = -100;
    static constexpr int32_t kMax = 100;

    SoundBalance() = default;
    explicit SoundBalance(int32_t value);
    SoundBalance(const SoundBalance& other);
    SoundBalance& operator=(const SoundBalance& other) { return Assign(other); }
    ~SoundBalance() = default;

    SoundBalance& Assign(const SoundBalance& other);
    void Set(int32_t value);
    int32_t Get() const { return fValue; }
    static constexpr int32_t Min() { return kMin; }
    static constexpr int32_t Max() { return kMax; }

    // value * 128 / 100, truncated toward zero.
    int32_t ToQuickTimeBalance() const;
    // balance16 * 100 / 128, truncated toward zero.
    static SoundBalance FromQuickTimeBalance(int16_t balance16);

    friend bool operator==(const SoundBalance& a, const SoundBalance& b) { return a.fValue == b.fValue; }
    friend bool operator!=(const SoundBalance& a, const SoundBalance& b) { return a.fValue != b.fValue; }

    SoundBalance& operator++();
    SoundBalance& operator--();
    // The old balance, clamped; then the step.
    SoundBalance operator++(int);
    SoundBalance operator--(int);

    int32_t fValue = 0;
};
