#pragma once
// The per-frame formulas of a voice, shared by the frame-at-a-time renderers
// and the run renderer so that both compute the same bits: every expression
// here is written once, in its one order. Audio thread.

#include "engine/EngineConfig.h"
#include "engine/Voice.h"

#include <cmath>

namespace voiceformula {

constexpr double kPi = 3.141592653589793;
constexpr double kFullScale = 32768.0;
// Sample voices: 1.8 x level / 120 at the end.
constexpr double kSampleOutputScale = 1.8 / 120.0;
constexpr double kLevelUnity = 120.0;
// A level at or above this plays at once; softer notes swell in.
constexpr double kSwellLevel = 100.0;
constexpr double kEnvelopeEnd = 0.01;  // gain at which a release is over
constexpr double kAttackPerLevel = 0.25;

// A table position, kept inside its table: a silent slide controller at a
// high rate moves its attack backwards, and a position that is not a number
// starts the table afresh.
inline double clampPosition(double pos, int last)
{
    if (!(pos >= 0.0))
        return 0.0;
    return pos > double(last) ? double(last) : pos;
}

// The filtered solo mode and the odd chord articulations play through the
// gliding low-pass.
inline bool isFilteredVoice(const Voice& v)
{
    return v.kind == kKindFilteredSolo || v.chordArticulation == 1 || v.chordArticulation == 3 ||
           v.chordArticulation == 5;
}

// The two-pole low-pass from x = cutoff x 0.5 pi / rate.
struct FilterDesign {
    double k, b0, b1, b2, a1, a2;
};

inline FilterDesign designFromWarp(double x)
{
    // A two-pole Butterworth-like low-pass by the bilinear transform, with a
    // cheap arc tangent A in place of the warp's trigonometry: it runs at
    // every frame of a filtered voice. With K = 1/A every coefficient shares
    // the denominator A (A^2 + 1.4 A + 1), so one division serves them all;
    // in double precision the poles stay inside the unit circle even at a
    // 3 Hz cutoff and 192 kHz.
    constexpr double kQuarterPi = 0.7853981633974483;
    constexpr double kDamping = 1.4;
    const double ax = std::fabs(x);
    const double a = x * kQuarterPi - x * (ax - 1.0) * (0.2447 + 0.0663 * ax);
    const double aa = a * a;
    const double q = aa + kDamping * a + 1.0;
    const double inv = 1.0 / (a * q);
    const double d = a * inv;  // 1 / (K^2 + 1.4 K + 1), over K^2
    FilterDesign f;
    f.k = q * inv;
    f.b0 = aa * d;
    f.b1 = 2.0 * f.b0;
    f.b2 = f.b0;
    f.a1 = 2.0 * (aa - 1.0) * d;
    f.a2 = (aa - kDamping * a + 1.0) * d;
    return f;
}

// Cutoff glide: the lower the cutoff, the slower it falls; e is source
// frames per output frame.
inline double glideCutoff(double c, double e, double loFq, double hiFq, double attack)
{
    if (c < 3.0)
        return 3.0;
    if (c < 150.0)
        return c - e * 0.017 * (1.0 - loFq);
    if (c < 280.0)
        return c - e * 0.057 * (1.0 - hiFq);
    return c - e * 0.72 * (1.0 - attack);
}

// The biquad in its two halves, in its one order: the feed-forward sum of
// the inputs, then the feedback of the outputs taken from it. A run computes
// the first half of many frames at once; only the second is a recursion.
inline double biquadFeed(double b0, double b1, double b2, double w, double in1, double in2)
{
    return b0 * w + b1 * in1 + b2 * in2;
}

inline double biquadBack(double feed, double a1, double a2, double out1, double out2)
{
    return feed - a1 * out1 - a2 * out2;
}

inline double biquad(double b0, double b1, double b2, double a1, double a2, double w, double in1, double in2,
                     double out1, double out2)
{
    return biquadBack(biquadFeed(b0, b1, b2, w, in1, in2), a1, a2, out1, out2);
}

// One frame of a filtered voice's biquad on its memory (the last two
// inputs, the last two outputs), which moves on by the frame. A value that
// is not finite would ring on in the voice and reach the shared boost: the
// frame gives 0 instead and the memory starts again from silence.
inline double biquadFrame(double b0, double b1, double b2, double a1, double a2, double w, double& in1, double& in2,
                          double& out1, double& out2)
{
    double y = biquad(b0, b1, b2, a1, a2, w, in1, in2, out1, out2);
    if (!std::isfinite(y)) {
        y = 0.0;
        w = 0.0;
        in1 = in2 = out1 = out2 = 0.0;
    }
    in2 = in1;
    in1 = w;
    out2 = out1;
    out1 = y;
    return y;
}

// The boost's memory as every call finds it: a value that is not finite
// (it never is, with the bounded input below) starts again from 0.
inline double sanitiseBoostMemory(double cap)
{
    return std::isfinite(cap) ? cap : 0.0;
}

// The boost's input is held inside this: far beyond anything a voice sends
// (full scale is 1); the output clips at 1 anyway, and the bound keeps
// 600 x cap from overflowing.
constexpr double kBoostInputLimit = 1.0e6;

// Bass boost: a one-pole low shelf whose memory leaks slowly (600 of every
// 601 parts stay), added back three times over, then hard-clipped to
// [-1, 1]. cap is the memory, shared by every voice of the process, and
// finite (sanitiseBoostMemory).
inline double bassBoostFinite(double x, double& cap)
{
    // A value that is not a number or infinite would poison the shared memory
    // for every voice in the process for good; it counts as silence.
    if (!std::isfinite(x))
        x = 0.0;
    else if (x > kBoostInputLimit)
        x = kBoostInputLimit;
    else if (x < -kBoostInputLimit)
        x = -kBoostInputLimit;
    cap = (x + 600.0 * cap) * (1.0 / 601.0);
    double v = (x + 3.0 * cap) * 1.0;
    // Clipped without a branch: the signal decides it, so a branch would
    // be guessed wrong half the time on a loud note.
    v = v < 1.0 ? v : 1.0;
    return v > -1.0 ? v : -1.0;
}

inline double bassBoost(double x, double& cap)
{
    cap = sanitiseBoostMemory(cap);
    return bassBoostFinite(x, cap);
}

// A filter output y at full scale through the boost, back at full scale.
inline double boostFullScale(double y, double& cap)
{
    return double(float(kFullScale * bassBoostFinite(y * (1.0 / kFullScale), cap)));
}

// Envelope table steps: the next position, clamped to its table.
inline double swellStep(double pos, double e, double level, double dynamics)
{
    if (pos < double(kSwellTableSize - 1))
        pos += e * level / (dynamics * 70.0 + 10.0);
    return clampPosition(pos, kSwellTableSize - 1);
}

inline double attackStep(double pos, double e, double level)
{
    if (pos < double(kAttackTableSize - 1))
        pos += e + (level - 1.0) * kAttackPerLevel;
    return clampPosition(pos, kAttackTableSize - 1);
}

inline double fadeInStep(double pos, double e)
{
    if (pos < double(kFadeInTableSize - 1))
        pos += e;
    return clampPosition(pos, kFadeInTableSize - 1);
}

// r is 0 for a hammer-on (it lets go at the fastest release), else
// 0.6 x Release.
inline double releaseStep(double pos, double e, double r)
{
    if (pos < double(kReleaseTableSize - 1))
        pos += e * ((0.61 - r) + 0.5);
    return clampPosition(pos, kReleaseTableSize - 1);
}

inline double fastReleaseStep(double pos, double e)
{
    if (pos < double(kFastReleaseTableSize - 1))
        pos += e;
    return clampPosition(pos, kFastReleaseTableSize - 1);
}

// The per-frame move of a sample or palm voice; the bend adds to the rate.
inline double advancePosition(double position, double bend, double rate, double ratio)
{
    return position + (bend + rate) * ratio;
}

// Slide speed: the controller's timer grows by a tenth of a source frame per
// output frame, and one fret lasts (Portam. + 0.2) x 600 of it.
inline double slideThreshold(double portamento)
{
    return (double(float(portamento)) + double(0.2f)) * double(600.0f);
}

inline double slideTimerStep(float sampleRateRatio)
{
    return 0.1 * double(sampleRateRatio);
}

// The release speed the renderers take from the Release parameter.
inline double releaseScaleOf(double release)
{
    return double(0.6f) * double(float(release));
}

// Phase step of a pinch harmonic: its fundamental is an octave below the
// key, 82.4069 Hz at key 52; the bend counts in octaves.
inline double pinchPhaseStep(float sampleRate, int note, double bend)
{
    constexpr double kTwoPi = 6.283185307179586;
    return (kTwoPi / double(sampleRate)) * 82.4069 * std::pow(2.0, double(note - 52) / 12.0 + bend);
}

}  // namespace voiceformula
