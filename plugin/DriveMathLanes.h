#pragma once
// The drive's sine and arc tangent two values at a time with SSE2 (and four
// with AVX, in the one file built with it), for the drive over a run of
// frames: the bits of the one-value functions lane by lane, from the same
// operations in the same order, the quarter turn and the reduction band
// chosen by masks instead of branches (a signal picks a new one almost
// every frame, and a guessed branch would miss most times). Each formula is
// written once, for a register of either width.

#include "plugin/DriveMath.h"

#include <cstdint>
#include <emmintrin.h>
#ifdef __AVX__
#include <immintrin.h>
#endif

// The formulas below take a register type as a template argument; the
// attribute GCC drops from it then only matters for pointers to it, and
// none are used.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace drivemath {

inline namespace DRIVEMATH_INSTRUCTIONS {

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

// The operations on a register of two lanes and (with AVX) of four, by the
// same names, so that each formula below is written once for both.
#define DRIVEMATH_TWO_LANES(name, operation)                         \
    [[gnu::always_inline]] inline __m128d name(__m128d a, __m128d b) \
    {                                                                \
        return operation(a, b);                                      \
    }
DRIVEMATH_TWO_LANES(add, _mm_add_pd)
DRIVEMATH_TWO_LANES(sub, _mm_sub_pd)
DRIVEMATH_TWO_LANES(mul, _mm_mul_pd)
DRIVEMATH_TWO_LANES(div, _mm_div_pd)
DRIVEMATH_TWO_LANES(bitAnd, _mm_and_pd)
DRIVEMATH_TWO_LANES(bitAndNot, _mm_andnot_pd)
DRIVEMATH_TWO_LANES(bitOr, _mm_or_pd)
DRIVEMATH_TWO_LANES(bitXor, _mm_xor_pd)
DRIVEMATH_TWO_LANES(less, _mm_cmplt_pd)
DRIVEMATH_TWO_LANES(lessEqual, _mm_cmple_pd)
DRIVEMATH_TWO_LANES(equal, _mm_cmpeq_pd)
#undef DRIVEMATH_TWO_LANES
[[gnu::always_inline]] inline int signs(__m128d v)
{
    return _mm_movemask_pd(v);
}
[[gnu::always_inline]] inline __m128d throughFloat(__m128d v)
{
    return _mm_cvtps_pd(_mm_cvtpd_ps(v));
}
template <class V>
V splat(const Lanes& l);
template <>
[[gnu::always_inline]] inline __m128d splat<__m128d>(const Lanes& l)
{
    return get(l);
}
template <class V>
V broadcast(double v);
template <>
[[gnu::always_inline]] inline __m128d broadcast<__m128d>(double v)
{
    return _mm_set1_pd(v);
}
template <class V>
V loadFrom(const double* p);
template <>
[[gnu::always_inline]] inline __m128d loadFrom<__m128d>(const double* p)
{
    return _mm_loadu_pd(p);
}
[[gnu::always_inline]] inline void storeTo(double* p, __m128d v)
{
    _mm_storeu_pd(p, v);
}
// Each lane's value truncated to a whole number, into turns.
[[gnu::always_inline]] inline void storeWhole(int32_t* turns, __m128d v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(turns), _mm_cvttpd_epi32(v));
}

#ifdef __AVX__
#define DRIVEMATH_FOUR_LANES(name, operation)                        \
    [[gnu::always_inline]] inline __m256d name(__m256d a, __m256d b) \
    {                                                                \
        return operation(a, b);                                      \
    }
DRIVEMATH_FOUR_LANES(add, _mm256_add_pd)
DRIVEMATH_FOUR_LANES(sub, _mm256_sub_pd)
DRIVEMATH_FOUR_LANES(mul, _mm256_mul_pd)
DRIVEMATH_FOUR_LANES(div, _mm256_div_pd)
DRIVEMATH_FOUR_LANES(bitAnd, _mm256_and_pd)
DRIVEMATH_FOUR_LANES(bitAndNot, _mm256_andnot_pd)
DRIVEMATH_FOUR_LANES(bitOr, _mm256_or_pd)
DRIVEMATH_FOUR_LANES(bitXor, _mm256_xor_pd)
#undef DRIVEMATH_FOUR_LANES
// The comparisons SSE2's have: ordered, and signalling where theirs are.
[[gnu::always_inline]] inline __m256d less(__m256d a, __m256d b)
{
    return _mm256_cmp_pd(a, b, _CMP_LT_OS);
}
[[gnu::always_inline]] inline __m256d lessEqual(__m256d a, __m256d b)
{
    return _mm256_cmp_pd(a, b, _CMP_LE_OS);
}
[[gnu::always_inline]] inline __m256d equal(__m256d a, __m256d b)
{
    return _mm256_cmp_pd(a, b, _CMP_EQ_OQ);
}
[[gnu::always_inline]] inline int signs(__m256d v)
{
    return _mm256_movemask_pd(v);
}
[[gnu::always_inline]] inline __m256d throughFloat(__m256d v)
{
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(v));
}
template <>
[[gnu::always_inline]] inline __m256d splat<__m256d>(const Lanes& l)
{
    return _mm256_broadcast_sd(l.v);
}
template <>
[[gnu::always_inline]] inline __m256d broadcast<__m256d>(double v)
{
    return _mm256_set1_pd(v);
}
template <>
[[gnu::always_inline]] inline __m256d loadFrom<__m256d>(const double* p)
{
    return _mm256_loadu_pd(p);
}
[[gnu::always_inline]] inline void storeTo(double* p, __m256d v)
{
    _mm256_storeu_pd(p, v);
}
[[gnu::always_inline]] inline void storeWhole(int32_t* turns, __m256d v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(turns), _mm256_cvttpd_epi32(v));
}
// Two registers of two lanes as one of four, low lanes first.
[[gnu::always_inline]] inline __m256d joined(__m128d low, __m128d high)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}
#endif

// Lanes in a register of the type.
template <class V>
constexpr int kLanes = int(sizeof(V) / sizeof(double));
// Every lane's mask bit set.
template <class V>
constexpr int kAllLanes = (1 << kLanes<V>) - 1;

template <class V>
[[gnu::always_inline]] inline V select(V mask, V a, V b)
{
    return bitOr(bitAnd(mask, a), bitAndNot(mask, b));
}

template <class V>
[[gnu::always_inline]] inline V absolute(V v)
{
    const Constants& c = constants();
    return bitAndNot(splat<V>(c.signBit), v);
}

template <class V>
[[gnu::always_inline]] inline V sinKernel(V x, V y)
{
    const Constants& c = constants();
    const V z = mul(x, x);
    const V v = mul(z, x);
    V r = add(splat<V>(c.s5), mul(z, splat<V>(c.s6)));
    r = add(splat<V>(c.s4), mul(z, r));
    r = add(splat<V>(c.s3), mul(z, r));
    r = add(splat<V>(c.s2), mul(z, r));
    // x - ((z (0.5 y - v r) - y) - v S1)
    const V inner = sub(mul(splat<V>(c.half), y), mul(v, r));
    const V t = sub(sub(mul(z, inner), y), mul(v, splat<V>(c.s1)));
    return sub(x, t);
}

template <class V>
[[gnu::always_inline]] inline V cosKernel(V x, V y)
{
    const Constants& c = constants();
    const V one = splat<V>(c.one);
    const V z = mul(x, x);
    V r = add(splat<V>(c.c5), mul(z, splat<V>(c.c6)));
    r = add(splat<V>(c.c4), mul(z, r));
    r = add(splat<V>(c.c3), mul(z, r));
    r = add(splat<V>(c.c2), mul(z, r));
    r = mul(z, add(splat<V>(c.c1), mul(z, r)));
    const V hz = mul(splat<V>(c.half), z);
    const V w = sub(one, hz);
    // w + (((1 - w) - hz) + (z r - x y))
    const V tail = add(sub(sub(one, w), hz), sub(mul(z, r), mul(x, y)));
    return add(w, tail);
}

// x less its whole quarter turns n, as y0 + y1: the reduction driveSin
// makes, lane by lane. Within a quarter turn of 0 the count is 0, as the
// one-value form has it.
template <class V>
struct QuarterTurns {
    V n, y0, y1;
};
template <class V>
[[gnu::always_inline]] inline QuarterTurns<V> quarterTurns(V x)
{
    const Constants& c = constants();
    const V shift = splat<V>(c.shift);
    const V near = lessEqual(absolute(x), splat<V>(c.quarterPi));
    const V n = bitAndNot(near, sub(add(mul(x, splat<V>(c.twoOverPi)), shift), shift));
    const V r = sub(x, mul(n, splat<V>(c.p1)));
    V w = mul(n, splat<V>(c.p2));
    const V hi = sub(r, w);
    V bv = sub(hi, r);
    V lo = add(sub(r, sub(hi, bv)), sub(bitXor(w, splat<V>(c.signBit)), bv));
    w = mul(n, splat<V>(c.p3));
    const V hi2 = sub(hi, w);
    bv = sub(hi2, hi);
    lo = add(lo, add(sub(hi, sub(hi2, bv)), sub(bitXor(w, splat<V>(c.signBit)), bv)));
    lo = sub(lo, mul(n, splat<V>(c.p4)));
    const V y0 = add(hi2, lo);
    return QuarterTurns<V>{n, y0, add(sub(hi2, y0), lo)};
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

// Listed values of a, two at a time, into a register, and back to out.
[[gnu::always_inline]] inline __m128d gathered(const double* a, int first, int second)
{
    return _mm_loadh_pd(_mm_load_sd(a + first), a + second);
}
[[gnu::always_inline]] inline void scattered(double* out, int first, int second, __m128d v)
{
    _mm_storel_pd(out + first, v);
    _mm_storeh_pd(out + second, v);
}

// The kernel at the listed values (reduced to y0 + y1) into out, a
// register's lanes at a time; the last few take the lanes left over again.
enum class Kernel { kSine, kCosine };
template <class V, Kernel kKernel>
[[gnu::always_inline]] inline V kernelOf(V y0, V y1)
{
    return kKernel == Kernel::kSine ? sinKernel(y0, y1) : cosKernel(y0, y1);
}
template <class V, Kernel kKernel>
[[gnu::always_inline]] inline void kernelOver(const int* list, int listed, const double* y0, const double* y1, double* out)
{
    const int last = listed - 1;
    for (int k = 0; k < listed; k += kLanes<V>) {
        int at[4];
        for (int lane = 0; lane < kLanes<V>; ++lane)
            at[lane] = list[k + lane < listed ? k + lane : last];
        if constexpr (kLanes<V> == 2) {
            const __m128d v = kernelOf<__m128d, kKernel>(gathered(y0, at[0], at[1]), gathered(y1, at[0], at[1]));
            scattered(out, at[0], at[1], v);
        } else {
#ifdef __AVX__
            const __m256d v = kernelOf<__m256d, kKernel>(joined(gathered(y0, at[0], at[1]), gathered(y0, at[2], at[3])),
                                                         joined(gathered(y1, at[0], at[1]), gathered(y1, at[2], at[3])));
            scattered(out, at[0], at[1], _mm256_castpd256_pd128(v));
            scattered(out, at[2], at[3], _mm256_extractf128_pd(v, 1));
#endif
        }
    }
}

// driveSin(scale q[i]) of count values (even, at most kSineStretch) into
// out, the bits of driveSin for each: all of them reduced first, then each
// kernel only for the values whose quarter turn needs it, a register's
// lanes at a time, so that no value pays for both kernels.
constexpr int kSineStretch = 64;
template <class V>
inline void driveSinStretchOf(const double* q, double scale, double* out, int count)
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
    auto reducePair = [&](int i) {
        const __m128d v = _mm_mul_pd(scales, _mm_loadu_pd(q + i));
        if (_mm_movemask_pd(_mm_cmplt_pd(absolute(v), get(c.exactLimit))) != 3) {
            // Far out or not finite: one at a time.
            out[i] = drivemath::driveSin(scale * q[i]);
            out[i + 1] = drivemath::driveSin(scale * q[i + 1]);
            turns[i] = turns[i + 1] = kWorkedOut;
            return;
        }
        const QuarterTurns<__m128d> t = quarterTurns(v);
        _mm_store_pd(y0 + i, t.y0);
        _mm_store_pd(y1 + i, t.y1);
        storeWhole(turns + i, t.n);
    };
    int i = 0;
    for (; i + kLanes<V> <= count; i += kLanes<V>) {
        const V v = mul(broadcast<V>(scale), loadFrom<V>(q + i));
        if (signs(less(absolute(v), splat<V>(c.exactLimit))) != kAllLanes<V>) {
            for (int at = i; at < i + kLanes<V>; at += 2)
                reducePair(at);
            continue;
        }
        const QuarterTurns<V> t = quarterTurns(v);
        storeTo(y0 + i, t.y0);
        storeTo(y1 + i, t.y1);
        storeWhole(turns + i, t.n);
    }
    for (; i < count; i += 2)
        reducePair(i);
    for (i = 0; i < count; ++i) {
        // Both lists take the index; only one of them keeps it.
        const int32_t turn = turns[i];
        const int reduced = turn != kWorkedOut ? 1 : 0;
        const int odd = turn & 1;
        sines[sineCount] = i;
        cosines[cosineCount] = i;
        sineCount += reduced & (odd ^ 1);
        cosineCount += reduced & odd;
    }
    kernelOver<V, Kernel::kSine>(sines, sineCount, y0, y1, out);
    kernelOver<V, Kernel::kCosine>(cosines, cosineCount, y0, y1, out);
    for (i = 0; i < count; i += 2) {
        const __m128i turn = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(turns + i));
        const __m128d done =
            _mm_castsi128_pd(_mm_shuffle_epi32(_mm_cmpeq_epi32(turn, _mm_set1_epi32(kWorkedOut)), 0x50));
        const __m128d v = _mm_loadu_pd(out + i);
        const __m128d x = _mm_mul_pd(scales, _mm_loadu_pd(q + i));
        _mm_storeu_pd(out + i, select(done, v, signedSine(x, turn, v)));
    }
}

// The arc tangent's reduction bands: each lane's band as a number 0..4
// (below 7/16, then around 1/2, 1, 3/2 and beyond), and t = (ax m + c) /
// (ax d + e), the same operations as each band's own formula; each table
// row holds one band's pair of numbers.
alignas(16) inline constexpr double kAtanNumerator[5][2] = {{1.0, 0.0}, {2.0, -1.0}, {1.0, -1.0}, {1.0, -1.5}, {0.0, -1.0}};
alignas(16) inline constexpr double kAtanDenominator[5][2] = {{0.0, 1.0}, {1.0, 2.0}, {1.0, 1.0}, {1.5, 1.0}, {1.0, 0.0}};
alignas(16) inline constexpr double kAtanCentre[5][2] = {{0.0, 0.0},
                                                         {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
                                                         {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
                                                         {0x1.f730bd281f69bp-1, 0x1.007887af0cbbdp-56},
                                                         {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54}};

// Each band's numbers for the lanes of a register: numerator and
// denominator (scale and offset each), the centre (high and low).
template <class V>
struct AtanRows {
    V numeratorScale, numeratorOffset, denominatorScale, denominatorOffset, centreHigh, centreLow;
};

// False when a lane is one the bands do not cover: not a number, huge, tiny.
template <class V>
[[gnu::always_inline]] inline bool atanOrdinary(V ax)
{
    const Constants& c = constants();
    return signs(bitAnd(less(ax, splat<V>(c.atanHuge)), lessEqual(splat<V>(c.atanTiny), ax))) == kAllLanes<V>;
}

// The rows of two lanes' bands, from the bands' edges below ax.
[[gnu::always_inline]] inline AtanRows<__m128d> atanRowsOf(__m128d ax)
{
    const Constants& c = constants();
    const int m1 = _mm_movemask_pd(_mm_cmpge_pd(ax, get(c.band1)));
    const int m2 = _mm_movemask_pd(_mm_cmpge_pd(ax, get(c.band2)));
    const int m3 = _mm_movemask_pd(_mm_cmpge_pd(ax, get(c.band3)));
    const int m4 = _mm_movemask_pd(_mm_cmpge_pd(ax, get(c.band4)));
    const int b0 = (m1 & 1) + (m2 & 1) + (m3 & 1) + (m4 & 1);
    const int b1 = (m1 >> 1) + (m2 >> 1) + (m3 >> 1) + (m4 >> 1);
    auto columns = [b0, b1](const double (*table)[2], __m128d& first, __m128d& second) {
        const __m128d low = _mm_load_pd(table[b0]);
        const __m128d high = _mm_load_pd(table[b1]);
        first = _mm_unpacklo_pd(low, high);
        second = _mm_unpackhi_pd(low, high);
    };
    AtanRows<__m128d> rows;
    columns(kAtanNumerator, rows.numeratorScale, rows.numeratorOffset);
    columns(kAtanDenominator, rows.denominatorScale, rows.denominatorOffset);
    columns(kAtanCentre, rows.centreHigh, rows.centreLow);
    return rows;
}
#ifdef __AVX__
[[gnu::always_inline]] inline AtanRows<__m256d> atanRowsOf(__m256d ax)
{
    const AtanRows<__m128d> l = atanRowsOf(_mm256_castpd256_pd128(ax));
    const AtanRows<__m128d> h = atanRowsOf(_mm256_extractf128_pd(ax, 1));
    return AtanRows<__m256d>{joined(l.numeratorScale, h.numeratorScale),       joined(l.numeratorOffset, h.numeratorOffset),
                             joined(l.denominatorScale, h.denominatorScale),   joined(l.denominatorOffset, h.denominatorOffset),
                             joined(l.centreHigh, h.centreHigh),               joined(l.centreLow, h.centreLow)};
}
#endif

// atan(x) of lanes the bands cover: t in its band, the polynomial, back
// from the band's centre, the sign of x.
template <class V>
[[gnu::always_inline]] inline V atanOfBanded(V x, V ax, const AtanRows<V>& row)
{
    const Constants& c = constants();
    const V t = div(add(mul(ax, row.numeratorScale), row.numeratorOffset),
                    add(mul(ax, row.denominatorScale), row.denominatorOffset));
    const V z = mul(t, t);
    const V w = mul(z, z);
    V s1 = add(splat<V>(c.a8), mul(w, splat<V>(c.a10)));
    s1 = add(splat<V>(c.a6), mul(w, s1));
    s1 = add(splat<V>(c.a4), mul(w, s1));
    s1 = add(splat<V>(c.a2), mul(w, s1));
    s1 = mul(z, add(splat<V>(c.a0), mul(w, s1)));
    V s2 = add(splat<V>(c.a7), mul(w, splat<V>(c.a9)));
    s2 = add(splat<V>(c.a5), mul(w, s2));
    s2 = add(splat<V>(c.a3), mul(w, s2));
    s2 = mul(w, add(splat<V>(c.a1), mul(w, s2)));
    const V sum = add(s1, s2);
    // hi - ((t s - lo) - t); in the first band hi and lo are 0, which gives
    // t - t s to the bit.
    const V r = sub(row.centreHigh, sub(sub(mul(t, sum), row.centreLow), t));
    // The sign of x back on.
    return bitXor(r, bitAnd(x, splat<V>(c.signBit)));
}

inline __m128d driveAtan(__m128d x)
{
    const __m128d ax = absolute(x);
    if (!atanOrdinary(ax)) {
        alignas(16) double lanes[2];
        _mm_store_pd(lanes, x);
        return _mm_set_pd(drivemath::driveAtan(lanes[1]), drivemath::driveAtan(lanes[0]));
    }
    return atanOfBanded(x, ax, atanRowsOf(ax));
}

// driveAtan of a register's lanes; where a lane is one the bands do not
// cover, each pair of lanes on its own.
template <class V>
[[gnu::always_inline]] inline void driveAtanInto(double* out, V x)
{
    if constexpr (kLanes<V> == 2) {
        storeTo(out, driveAtan(x));
    } else {
        const V ax = absolute(x);
        if (atanOrdinary(ax)) {
            storeTo(out, atanOfBanded(x, ax, atanRowsOf(ax)));
            return;
        }
        alignas(16) double lanes[kLanes<V>];
        storeTo(lanes, x);
        for (int lane = 0; lane < kLanes<V>; lane += 2)
            storeTo(out + lane, driveAtan(_mm_loadu_pd(lanes + lane)));
    }
}

// Drive::frame's last steps lane by lane, from the arc tangents and sines
// of v; frames exactly 0 pass unchanged.
template <class V>
[[gnu::always_inline]] inline V driveShaped(V v, V arcs, V sines, double gain, double curveAtan)
{
    const V a = div(arcs, broadcast<V>(curveAtan));
    const V u = throughFloat(sines);
    const V u2 = mul(u, u);
    const V u3 = mul(u, u2);
    const V u5 = mul(u3, u2);
    const V u7 = mul(u5, u2);
    const V u9 = mul(u7, u2);
    V s = add(u, mul(u3, broadcast<V>(double(0.16666667f))));
    s = add(s, mul(u5, broadcast<V>(double(0.075f))));
    s = add(s, mul(u7, broadcast<V>(double(0.04464286f))));
    s = add(s, mul(u9, broadcast<V>(double(0.030381944f))));
    const V curved = add(mul(broadcast<V>(0.9), a), mul(broadcast<V>(0.5), s));
    const V out = add(mul(v, broadcast<V>(1.0 - gain)), mul(mul(broadcast<V>(gain), curved), broadcast<V>(4.5)));
    return select(equal(v, broadcast<V>(0.0)), v, out);
}
// The sine's phase in radians per unit of signal.
constexpr double kDriveSineScale = 6.481;
// The drive over a stretch (even, at most kSineStretch) of frames of q, in
// place, once its curve has settled (curve and its arc tangent).
template <class V>
inline void settledDriveOf(double curve, double curveAtan, double gain, double* q, int count)
{
    alignas(16) double arcs[kSineStretch];
    alignas(16) double sines[kSineStretch];
    int i = 0;
    for (; i + kLanes<V> <= count; i += kLanes<V>)
        driveAtanInto(arcs + i, mul(loadFrom<V>(q + i), broadcast<V>(curve)));
    for (; i < count; i += 2)
        driveAtanInto(arcs + i, _mm_mul_pd(_mm_loadu_pd(q + i), _mm_set1_pd(curve)));
    driveSinStretchOf<V>(q, kDriveSineScale, sines, count);
    for (i = 0; i + kLanes<V> <= count; i += kLanes<V>)
        storeTo(q + i, driveShaped(loadFrom<V>(q + i), loadFrom<V>(arcs + i), loadFrom<V>(sines + i), gain, curveAtan));
    for (; i < count; i += 2)
        storeTo(q + i, driveShaped(_mm_loadu_pd(q + i), _mm_loadu_pd(arcs + i), _mm_loadu_pd(sines + i), gain, curveAtan));
}

}  // namespace pair

}  // namespace DRIVEMATH_INSTRUCTIONS

}  // namespace drivemath

#pragma GCC diagnostic pop
