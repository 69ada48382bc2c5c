#pragma once
// The output chain after the voice mix: a 3-band equaliser, a drive stage
// and a feedback echo. Audio thread: frame by frame, or stage by stage over
// a run of frames; both give the same bits, from the same formulas below.

#include "engine/EqHolder.h"
#include "engine/WideLanes.h"
#include "plugin/DriveWide.h"
#include "plugin/DriveMathLanes.h"
#include "plugin/cwaveguide.h"

#include <cmath>
#include <cstdint>

// The settled drive works through this many frames at a time.
constexpr int kDriveStretch = 64;
static_assert(kDriveStretch <= drivemath::pair::kSineStretch, "the sines of a stretch go at once");
// Drive is off up to this amount (parameter Gain). Compared as the float the
// parameter is, so that a Gain of exactly 0.001 leaves the drive off.
constexpr float kDriveThreshold = 0.001f;
// Echo: the delay is this many frames at parameter 1; each repeat is
// kEchoFeedback of the one before.
constexpr float kEchoMaxDelayFrames = 2800.0f;
constexpr double kEchoFeedback = 0.32;

// Splits s at 1000 Hz and 2600 Hz and mixes the bands by their gains.
double equalise(EqHolder& eq, double s);
// Soft saturation by amount gain (0..1); the caller skips it for gain at or
// below kDriveThreshold and for q == 0.
double drive(EqHolder& eq, double gain, double q);
// Adds the echo read amount (0..1, clamped) of the ring back, and feeds it.
double echo(cwaveguide& line, double amount, double q);

// The same over count frames of q, in place. driveRun passes frames that
// are exactly 0 unchanged; the caller skips it at or below kDriveThreshold.
void equaliseRun(EqHolder& eq, double* q, int count);
void driveRun(EqHolder& eq, double gain, double* q, int count);
void echoRun(cwaveguide& line, double amount, double* q, int count);

// The chain's frames at 1/32768 as the floats both outputs get (either may
// be null).
constexpr double kOutputScale = 1.0 / 32768.0;
void writeOutputs(const double* q, int count, float* left, float* right);
// Zeros to both outputs of a block; the array or either channel may be null.
void silenceOutputs(float** outputs, int frames);

// Once per rendered block, after its last frame: a stage whose state is no
// longer finite starts again from silence. echoedFrames is how many frames
// the echo ran in the block (0 when it was off).
void restartNonFiniteStages(EqHolder& eq, cwaveguide& line, int32_t echoedFrames);

namespace outputchain {

// The equaliser's state, held in registers over a run.
struct Equaliser {
    explicit Equaliser(const EqHolder& holder)
    {
        const EqState& eq = *holder.eqState;
        lf = eq.lowFreq;
        hf = eq.highFreq;
        vsa = holder.denormalOffset;
        p0 = eq.lowPoles[0], p1 = eq.lowPoles[1], p2 = eq.lowPoles[2], p3 = eq.lowPoles[3];
        q0 = eq.highPoles[0], q1 = eq.highPoles[1], q2 = eq.highPoles[2], q3 = eq.highPoles[3];
        h0 = eq.history[0], h1 = eq.history[1], h2 = eq.history[2];
        lowGain = eq.lowGain;
        midGain = eq.midGain;
        highGain = eq.highGain;
    }
    void storeTo(EqHolder& holder) const
    {
        EqState& eq = *holder.eqState;
        eq.lowPoles[0] = p0, eq.lowPoles[1] = p1, eq.lowPoles[2] = p2, eq.lowPoles[3] = p3;
        eq.highPoles[0] = q0, eq.highPoles[1] = q1, eq.highPoles[2] = q2, eq.highPoles[3] = q3;
        eq.history[0] = h0, eq.history[1] = h1, eq.history[2] = h2;
    }

    double frame(double s)
    {
        p0 += lf * (s - p0) + vsa;
        p1 += lf * (p0 - p1);
        p2 += lf * (p1 - p2);
        p3 += lf * (p2 - p3);
        const double l = p3;
        q0 += hf * (s - q0) + vsa;
        q1 += hf * (q0 - q1);
        q2 += hf * (q1 - q2);
        q3 += hf * (q2 - q3);
        // Bands from the input three frames back, to line up with the poles.
        const double d = h2;
        const double h = d - q3;
        const double m = d - (l + h);
        h2 = h1;
        h1 = h0;
        h0 = s;
        return l * lowGain + m * midGain + h * highGain;
    }

    double lf, hf, vsa;
    double p0, p1, p2, p3;
    double q0, q1, q2, q3;
    double h0, h1, h2;
    double lowGain, midGain, highGain;
};

// The equaliser with its low and high splits side by side, in the two lanes
// of a register (low, high): Equaliser::frame's arithmetic lane by lane,
// and both chains of poles stay in registers.
struct EqualiserLanes {
    explicit EqualiserLanes(const Equaliser& eq)
        : coefficient(_mm_set_pd(eq.hf, eq.lf)),
          offset(_mm_set1_pd(eq.vsa)),
          pole0(_mm_set_pd(eq.q0, eq.p0)),
          pole1(_mm_set_pd(eq.q1, eq.p1)),
          pole2(_mm_set_pd(eq.q2, eq.p2)),
          pole3(_mm_set_pd(eq.q3, eq.p3)),
          h0(eq.h0),
          h1(eq.h1),
          h2(eq.h2),
          lowGain(eq.lowGain),
          midGain(eq.midGain),
          highGain(eq.highGain)
    {
    }
    void storeTo(Equaliser& eq) const
    {
        alignas(16) double lanes[2];
        _mm_store_pd(lanes, pole0);
        eq.p0 = lanes[0], eq.q0 = lanes[1];
        _mm_store_pd(lanes, pole1);
        eq.p1 = lanes[0], eq.q1 = lanes[1];
        _mm_store_pd(lanes, pole2);
        eq.p2 = lanes[0], eq.q2 = lanes[1];
        _mm_store_pd(lanes, pole3);
        eq.p3 = lanes[0], eq.q3 = lanes[1];
        eq.h0 = h0, eq.h1 = h1, eq.h2 = h2;
    }

    double frame(double s)
    {
        const __m128d in = _mm_set1_pd(s);
        pole0 = _mm_add_pd(pole0, _mm_add_pd(_mm_mul_pd(coefficient, _mm_sub_pd(in, pole0)), offset));
        pole1 = _mm_add_pd(pole1, _mm_mul_pd(coefficient, _mm_sub_pd(pole0, pole1)));
        pole2 = _mm_add_pd(pole2, _mm_mul_pd(coefficient, _mm_sub_pd(pole1, pole2)));
        pole3 = _mm_add_pd(pole3, _mm_mul_pd(coefficient, _mm_sub_pd(pole2, pole3)));
        const double l = _mm_cvtsd_f64(pole3);
        const double d = h2;
        const double h = d - _mm_cvtsd_f64(_mm_unpackhi_pd(pole3, pole3));
        const double m = d - (l + h);
        h2 = h1;
        h1 = h0;
        h0 = s;
        return l * lowGain + m * midGain + h * highGain;
    }

    __m128d coefficient, offset;
    __m128d pole0, pole1, pole2, pole3;
    double h0, h1, h2;
    double lowGain, midGain, highGain;
};

// The drive's curve and its arc tangent: they settle on a fixed point
// within a few frames, and from then on stay as they are.
struct Drive {
    explicit Drive(const EqHolder& holder)
        : curve(holder.driveCurve), curveAtan(holder.driveCurveAtan), settled(holder.driveSettled)
    {
    }
    void storeTo(EqHolder& holder) const
    {
        holder.driveCurve = curve;
        holder.driveCurveAtan = curveAtan;
        holder.driveSettled = settled;
    }

    // The sine's phase in radians per unit of signal.
    static constexpr double kSineScale = drivemath::pair::kDriveSineScale;

    double frame(double gain, double q)
    {
        if (!settled) {
            const double next = std::pow(10.0, 5.0 * curve * curve) - 1.0 + 0.0009;
            settled = next == curve;
            curve = next;
            curveAtan = drivemath::driveAtan(curve);
        }
        const double a = drivemath::driveAtan(q * curve) / curveAtan;
        const float u = float(drivemath::driveSin(kSineScale * q));
        // The first terms of the arcsine series: a rounder top than the sine.
        const double u2 = double(u) * double(u);
        const double u3 = double(u) * u2;
        const double u5 = u3 * u2;
        const double u7 = u5 * u2;
        const double u9 = u7 * u2;
        const double s = double(u) + u3 * double(0.16666667f) + u5 * double(0.075f) + u7 * double(0.04464286f) +
                         u9 * double(0.030381944f);
        return q * (1.0 - gain) + gain * (0.9 * a + 0.5 * s) * 4.5;
    }

    // Frames of q that are exactly 0 pass unchanged.
    void run(double gain, double* q, int count)
    {
        int i = 0;
        for (; i < count && !settled; ++i)
            if (q[i] != 0.0)
                q[i] = frame(gain, q[i]);
        // Settled: two frames at a time, the same arithmetic lane by lane,
        // in passes over a stretch of frames: each function's chain of
        // operations is long, and a pass lets the frames overlap.
        while (i + 1 < count) {
            const int n = count - i < kDriveStretch ? count - i : kDriveStretch;
            runSettled(gain, q + i, n & ~1);
            i += n & ~1;
        }
        for (; i < count; ++i)
            if (q[i] != 0.0)
                q[i] = frame(gain, q[i]);
    }

    // Settled, over an even number of frames (at most kDriveStretch): four
    // lanes at a time where the processor can, else two.
    void runSettled(double gain, double* q, int count) const
    {
        if (widelanes::available())
            drivewide::settledDrive(curve, curveAtan, gain, q, count);
        else
            drivemath::pair::settledDriveOf<__m128d>(curve, curveAtan, gain, q, count);
    }

    double curve, curveAtan;
    bool settled;
};

// One frame of the echo at ring position w, read pos back (0..2800 frames).
inline double echoFrame(float* buffer, int32_t& w, double delay, double q)
{
    double h = double(w) - delay;
    if (h < 0.0)
        h += kEchoRingLength;
    const int32_t n = int32_t(h);
    const double f = double(float(h)) - double(n);
    // n is 0..9999: only the outer neighbours can wrap.
    const double ym1 = double(buffer[n == 0 ? kEchoRingLength - 1 : n - 1]);
    const double y0 = double(buffer[n]);
    const double y1 = double(buffer[n + 1 < kEchoRingLength ? n + 1 : n + 1 - kEchoRingLength]);
    const double y2 = double(buffer[n + 2 < kEchoRingLength ? n + 2 : n + 2 - kEchoRingLength]);
    // 4-point cubic Hermite between y0 and y1.
    const double y =
        y0 + f * ((y1 - ym1) * 0.5 + f * ((ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2) + f * ((y2 - ym1) * 0.5 + (y0 - y1) * 1.5)));
    const double out = y + double(float(q));
    buffer[w] = float(kEchoFeedback * out);
    w = w + 1 < kEchoRingLength ? w + 1 : 0;
    return out;
}

}  // namespace outputchain
