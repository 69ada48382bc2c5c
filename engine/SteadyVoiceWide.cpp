// Built with AVX allowed (engine/CMakeLists.txt): only the intrinsics'
// headers here and nothing that runs before the check (WideLanes.cpp),
// so that no code built with AVX is shared with code that runs without it.

#include "engine/SteadyVoiceWide.h"

#include <immintrin.h>

namespace runvoice {

namespace wide {

namespace {

// The positions of four frames in a row, each the one before plus step, as
// the frame-by-frame sum has them.
__m256d firstPositions(const SteadyLane& v)
{
    const double p1 = v.position + v.step;
    const double p2 = p1 + v.step;
    const double p3 = p2 + v.step;
    return _mm256_set_pd(p3, p2, p1, v.position);
}

// (1 - f) s0 + f s1 at the four positions, with each frame's two
// neighbours in one read.
__m256d interpolated(const SteadyLane& v, __m256d p)
{
    const __m128i i = _mm256_cvttpd_epi32(p);
    const __m256d fr = _mm256_sub_pd(p, _mm256_cvtepi32_pd(i));
    const __m128i k = _mm_sub_epi32(i, _mm_set1_epi32(v.first));
    const double* s = v.samples;
    const __m256d firstAndThird = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(s + _mm_cvtsi128_si32(k))),
                                                       _mm_loadu_pd(s + _mm_extract_epi32(k, 2)), 1);
    const __m256d secondAndFourth = _mm256_insertf128_pd(
        _mm256_castpd128_pd256(_mm_loadu_pd(s + _mm_extract_epi32(k, 1))), _mm_loadu_pd(s + _mm_extract_epi32(k, 3)), 1);
    const __m256d s0 = _mm256_unpacklo_pd(firstAndThird, secondAndFourth);
    const __m256d s1 = _mm256_unpackhi_pd(firstAndThird, secondAndFourth);
    return _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), fr), s0), _mm256_mul_pd(fr, s1));
}

struct Gains {
    explicit Gains(const SteadyLane& v, double scale)
        : swell(_mm256_set1_pd(v.swellGain)),
          envelope(_mm256_set1_pd(v.envelopeGain)),
          level(_mm256_set1_pd(v.level)),
          scale(_mm256_set1_pd(scale))
    {
    }
    __m256d of(__m256d w) const
    {
        return _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(w, swell), envelope), level), scale);
    }
    __m256d swell, envelope, level, scale;
};

// Each lane four steps on, one step at a time.
__m256d fourStepsOn(__m256d p, __m256d step)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_add_pd(p, step), step), step), step);
}

}  // namespace

int steadyPairFrames(SteadyLane& a, SteadyLane& b, int count, double scale, double* sinkA, double* sinkB, bool add)
{
    const int frames = count & ~3;
    if (frames == 0)
        return 0;
    __m256d atA = firstPositions(a);
    __m256d atB = firstPositions(b);
    const __m256d stepA = _mm256_set1_pd(a.step);
    const __m256d stepB = _mm256_set1_pd(b.step);
    const Gains gainsA(a, scale);
    const Gains gainsB(b, scale);
    for (int f = 0; f < frames; f += 4) {
        const __m256d outA = gainsA.of(interpolated(a, atA));
        const __m256d outB = gainsB.of(interpolated(b, atB));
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
    return frames;
}

int steadyFrames(SteadyLane& v, int count, double scale, double* sink, bool add)
{
    const int frames = count & ~3;
    if (frames == 0)
        return 0;
    __m256d at = firstPositions(v);
    const __m256d step = _mm256_set1_pd(v.step);
    const Gains gains(v, scale);
    for (int f = 0; f < frames; f += 4) {
        const __m256d out = gains.of(interpolated(v, at));
        at = fourStepsOn(at, step);
        _mm256_storeu_pd(sink + f, add ? _mm256_add_pd(_mm256_loadu_pd(sink + f), out) : out);
    }
    v.position = _mm256_cvtsd_f64(at);
    return frames;
}

int steadyReadFrames(SteadyLane& v, int count, double factor, double* out)
{
    const int frames = count & ~3;
    if (frames == 0)
        return 0;
    __m256d at = firstPositions(v);
    const __m256d step = _mm256_set1_pd(v.step);
    const __m256d by = _mm256_set1_pd(factor);
    for (int f = 0; f < frames; f += 4) {
        _mm256_storeu_pd(out + f, _mm256_mul_pd(interpolated(v, at), by));
        at = fourStepsOn(at, step);
    }
    v.position = _mm256_cvtsd_f64(at);
    return frames;
}

}  // namespace wide

}  // namespace runvoice
