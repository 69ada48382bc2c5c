#pragma once
// A voice's filter and fade state: a two-pole low-pass whose cutoff glides
// down while the note rings, and the process-wide bass boost after it.
//
// attack, loFq and hiFq are parameters: written by parameter changes on any
// thread, read by the audio thread. Everything else is the audio thread's.
// The filter runs in double precision: in single precision it is unstable
// near its 3 Hz floor at high sample rates.

#include "engine/Relaxed.h"

namespace voiceformula {
struct FilterDesign;
}

class NoteShaper {
public:
    Relaxed<float> attack;  // start cutoff and glide speed above 280 Hz
    Relaxed<float> loFq;    // glide speed below 150 Hz
    Relaxed<float> hiFq;    // glide speed from 150 to 280 Hz
    double filterK = 0.0;
    double damping = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double inPrev1 = 0.0, inPrev2 = 0.0;
    double outPrev1 = 0.0, outPrev2 = 0.0;
    double cutoff = 0.0;        // Hz
    double releaseStart = 0.0;  // where the release or legato entry began

    // Audio thread: records the release start; withFilter restarts the filter.
    void initNoteShaper(float sampleRate, double releaseStart, double unused, bool withFilter);
    // Audio thread: restarts the filter at the cutoff the Attack value gives.
    void resetFadingFilter(double unused, double sampleRate);
    // Audio thread: filter coefficients for cutoff c (Hz) at sampleRate.
    void designFilter(double c, double sampleRate);
    // Audio thread: the same design from x = c x 0.5 pi / sampleRate.
    void designWarped(double x);
    // Audio thread: keeps a design made elsewhere.
    void storeDesign(const voiceformula::FilterDesign& design);
    // Audio thread (any engine): bass boost and clip to [-1, 1] of x in full
    // scale units. Its one state value is shared by the whole process.
    static double BassBoosta(double x);
    // Audio thread (tests too): the boost's shared memory, for a renderer
    // that keeps it in a register over a run of frames.
    static double boostMemory();
    static void setBoostMemory(double cap);
};
