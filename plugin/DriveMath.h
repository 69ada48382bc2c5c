#pragma once
// The sine and arc tangent of the drive, written here so that every build
// computes the same bits: the C runtimes of Windows and Linux round their
// own differently (and the Windows one runs slow x87 code). Plain double
// arithmetic only, in a fixed order; no fused multiply-add.
//
// driveSin rounded to a float equals the float of glibc's sin for |x| below
// 2^28; driveAtan is within one unit in the last place of glibc's atan.
// The polynomials are near-minimax fits made by tools/make-drive-polynomials.

#include <cmath>
#include <cstdint>
#include <cstring>

// Each build of these inline functions lives in a namespace of its own
// instruction set: the four-lane drive is built with AVX, and none of its
// copies may stand in for those the rest of the program runs without it.
#ifdef __AVX__
#define DRIVEMATH_INSTRUCTIONS avx
#else
#define DRIVEMATH_INSTRUCTIONS sse2
#endif

namespace drivemath {

inline namespace DRIVEMATH_INSTRUCTIONS {

// The constants of both forms below, one definition each.
namespace constant {
constexpr double kShift = 0x1.8p52;  // v + kShift - kShift rounds v to a whole number
// sin(x) = x + S1 x^3 + ... and cos(x) = 1 - x^2/2 + C1 x^4 + ... near 0.
constexpr double S1 = -0x1.5555555555555p-3;
constexpr double S2 = 0x1.1111111110bb2p-7;
constexpr double S3 = -0x1.a01a019e83aaep-13;
constexpr double S4 = 0x1.71de37968a100p-19;
constexpr double S5 = -0x1.ae600b02b6262p-26;
constexpr double S6 = 0x1.5e0b19f8b1451p-33;
constexpr double C1 = 0x1.5555555555555p-5;
constexpr double C2 = -0x1.6c16c16c16967p-10;
constexpr double C3 = 0x1.a01a019f4eb01p-16;
constexpr double C4 = -0x1.27e4fa17da09ep-22;
constexpr double C5 = 0x1.1eeb68e93b64cp-29;
constexpr double C6 = -0x1.907da367a37cbp-37;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three pieces of at most 25 bits and a fourth of 53: a quarter
// turn count below 2^28 times each of the first three is exact.
constexpr double P1 = 0x1.921fb5p+0;
constexpr double P2 = 0x1.110b46p-26;
constexpr double P3 = 0x1.1a6263p-54;
constexpr double P4 = 0x1.8a2e03707344ap-81;
constexpr double kExactLimit = 0x1p28;
constexpr double kSineTiny = 0x1p-26;  // below it sin(x) is x
// atan(t) = t - t^3 (A0 + A1 t^2 + ...) near 0; the reduction bands' edges.
constexpr double A0 = 0x1.5555555555554p-2;
constexpr double A1 = -0x1.9999999998863p-3;
constexpr double A2 = 0x1.24924923b09bfp-3;
constexpr double A3 = -0x1.c71c71366bfc2p-4;
constexpr double A4 = 0x1.745cff64fb1e8p-4;
constexpr double A5 = -0x1.3b1161c0261b4p-4;
constexpr double A6 = 0x1.10ed20cc03917p-4;
constexpr double A7 = -0x1.df0bad09fa62cp-5;
constexpr double A8 = 0x1.9c616e7e61a95p-5;
constexpr double A9 = -0x1.35dd3ba3a06adp-5;
constexpr double A10 = 0x1.1f7e7048b0a6fp-6;
constexpr double kBand1 = 0.4375;
constexpr double kBand2 = 0.6875;
constexpr double kBand3 = 1.1875;
constexpr double kBand4 = 2.4375;
constexpr double kAtanTiny = 0x1p-27;  // below it atan(x) is x
constexpr double kAtanHuge = 0x1p66;   // above it atan(x) is pi/2
}  // namespace constant

// Round to the nearest whole number, ties to even, for |v| below 2^51.
inline double nearestWhole(double v)
{
    using constant::kShift;
    return (v + kShift) - kShift;
}

inline double absolute(double v)
{
    return v < 0.0 ? -v : v;
}

// sin(x + y) for |x| <= pi/4, y a small correction to x.
inline double sinKernel(double x, double y)
{
    using namespace constant;
    const double z = x * x;
    const double v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4, y a small correction to x.
inline double cosKernel(double x, double y)
{
    using namespace constant;
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

inline double driveSin(double x)
{
    using namespace constant;
    constexpr double kTwoPiHi = 0x1.921fb54442d18p+2;
    constexpr double kTwoPiLo = 0x1.1a62633145c07p-52;

    const double ax = absolute(x);
    if (ax <= kQuarterPi)
        return ax < kSineTiny ? x : sinKernel(x, 0.0);
    if (!(ax < kExactLimit)) {
        if (!std::isfinite(x))
            return x - x;  // not a number, or infinite
        // Far beyond any signal: whole turns off by plain arithmetic, each
        // pass 2^52 times smaller; the phase is not exact, but every build
        // still agrees.
        while (!(absolute(x) < kExactLimit)) {
            const double turns = std::trunc(x / kTwoPiHi);
            x = (x - turns * kTwoPiHi) - turns * kTwoPiLo;
        }
        return driveSin(x);
    }
    // Quarter turns off, with the remainder kept as hi + lo.
    const double n = nearestWhole(x * kTwoOverPi);
    const double r = x - n * P1;
    double w = n * P2;
    double hi = r - w;
    double bv = hi - r;
    double lo = (r - (hi - bv)) + (-w - bv);
    w = n * P3;
    const double hi2 = hi - w;
    bv = hi2 - hi;
    lo += (hi - (hi2 - bv)) + (-w - bv);
    lo -= n * P4;
    const double y0 = hi2 + lo;
    const double y1 = (hi2 - y0) + lo;
    switch (int32_t(n) & 3) {
    case 0:
        return sinKernel(y0, y1);
    case 1:
        return cosKernel(y0, y1);
    case 2:
        return -sinKernel(y0, y1);
    default:
        return -cosKernel(y0, y1);
    }
}

inline double driveAtan(double x)
{
    using namespace constant;
    // atan of the centres of the reduction intervals, as hi + lo.
    constexpr double kHi[4] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1,
                               0x1.921fb54442d18p+0};
    constexpr double kLo[4] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56,
                               0x1.1a62633145c07p-54};

    if (x != x)
        return x + x;
    const double ax = absolute(x);
    if (ax >= kAtanHuge)
        return x > 0.0 ? kHi[3] + kLo[3] : -kHi[3] - kLo[3];
    int id;
    double t;
    if (ax < kBand1) {
        if (ax < kAtanTiny)
            return x;
        id = -1;
        t = x;
    } else if (ax < kBand2) {
        id = 0;
        t = (2.0 * ax - 1.0) / (2.0 + ax);
    } else if (ax < kBand3) {
        id = 1;
        t = (ax - 1.0) / (ax + 1.0);
    } else if (ax < kBand4) {
        id = 2;
        t = (ax - 1.5) / (1.0 + 1.5 * ax);
    } else {
        id = 3;
        t = -1.0 / ax;
    }
    // Odd and even halves of the polynomial side by side: shorter chains.
    const double z = t * t;
    const double w = z * z;
    const double s1 = z * (A0 + w * (A2 + w * (A4 + w * (A6 + w * (A8 + w * A10)))));
    const double s2 = w * (A1 + w * (A3 + w * (A5 + w * (A7 + w * A9))));
    if (id < 0)
        return t - t * (s1 + s2);
    const double r = kHi[id] - ((t * (s1 + s2) - kLo[id]) - t);
    return x < 0.0 ? -r : r;
}

}  // namespace DRIVEMATH_INSTRUCTIONS

}  // namespace drivemath
