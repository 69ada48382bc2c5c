#include "engine/FilterStage.h"

#include "engine/BoostScan.h"
#include "engine/VoiceFormulas.h"

#include <cmath>
#include <emmintrin.h>

using namespace voiceformula;

namespace {

// The biquads of the listed slots frame by frame across the slots, so that
// the chains of different voices overlap; frames that skip the filter pass
// their input.
void biquadsExact(RunBuffers& b, int count, const int* list, int listed)
{
    for (int f = 0; f < count; ++f) {
        for (int i = 0; i < listed; ++i) {
            const int j = list[i];
            FilterSlot& s = b.slots[j];
            double* y = b.filterOutput(j);
            double w = b.filterInput(j)[f];
            if (!s.boostedThroughout && b.boosted[j][f] == 0) {
                y[f] = w;
                continue;
            }
            const int d = f & s.designMask;
            const double b0 = b.b0[j][d];
            double out = biquad(b0, 2.0 * b0, b0, b.a1[j][d], b.a2[j][d], w, s.in1, s.in2, s.out1, s.out2);
            if (!std::isfinite(out)) {
                // Never let a broken value ring on in this voice or reach
                // the shared boost.
                out = 0.0;
                w = 0.0;
                s.in1 = s.in2 = s.out1 = s.out2 = 0.0;
            }
            s.in2 = s.in1;
            s.in1 = w;
            s.out2 = s.out1;
            s.out1 = out;
            y[f] = out;
        }
    }
}

#if defined(__x86_64__)
constexpr int kPairsAtOnce = 4;  // sixteen registers
#else
constexpr int kPairsAtOnce = 3;  // eight
#endif

// The recursive halves of P pairs of biquads side by side, each pair in the
// two lanes of a register, with the outputs of the last two frames in
// registers: the same arithmetic as biquadBack, lane by lane.
template <int P>
void recursePairs(RunBuffers& b, int first, int count, int mask, __m128d* out1, __m128d* out2)
{
    __m128d o1[P];
    __m128d o2[P];
    for (int i = 0; i < P; ++i) {
        o1[i] = out1[first + i];
        o2[i] = out2[first + i];
    }
    for (int f = 0; f < count; ++f) {
        const int d = f & mask;
#pragma GCC unroll 8
        for (int i = 0; i < P; ++i) {
            const int p = first + i;
            const __m128d back = _mm_mul_pd(_mm_load_pd(b.pairA1[p][d]), o1[i]);
            const __m128d y = _mm_sub_pd(_mm_sub_pd(_mm_load_pd(b.pairFeed[p][f]), back),
                                         _mm_mul_pd(_mm_load_pd(b.pairA2[p][d]), o2[i]));
            o2[i] = o1[i];
            o1[i] = y;
            _mm_store_pd(b.pairOut[p][f], y);
        }
    }
    for (int i = 0; i < P; ++i) {
        out1[first + i] = o1[i];
        out2[first + i] = o2[i];
    }
}

// The feed-forward half of slot j at frames f and f + 1 (f even), as
// biquadFeed computes it.
inline __m128d feedOf(RunBuffers& b, int j, int f)
{
    const double* w = b.filterInput(j);
    const __m128d b0 = _mm_load_pd(b.b0[j] + (f & b.slots[j].designMask));
    const __m128d now = _mm_mul_pd(b0, _mm_load_pd(w + f));
    const __m128d before = _mm_mul_pd(_mm_add_pd(b0, b0), _mm_loadu_pd(w + f - 1));
    return _mm_add_pd(_mm_add_pd(now, before), _mm_mul_pd(b0, _mm_load_pd(w + f - 2)));
}

// The biquads of slots that go through the filter at every frame: the
// feed-forward halves of all frames at once, then the recursions two voices
// to a register. A biquad that breaks (which takes a value that is not
// finite, and then stays so) is done again the exact way, which restarts it.
void biquadsSteady(RunBuffers& b, int count, const int* list, int listed)
{
    const int even = count + (count & 1);
    const int pairs = (listed + 1) / 2;
    bool floors = true;
    for (int i = 0; i < listed; ++i) {
        const int j = list[i];
        const FilterSlot& s = b.slots[j];
        double* w = b.filterInput(j);
        w[-1] = s.in1;
        w[-2] = s.in2;
        if ((count & 1) != 0)
            w[count] = 0.0;
        floors = floors && s.designMask == kAlternating;
    }
    const int mask = floors ? kAlternating : kEveryFrame;
    alignas(16) __m128d out1[kFilterPairs];
    alignas(16) __m128d out2[kFilterPairs];
    for (int p = 0; p < pairs; ++p) {
        // A lone last voice takes both lanes; the second goes nowhere.
        const int ja = list[2 * p];
        const int jb = 2 * p + 1 < listed ? list[2 * p + 1] : ja;
        const FilterSlot& sa = b.slots[ja];
        const FilterSlot& sb = b.slots[jb];
        out1[p] = _mm_set_pd(sb.out1, sa.out1);
        out2[p] = _mm_set_pd(sb.out2, sa.out2);
        for (int f = 0; f < even; f += 2) {
            const __m128d ua = feedOf(b, ja, f);
            const __m128d ub = feedOf(b, jb, f);
            _mm_store_pd(b.pairFeed[p][f], _mm_unpacklo_pd(ua, ub));
            _mm_store_pd(b.pairFeed[p][f + 1], _mm_unpackhi_pd(ua, ub));
        }
        const int frames = floors ? 2 : count;
        for (int f = 0; f < frames; ++f) {
            const int da = f & sa.designMask;
            const int db = f & sb.designMask;
            _mm_store_pd(b.pairA1[p][f], _mm_set_pd(b.a1[jb][db], b.a1[ja][da]));
            _mm_store_pd(b.pairA2[p][f], _mm_set_pd(b.a2[jb][db], b.a2[ja][da]));
        }
    }
    int p = 0;
    for (; p + kPairsAtOnce <= pairs; p += kPairsAtOnce)
        recursePairs<kPairsAtOnce>(b, p, count, mask, out1, out2);
    switch (pairs - p) {
    case 3:
        recursePairs<3>(b, p, count, mask, out1, out2);
        break;
    case 2:
        recursePairs<2>(b, p, count, mask, out1, out2);
        break;
    case 1:
        recursePairs<1>(b, p, count, mask, out1, out2);
        break;
    default:
        break;
    }

    int broken[kNumVoices];
    int brokenCount = 0;
    for (int i = 0; i < listed; ++i) {
        const int j = list[i];
        const int pair = i / 2;
        const bool high = (i & 1) != 0;
        FilterSlot& s = b.slots[j];
        alignas(16) double o1[2];
        alignas(16) double o2[2];
        _mm_store_pd(o1, out1[pair]);
        _mm_store_pd(o2, out2[pair]);
        if (!std::isfinite(o1[high])) {
            broken[brokenCount++] = j;
            continue;
        }
        double* y = b.filterOutput(j);
        for (int f = 0; f < even; f += 2) {
            const __m128d now = _mm_load_pd(b.pairOut[pair][f]);
            const __m128d next = _mm_load_pd(b.pairOut[pair][f + 1]);
            _mm_store_pd(y + f, high ? _mm_unpackhi_pd(now, next) : _mm_unpacklo_pd(now, next));
        }
        const double* w = b.filterInput(j);
        s.in1 = w[count - 1];
        s.in2 = w[count - 2];
        s.out1 = o1[high];
        s.out2 = o2[high];
    }
    if (brokenCount > 0)
        biquadsExact(b, count, broken, brokenCount);
}

// The boost in its own order, frame by frame and voice by voice, then the
// factors after it.
void boostExact(RunBuffers& b, int count, double& cap)
{
    const int n = b.slotCount;
    for (int f = 0; f < count; ++f) {
        for (int j = 0; j < n; ++j) {
            const FilterSlot& s = b.slots[j];
            const double y = b.filterOutput(j)[f];
            b.out[s.voice][f] = s.boostedThroughout || b.boosted[j][f] != 0 ? boostFullScale(y, cap) : y;
        }
    }
    for (int j = 0; j < n; ++j) {
        const FilterSlot& s = b.slots[j];
        double* out = b.out[s.voice];
        const double* swell = b.swell[j];
        const double* envelope = b.envelope[j];
        for (int f = 0; f < count; ++f) {
            const int g = f & s.gainMask;
            out[f] = out[f] * swell[g] * envelope[g] * s.level * kSampleOutputScale;
        }
    }
}

}  // namespace

void filterAndBoost(RunBuffers& b, int count, double& cap)
{
    int steady[kNumVoices];
    int steadyCount = 0;
    int other[kNumVoices];
    int otherCount = 0;
    for (int j = 0; j < b.slotCount; ++j) {
        if (b.slots[j].boostedThroughout)
            steady[steadyCount++] = j;
        else
            other[otherCount++] = j;
    }
    if (steadyCount > 0)
        biquadsSteady(b, count, steady, steadyCount);
    if (otherCount > 0)
        biquadsExact(b, count, other, otherCount);
    if (otherCount == 0)
        boostScan(b, count, cap);
    else
        boostExact(b, count, cap);
}
