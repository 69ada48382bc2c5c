#pragma once
// The drive's sine and arc tangent two values at a time with SSE2, for the
// drive over a run of frames: the bits of the one-value functions lane by
// lane, from the same operations in the same order, the quarter turn and
// the reduction band chosen by masks instead of branches (a signal picks a
// new one almost every frame, and a guessed branch would miss most times).

#include "plugin/DriveMath.h"

#include <cstdint>
#include <emmintrin.h>

namespace drivemath {

namespace pair {

// Every constant of the two-value forms in both lanes, in memory, where an
// operation reads it straight away: left to itself the compiler rebuilds
// each from its scalar with two instructions at every use.
struct alignas(16) Lanes {
    double v[2];
};
constexpr Lanes lanes(double c)
{
    return Lanes{{c, c}};
}
struct Constants {
    Lanes signBit;
    Lanes half;
    Lanes one;
    Lanes shift;
    Lanes quarterPi;
    Lanes twoOverPi;
    Lanes p1;
    Lanes p2;
    Lanes p3;
    Lanes p4;
    Lanes exactLimit;
    Lanes sineTiny;
    Lanes s1;
    Lanes s2;
    Lanes s3;
    Lanes s4;
    Lanes s5;
    Lanes s6;
    Lanes c1;
    Lanes c2;
    Lanes c3;
    Lanes c4;
    Lanes c5;
    Lanes c6;
    Lanes atanTiny;
    Lanes atanHuge;
    Lanes band1;
    Lanes band2;
    Lanes band3;
    Lanes band4;
    Lanes a0;
    Lanes a1;
    Lanes a2;
    Lanes a3;
    Lanes a4;
    Lanes a5;
    Lanes a6;
    Lanes a7;
    Lanes a8;
    Lanes a9;
    Lanes a10;
};
inline constexpr Constants kConstants = {
    lanes(-0.0),
    lanes(0.5),
    lanes(1.0),
    lanes(constant::kShift),
    lanes(constant::kQuarterPi),
    lanes(constant::kTwoOverPi),
    lanes(constant::P1),
    lanes(constant::P2),
    lanes(constant::P3),
    lanes(constant::P4),
    lanes(constant::kExactLimit),
    lanes(constant::kSineTiny),
    lanes(constant::S1),
    lanes(constant::S2),
    lanes(constant::S3),
    lanes(constant::S4),
    lanes(constant::S5),
    lanes(constant::S6),
    lanes(constant::C1),
    lanes(constant::C2),
    lanes(constant::C3),
    lanes(constant::C4),
    lanes(constant::C5),
    lanes(constant::C6),
    lanes(constant::kAtanTiny),
    lanes(constant::kAtanHuge),
    lanes(constant::kBand1),
    lanes(constant::kBand2),
    lanes(constant::kBand3),
    lanes(constant::kBand4),
    lanes(constant::A0),
    lanes(constant::A1),
    lanes(constant::A2),
    lanes(constant::A3),
    lanes(constant::A4),
    lanes(constant::A5),
    lanes(constant::A6),
    lanes(constant::A7),
    lanes(constant::A8),
    lanes(constant::A9),
    lanes(constant::A10),
};
// The table through a pointer the compiler does not see into.
inline const Constants& constants()
{
    const Constants* c = &kConstants;
    asm("" : "+r"(c));
    return *c;
}
inline __m128d get(const Lanes& l)
{
    return _mm_load_pd(l.v);
}

inline __m128d select(__m128d mask, __m128d a, __m128d b)
{
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

inline __m128d absolute(__m128d v)
{
    const Constants& c = constants();
    return _mm_andnot_pd(get(c.signBit), v);
}

inline __m128d sinKernel(__m128d x, __m128d y)
{
    const Constants& c = constants();
    const __m128d z = _mm_mul_pd(x, x);
    const __m128d v = _mm_mul_pd(z, x);
    __m128d r = _mm_add_pd(get(c.s5), _mm_mul_pd(z, get(c.s6)));
    r = _mm_add_pd(get(c.s4), _mm_mul_pd(z, r));
    r = _mm_add_pd(get(c.s3), _mm_mul_pd(z, r));
    r = _mm_add_pd(get(c.s2), _mm_mul_pd(z, r));
    // x - ((z (0.5 y - v r) - y) - v S1)
    const __m128d inner = _mm_sub_pd(_mm_mul_pd(get(c.half), y), _mm_mul_pd(v, r));
    const __m128d t = _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(z, inner), y), _mm_mul_pd(v, get(c.s1)));
    return _mm_sub_pd(x, t);
}

inline __m128d cosKernel(__m128d x, __m128d y)
{
    const Constants& c = constants();
    const __m128d one = get(c.one);
    const __m128d z = _mm_mul_pd(x, x);
    __m128d r = _mm_add_pd(get(c.c5), _mm_mul_pd(z, get(c.c6)));
    r = _mm_add_pd(get(c.c4), _mm_mul_pd(z, r));
    r = _mm_add_pd(get(c.c3), _mm_mul_pd(z, r));
    r = _mm_add_pd(get(c.c2), _mm_mul_pd(z, r));
    r = _mm_mul_pd(z, _mm_add_pd(get(c.c1), _mm_mul_pd(z, r)));
    const __m128d hz = _mm_mul_pd(get(c.half), z);
    const __m128d w = _mm_sub_pd(one, hz);
    // w + (((1 - w) - hz) + (z r - x y))
    const __m128d tail = _mm_add_pd(_mm_sub_pd(_mm_sub_pd(one, w), hz), _mm_sub_pd(_mm_mul_pd(z, r), _mm_mul_pd(x, y)));
    return _mm_add_pd(w, tail);
}

// x less its whole quarter turns n, as y0 + y1: the reduction driveSin
// makes, lane by lane. Within a quarter turn of 0 the count is 0, as the
// one-value form has it.
struct QuarterTurns {
    __m128d n, y0, y1;
};
inline QuarterTurns quarterTurns(__m128d x)
{
    const Constants& c = constants();
    const __m128d shift = get(c.shift);
    const __m128d near = _mm_cmple_pd(absolute(x), get(c.quarterPi));
    const __m128d n = _mm_andnot_pd(near, _mm_sub_pd(_mm_add_pd(_mm_mul_pd(x, get(c.twoOverPi)), shift), shift));
    const __m128d r = _mm_sub_pd(x, _mm_mul_pd(n, get(c.p1)));
    __m128d w = _mm_mul_pd(n, get(c.p2));
    const __m128d hi = _mm_sub_pd(r, w);
    __m128d bv = _mm_sub_pd(hi, r);
    __m128d lo = _mm_add_pd(_mm_sub_pd(r, _mm_sub_pd(hi, bv)), _mm_sub_pd(_mm_xor_pd(w, get(c.signBit)), bv));
    w = _mm_mul_pd(n, get(c.p3));
    const __m128d hi2 = _mm_sub_pd(hi, w);
    bv = _mm_sub_pd(hi2, hi);
    lo = _mm_add_pd(lo, _mm_add_pd(_mm_sub_pd(hi, _mm_sub_pd(hi2, bv)), _mm_sub_pd(_mm_xor_pd(w, get(c.signBit)), bv)));
    lo = _mm_sub_pd(lo, _mm_mul_pd(n, get(c.p4)));
    const __m128d y0 = _mm_add_pd(hi2, lo);
    return QuarterTurns{n, y0, _mm_add_pd(_mm_sub_pd(hi2, y0), lo)};
}

// The upper two quarter turns take the minus sign; the smallest values are
// their own sine (and keep the sign of a zero). q holds the turns of the
// two lanes as 32-bit numbers, v the kernel's value.
inline __m128d signedSine(__m128d x, __m128i q, __m128d v)
{
    const Constants& c = constants();
    const __m128i upper = _mm_and_si128(q, _mm_set1_epi32(2));
    const __m128d negate = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_cmpeq_epi32(upper, _mm_set1_epi32(2)), 0x50));
    v = _mm_xor_pd(v, _mm_and_pd(negate, get(c.signBit)));
    return select(_mm_cmplt_pd(absolute(x), get(c.sineTiny)), x, v);
}

// The kernel at the listed values (reduced to y0 + y1) into out, two at a
// time; a lone last value takes both lanes.
template <__m128d (*kKernel)(__m128d, __m128d)>
inline void kernelOver(const int* list, int listed, const double* y0, const double* y1, double* out)
{
    for (int k = 0; k < listed; k += 2) {
        const int a = list[k];
        const int b = list[k + 1 < listed ? k + 1 : k];
        const __m128d v = kKernel(_mm_loadh_pd(_mm_load_sd(y0 + a), y0 + b), _mm_loadh_pd(_mm_load_sd(y1 + a), y1 + b));
        _mm_storel_pd(out + a, v);
        _mm_storeh_pd(out + b, v);
    }
}

// driveSin(scale q[i]) of count values (even, at most kSineStretch) into
// out, the bits of driveSin for each: all of them reduced first, then each
// kernel only for the values whose quarter turn needs it, two at a time, so
// that no value pays for both kernels.
constexpr int kSineStretch = 64;
inline void driveSinStretch(const double* q, double scale, double* out, int count)
{
    const Constants& c = constants();
    alignas(16) double y0[kSineStretch];
    alignas(16) double y1[kSineStretch];
    // Quarter turns, or kWorkedOut for values done one at a time already
    // (a count of turns is far smaller).
    constexpr int32_t kWorkedOut = INT32_MIN;
    alignas(16) int32_t turns[kSineStretch + 2];
    int sines[kSineStretch];
    int cosines[kSineStretch];
    int sineCount = 0;
    int cosineCount = 0;
    const __m128d scales = _mm_set1_pd(scale);
    for (int i = 0; i < count; i += 2) {
        const __m128d v = _mm_mul_pd(scales, _mm_loadu_pd(q + i));
        if (_mm_movemask_pd(_mm_cmplt_pd(absolute(v), get(c.exactLimit))) != 3) {
            // Far out or not finite: one at a time.
            out[i] = drivemath::driveSin(scale * q[i]);
            out[i + 1] = drivemath::driveSin(scale * q[i + 1]);
            turns[i] = turns[i + 1] = kWorkedOut;
            continue;
        }
        const QuarterTurns t = quarterTurns(v);
        _mm_store_pd(y0 + i, t.y0);
        _mm_store_pd(y1 + i, t.y1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(turns + i), _mm_cvttpd_epi32(t.n));
    }
    for (int i = 0; i < count; ++i) {
        // Both lists take the index; only one of them keeps it.
        const int32_t turn = turns[i];
        const int reduced = turn != kWorkedOut ? 1 : 0;
        const int odd = turn & 1;
        sines[sineCount] = i;
        cosines[cosineCount] = i;
        sineCount += reduced & (odd ^ 1);
        cosineCount += reduced & odd;
    }
    kernelOver<sinKernel>(sines, sineCount, y0, y1, out);
    kernelOver<cosKernel>(cosines, cosineCount, y0, y1, out);
    for (int i = 0; i < count; i += 2) {
        const __m128i turn = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(turns + i));
        const __m128d done =
            _mm_castsi128_pd(_mm_shuffle_epi32(_mm_cmpeq_epi32(turn, _mm_set1_epi32(kWorkedOut)), 0x50));
        const __m128d v = _mm_loadu_pd(out + i);
        const __m128d x = _mm_mul_pd(scales, _mm_loadu_pd(q + i));
        _mm_storeu_pd(out + i, select(done, v, signedSine(x, turn, v)));
    }
}

inline __m128d driveAtan(__m128d x)
{
    const Constants& c = constants();
    const __m128d ax = absolute(x);
    // Lanes the bands below do not cover: not a number, huge, tiny.
    const __m128d ordinary = _mm_and_pd(_mm_cmplt_pd(ax, get(c.atanHuge)), _mm_cmpge_pd(ax, get(c.atanTiny)));
    if (_mm_movemask_pd(ordinary) != 3) {
        alignas(16) double lanes[2];
        _mm_store_pd(lanes, x);
        return _mm_set_pd(drivemath::driveAtan(lanes[1]), drivemath::driveAtan(lanes[0]));
    }
    // The band as a number 0..4 (below 7/16, then around 1/2, 1, 3/2 and
    // beyond): t = (ax m + c) / (ax d + e), the same operations as each
    // band's own formula; each table row holds one band's pair of numbers.
    alignas(16) static const double kNumerator[5][2] = {{1.0, 0.0}, {2.0, -1.0}, {1.0, -1.0}, {1.0, -1.5}, {0.0, -1.0}};
    alignas(16) static const double kDenominator[5][2] = {{0.0, 1.0}, {1.0, 2.0}, {1.0, 1.0}, {1.5, 1.0}, {1.0, 0.0}};
    alignas(16) static const double kCentre[5][2] = {{0.0, 0.0},
                                                     {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
                                                     {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
                                                     {0x1.f730bd281f69bp-1, 0x1.007887af0cbbdp-56},
                                                     {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54}};
    const int m1 = _mm_movemask_pd(_mm_cmpge_pd(ax, get(c.band1)));
    const int m2 = _mm_movemask_pd(_mm_cmpge_pd(ax, get(c.band2)));
    const int m3 = _mm_movemask_pd(_mm_cmpge_pd(ax, get(c.band3)));
    const int m4 = _mm_movemask_pd(_mm_cmpge_pd(ax, get(c.band4)));
    const int b0 = (m1 & 1) + (m2 & 1) + (m3 & 1) + (m4 & 1);
    const int b1 = (m1 >> 1) + (m2 >> 1) + (m3 >> 1) + (m4 >> 1);
    const __m128d n0 = _mm_load_pd(kNumerator[b0]), n1 = _mm_load_pd(kNumerator[b1]);
    const __m128d d0 = _mm_load_pd(kDenominator[b0]), d1 = _mm_load_pd(kDenominator[b1]);
    const __m128d num = _mm_add_pd(_mm_mul_pd(ax, _mm_unpacklo_pd(n0, n1)), _mm_unpackhi_pd(n0, n1));
    const __m128d den = _mm_add_pd(_mm_mul_pd(ax, _mm_unpacklo_pd(d0, d1)), _mm_unpackhi_pd(d0, d1));
    const __m128d t = _mm_div_pd(num, den);
    const __m128d z = _mm_mul_pd(t, t);
    const __m128d w = _mm_mul_pd(z, z);
    __m128d s1 = _mm_add_pd(get(c.a8), _mm_mul_pd(w, get(c.a10)));
    s1 = _mm_add_pd(get(c.a6), _mm_mul_pd(w, s1));
    s1 = _mm_add_pd(get(c.a4), _mm_mul_pd(w, s1));
    s1 = _mm_add_pd(get(c.a2), _mm_mul_pd(w, s1));
    s1 = _mm_mul_pd(z, _mm_add_pd(get(c.a0), _mm_mul_pd(w, s1)));
    __m128d s2 = _mm_add_pd(get(c.a7), _mm_mul_pd(w, get(c.a9)));
    s2 = _mm_add_pd(get(c.a5), _mm_mul_pd(w, s2));
    s2 = _mm_add_pd(get(c.a3), _mm_mul_pd(w, s2));
    s2 = _mm_mul_pd(w, _mm_add_pd(get(c.a1), _mm_mul_pd(w, s2)));
    const __m128d sum = _mm_add_pd(s1, s2);
    // hi - ((t s - lo) - t); in the first band hi and lo are 0, which gives
    // t - t s to the bit.
    const __m128d c0 = _mm_load_pd(kCentre[b0]), c1 = _mm_load_pd(kCentre[b1]);
    const __m128d hi = _mm_unpacklo_pd(c0, c1);
    const __m128d lo = _mm_unpackhi_pd(c0, c1);
    const __m128d r = _mm_sub_pd(hi, _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(t, sum), lo), t));
    // The sign of x back on.
    return _mm_xor_pd(r, _mm_and_pd(x, get(c.signBit)));
}

}  // namespace pair

}  // namespace drivemath
