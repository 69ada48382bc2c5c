#include "engine/NoteShaper.h"

#include <atomic>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kFilterDamping = 1.4;
// The cutoff a note starts from: 2 kHz at Attack 0, 12 kHz at Attack 1.
constexpr double kStartCutoffBase = 2000.0;
constexpr double kStartCutoffSpan = 10000.0;

// Bass boost: a one-pole low shelf whose memory leaks slowly (600 of every
// 601 parts stay), added back three times over, then hard-clipped.
constexpr double kBoostSelectivity = 600.0;
constexpr double kBoostGain1 = 1.0 / 601.0;
constexpr double kBoostGain2 = 1.0;
constexpr double kBoostRatio = 3.0;
// Far beyond anything a voice sends (full scale is 1); the output clips at
// 1 anyway, and the bound keeps 600 x cap from overflowing.
constexpr double kBoostInputLimit = 1.0e6;

// The boost's memory is one value for the whole process: every voice of
// every engine feeds it. Each access is atomic so that audio threads of two
// instances never tear it; relaxed, since nothing else is ordered by it.
std::atomic<double> boostCap{0.0};

}  // namespace

void NoteShaper::initNoteShaper(float sampleRate, double start, double, bool withFilter)
{
    releaseStart = start;
    if (withFilter)
        resetFadingFilter(0.0, sampleRate);
}

void NoteShaper::resetFadingFilter(double, double sampleRate)
{
    cutoff = double(float(attack)) * kStartCutoffSpan + kStartCutoffBase;
    designFilter(cutoff, sampleRate);
    inPrev1 = inPrev2 = 0.0;
    outPrev1 = outPrev2 = 0.0;
}

void NoteShaper::designFilter(double c, double sampleRate)
{
    designWarped(c * 0.5 * kPi / sampleRate);
}

void NoteShaper::designWarped(double x)
{
    // A two-pole Butterworth-like low-pass by the bilinear transform, with a
    // cheap arc tangent A in place of the warp's trigonometry: it runs at
    // every frame of a filtered voice. With K = 1/A every coefficient shares
    // the denominator A (A^2 + 1.4 A + 1), so one division serves them all;
    // in double precision the poles stay inside the unit circle even at a
    // 3 Hz cutoff and 192 kHz.
    const double ax = std::fabs(x);
    const double a = x * kQuarterPi - x * (ax - 1.0) * (0.2447 + 0.0663 * ax);
    const double aa = a * a;
    const double q = aa + kFilterDamping * a + 1.0;
    const double inv = 1.0 / (a * q);
    const double d = a * inv;  // 1 / (K^2 + 1.4 K + 1), over K^2
    filterK = q * inv;
    damping = kFilterDamping;
    b0 = aa * d;
    b1 = 2.0 * b0;
    b2 = b0;
    a1 = 2.0 * (aa - 1.0) * d;
    a2 = (aa - kFilterDamping * a + 1.0) * d;
}

double NoteShaper::BassBoosta(double x)
{
    // A value that is not a number or infinite would poison the shared memory
    // for every voice in the process for good; it counts as silence.
    if (!std::isfinite(x))
        x = 0.0;
    else if (x > kBoostInputLimit)
        x = kBoostInputLimit;
    else if (x < -kBoostInputLimit)
        x = -kBoostInputLimit;
    double cap = boostCap.load(std::memory_order_relaxed);
    if (!std::isfinite(cap))
        cap = 0.0;
    cap = (x + kBoostSelectivity * cap) * kBoostGain1;
    boostCap.store(cap, std::memory_order_relaxed);
    const double v = (x + kBoostRatio * cap) * kBoostGain2;
    if (v > 1.0)
        return 1.0;
    if (v <= -1.0)
        return -1.0;
    return v;
}
