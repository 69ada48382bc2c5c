#pragma once
// The second half of a run of the filtered voices: their low-pass biquads,
// the bass boost whose one memory every filtered voice of the process
// feeds (frame by frame, voice by voice), then each voice's swell,
// envelope and level. Audio thread.

#include "engine/RunBuffers.h"

// Frames [0, count) of the run's filter slots, as the voices left them in
// run (inputs, designs, factors, memories): each slot's output goes to
// run.out[slot.voice], and its biquad memory back into the slot. cap is the
// boost's memory, finite, carried in and out.
void filterAndBoost(RunBuffers& run, int count, double& cap);
