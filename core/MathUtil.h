#pragma once

#include <cstdint>

#include "core/EmptyBase.h"

class Point;

// Numeric helpers: constants, a tolerance comparison, the standard functions of
// doubles, integer gcd and lcm, and distances between points.
class MathUtil : public EmptyBase {
public:
    static double Pi() { return 3.141592653589793; }
    static double HalfPi() { return 1.5707963267948966; }
    static double QuarterPi() { return 0.785398163397448; }
    static double TwoPi() { return 6.283185307179586; }
    static double E() { return 2.718281828459045; }
    static double Sqrt2() { return 1.4142135623730951; }
    static double Sqrt3() { return 1.7320508075688772; }
    static double GoldenRatio() { return 1.618033988749895; }

    // |a - b| < tolerance.
    static bool NearlyEqual(double a, double b, double tolerance);

    static double Sin(double angle);
    static double Cos(double angle);
    static double Tan(double angle);
    static double ASin(double x);
    static double SinH(double x);
    static double CosH(double x);
    static double TanH(double x);
    // atan2(y, 1).
    static double ATan(double y);
    static double ATan2(double y, double x);
    static double Ceil(double x);
    static double Floor(double x);
    // The two parts that modf gives.
    static double FractionalPart(double x);
    static double IntegralPart(double x);
    static double FMod(double x, double y);
    static double Pow(double x, double y);
    static double Ln(double x);
    static double Log10(double x);
    static double Exp(double x);
    static double Cube(double x);

    // a - b * (a / b) with the quotient truncated toward zero. By 0 it answers a
    // unchanged, and INT32_MIN by -1 gives 0.
    static int32_t Remainder(int32_t a, int32_t b);
    // Euclid's algorithm from the larger and the smaller; gcd(x, 0) = x.
    static int32_t Gcd(int32_t a, int32_t b);
    static uint32_t Gcd(uint32_t a, uint32_t b);
    // a * b / gcd(a, b) with the product wrapped to 32 bits; 0 when the gcd is 0.
    static int32_t Lcm(int32_t a, int32_t b);
    static uint32_t Lcm(uint32_t a, uint32_t b);

    // With dx = |p.x - q.x| and dy = |p.y - q.y|: dy when dx is 0, dx when dy is
    // 0, otherwise dx + dy - min(dx, dy) / 2. Held at INT32_MAX when larger.
    static int32_t ApproxDistance(const Point& p, const Point& q);
    // ApproxDistance from (0, 0).
    static int32_t ApproxLength(int32_t x, int32_t y);
    // dy when dx is 0, dx when dy is 0, otherwise hypot(dx, dy).
    static double Distance(const Point& p, const Point& q);

    // Doubles to integers: a value out of the type's range gives the nearest end of
    // the range, NaN gives 0, and anything else is truncated toward zero.
    static int32_t ToInt32(double value);
    static uint32_t ToUInt32(double value);
    static int64_t ToInt64(double value);
    static uint64_t ToUInt64(double value);
};
