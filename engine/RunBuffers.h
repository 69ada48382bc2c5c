#pragma once
// Scratch of the run renderer: each voice's output over a run of frames,
// and for filtered voices what goes into and after the shared bass boost.
// Audio thread only.

#include "engine/EngineConfig.h"

#include <cstdint>

// The longest run of frames rendered at once: its buffers stay in the
// first-level cache.
constexpr int kMaxRunFrames = 128;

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

// What a filtered voice leaves for the filter-and-boost stage at one frame:
// the filter's input, its design (b1 is 2 b0, b2 is b0), the swell and
// envelope factors that follow the boost, and whether the frame goes
// through the filter and the boost at all.
struct FilteredFrame {
    double input;
    double b0, a1, a2;
    double swell, envelope;
    double output;  // after the boost
    uint8_t boosted;
};

struct RunBuffers {
    alignas(16) double out[kNumVoices][kMaxRunFrames];
    // Frame by frame, then filtered voice by filtered voice: the order in
    // which the boost stage reads them.
    FilteredFrame filtered[kMaxRunFrames][kNumVoices];
    // The filtered voices' biquad inputs and outputs of the last two frames
    // (in1, in2, out1, out2) over the run, by filtered slot. These live here
    // rather than on the stack, whose place (and so whether its addresses
    // alias the frames' and stall the loads) changes from process to process.
    double biquadState[4][kNumVoices];
    // Which voice each filtered slot holds, and its level.
    int filteredVoice[kNumVoices];
    double filteredLevel[kNumVoices];
};
