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

// One voice as the loop reads it: its recording (data[int(p) + 1] there
// for every position p it reaches), the position of its first frame and
// what each frame adds, and its gains, applied in that order.
struct SteadyLane {
    const int16_t* data;
    double position;
    double step;
    double swellGain;  // half x swell
    double envelopeGain;
    double level;
};

// The count frames of a and b, as runSteadyPair renders them: sinkA gets
// (sinkA + a) + b when add, else sinkA a and sinkB b; each out is
// (((interpolated x swell) x envelope) x level) x scale. Leaves in each
// lane's position that of the frame after the last.
void steadyPairFrames(SteadyLane& a, SteadyLane& b, int count, double scale, double* sinkA, double* sinkB, bool add);
// The same for one voice into sink (added when add).
void steadyFrames(SteadyLane& v, int count, double scale, double* sink, bool add);
// The interpolated frames of v times factor into out (the gains unused).
void steadyReadFrames(SteadyLane& v, int count, double factor, double* out);

}  // namespace wide

}  // namespace runvoice
