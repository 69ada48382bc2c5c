#pragma once
// Steady voices four frames at a time, on processors with AVX:
// the same operations as the two-frame form, lane by lane, so the same
// bits. Built on its own with AVX allowed, and only entered when
// widelanes::available(); so it takes plain numbers and pointers, and
// shares no inline code with the rest of the engine.
// Audio thread.

#include <cstdint>

namespace runvoice {

namespace wide {

// One voice as the loop reads it: its recording's span converted to
// doubles (samples[i - first] is sample i), the position of its first
// frame and what each frame adds, and its gains, applied in that order.
struct SteadyLane {
    const double* samples;
    int32_t first;
    double position;
    double step;
    double swellGain;  // half x swell
    double envelopeGain;
    double level;
};

// The first (count & ~3) frames of a and b, as runSteadyPair renders them:
// sinkA gets (sinkA + a) + b when add, else sinkA a and sinkB b; each out
// is (((interpolated x swell) x envelope) x level) x scale. Leaves in each
// lane's position that of the first frame not rendered, and returns how
// many were.
int steadyPairFrames(SteadyLane& a, SteadyLane& b, int count, double scale, double* sinkA, double* sinkB, bool add);

// The same for one voice into sink (added when add).
int steadyFrames(SteadyLane& v, int count, double scale, double* sink, bool add);
// The first (count & ~3) interpolated frames of v times factor into out
// (the gains unused); as steadyPairFrames for the position.
int steadyReadFrames(SteadyLane& v, int count, double factor, double* out);

}  // namespace wide

}  // namespace runvoice
