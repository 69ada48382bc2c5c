#pragma once
// The shared bass boost over a run in a parallel form. Its memory follows
// cap' = (x + 600 cap) / 601 through every filtered voice, frame by frame
// and voice by voice: one chain of a multiply, an add and a multiply per
// voice and frame, which no reordering of the same operations shortens.
// As a linear recurrence, cap' = kDecay cap + kIntake x, it can be taken a
// frame at a time instead: what a frame's voices add to the memory is a
// weighted sum of their inputs (with powers of kDecay), the memory at the
// start of each frame follows from one multiply and add per frame, and
// from there the voices of all frames run side by side. The results differ
// from the voice-by-voice order by rounding only (below 1e-12 of full
// scale), far under one step of 16-bit output. Audio thread.

#include "engine/EngineConfig.h"
#include "engine/RunBuffers.h"
#include "engine/VoiceFormulas.h"

#include <emmintrin.h>

namespace boostscan {

constexpr double kIntake = 1.0 / 601.0;
constexpr double kDecay = 600.0 * kIntake;

// kDecay to the powers 0 .. kMaxPower, worked out in extended precision.
constexpr int kMaxPower = 2 * kNumVoices;
struct Powers {
    double of[kMaxPower + 1];
};
constexpr Powers makePowers()
{
    Powers p{};
    long double q = 1.0L;
    for (int k = 0; k <= kMaxPower; ++k) {
        p.of[k] = double(q);
        q *= (long double)kDecay;
    }
    return p;
}
constexpr Powers kPowers = makePowers();

}  // namespace boostscan

// The boost over frames [0, count) of every filter slot of run, whose
// frames must all go through it (boostedThroughout), then the swell,
// envelope and level: each slot's output in run.out[slot.voice]. Reads the
// slots' filter outputs (and overwrites them); cap is the boost's memory,
// finite, carried in and out.
void boostScan(RunBuffers& run, int count, double& cap);

// boostScan in its steps, for a caller that has the filter outputs at hand
// as they come: first the frame sums cleared, then every slot's outputs
// taken in (as boostTakeInputs does, in any order of slots), then the run.
namespace boostscan {

// y / 32768 held inside the boost's input limit, for finite y.
inline __m128d inputOf(__m128d y)
{
    using namespace voiceformula;
    const __m128d unit = _mm_mul_pd(y, _mm_set1_pd(1.0 / kFullScale));
    return _mm_min_pd(_mm_max_pd(unit, _mm_set1_pd(-kBoostInputLimit)), _mm_set1_pd(kBoostInputLimit));
}

// What the input of slot j of n stays in the memory as over its frame.
inline double weightOf(int j, int n)
{
    return kPowers.of[n - 1 - j] * kIntake;
}

void clearFrameSums(RunBuffers& run, int count);
// Slot j's filter outputs, turned into the boost's inputs in place.
void takeInputs(RunBuffers& run, int j, int count);
void runBoost(RunBuffers& run, int count, double& cap);

}  // namespace boostscan
