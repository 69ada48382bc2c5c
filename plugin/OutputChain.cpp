#include "plugin/OutputChain.h"

#include "engine/EqHolder.h"
#include "plugin/Conversions.h"
#include "plugin/DriveMath.h"
#include "plugin/cwaveguide.h"

#include <algorithm>
#include <cmath>
#include <iterator>

double equalise(EqHolder& holder, double s)
{
    EqState& eq = *holder.eqState;
    const double lf = eq.lowFreq;
    const double hf = eq.highFreq;
    const double vsa = holder.denormalOffset;
    double* p = eq.lowPoles;
    double* q = eq.highPoles;

    p[0] += lf * (s - p[0]) + vsa;
    p[1] += lf * (p[0] - p[1]);
    p[2] += lf * (p[1] - p[2]);
    p[3] += lf * (p[2] - p[3]);
    const double l = p[3];

    q[0] += hf * (s - q[0]) + vsa;
    q[1] += hf * (q[0] - q[1]);
    q[2] += hf * (q[1] - q[2]);
    q[3] += hf * (q[2] - q[3]);

    // Bands from the input three frames back, to line up with the poles.
    const double d = eq.history[2];
    const double h = d - q[3];
    const double m = d - (l + h);
    eq.history[2] = eq.history[1];
    eq.history[1] = eq.history[0];
    eq.history[0] = s;

    return l * eq.lowGain + m * eq.midGain + h * eq.highGain;
}

double drive(EqHolder& holder, double gain, double q)
{
    double& x = holder.driveCurve;
    if (!holder.driveSettled) {
        const double next = std::pow(10.0, 5.0 * x * x) - 1.0 + 0.0009;
        holder.driveSettled = next == x;
        x = next;
        holder.driveCurveAtan = drivemath::driveAtan(x);
    }
    const double a = drivemath::driveAtan(q * x) / holder.driveCurveAtan;
    const float u = float(drivemath::driveSin(6.481 * q));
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

double echo(cwaveguide& line, double amount, double q)
{
    const double p = clampOrLow(amount, 0.0, 1.0);
    const int32_t w = line.writeIndex;
    double h = double(w) - double(kEchoMaxDelayFrames) * p;
    if (h < 0.0)
        h += kEchoRingLength;
    const int32_t n = int32_t(h);
    const double f = double(float(h)) - double(n);

    auto at = [&line](int32_t i) { return double(line.buffer[(i + kEchoRingLength) % kEchoRingLength]); };
    const double ym1 = at(n - 1);
    const double y0 = at(n);
    const double y1 = at(n + 1);
    const double y2 = at(n + 2);
    // 4-point cubic Hermite between y0 and y1.
    const double y =
        y0 + f * ((y1 - ym1) * 0.5 + f * ((ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2) + f * ((y2 - ym1) * 0.5 + (y0 - y1) * 1.5)));
    const double out = y + double(float(q));
    line.buffer[w] = float(kEchoFeedback * out);
    line.writeIndex = w + 1 < kEchoRingLength ? w + 1 : 0;
    return out;
}

namespace {

template <typename T>
bool allFinite(const T* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

}  // namespace

void restartNonFiniteStages(EqHolder& holder, cwaveguide& line, int32_t echoedFrames)
{
    // A stage that once holds a NaN or an infinity would keep it for good:
    // every later frame is computed from it.
    EqState& eq = *holder.eqState;
    if (!allFinite(eq.lowPoles, 4) || !allFinite(eq.highPoles, 4) || !allFinite(eq.history, 3)) {
        std::fill(std::begin(eq.lowPoles), std::end(eq.lowPoles), 0.0);
        std::fill(std::begin(eq.highPoles), std::end(eq.highPoles), 0.0);
        std::fill(std::begin(eq.history), std::end(eq.history), 0.0);
    }
    if (!std::isfinite(holder.driveCurve) || !std::isfinite(holder.driveCurveAtan)) {
        holder.driveCurve = 0.0;
        holder.driveSettled = false;
    }
    // Only the slots written in this block need a look: whatever the ring
    // reads is written straight back, so a bad value anywhere in it shows
    // up in the slot written in the same frame.
    const int32_t written = std::min(echoedFrames, kEchoRingLength);
    const int32_t end = line.writeIndex;
    const int32_t start = end - written;
    const bool finite = start >= 0 ? allFinite(line.buffer + start, written)
                                   : allFinite(line.buffer + start + kEchoRingLength, -start) &&
                                         allFinite(line.buffer, end);
    if (!finite)
        std::fill(std::begin(line.buffer), std::end(line.buffer), 0.0f);
}
