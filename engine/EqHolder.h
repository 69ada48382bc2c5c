#pragma once
// State of the output chain's 3-band equaliser and drive.
// The gains are written by parameter changes (any thread) and read by the
// audio thread; everything else belongs to the audio thread.

#include "engine/Relaxed.h"

struct EqState {
    double lowFreq = 0.0;   // 2 sin(pi 1000 / rate)
    double lowPoles[4] = {};
    double highFreq = 0.0;  // 2 sin(pi 2600 / rate)
    double highPoles[4] = {};
    double history[3] = {};  // last three inputs, newest first
    Relaxed<double> lowGain{1.0};
    Relaxed<double> midGain{1.0};
    Relaxed<double> highGain{1.0};
};

struct EqHolder {
    EqHolder() : eqState(new EqState) {}
    ~EqHolder() { delete eqState; }
    EqHolder(const EqHolder&) = delete;
    EqHolder& operator=(const EqHolder&) = delete;

    double driveCurve = 0.0;
    double denormalOffset = 1.0 / 4294967295.0;
    EqState* eqState;
    // The drive curve settles on a fixed point within a few frames; from
    // then on its next value and arc tangent are known (audio thread).
    bool driveSettled = false;
    double driveCurveAtan = 0.0;
};
