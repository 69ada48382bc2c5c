#include "engine/BoostScan.h"

#include "engine/VoiceFormulas.h"

#include <emmintrin.h>

using namespace voiceformula;
using boostscan::kDecay;
using boostscan::kIntake;
using boostscan::kPowers;

void boostScan(RunBuffers& b, int count, double& cap)
{
    const int n = b.slotCount;
    // Two frames at a time: an odd run gets one silent frame more, which
    // goes nowhere.
    const int even = count + (count & 1);
    const __m128d toUnit = _mm_set1_pd(1.0 / kFullScale);
    const __m128d limit = _mm_set1_pd(kBoostInputLimit);
    const __m128d minusLimit = _mm_set1_pd(-kBoostInputLimit);

    // 1. Each frame's inputs as the boost takes them, and what they add to
    // the memory over the frame: the input of voice j stays in it through
    // the n - 1 - j voices after it.
    for (int f = 0; f < even; f += 2)
        _mm_store_pd(b.frameSum + f, _mm_setzero_pd());
    for (int j = 0; j < n; ++j) {
        double* x = b.filterOutput(j);
        if ((count & 1) != 0)
            x[count] = 0.0;
        const __m128d weight = _mm_set1_pd(kPowers.of[n - 1 - j] * kIntake);
        for (int f = 0; f < even; f += 2) {
            // y / 32768, held inside the input limit (every value is finite here).
            __m128d v = _mm_mul_pd(_mm_load_pd(x + f), toUnit);
            v = _mm_min_pd(_mm_max_pd(v, minusLimit), limit);
            _mm_store_pd(x + f, v);
            _mm_store_pd(b.frameSum + f, _mm_add_pd(_mm_load_pd(b.frameSum + f), _mm_mul_pd(weight, v)));
        }
    }

    // 2. The memory at the start of every frame: one multiply and add each.
    const double frameDecay = kPowers.of[n];
    double c = cap;
    for (int f = 0; f < even; ++f) {
        b.carry[f] = c;
        c = frameDecay * c + b.frameSum[f];
        if (f + 1 == count)
            cap = c;
    }

    // 3. From each frame's start the voices one after another: voice by
    // voice over all frames, the memory of every frame carried in carry.
    const __m128d decay = _mm_set1_pd(kDecay);
    const __m128d intake = _mm_set1_pd(kIntake);
    const __m128d three = _mm_set1_pd(3.0);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d minusOne = _mm_set1_pd(-1.0);
    const __m128d fullScale = _mm_set1_pd(kFullScale);
    const __m128d outputScale = _mm_set1_pd(kSampleOutputScale);
    for (int j = 0; j < n; ++j) {
        const FilterSlot& s = b.slots[j];
        const double* x = b.filterOutput(j);
        const double* swell = b.swell[j];
        const double* envelope = b.envelope[j];
        const int gainMask = s.gainMask;
        const __m128d level = _mm_set1_pd(s.level);
        double* out = b.out[s.voice];
        for (int f = 0; f < even; f += 2) {
            const __m128d v0 = _mm_load_pd(x + f);
            const __m128d m = _mm_add_pd(_mm_mul_pd(decay, _mm_load_pd(b.carry + f)), _mm_mul_pd(intake, v0));
            _mm_store_pd(b.carry + f, m);
            __m128d v = _mm_add_pd(v0, _mm_mul_pd(three, m));
            v = _mm_max_pd(_mm_min_pd(v, one), minusOne);
            __m128d o = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_mul_pd(fullScale, v)));
            const int g = f & gainMask;
            o = _mm_mul_pd(o, _mm_load_pd(swell + g));
            o = _mm_mul_pd(o, _mm_load_pd(envelope + g));
            _mm_store_pd(out + f, _mm_mul_pd(_mm_mul_pd(o, level), outputScale));
        }
    }
}
