#pragma once
// Scratch of the run renderer: each voice's output over a run of frames,
// and for the filtered voices what goes into their filters and the shared
// bass boost. Audio thread only.

#include "engine/EngineConfig.h"

#include <cstdint>

// The longest run of frames rendered at once: long enough that what each
// run works out once (plans, designs, the boost's frame chain) costs little
// beside its frames, short enough that its buffers stay in the second-level
// cache.
constexpr int kMaxRunFrames = 256;

// What a run renders with, worked out once per run.
struct RunConstants {
    float sampleRate;
    double step;          // source frames per output frame (envelopes, swell, start delays)
    double warp;          // 0.5 pi / rate: the filter's frequency scale
    double ratio;         // the engine's sampleRateRatio: the position's step
    double releaseScale;  // 0.6 x Release
    double dynamics;
    double bend;          // pitch bend, added to the rate
    double timerStep;     // a slide controller's timer step
};

// Frames index a filtered voice's designs as f & designMask, and its swell
// and envelope factors as f & gainMask: kEveryFrame, or kAlternating for
// the two designs of a cutoff at its floor (frames 0, 2, 4 ... use [0]),
// or kConstant for factors that hold over the run (both at [0] and [1]).
constexpr int kEveryFrame = -1;
constexpr int kAlternating = 1;
constexpr int kConstant = 0;

// One filtered voice of the run, in voice order.
struct FilterSlot {
    int voice;
    double level;      // as the run began: a freed voice reads 0 afterwards
    int designMask;
    int gainMask;
    bool boostedThroughout;  // every frame goes through the filter and the boost
    // The biquad's memory: last two inputs, last two outputs; the stage
    // takes it at the start of the run and leaves it at the end.
    double in1, in2, out1, out2;
};

// Rows of a filtered voice's frames leave two frames in front: the filter's
// memory of the run before (frame -1 and -2).
constexpr int kRowLead = 2;
constexpr int kRowLength = kRowLead + kMaxRunFrames + 2;
constexpr int kFilterPairs = (kNumVoices + 1) / 2;
// A steady voice's run reads up to this many samples (a step of up to 8).
constexpr int kSpanSamples = 8 * kMaxRunFrames + 16;

// Aligned to a cache line, and so to the 16 bytes that SSE2 loads need:
// an alignment beyond the default makes every new of its owner ask for it
// (the 32-bit Windows heap gives only 8 bytes otherwise).
struct alignas(64) RunBuffers {
    alignas(16) double out[kNumVoices][kMaxRunFrames];

    // By filtered slot (one spare row pads an odd slot out to a pair):
    // the filter's input, its output (then the boost's input), the designs
    // (b1 is 2 b0, b2 is b0) and the factors after the boost.
    alignas(16) double input[kNumVoices + 1][kRowLength];
    alignas(16) double filtered[kNumVoices + 1][kRowLength];
    alignas(16) double b0[kNumVoices + 1][kMaxRunFrames + 2];
    alignas(16) double a1[kNumVoices + 1][kMaxRunFrames + 2];
    alignas(16) double a2[kNumVoices + 1][kMaxRunFrames + 2];
    alignas(16) double swell[kNumVoices][kMaxRunFrames + 2];
    alignas(16) double envelope[kNumVoices][kMaxRunFrames + 2];
    uint8_t boosted[kNumVoices][kMaxRunFrames];  // frames that take the filter and the boost
    // Steady filtered voices two by two, in the two lanes of a register:
    // the feed-forward halves, the designs' feedback coefficients (every
    // frame, or the two of a pair of cutoffs at their floors) and the
    // biquads' outputs.
    alignas(16) double pairFeed[kFilterPairs][kMaxRunFrames + 2][2];
    alignas(16) double pairA1[kFilterPairs][kMaxRunFrames + 2][2];
    alignas(16) double pairA2[kFilterPairs][kMaxRunFrames + 2][2];
    alignas(16) double pairOut[kFilterPairs][kRowLead + kMaxRunFrames + 2][2];  // frame f at [kRowLead + f]
    // The boost's memory at the start of each frame, and what each frame
    // adds to it (the boost stage's scan).
    alignas(16) double carry[kMaxRunFrames + 2];
    alignas(16) double frameSum[kMaxRunFrames + 2];

    // Stretches of recordings as doubles, for steady voices one or two at a time.
    alignas(16) double span[2][kSpanSamples];

    FilterSlot slots[kNumVoices];
    int slotCount = 0;

    // Frame f of slot s; [-1] and [-2] hold the filter's memory.
    double* filterInput(int s) { return input[s] + kRowLead; }
    double* filterOutput(int s) { return filtered[s] + kRowLead; }
};
