#pragma once

#include <compare>
#include <concepts>
#include <cstdint>

// The engine's unsigned 64-bit integer. The value is kept as one native word,
// which on the little-endian machines the engine runs on has the layout of the
// two 32-bit halves, low half first, that stored values and callers expect.
//
// Arithmetic wraps modulo 2^64. Division and remainder by zero give the left
// operand unchanged. Shift counts use only their low 8 bits; 64 to 255 give 0.
// The value converts implicitly to uint64_t (and from there to 32-bit integers,
// keeping the low half), so it can be handed to code that takes native numbers;
// the operators are also declared for any native integer on either side, so
// mixed expressions pick these operators instead of the built-in ones.
class UInt64 {
public:
    constexpr UInt64() = default;
    constexpr UInt64(const UInt64&) = default;
    // Unsigned values are zero-extended, signed ones sign-extended.
    template <std::integral T>
    constexpr UInt64(T value) : fValue(static_cast<uint64_t>(value)) {}  // NOLINT: a number
    constexpr UInt64(uint32_t low, uint32_t high) : fValue(uint64_t{high} << 32 | low) {}
    // Truncated toward zero; NaN and values below 0 give 0, values of 2^64 and
    // above give the largest value.
    explicit constexpr UInt64(double value) : fValue(FromDouble(value)) {}

    constexpr UInt64& operator=(const UInt64&) = default;
    template <std::integral T>
    constexpr UInt64& operator=(T value) {
        fValue = static_cast<uint64_t>(value);
        return *this;
    }
    constexpr UInt64& operator=(double value) {
        fValue = FromDouble(value);
        return *this;
    }
    constexpr UInt64& Assign(const UInt64& other) {
        if (this != &other) fValue = other.fValue;
        return *this;
    }
    constexpr UInt64& Assign(uint32_t low, uint32_t high) {
        fValue = uint64_t{high} << 32 | low;
        return *this;
    }

    // --- Access ---
    constexpr uint64_t Value() const { return fValue; }
    constexpr operator uint64_t&() & { return fValue; }  // NOLINT: a number
    constexpr operator uint64_t() const { return fValue; }  // NOLINT: a number
    constexpr uint32_t Low() const { return static_cast<uint32_t>(fValue); }
    constexpr uint32_t High() const { return static_cast<uint32_t>(fValue >> 32); }
    // Converted as an unsigned number: 2^63 and above stay positive.
    constexpr double ToDouble() const { return static_cast<double>(fValue); }
    static constexpr uint32_t ByteSize() { return 8; }

    static constexpr UInt64 Largest() { return UInt64(0xFFFFFFFFu, 0xFFFFFFFFu); }
    static constexpr UInt64 Zero() { return UInt64(); }

    // --- Comparison (unsigned) ---
    friend constexpr bool operator==(const UInt64& a, const UInt64& b) { return a.fValue == b.fValue; }
    friend constexpr std::strong_ordering operator<=>(const UInt64& a, const UInt64& b) {
        return a.fValue <=> b.fValue;
    }
    template <std::integral T>
    friend constexpr bool operator==(const UInt64& a, T b) {
        return a == UInt64(b);
    }
    template <std::integral T>
    friend constexpr std::strong_ordering operator<=>(const UInt64& a, T b) {
        return a <=> UInt64(b);
    }

    // --- Arithmetic ---
    friend constexpr UInt64 operator+(const UInt64& a, const UInt64& b) { return UInt64(a.fValue + b.fValue); }
    friend constexpr UInt64 operator-(const UInt64& a, const UInt64& b) { return UInt64(a.fValue - b.fValue); }
    friend constexpr UInt64 operator*(const UInt64& a, const UInt64& b) { return UInt64(a.fValue * b.fValue); }
    friend constexpr UInt64 operator/(const UInt64& a, const UInt64& b) {
        return b.fValue == 0 ? a : UInt64(a.fValue / b.fValue);
    }
    friend constexpr UInt64 operator%(const UInt64& a, const UInt64& b) {
        return b.fValue == 0 ? a : UInt64(a.fValue % b.fValue);
    }
    friend constexpr UInt64 operator&(const UInt64& a, const UInt64& b) { return UInt64(a.fValue & b.fValue); }
    friend constexpr UInt64 operator|(const UInt64& a, const UInt64& b) { return UInt64(a.fValue | b.fValue); }
    friend constexpr UInt64 operator^(const UInt64& a, const UInt64& b) { return UInt64(a.fValue ^ b.fValue); }

#define KESTRO_UINT64_MIXED(op)                                     \
    template <std::integral T>                                      \
    friend constexpr UInt64 operator op(const UInt64& a, T b) {     \
        return a op UInt64(b);                                      \
    }                                                               \
    template <std::integral T>                                      \
    friend constexpr UInt64 operator op(T a, const UInt64& b) {     \
        return UInt64(a) op b;                                      \
    }
    KESTRO_UINT64_MIXED(+)
    KESTRO_UINT64_MIXED(-)
    KESTRO_UINT64_MIXED(*)
    KESTRO_UINT64_MIXED(/)
    KESTRO_UINT64_MIXED(%)
    KESTRO_UINT64_MIXED(&)
    KESTRO_UINT64_MIXED(|)
    KESTRO_UINT64_MIXED(^)
#undef KESTRO_UINT64_MIXED

    constexpr UInt64& operator+=(const UInt64& b) {
        fValue += b.fValue;
        return *this;
    }
    constexpr UInt64& operator-=(const UInt64& b) {
        fValue -= b.fValue;
        return *this;
    }
    constexpr UInt64& operator*=(const UInt64& b) {
        fValue *= b.fValue;
        return *this;
    }
    constexpr UInt64& operator/=(const UInt64& b) {
        if (b.fValue != 0) fValue /= b.fValue;
        return *this;
    }
    constexpr UInt64& operator%=(const UInt64& b) {
        if (b.fValue != 0) fValue %= b.fValue;
        return *this;
    }
    constexpr UInt64& operator&=(const UInt64& b) {
        fValue &= b.fValue;
        return *this;
    }
    constexpr UInt64& operator|=(const UInt64& b) {
        fValue |= b.fValue;
        return *this;
    }
    constexpr UInt64& operator^=(const UInt64& b) {
        fValue ^= b.fValue;
        return *this;
    }

    // Declared for native numbers too: the built-in compound assignments would
    // otherwise compete through the conversion to a native reference.
#define KESTRO_UINT64_IN_PLACE(op)                       \
    template <std::integral T>                   \
    constexpr UInt64& operator op(T b) {          \
        return *this op UInt64(b);                \
    }
    KESTRO_UINT64_IN_PLACE(+=)
    KESTRO_UINT64_IN_PLACE(-=)
    KESTRO_UINT64_IN_PLACE(*=)
    KESTRO_UINT64_IN_PLACE(/=)
    KESTRO_UINT64_IN_PLACE(%=)
    KESTRO_UINT64_IN_PLACE(&=)
    KESTRO_UINT64_IN_PLACE(|=)
    KESTRO_UINT64_IN_PLACE(^=)
#undef KESTRO_UINT64_IN_PLACE

    constexpr UInt64& operator++() {
        ++fValue;
        return *this;
    }
    constexpr UInt64 operator++(int) {
        UInt64 old = *this;
        ++fValue;
        return old;
    }
    constexpr UInt64& operator--() {
        --fValue;
        return *this;
    }
    constexpr UInt64 operator--(int) {
        UInt64 old = *this;
        --fValue;
        return old;
    }
    constexpr UInt64 operator-() const { return UInt64(0 - fValue); }
    // Inverts this value itself and answers it: callers of the engine rely on
    // the complement changing its operand.
    constexpr UInt64& operator~() {
        fValue = ~fValue;
        return *this;
    }

    // --- Shifts (logical) ---
    template <std::integral T>
    constexpr UInt64 operator>>(T count) const {
        return UInt64(ShiftRight(fValue, static_cast<uint32_t>(count)));
    }
    template <std::integral T>
    constexpr UInt64 operator<<(T count) const {
        return UInt64(ShiftLeft(fValue, static_cast<uint32_t>(count)));
    }
    template <std::integral T>
    constexpr UInt64& operator>>=(T count) {
        fValue = ShiftRight(fValue, static_cast<uint32_t>(count));
        return *this;
    }
    template <std::integral T>
    constexpr UInt64& operator<<=(T count) {
        fValue = ShiftLeft(fValue, static_cast<uint32_t>(count));
        return *this;
    }

private:
    static constexpr uint64_t FromDouble(double value) {
        if (!(value > -1.0)) return 0;  // NaN and everything that truncates below 0
        if (value >= 18446744073709551616.0) return ~uint64_t{0};
        return static_cast<uint64_t>(value);
    }
    static constexpr uint64_t ShiftRight(uint64_t value, uint32_t count) {
        count &= 0xFF;
        return count >= 64 ? 0 : value >> count;
    }
    static constexpr uint64_t ShiftLeft(uint64_t value, uint32_t count) {
        count &= 0xFF;
        return count >= 64 ? 0 : value << count;
    }

    uint64_t fValue = 0;
};
