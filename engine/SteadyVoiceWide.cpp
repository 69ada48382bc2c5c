// Built with AVX allowed (engine/CMakeLists.txt): only the intrinsics'
// headers here and nothing that runs before the check (WideLanes.cpp),
// so that no code built with AVX is shared with code that runs without it.

#include "engine/SteadyVoiceWide.h"

#include <cstring>
#include <immintrin.h>

namespace runvoice {

namespace wide {

// Every helper is built into its loop: a call would pass the registers
// through memory.
namespace {

// The positions of four frames in a row, each the one before plus step, as
// the frame-by-frame sum has them.
[[gnu::always_inline]] inline __m256d firstPositions(const SteadyLane& v)
{
    const double p1 = v.position + v.step;
    const double p2 = p1 + v.step;
    const double p3 = p2 + v.step;
    return _mm256_set_pd(p3, p2, p1, v.position);
}

// (1 - f) s0 + f s1 at the four positions, each frame's two neighbouring
// samples in one read, straight from the recording: an int16 sample is a
// double to the bit, as the two-frame form's converted span has it.
[[gnu::always_inline]] inline __m256d interpolated(const int16_t* data, __m256d p)
{
    const __m128i i = _mm256_cvttpd_epi32(p);
    const __m256d fr = _mm256_sub_pd(p, _mm256_cvtepi32_pd(i));
    auto neighbours = [data](int32_t at) {
        int32_t both;
        std::memcpy(&both, data + at, sizeof both);
        return both;
    };
    const __m128i pairs = _mm_set_epi32(neighbours(_mm_extract_epi32(i, 3)), neighbours(_mm_extract_epi32(i, 2)),
                                        neighbours(_mm_extract_epi32(i, 1)), neighbours(_mm_cvtsi128_si32(i)));
    // Little-endian: the lower sample in the low half.
    const __m256d s0 = _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16));
    const __m256d s1 = _mm256_cvtepi32_pd(_mm_srai_epi32(pairs, 16));
    return _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), fr), s0), _mm256_mul_pd(fr, s1));
}

// The same for one frame at p.
[[gnu::always_inline]] inline double interpolatedAt(const int16_t* data, double p)
{
    const int32_t i = int32_t(p);
    const double fr = p - double(i);
    return (1.0 - fr) * double(data[i]) + fr * double(data[i + 1]);
}

struct Gains {
    explicit Gains(const SteadyLane& v, double scale)
        : swell(v.swellGain), envelope(v.envelopeGain), level(v.level), scale(scale)
    {
    }
    [[gnu::always_inline]] __m256d of(__m256d w) const
    {
        return _mm256_mul_pd(
            _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(w, _mm256_set1_pd(swell)), _mm256_set1_pd(envelope)),
                          _mm256_set1_pd(level)),
            _mm256_set1_pd(scale));
    }
    [[gnu::always_inline]] double of(double w) const { return (((w * swell) * envelope) * level) * scale; }
    double swell, envelope, level, scale;
};

// Each lane four steps on, one step at a time.
[[gnu::always_inline]] inline __m256d fourStepsOn(__m256d p, __m256d step)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_add_pd(p, step), step), step), step);
}

}  // namespace

void steadyPairFrames(SteadyLane& a, SteadyLane& b, int count, double scale, double* sinkA, double* sinkB, bool add)
{
    const int frames = count & ~3;
    const Gains gainsA(a, scale);
    const Gains gainsB(b, scale);
    if (frames > 0) {
        __m256d atA = firstPositions(a);
        __m256d atB = firstPositions(b);
        const __m256d stepA = _mm256_set1_pd(a.step);
        const __m256d stepB = _mm256_set1_pd(b.step);
        for (int f = 0; f < frames; f += 4) {
            const __m256d outA = gainsA.of(interpolated(a.data, atA));
            const __m256d outB = gainsB.of(interpolated(b.data, atB));
            atA = fourStepsOn(atA, stepA);
            atB = fourStepsOn(atB, stepB);
            if (add) {
                _mm256_storeu_pd(sinkA + f, _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(sinkA + f), outA), outB));
            } else {
                _mm256_storeu_pd(sinkA + f, outA);
                _mm256_storeu_pd(sinkB + f, outB);
            }
        }
        a.position = _mm256_cvtsd_f64(atA);
        b.position = _mm256_cvtsd_f64(atB);
    }
    for (int f = frames; f < count; ++f) {
        const double outA = gainsA.of(interpolatedAt(a.data, a.position));
        const double outB = gainsB.of(interpolatedAt(b.data, b.position));
        a.position += a.step;
        b.position += b.step;
        if (add) {
            sinkA[f] = (sinkA[f] + outA) + outB;
        } else {
            sinkA[f] = outA;
            sinkB[f] = outB;
        }
    }
}

void steadyFrames(SteadyLane& v, int count, double scale, double* sink, bool add)
{
    const int frames = count & ~3;
    const Gains gains(v, scale);
    if (frames > 0) {
        __m256d at = firstPositions(v);
        const __m256d step = _mm256_set1_pd(v.step);
        for (int f = 0; f < frames; f += 4) {
            const __m256d out = gains.of(interpolated(v.data, at));
            at = fourStepsOn(at, step);
            _mm256_storeu_pd(sink + f, add ? _mm256_add_pd(_mm256_loadu_pd(sink + f), out) : out);
        }
        v.position = _mm256_cvtsd_f64(at);
    }
    for (int f = frames; f < count; ++f) {
        const double out = gains.of(interpolatedAt(v.data, v.position));
        v.position += v.step;
        sink[f] = add ? sink[f] + out : out;
    }
}

void steadyReadFrames(SteadyLane& v, int count, double factor, double* out)
{
    const int frames = count & ~3;
    if (frames > 0) {
        __m256d at = firstPositions(v);
        const __m256d step = _mm256_set1_pd(v.step);
        const __m256d by = _mm256_set1_pd(factor);
        for (int f = 0; f < frames; f += 4) {
            _mm256_storeu_pd(out + f, _mm256_mul_pd(interpolated(v.data, at), by));
            at = fourStepsOn(at, step);
        }
        v.position = _mm256_cvtsd_f64(at);
    }
    for (int f = frames; f < count; ++f) {
        out[f] = interpolatedAt(v.data, v.position) * factor;
        v.position += v.step;
    }
}

}  // namespace wide

}  // namespace runvoice
