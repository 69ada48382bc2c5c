#include "plugin/OutputChain.h"

#include "plugin/Conversions.h"

#include <algorithm>
#include <iterator>

namespace {

// The delay in frames for an echo amount (clamped to 0..1).
double echoDelay(double amount)
{
    return double(kEchoMaxDelayFrames) * clampOrLow(amount, 0.0, 1.0);
}

template <typename T>
bool allFinite(const T* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

}  // namespace

double equalise(EqHolder& holder, double s)
{
    outputchain::Equaliser eq(holder);
    const double out = eq.frame(s);
    eq.storeTo(holder);
    return out;
}

double drive(EqHolder& holder, double gain, double q)
{
    outputchain::Drive d(holder);
    const double out = d.frame(gain, q);
    d.storeTo(holder);
    return out;
}

double echo(cwaveguide& line, double amount, double q)
{
    return outputchain::echoFrame(line.buffer, line.writeIndex, echoDelay(amount), q);
}

void equaliseRun(EqHolder& holder, double* q, int count)
{
    outputchain::Equaliser eq(holder);
    for (int i = 0; i < count; ++i)
        q[i] = eq.frame(q[i]);
    eq.storeTo(holder);
}

void driveRun(EqHolder& holder, double gain, double* q, int count)
{
    outputchain::Drive d(holder);
    d.run(gain, q, count);
    d.storeTo(holder);
}

void echoRun(cwaveguide& line, double amount, double* q, int count)
{
    const double delay = echoDelay(amount);
    int32_t w = line.writeIndex;
    for (int i = 0; i < count; ++i)
        q[i] = outputchain::echoFrame(line.buffer, w, delay, q[i]);
    line.writeIndex = w;
}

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
