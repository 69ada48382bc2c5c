#include "engine/BoostScan.h"

#include "engine/VoiceFormulas.h"

#include <emmintrin.h>

using namespace voiceformula;

namespace boostscan {

// Runs go two frames at a time: an odd run gets one silent frame more,
// which goes nowhere.
void clearFrameSums(RunBuffers& b, int count)
{
    for (int f = 0; f < count; f += 2)
        _mm_store_pd(b.frameSum + f, _mm_setzero_pd());
}

void takeInputs(RunBuffers& b, int j, int count)
{
    double* x = b.filterOutput(j);
    if ((count & 1) != 0)
        x[count] = 0.0;
    const __m128d weight = _mm_set1_pd(weightOf(j, b.slotCount));
    for (int f = 0; f < count; f += 2) {
        const __m128d v = inputOf(_mm_load_pd(x + f));
        _mm_store_pd(x + f, v);
        _mm_store_pd(b.frameSum + f, _mm_add_pd(_mm_load_pd(b.frameSum + f), _mm_mul_pd(weight, v)));
    }
}

namespace {

// One slot's voice over all frames of the run, from the memory each frame
// had before it (in carry, which then holds the memory after it).
// Constant factors are held in registers; the products keep their order.
template <bool kFactorsPerFrame>
void runSlot(RunBuffers& b, int j, int count)
{
    const FilterSlot& s = b.slots[j];
    const double* x = b.filterOutput(j);
    const double* swell = b.swell[j];
    const double* envelope = b.envelope[j];
    double* carry = b.carry;
    double* out = b.out[s.voice];
    const __m128d decay = _mm_set1_pd(kDecay);
    const __m128d intake = _mm_set1_pd(kIntake);
    const __m128d three = _mm_set1_pd(3.0);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d minusOne = _mm_set1_pd(-1.0);
    const __m128d fullScale = _mm_set1_pd(kFullScale);
    const __m128d outputScale = _mm_set1_pd(kSampleOutputScale);
    const __m128d level = _mm_set1_pd(s.level);
    const __m128d swellNow = _mm_set1_pd(swell[0]);
    const __m128d envelopeNow = _mm_set1_pd(envelope[0]);
    for (int f = 0; f < count; f += 2) {
        const __m128d v0 = _mm_load_pd(x + f);
        const __m128d m = _mm_add_pd(_mm_mul_pd(decay, _mm_load_pd(carry + f)), _mm_mul_pd(intake, v0));
        _mm_store_pd(carry + f, m);
        __m128d v = _mm_add_pd(v0, _mm_mul_pd(three, m));
        v = _mm_max_pd(_mm_min_pd(v, one), minusOne);
        __m128d o = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_mul_pd(fullScale, v)));
        if (kFactorsPerFrame) {
            o = _mm_mul_pd(o, _mm_load_pd(swell + f));
            o = _mm_mul_pd(o, _mm_load_pd(envelope + f));
        } else {
            o = _mm_mul_pd(o, swellNow);
            o = _mm_mul_pd(o, envelopeNow);
        }
        _mm_store_pd(out + f, _mm_mul_pd(_mm_mul_pd(o, level), outputScale));
    }
}

}  // namespace

void runBoost(RunBuffers& b, int count, double& cap)
{
    const int n = b.slotCount;
    // The memory at the start of every frame, two frames to a step of the
    // chain: m(f + 2) = D^2 m(f) + (D s(f) + s(f + 1)).
    const double frameDecay = kPowers.of[n];
    const double twoFrameDecay = kPowers.of[2 * n];
    double c = cap;
    for (int f = 0; f < count; f += 2) {
        const double s0 = b.frameSum[f];
        const double s1 = b.frameSum[f + 1];
        b.carry[f] = c;
        b.carry[f + 1] = frameDecay * c + s0;
        c = twoFrameDecay * c + (frameDecay * s0 + s1);
    }
    cap = (count & 1) != 0 ? frameDecay * b.carry[count - 1] + b.frameSum[count - 1] : c;

    // From each frame's start the voices one after another: voice by voice
    // over all frames.
    for (int j = 0; j < n; ++j) {
        if (b.slots[j].gainMask == kConstant)
            runSlot<false>(b, j, count);
        else
            runSlot<true>(b, j, count);
    }
}

}  // namespace boostscan

void boostScan(RunBuffers& b, int count, double& cap)
{
    boostscan::clearFrameSums(b, count);
    for (int j = 0; j < b.slotCount; ++j)
        boostscan::takeInputs(b, j, count);
    boostscan::runBoost(b, count, cap);
}
