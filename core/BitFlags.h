#pragma once

#include <compare>
#include <cstdint>

#include "core/EmptyBase.h"

// One unsigned 32-bit word used as a set of flags, a layer or a plain count.
// 0xFFFFFFFF stands for "none" where the word is a number. Comparisons are unsigned.
class BitFlags : public EmptyBase {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    BitFlags() = default;
    BitFlags(uint32_t value) : fValue(value) {}  // NOLINT: words convert implicitly

    BitFlags& Assign(const BitFlags& other);
    BitFlags& SetRaw(uint32_t value);
    uint32_t Value() const { return fValue; }

    bool Equals(const BitFlags& other) const { return fValue == other.fValue; }
    bool NotEquals(const BitFlags& other) const { return fValue != other.fValue; }
    bool Greater(const BitFlags& other) const { return fValue > other.fValue; }
    bool LessEqual(const BitFlags& other) const { return fValue <= other.fValue; }
    bool GreaterEqual(const BitFlags& other) const { return fValue >= other.fValue; }
    friend bool operator==(const BitFlags& a, const BitFlags& b) { return a.fValue == b.fValue; }
    friend std::strong_ordering operator<=>(const BitFlags& a, const BitFlags& b) {
        return a.fValue <=> b.fValue;
    }

    // The larger minus the smaller.
    static BitFlags Distance(const BitFlags& a, const BitFlags& b);
    // a + b, wrapping.
    static BitFlags Sum(const BitFlags& a, const BitFlags& b);

    // += b, wrapping.
    BitFlags& Add(const BitFlags& b);
    // -= b, but 0 when b is larger.
    BitFlags& SubtractClamped(const BitFlags& b);
    // + 1, wrapping.
    BitFlags& Increment();
    // - 1, but 0 stays 0.
    BitFlags& Decrement();
    BitFlags& operator++() { return Increment(); }
    BitFlags& operator--() { return Decrement(); }
    BitFlags operator++(int);
    BitFlags operator--(int);

    // b - 1, or 0 for b = 0.
    BitFlags& SetPredecessor(const BitFlags& b);
    // b + 1, but "none" stays "none".
    BitFlags& SetSuccessor(const BitFlags& b);
    BitFlags& SetNone() { return SetRaw(kNone); }
    BitFlags& SetZero() { return SetRaw(0); }
    // The smaller of a and b <= value <= the larger.
    bool Between(const BitFlags& a, const BitFlags& b) const;

    uint32_t fValue = 0;
};
