#pragma once

#include <compare>
#include <concepts>
#include <cstdint>

// The engine's signed 64-bit integer, the two's-complement twin of UInt64: the
// same layout (low half first), the same conversions to and from native
// numbers, and the same operators, with signed order, signed division and an
// arithmetic right shift.
//
// Sums, differences, products, negation and increments wrap modulo 2^64.
// Division and remainder by zero give the left operand unchanged; the one
// quotient that does not fit, -2^63 / -1, wraps to -2^63 (remainder 0).
class Int64 {
public:
    constexpr Int64() = default;
    constexpr Int64(const Int64&) = default;
    // Signed values are sign-extended, unsigned ones zero-extended.
    template <std::integral T>
    constexpr Int64(T value) : fValue(static_cast<int64_t>(value)) {}  // NOLINT: a number
    constexpr Int64(uint32_t low, int32_t high)
        : fValue(static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low)) {}
    // Truncated toward zero (-2.7 gives -2); NaN gives 0, values beyond the
    // range give its nearer end.
    explicit constexpr Int64(double value) : fValue(FromDouble(value)) {}

    constexpr Int64& operator=(const Int64&) = default;
    template <std::integral T>
    constexpr Int64& operator=(T value) {
        fValue = static_cast<int64_t>(value);
        return *this;
    }
    constexpr Int64& operator=(double value) {
        fValue = FromDouble(value);
        return *this;
    }
    constexpr Int64& Assign(const Int64& other) {
        if (this != &other) fValue = other.fValue;
        return *this;
    }
    constexpr Int64& Assign(uint32_t low, int32_t high) {
        *this = Int64(low, high);
        return *this;
    }
    constexpr void CopyTo(Int64& other) const { other.fValue = fValue; }

    // --- Access ---
    constexpr int64_t Value() const { return fValue; }
    constexpr operator int64_t&() & { return fValue; }  // NOLINT: a number
    constexpr operator int64_t() const { return fValue; }  // NOLINT: a number
    constexpr uint32_t Low() const { return static_cast<uint32_t>(fValue); }
    constexpr int32_t High() const { return static_cast<int32_t>(fValue >> 32); }
    // Exact up to 2^53 in magnitude.
    constexpr double ToDouble() const { return static_cast<double>(fValue); }
    static constexpr uint32_t ByteSize() { return 8; }

    // The limits are symmetric: the smallest is -(2^63 - 1), one above the
    // smallest value the type can hold.
    static constexpr Int64 Largest() { return Int64(0xFFFFFFFFu, 0x7FFFFFFF); }
    static constexpr Int64 Smallest() { return Int64(1u, INT32_MIN); }
    // The range of integers a double holds exactly: +-2^53.
    static constexpr Int64 MaxExactDouble() { return Int64(0u, 0x00200000); }
    static constexpr Int64 MinExactDouble() { return -MaxExactDouble(); }

    // --- Comparison (signed) ---
    friend constexpr bool operator==(const Int64& a, const Int64& b) { return a.fValue == b.fValue; }
    friend constexpr std::strong_ordering operator<=>(const Int64& a, const Int64& b) {
        return a.fValue <=> b.fValue;
    }
    template <std::integral T>
    friend constexpr bool operator==(const Int64& a, T b) {
        return a == Int64(b);
    }
    template <std::integral T>
    friend constexpr std::strong_ordering operator<=>(const Int64& a, T b) {
        return a <=> Int64(b);
    }

    // --- Arithmetic ---
    friend constexpr Int64 operator+(const Int64& a, const Int64& b) { return Int64(a.Bits() + b.Bits()); }
    friend constexpr Int64 operator-(const Int64& a, const Int64& b) { return Int64(a.Bits() - b.Bits()); }
    friend constexpr Int64 operator*(const Int64& a, const Int64& b) { return Int64(a.Bits() * b.Bits()); }
    friend constexpr Int64 operator/(const Int64& a, const Int64& b) { return Int64(Divide(a.fValue, b.fValue)); }
    friend constexpr Int64 operator%(const Int64& a, const Int64& b) {
        return Int64(Remainder(a.fValue, b.fValue));
    }
    friend constexpr Int64 operator&(const Int64& a, const Int64& b) { return Int64(a.fValue & b.fValue); }
    friend constexpr Int64 operator|(const Int64& a, const Int64& b) { return Int64(a.fValue | b.fValue); }
    friend constexpr Int64 operator^(const Int64& a, const Int64& b) { return Int64(a.fValue ^ b.fValue); }

#define KESTRO_INT64_MIXED(op)                                    \
    template <std::integral T>                                    \
    friend constexpr Int64 operator op(const Int64& a, T b) {     \
        return a op Int64(b);                                     \
    }                                                             \
    template <std::integral T>                                    \
    friend constexpr Int64 operator op(T a, const Int64& b) {     \
        return Int64(a) op b;                                     \
    }
    KESTRO_INT64_MIXED(+)
    KESTRO_INT64_MIXED(-)
    KESTRO_INT64_MIXED(*)
    KESTRO_INT64_MIXED(/)
    KESTRO_INT64_MIXED(%)
    KESTRO_INT64_MIXED(&)
    KESTRO_INT64_MIXED(|)
    KESTRO_INT64_MIXED(^)
#undef KESTRO_INT64_MIXED

    constexpr Int64& operator+=(const Int64& b) { return *this = *this + b; }
    constexpr Int64& operator-=(const Int64& b) { return *this = *this - b; }
    constexpr Int64& operator*=(const Int64& b) { return *this = *this * b; }
    constexpr Int64& operator/=(const Int64& b) { return *this = *this / b; }
    constexpr Int64& operator%=(const Int64& b) { return *this = *this % b; }
    constexpr Int64& operator&=(const Int64& b) { return *this = *this & b; }
    constexpr Int64& operator|=(const Int64& b) { return *this = *this | b; }
    constexpr Int64& operator^=(const Int64& b) { return *this = *this ^ b; }

    // Declared for native numbers too: the built-in compound assignments would
    // otherwise compete through the conversion to a native reference.
#define KESTRO_INT64_IN_PLACE(op)                       \
    template <std::integral T>                   \
    constexpr Int64& operator op(T b) {          \
        return *this op Int64(b);                \
    }
    KESTRO_INT64_IN_PLACE(+=)
    KESTRO_INT64_IN_PLACE(-=)
    KESTRO_INT64_IN_PLACE(*=)
    KESTRO_INT64_IN_PLACE(/=)
    KESTRO_INT64_IN_PLACE(%=)
    KESTRO_INT64_IN_PLACE(&=)
    KESTRO_INT64_IN_PLACE(|=)
    KESTRO_INT64_IN_PLACE(^=)
#undef KESTRO_INT64_IN_PLACE

    constexpr Int64& operator++() { return *this = *this + Int64(1); }
    constexpr Int64 operator++(int) {
        Int64 old = *this;
        ++*this;
        return old;
    }
    constexpr Int64& operator--() { return *this = *this - Int64(1); }
    constexpr Int64 operator--(int) {
        Int64 old = *this;
        --*this;
        return old;
    }
    constexpr Int64 operator-() const { return Int64(0 - Bits()); }
    // Inverts this value itself and answers it, as UInt64's complement does.
    constexpr Int64& operator~() {
        fValue = ~fValue;
        return *this;
    }

    // --- Shifts: >> is arithmetic (copies of the sign bit come in) ---
    template <std::integral T>
    constexpr Int64 operator>>(T count) const {
        return Int64(ShiftRight(fValue, static_cast<uint32_t>(count)));
    }
    template <std::integral T>
    constexpr Int64 operator<<(T count) const {
        return Int64(ShiftLeft(fValue, static_cast<uint32_t>(count)));
    }
    template <std::integral T>
    constexpr Int64& operator>>=(T count) {
        fValue = ShiftRight(fValue, static_cast<uint32_t>(count));
        return *this;
    }
    template <std::integral T>
    constexpr Int64& operator<<=(T count) {
        fValue = ShiftLeft(fValue, static_cast<uint32_t>(count));
        return *this;
    }

private:
    constexpr uint64_t Bits() const { return static_cast<uint64_t>(fValue); }

    static constexpr int64_t FromDouble(double value) {
        if (value != value) return 0;
        if (value >= 9223372036854775808.0) return INT64_MAX;
        if (value < -9223372036854775808.0) return INT64_MIN;
        return static_cast<int64_t>(value);
    }
    static constexpr int64_t Divide(int64_t a, int64_t b) {
        if (b == 0) return a;
        if (b == -1) return static_cast<int64_t>(0 - static_cast<uint64_t>(a));
        return a / b;
    }
    static constexpr int64_t Remainder(int64_t a, int64_t b) {
        if (b == 0) return a;
        if (b == -1) return 0;
        return a % b;
    }
    static constexpr int64_t ShiftRight(int64_t value, uint32_t count) {
        count &= 0xFF;
        if (count >= 64) return value < 0 ? -1 : 0;
        return value >> count;
    }
    static constexpr int64_t ShiftLeft(int64_t value, uint32_t count) {
        count &= 0xFF;
        return count >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(value) << count);
    }

    int64_t fValue = 0;
};
