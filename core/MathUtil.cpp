/*
 * Stateless number helpers: thin wrappers over the C math library, integer divisors and multiples,
 * distances between points, and conversions from double. Signed integer work that may outgrow 32
 * bits is done in 64 and brought back in one of two ways: multiples wrap, distances stop at the
 * largest value. The signed Lcm rests on the signed Gcd, which takes its steps through Remainder.
 * The four conversions share one clamping template.
 */
#include "core/MathUtil.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Rect.h"

namespace {

// Clamps into [low, high] for integer types whose ends are exact in a double or
// just above one: the high end is compared as the power of two above it.
template <typename T>
T ClampToInteger(double value) {
    // NaN fails both range tests below, so it must be caught before the cast.
    if (std::isnan(value)) return 0;
    constexpr double kLow = static_cast<double>(std::numeric_limits<T>::min());
    // 2^(bits of T's value range): the first double above T's largest value.
    constexpr double kAbove = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (value <= kLow) return std::numeric_limits<T>::min();
    if (value >= kAbove) return std::numeric_limits<T>::max();
    // Casting an out-of-range double is undefined, so both ends are settled first. What is left
    // truncates toward zero: -2.7 gives -2.
    return static_cast<T>(value);
}

int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Checks the upper end only; callers pass distances, which are never negative.
int32_t HoldInt32(int64_t value) {
    return value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(value);
}

}  // namespace

// The comparison is strict: a tolerance of 0 gives false even for equal values, and so does a NaN.
bool MathUtil::NearlyEqual(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

double MathUtil::Sin(double angle) { return std::sin(angle); }
double MathUtil::Cos(double angle) { return std::cos(angle); }
double MathUtil::Tan(double angle) { return std::tan(angle); }
double MathUtil::ASin(double x) { return std::asin(x); }
double MathUtil::SinH(double x) { return std::sinh(x); }
double MathUtil::CosH(double x) { return std::cosh(x); }
double MathUtil::TanH(double x) { return std::tanh(x); }
double MathUtil::ATan(double y) { return std::atan2(y, 1.0); }
double MathUtil::ATan2(double y, double x) { return std::atan2(y, x); }
double MathUtil::Ceil(double x) { return std::ceil(x); }
double MathUtil::Floor(double x) { return std::floor(x); }

// The fraction keeps the sign of x: -2.7 gives -0.7, and IntegralPart gives -2 where Floor gives
// -3.
double MathUtil::FractionalPart(double x) {
    double integral = 0;
    return std::modf(x, &integral);
}

double MathUtil::IntegralPart(double x) {
    double integral = 0;
    std::modf(x, &integral);
    return integral;
}

double MathUtil::FMod(double x, double y) { return std::fmod(x, y); }
double MathUtil::Pow(double x, double y) { return std::pow(x, y); }
double MathUtil::Ln(double x) { return std::log(x); }
double MathUtil::Log10(double x) { return std::log10(x); }
double MathUtil::Exp(double x) { return std::exp(x); }
double MathUtil::Cube(double x) { return x * x * x; }

int32_t MathUtil::Remainder(int32_t a, int32_t b) {
    // The processor's division faults on both; a remainder by 0 leaves a as it is,
    // as the 64-bit values do.
    if (b == 0) return a;
    if (b == -1) return 0;
    return a % b;
}

// Euclid's algorithm; the result can be negative, as Gcd(4, -6) runs through 4, -6, 4, -2 and
// gives -2. Two zeros give 0.
int32_t MathUtil::Gcd(int32_t a, int32_t b) {
    int32_t big = a > b ? a : b;
    int32_t small = a > b ? b : a;
    while (small != 0) {
        // Gcd(-1, INT32_MIN) reaches INT32_MIN % -1 here, which a plain % could not take.
        const int32_t rest = Remainder(big, small);
        big = small;
        small = rest;
    }
    return big;
}

uint32_t MathUtil::Gcd(uint32_t a, uint32_t b) {
    uint32_t big = a > b ? a : b;
    uint32_t small = a > b ? b : a;
    while (small != 0) {
        const uint32_t rest = big % small;
        big = small;
        small = rest;
    }
    return big;
}

int32_t MathUtil::Lcm(int32_t a, int32_t b) {
    const int32_t gcd = Gcd(a, b);
    // The divisor is 0 only when both arguments are, so this guards the division below.
    if (gcd == 0) return 0;
    const int32_t product = Wrap(static_cast<int64_t>(a) * b);
    // INT32_MIN / -1 does not fit; it wraps to itself.
    return gcd == -1 ? Wrap(-static_cast<int64_t>(product)) : product / gcd;
}

uint32_t MathUtil::Lcm(uint32_t a, uint32_t b) {
    const uint32_t gcd = Gcd(a, b);
    return gcd == 0 ? 0 : a * b / gcd;
}

// The differences of 32-bit coordinates need 33 bits.
int32_t MathUtil::ApproxDistance(const Point& p, const Point& q) {
    // Widened before subtracting, so the difference cannot overflow.
    const int64_t dx = std::llabs(static_cast<int64_t>(p.x) - q.x);
    const int64_t dy = std::llabs(static_cast<int64_t>(p.y) - q.y);
    if (dx == 0) return HoldInt32(dy);
    if (dy == 0) return HoldInt32(dx);
    // The longer side plus half the shorter, rounded up: sides 3 and 4 give 7 - 1 = 6, where
    // Distance gives 5.
    return HoldInt32(dx + dy - (dx < dy ? dx : dy) / 2);
}

int32_t MathUtil::ApproxLength(int32_t x, int32_t y) { return ApproxDistance(Point(0, 0), Point(x, y)); }

double MathUtil::Distance(const Point& p, const Point& q) {
    const int64_t dx = std::llabs(static_cast<int64_t>(p.x) - q.x);
    const int64_t dy = std::llabs(static_cast<int64_t>(p.y) - q.y);
    if (dx == 0) return static_cast<double>(dy);
    if (dy == 0) return static_cast<double>(dx);
    return std::hypot(static_cast<double>(dx), static_cast<double>(dy));
}

int32_t MathUtil::ToInt32(double value) { return ClampToInteger<int32_t>(value); }
// Negative values give 0, the low end of the unsigned range.
uint32_t MathUtil::ToUInt32(double value) { return ClampToInteger<uint32_t>(value); }
int64_t MathUtil::ToInt64(double value) { return ClampToInteger<int64_t>(value); }
uint64_t MathUtil::ToUInt64(double value) { return ClampToInteger<uint64_t>(value); }
