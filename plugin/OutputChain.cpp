/*
 * Shapes a run of double samples in place through an equaliser, a drive and a feedback echo, then
 * scales them to the float outputs. Each stage comes as a one-frame call and as a run over many
 * frames; both load the stage's state into locals, work on those and store it back, so calls of
 * either kind can follow one another on the same holder or ring. The equaliser and drive keep
 * their state in EqHolder, the echo in the ring and write index of cwaveguide. A last pass per
 * block examines that shared state and clears what is no longer finite, counting back from the
 * write index the echo left.
 */
#include "plugin/OutputChain.h"

#include "plugin/Conversions.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <xmmintrin.h>
#include <iterator>

namespace {

// The delay in frames for an echo amount (clamped to 0..1).
double echoDelay(double amount)
{
    // Amount 0.5 gives 1400 frames, amount 1 the full 2800; the result may be fractional, and the
    // echo interpolates between slots.
    return double(kEchoMaxDelayFrames) * clampOrLow(amount, 0.0, 1.0);
}

// Serves the double state of the equaliser and the float tail of allFiniteFloats; an empty range
// counts as finite.
template <typename T>
bool allFinite(const T* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Floats, four at a time: one is infinite or not a number when its
// exponent bits are all set.
bool allFiniteFloats(const float* values, int32_t count)
{
    const __m128i exponent = _mm_set1_epi32(0x7f800000);
    __m128i bad = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 3 < count; i += 4) {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
        // Faults gather in one mask without an early exit, since finding none is the usual case
        // and needs the whole range read anyway.
        bad = _mm_or_si128(bad, _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent));
    }
    // The zero to three values past the last full group are checked singly: of 10 floats, 8 go by
    // fours and 2 here.
    return _mm_movemask_epi8(bad) == 0 && allFinite(values + i, count - i);
}

}  // namespace

double equalise(EqHolder& holder, double s)
{
    outputchain::Equaliser eq(holder);
    const double out = eq.frame(s);
    // Only the poles and the history go back; frequencies and gains are read from the holder and
    // never written by this stage.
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
    // echoFrame takes the write index by reference and moves it on by one slot, wrapping at the
    // end of the ring.
    return outputchain::echoFrame(line.buffer, line.writeIndex, echoDelay(amount), q);
}

void equaliseRun(EqHolder& holder, double* q, int count)
{
    outputchain::Equaliser eq(holder);
    outputchain::EqualiserLanes lanes(eq);
    for (int i = 0; i < count; ++i) {
        const double s = q[i];
        q[i] = lanes.frame(s);
    }
    // The lanes must go back to eq first: eq still holds the poles from before the run, and
    // storing it alone would lose the run's progress.
    lanes.storeTo(eq);
    eq.storeTo(holder);
}

void driveRun(EqHolder& holder, double gain, double* q, int count)
{
    outputchain::Drive d(holder);
    d.run(gain, q, count);
    // The settled flag is stored along with the curve, so a later run goes straight to the paired
    // path.
    d.storeTo(holder);
}

void echoRun(cwaveguide& line, double amount, double* q, int count)
{
    const double delay = echoDelay(amount);
    int32_t w = line.writeIndex;
    int i = 0;
    // Four frames is an amount of 4/2800, about 0.0014. The second frame's furthest tap is then at
    // most w + 1 - 4 + 2 = w - 1, short of the slot w that the first frame writes.
    if (delay >= 4.0) {
        // Two frames at a time: with the taps four or more frames back, the
        // second frame reads nothing the first one writes.
        float* buffer = line.buffer;
        const __m128d ring = _mm_set1_pd(double(kEchoRingLength));
        for (; i + 1 < count; i += 2) {
            const int32_t w1 = w + 1 < kEchoRingLength ? w + 1 : 0;
            __m128d h = _mm_sub_pd(_mm_set_pd(double(w1), double(w)), _mm_set1_pd(delay));
            // Adds the ring length only in lanes that went negative: with 10000 slots, w = 1 and a
            // delay of 2800 give -2799, then 7201.
            h = _mm_add_pd(h, _mm_and_pd(_mm_cmplt_pd(h, _mm_setzero_pd()), ring));
            const __m128i n = _mm_cvttpd_epi32(h);
            // The position is narrowed to float before its whole part is taken off, as in
            // echoFrame; a fraction taken from the double would give different bits.
            const __m128d f = _mm_sub_pd(_mm_cvtps_pd(_mm_cvtpd_ps(h)), _mm_cvtepi32_pd(n));
            const int32_t n0 = _mm_cvtsi128_si32(n);
            const int32_t n1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(n, 1));
            __m128d ym1, y0, y1, y2;
            if (n0 >= 1 && n1 >= 1 && n0 + 2 < kEchoRingLength && n1 + 2 < kEchoRingLength) {
                // Neither frame's four taps wrap: each frame's in one read.
                const __m128 first = _mm_loadu_ps(buffer + n0 - 1);
                const __m128 second = _mm_loadu_ps(buffer + n1 - 1);
                // Interleaving pairs the two frames tap by tap: low holds both ym1 then both y0,
                // high both y1 then both y2.
                const __m128 low = _mm_unpacklo_ps(first, second);
                const __m128 high = _mm_unpackhi_ps(first, second);
                ym1 = _mm_cvtps_pd(low);
                y0 = _mm_cvtps_pd(_mm_movehl_ps(low, low));
                y1 = _mm_cvtps_pd(high);
                y2 = _mm_cvtps_pd(_mm_movehl_ps(high, high));
            } else {
                auto tap = [buffer](int32_t at) {
                    return double(
                        buffer[at < 0 ? at + kEchoRingLength : at >= kEchoRingLength ? at - kEchoRingLength : at]);
                };
                ym1 = _mm_set_pd(tap(n1 - 1), tap(n0 - 1));
                y0 = _mm_set_pd(tap(n1), tap(n0));
                y1 = _mm_set_pd(tap(n1 + 1), tap(n0 + 1));
                y2 = _mm_set_pd(tap(n1 + 2), tap(n0 + 2));
            }
            // y0 + f ((y1 - ym1) 0.5 + f ((ym1 - 2.5 y0 + 2 y1 - 0.5 y2) + f ((y2 - ym1) 0.5 + (y0 - y1) 1.5)))
            const __m128d c3 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(y2, ym1), _mm_set1_pd(0.5)),
                                          _mm_mul_pd(_mm_sub_pd(y0, y1), _mm_set1_pd(1.5)));
            const __m128d c2 = _mm_sub_pd(_mm_add_pd(_mm_sub_pd(ym1, _mm_mul_pd(_mm_set1_pd(2.5), y0)),
                                                     _mm_mul_pd(_mm_set1_pd(2.0), y1)),
                                          _mm_mul_pd(_mm_set1_pd(0.5), y2));
            const __m128d c1 = _mm_mul_pd(_mm_sub_pd(y1, ym1), _mm_set1_pd(0.5));
            const __m128d y = _mm_add_pd(
                y0, _mm_mul_pd(f, _mm_add_pd(c1, _mm_mul_pd(f, _mm_add_pd(c2, _mm_mul_pd(f, c3))))));
            const __m128d out = _mm_add_pd(y, _mm_cvtps_pd(_mm_cvtpd_ps(_mm_loadu_pd(q + i))));
            const __m128 fed = _mm_cvtpd_ps(_mm_mul_pd(_mm_set1_pd(kEchoFeedback), out));
            // The two slots adjoin unless w is the last one; then w1 is 0 and a joint store would
            // run past the buffer.
            if (w1 == w + 1) {
                _mm_storel_pi(reinterpret_cast<__m64*>(buffer + w), fed);
            } else {
                _mm_store_ss(buffer + w, fed);
                _mm_store_ss(buffer + w1, _mm_shuffle_ps(fed, fed, 1));
            }
            _mm_storeu_pd(q + i, out);
            w = w1 + 1 < kEchoRingLength ? w1 + 1 : 0;
        }
    }
    // Takes the odd last frame, or the whole run when the delay is under four frames and each
    // frame may need what the one before wrote.
    for (; i < count; ++i)
        q[i] = outputchain::echoFrame(line.buffer, w, delay, q[i]);
    line.writeIndex = w;
}

void silenceOutputs(float** outputs, int frames)
{
    // A negative count must stop here: converted to size_t it would become an enormous length.
    if (outputs == nullptr || frames <= 0)
        return;
    for (int channel = 0; channel < 2; ++channel)
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel], 0, sizeof(float) * size_t(frames));
}

void writeOutputs(const double* q, int count, float* left, float* right)
{
    int f = 0;
    // A sample of 16384 comes out as 0.5; nothing is clipped, so samples beyond 32768 leave the
    // range -1 to 1.
    const __m128d scale = _mm_set1_pd(kOutputScale);
    for (; f + 3 < count; f += 4) {
        // float(q x 1/32768), four frames to a register.
        const __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(q + f), scale));
        const __m128 high = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(q + f + 2), scale));
        const __m128 out = _mm_movelh_ps(low, high);
        if (left != nullptr)
            _mm_storeu_ps(left + f, out);
        if (right != nullptr)
            _mm_storeu_ps(right + f, out);
    }
    for (; f < count; ++f) {
        const float o = float(q[f] * kOutputScale);
        if (left != nullptr)
            left[f] = o;
        if (right != nullptr)
            right[f] = o;
    }
}

void restartNonFiniteStages(EqHolder& holder, cwaveguide& line, int32_t echoedFrames)
{
    // A stage that once holds a NaN or an infinity would keep it for good:
    // every later frame is computed from it.
    EqState& eq = *holder.eqState;
    // One bad value clears all poles and the history, because each pole feeds the next;
    // frequencies and gains stay.
    if (!allFinite(eq.lowPoles, 4) || !allFinite(eq.highPoles, 4) || !allFinite(eq.history, 3)) {
        std::fill(std::begin(eq.lowPoles), std::end(eq.lowPoles), 0.0);
        std::fill(std::begin(eq.highPoles), std::end(eq.highPoles), 0.0);
        std::fill(std::begin(eq.history), std::end(eq.history), 0.0);
    }
    if (!std::isfinite(holder.driveCurve) || !std::isfinite(holder.driveCurveAtan)) {
        // From 0 the next unsettled frame computes a curve of 0.0009 and a fresh arc tangent
        // before dividing by it, so driveCurveAtan needs no reset here.
        holder.driveCurve = 0.0;
        holder.driveSettled = false;
    }
    // Only the slots written in this block need a look: whatever the ring
    // reads is written straight back, so a bad value anywhere in it shows
    // up in the slot written in the same frame.
    const int32_t written = std::min(echoedFrames, kEchoRingLength);
    const int32_t end = line.writeIndex;
    const int32_t start = end - written;
    // A negative start means the block's writes wrapped: with 10000 slots, an end of 100 and 512
    // written, start is -412, so slots 9588 to 9999 are checked, then 0 to 99. With no echoed
    // frames the range is empty and the ring is left alone.
    const bool finite = start >= 0 ? allFiniteFloats(line.buffer + start, written)
                                   : allFiniteFloats(line.buffer + start + kEchoRingLength, -start) &&
                                         allFiniteFloats(line.buffer, end);
    if (!finite)
        std::fill(std::begin(line.buffer), std::end(line.buffer), 0.0f);
}
