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
            const double w = b.filterInput(j)[f];
            if (!s.boostedThroughout && b.boosted[j][f] == 0) {
                y[f] = w;
                continue;
            }
            const int d = f & s.designMask;
            const double b0 = b.b0[j][d];
            y[f] = biquadFrame(b0, 2.0 * b0, b0, b.a1[j][d], b.a2[j][d], w, s.in1, s.in2, s.out1, s.out2);
        }
    }
}

// The recursive halves of P pairs of biquads side by side, each pair in the
// two lanes of a register: the same arithmetic as biquadBack, lane by lane.
// The output of the frame before stays in a register; the one before that
// comes back from the stored outputs, off the chain, so that all the pairs
// of a run fit the registers of the 32-bit build together.
template <int P>
void recursePairs(RunBuffers& b, int count, int mask, __m128d* out1)
{
    __m128d o1[P];
    for (int i = 0; i < P; ++i)
        o1[i] = out1[i];
    // The outputs two frames back are read through a pointer the compiler
    // cannot follow: left to itself it would carry them in registers it
    // does not have, and spill them at every frame.
    const double(*before)[kRowLead + kMaxRunFrames + 2][2] = b.pairOut;
    asm("" : "+r"(before));
    for (int f = 0; f < count; ++f) {
        const int d = f & mask;
#pragma GCC unroll 8
        for (int p = 0; p < P; ++p) {
            const __m128d back = _mm_mul_pd(_mm_load_pd(b.pairA1[p][d]), o1[p]);
            const __m128d y = _mm_sub_pd(_mm_sub_pd(_mm_load_pd(b.pairFeed[p][f]), back),
                                         _mm_mul_pd(_mm_load_pd(b.pairA2[p][d]), _mm_load_pd(before[p][f])));
            o1[p] = y;
            _mm_store_pd(b.pairOut[p][kRowLead + f], y);
        }
    }
}

// The feed-forward halves of slots ja and jb (frames f and f + 1 of each
// in a register, as biquadFeed computes them), laid out two voices to a
// register for the recursions. Designs at their floors alternate: their
// coefficients stay in registers.
template <bool kFloors>
void feedPair(RunBuffers& b, int p, int ja, int jb, int count)
{
    const double* wa = b.filterInput(ja);
    const double* wb = b.filterInput(jb);
    const double* ca = b.b0[ja];
    const double* cb = b.b0[jb];
    const int ma = b.slots[ja].designMask;
    const int mb = b.slots[jb].designMask;
    const __m128d fixedA = _mm_load_pd(ca);
    const __m128d fixedB = _mm_load_pd(cb);
    double(*feed)[2] = b.pairFeed[p];
    for (int f = 0; f < count; f += 2) {
        const __m128d b0a = kFloors ? fixedA : _mm_load_pd(ca + (f & ma));
        const __m128d b0b = kFloors ? fixedB : _mm_load_pd(cb + (f & mb));
        const __m128d ua =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0a, _mm_load_pd(wa + f)), _mm_mul_pd(_mm_add_pd(b0a, b0a), _mm_loadu_pd(wa + f - 1))),
                       _mm_mul_pd(b0a, _mm_load_pd(wa + f - 2)));
        const __m128d ub =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0b, _mm_load_pd(wb + f)), _mm_mul_pd(_mm_add_pd(b0b, b0b), _mm_loadu_pd(wb + f - 1))),
                       _mm_mul_pd(b0b, _mm_load_pd(wb + f - 2)));
        _mm_store_pd(feed[f], _mm_unpacklo_pd(ua, ub));
        _mm_store_pd(feed[f + 1], _mm_unpackhi_pd(ua, ub));
    }
}

// The biquads of slots that go through the filter at every frame: the
// feed-forward halves of all frames at once, then the recursions two voices
// to a register. A biquad that breaks (which takes a value that is not
// finite, and then stays so) is done again the exact way, which restarts it.
// With scan, the outputs go straight on as the parallel boost's inputs.
void biquadsSteady(RunBuffers& b, int count, const int* list, int listed, bool scan)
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
    for (int p = 0; p < pairs; ++p) {
        // A lone last voice takes both lanes; the second goes nowhere.
        const int ja = list[2 * p];
        const int jb = 2 * p + 1 < listed ? list[2 * p + 1] : ja;
        const FilterSlot& sa = b.slots[ja];
        const FilterSlot& sb = b.slots[jb];
        out1[p] = _mm_set_pd(sb.out1, sa.out1);
        _mm_store_pd(b.pairOut[p][kRowLead - 1], out1[p]);
        _mm_store_pd(b.pairOut[p][kRowLead - 2], _mm_set_pd(sb.out2, sa.out2));
        if (sa.designMask == kAlternating && sb.designMask == kAlternating)
            feedPair<true>(b, p, ja, jb, even);
        else
            feedPair<false>(b, p, ja, jb, even);
        const int frames = floors ? 2 : count;
        for (int f = 0; f < frames; ++f) {
            const int da = f & sa.designMask;
            const int db = f & sb.designMask;
            _mm_store_pd(b.pairA1[p][f], _mm_set_pd(b.a1[jb][db], b.a1[ja][da]));
            _mm_store_pd(b.pairA2[p][f], _mm_set_pd(b.a2[jb][db], b.a2[ja][da]));
        }
    }
    // The recursions, with the number of pairs fixed at compile time.
    constexpr void (*kRecursions[kFilterPairs])(RunBuffers&, int, int, __m128d*) = {
        recursePairs<1>, recursePairs<2>, recursePairs<3>, recursePairs<4>,
        recursePairs<5>, recursePairs<6>, recursePairs<7>};
    static_assert(kFilterPairs == 7, "one recursion for every number of pairs");
    kRecursions[pairs - 1](b, count, mask, out1);
    if ((count & 1) != 0) {
        // The odd run's extra frame is silence: it adds nothing anywhere.
        for (int p = 0; p < pairs; ++p)
            _mm_store_pd(b.pairOut[p][kRowLead + count], _mm_setzero_pd());
    }

    // Each voice's outputs back out of the pairs, and its memory.
    bool broken[kNumVoices] = {};
    int brokenList[kNumVoices];
    int brokenCount = 0;
    for (int i = 0; i < listed; ++i) {
        const int j = list[i];
        const int pair = i / 2;
        const bool high = (i & 1) != 0;
        const double* outs = &b.pairOut[pair][0][high];  // frame f at outs[2 (kRowLead + f)]
        if (!std::isfinite(outs[2 * (kRowLead + count - 1)])) {
            broken[i] = true;
            brokenList[brokenCount++] = j;
            continue;
        }
        FilterSlot& s = b.slots[j];
        const double* w = b.filterInput(j);
        s.in1 = w[count - 1];
        s.in2 = w[count - 2];
        s.out1 = outs[2 * (kRowLead + count - 1)];
        s.out2 = outs[2 * (kRowLead + count - 2)];
    }
    for (int i = 0; i < listed; i += 2) {
        const int pair = i / 2;
        const int ja = list[i];
        const bool second = i + 1 < listed && !broken[i + 1];
        const int jb = second ? list[i + 1] : ja;
        const bool first = !broken[i];
        double* ya = b.filterOutput(ja);
        double* yb = b.filterOutput(jb);
        const double(*outs)[2] = b.pairOut[pair] + kRowLead;
        if (scan) {
            // Straight into the boost's inputs and the frame sums.
            const __m128d weightA = _mm_set1_pd(first ? boostscan::weightOf(ja, b.slotCount) : 0.0);
            const __m128d weightB = _mm_set1_pd(second ? boostscan::weightOf(jb, b.slotCount) : 0.0);
            for (int f = 0; f < even; f += 2) {
                const __m128d now = _mm_load_pd(outs[f]);
                const __m128d next = _mm_load_pd(outs[f + 1]);
                const __m128d xa = boostscan::inputOf(_mm_unpacklo_pd(now, next));
                const __m128d xb = boostscan::inputOf(_mm_unpackhi_pd(now, next));
                if (first)
                    _mm_store_pd(ya + f, xa);
                if (second)
                    _mm_store_pd(yb + f, xb);
                const __m128d sum = _mm_add_pd(_mm_load_pd(b.frameSum + f), _mm_mul_pd(weightA, xa));
                _mm_store_pd(b.frameSum + f, _mm_add_pd(sum, _mm_mul_pd(weightB, xb)));
            }
        } else {
            for (int f = 0; f < even; f += 2) {
                const __m128d now = _mm_load_pd(outs[f]);
                const __m128d next = _mm_load_pd(outs[f + 1]);
                if (first)
                    _mm_store_pd(ya + f, _mm_unpacklo_pd(now, next));
                if (second)
                    _mm_store_pd(yb + f, _mm_unpackhi_pd(now, next));
            }
        }
    }
    if (brokenCount > 0) {
        biquadsExact(b, count, brokenList, brokenCount);
        if (scan)
            for (int k = 0; k < brokenCount; ++k)
                boostscan::takeInputs(b, brokenList[k], count);
    }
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
    // Every frame of every voice through the boost: its parallel form.
    const bool scan = otherCount == 0;
    if (scan)
        boostscan::clearFrameSums(b, count);
    if (steadyCount > 0)
        biquadsSteady(b, count, steady, steadyCount, scan);
    if (otherCount > 0)
        biquadsExact(b, count, other, otherCount);
    if (scan)
        boostscan::runBoost(b, count, cap);
    else
        boostExact(b, count, cap);
}
