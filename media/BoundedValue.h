#pragma once

#include <cstdint>

#include "core/EmptyBase.h"

// A play rate in percent of normal speed, always within -1000..1000: 100 is
// normal, 200 twice as fast, negative plays backward, 0 stands still.
// Construction and assignment clamp; the raw ++ and -- do not.
class BoundedValue : public EmptyBase {
public:
    static constexpr int32_t kMin = -1000;
    static constexpr int32_t kMax = 1000;

    BoundedValue() = default;
    BoundedValue(int32_t value) : fValue(Clamp(value)) {}
    BoundedValue(const BoundedValue& other) = default;
    BoundedValue& operator=(const BoundedValue& other) = default;
    BoundedValue& operator=(int32_t value)
    {
        fValue = Clamp(value);
        return *this;
    }

    int32_t Value() const { return fValue; }
    BoundedValue Abs() const { return BoundedValue(fValue < 0 ? -fValue : fValue); }
    BoundedValue operator-() const { return BoundedValue(-fValue); }
    bool IsNegative() const { return fValue < 0; }
    bool IsPositive() const { return fValue > 0; }
    bool IsZero() const { return fValue == 0; }

    friend bool operator==(const BoundedValue& a, const BoundedValue& b) { return a.fValue == b.fValue; }
    friend bool operator!=(const BoundedValue& a, const BoundedValue& b) { return a.fValue != b.fValue; }
    friend bool operator<(const BoundedValue& a, const BoundedValue& b) { return a.fValue < b.fValue; }
    friend bool operator<=(const BoundedValue& a, const BoundedValue& b) { return a.fValue <= b.fValue; }
    friend bool operator>(const BoundedValue& a, const BoundedValue& b) { return a.fValue > b.fValue; }
    friend bool operator>=(const BoundedValue& a, const BoundedValue& b) { return a.fValue >= b.fValue; }

    BoundedValue& operator++()
    {
        ++fValue;
        return *this;
    }
    BoundedValue& operator--()
    {
        --fValue;
        return *this;
    }
    // The old value, clamped; then the raw step.
    BoundedValue operator++(int)
    {
        BoundedValue old(fValue);
        ++fValue;
        return old;
    }
    BoundedValue operator--(int)
    {
        BoundedValue old(fValue);
        --fValue;
        return old;
    }

    // As a 16.16 fixed-point rate (100 percent = 1.0), rounded.
    int32_t ToFixedRate() const;
    static BoundedValue FromFixedRate(int32_t fixed);
    // A magnitude 0..10000 (tenths of a percent) with a sign flag (1 negative).
    static BoundedValue FromMagnitude(uint32_t magnitude, int32_t negative);

private:
    static int32_t Clamp(int32_t value) { return value < kMin ? kMin : (value > kMax ? kMax : value); }

    int32_t fValue = 0;
};
