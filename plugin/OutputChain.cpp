#include "plugin/OutputChain.h"

#include "engine/EqHolder.h"
#include "plugin/Conversions.h"
#include "plugin/cwaveguide.h"

#include <cmath>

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
        holder.driveCurveAtan = std::atan(x);
    }
    const double a = std::atan(q * x) / holder.driveCurveAtan;
    const float u = float(std::sin(6.481 * q));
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
