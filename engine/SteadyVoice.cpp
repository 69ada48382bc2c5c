#include "engine/SteadyVoice.h"

#include "engine/GuitarNote.h"
#include "engine/SteadyVoiceWide.h"
#include "engine/WideLanes.h"

#include <cstring>
#include <emmintrin.h>

using namespace voiceformula;

namespace runvoice {

SampleView viewOf(const Voice& v)
{
    SampleView s;
    const SampleSlot* slot = v.guitarNote != nullptr && (v.roundRobin == 0 || v.roundRobin == 1)
                                 ? v.guitarNote->slots[v.roundRobin]
                                 : nullptr;
    if (slot == nullptr || slot->head == nullptr || slot->headLength <= 0)
        return s;
    s.head = slot->head;
    s.headLength = slot->headLength;
    if (s.headLength >= kHeadLength) {
        // Flag, then length, then pointer: a length never comes without its data.
        const bool missing = slot->tailMissing.load(std::memory_order_acquire) != 0;
        s.tailLength = slot->tailLength.load(std::memory_order_acquire);
        s.tail = missing ? nullptr : slot->tail.load(std::memory_order_acquire);
    }
    return s;
}

namespace {

// What the frame renderer leaves in the voice after the run.
void finishSteady(PolyPhonyMaster& pp, const SteadyPlan& plan, double position)
{
    Voice& v = pp.voices[plan.voice];
    v.position = position;
    if (plan.inHead)
        v.tailEntered = 0.0;
    if (plan.level < kSwellLevel)
        v.swellPos = double(kSwellTableSize - 1);
    if (v.envState == kEnvAttack) {
        v.attackPos = double(kAttackTableSize - 1);
        v.attackGain = plan.gains[1];
    } else if (v.envState == kEnvFadeIn) {
        v.attackPos = double(kFadeInTableSize - 1);
        v.fastReleasePos = 0.0;
        v.attackGain = plan.gains[1];
    }
}

// The stretch of a recording a steady voice reads over a run, converted to
// doubles once (most samples are read by two frames): samples[i - first]
// is data[i]. Only samples the frames may read are read.
struct Span {
    const double* samples;
    int32_t first;
};

// The plan's span, converted into scratch (kSpanSamples long; planSteady
// sees to it that the span fits).
inline Span spanOf(const SteadyPlan& plan, double* scratch)
{
    const int32_t first = int32_t(plan.position);
    const int32_t end = int32_t(plan.last) + 2;
    const int16_t* data = plan.data;
    int32_t i = first;
    double* out = scratch;
    for (; i + 8 <= end; i += 8, out += 8) {
        __m128i v;
        std::memcpy(&v, data + i, sizeof v);
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        _mm_store_pd(out, _mm_cvtepi32_pd(low));
        _mm_store_pd(out + 2, _mm_cvtepi32_pd(_mm_unpackhi_epi64(low, low)));
        _mm_store_pd(out + 4, _mm_cvtepi32_pd(high));
        _mm_store_pd(out + 6, _mm_cvtepi32_pd(_mm_unpackhi_epi64(high, high)));
    }
    for (; i < end; ++i, ++out)
        *out = double(data[i]);
    return Span{scratch, first};
}

// The interpolated samples of two frames at the positions in the lanes of
// p, each as the frame renderer reads it: (1 - f) s0 + f s1.
inline __m128d interpolateSpan(const Span& span, __m128d p)
{
    const __m128i i = _mm_cvttpd_epi32(p);
    const __m128d fr = _mm_sub_pd(p, _mm_cvtepi32_pd(i));
    const __m128i k = _mm_sub_epi32(i, _mm_set1_epi32(span.first));
    const double* a = span.samples + _mm_cvtsi128_si32(k);
    const double* b = span.samples + _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1));
    // Each frame's two neighbours lie side by side: one read each.
    const __m128d pairA = _mm_loadu_pd(a);
    const __m128d pairB = _mm_loadu_pd(b);
    const __m128d s0 = _mm_unpacklo_pd(pairA, pairB);
    const __m128d s1 = _mm_unpackhi_pd(pairA, pairB);
    return _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_set1_pd(1.0), fr), s0), _mm_mul_pd(fr, s1));
}

// The positions of a run two frames at a time: each lane moves on by the
// step twice, so that it holds what the frame-by-frame sum would.
struct PositionPair {
    PositionPair(double p, double step) : lanes(_mm_set_pd(p + step, p)), step(_mm_set1_pd(step)) {}
    void next()
    {
        before = lanes;
        lanes = _mm_add_pd(_mm_add_pd(lanes, step), step);
    }
    // The position after count frames, once the lanes have passed it.
    double after(int count) const
    {
        alignas(16) double p[2];
        _mm_store_pd(p, (count & 1) != 0 ? before : lanes);
        return p[count & 1];
    }
    __m128d lanes;
    __m128d before = _mm_setzero_pd();
    __m128d step;
};

}  // namespace

bool planSteady(const PolyPhonyMaster& pp, int n, int count, const RunConstants& k, SteadyPlan& plan)
{
    const Voice& v = pp.voices[n];
    if (v.startDelay > 0.0 || (v.slideHeld == kSlideHeld && v.kind == kKindSolo))
        return false;
    plan.voice = n;
    plan.level = v.level;
    plan.gains[0] = plan.gains[1] = 1.0;
    if (plan.level < kSwellLevel) {
        if (!(v.swellPos >= double(kSwellTableSize - 1)))
            return false;
        plan.gains[0] = pp.swellTable[kSwellTableSize - 1];
    }
    switch (v.envState) {
    case kEnvAttack:
        if (!(v.attackPos >= double(kAttackTableSize - 1)))
            return false;
        plan.gains[1] = pp.attackTable[kAttackTableSize - 1];
        break;
    case kEnvFadeIn:
        if (!(v.attackPos >= double(kFadeInTableSize - 1)))
            return false;
        plan.gains[1] = pp.fadeInTable[kFadeInTableSize - 1];
        break;
    case kEnvRelease:
    case kEnvFastRelease:
        return false;
    default:
        break;
    }

    const SampleView view = viewOf(v);
    plan.step = (k.bend + v.rate) * k.ratio;
    const double p = v.position;
    plan.position = p;
    if (view.head == nullptr || !(plan.step > 0.0) || !(p >= 0.0))
        return false;
    // Where the run ends, with room for the rounding of the repeated steps.
    const double last = p + double(count + 1) * plan.step * 1.000001 + 1.0;
    plan.last = last;
    const int32_t h = view.headLength;
    plan.data = nullptr;
    plan.inHead = false;
    if (p >= double(h - 1) && (h < kHeadLength || p >= double(view.tailLength))) {
        // Past the end of the recording: silence, while the voice moves on.
    } else if (last < double(h - 1)) {
        plan.data = view.head;
        plan.inHead = true;
    } else if (v.tailEntered != 0.0 && view.tail != nullptr && p >= double(h - 1) && last < double(view.tailLength)) {
        plan.data = view.tail - h / 2;  // the tail's element for file frame i
    } else {
        return false;
    }
    // A run that reads more samples than a span holds (a step beyond 8)
    // takes the frame-by-frame path.
    if (plan.data != nullptr && int32_t(last) + 2 - int32_t(p) > kSpanSamples)
        return false;
    plan.half = v.chordArticulation != kNoArticulation ? 0.5 : 1.0;
    return true;
}

void runSteadyPlain(PolyPhonyMaster& pp, const SteadyPlan& plan, int count, double* sink, bool add)
{
    if (plan.data == nullptr) {
        // Past the end of its recording: silence, while the voice moves on.
        double p = plan.position;
        for (int f = 0; f < count; ++f) {
            sink[f] = add ? sink[f] + 0.0 : 0.0;
            p += plan.step;
        }
        finishSteady(pp, plan, p);
        return;
    }
    if (widelanes::available()) {
        // Four frames at a time, straight from the recording.
        wide::SteadyLane lane{plan.data, plan.position, plan.step, plan.half * plan.gains[0], plan.gains[1], plan.level};
        wide::steadyFrames(lane, count, kSampleOutputScale, sink, add);
        finishSteady(pp, plan, lane.position);
        return;
    }
    // Two frames at a time, the last odd frame on its own.
    const Span span = spanOf(plan, pp.run.span[0]);
    PositionPair at(plan.position, plan.step);
    // half is 1 or 1/2: w x half x swell is w x (half x swell) to the bit.
    const __m128d g0 = _mm_set1_pd(plan.half * plan.gains[0]);
    const __m128d g1 = _mm_set1_pd(plan.gains[1]);
    const __m128d level = _mm_set1_pd(plan.level);
    const __m128d scale = _mm_set1_pd(kSampleOutputScale);
    for (int f = 0; f < count; f += 2) {
        const __m128d w = interpolateSpan(span, at.lanes);
        const __m128d out = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_mul_pd(w, g0), g1), level), scale);
        at.next();
        if (f + 1 == count)
            sink[f] = add ? sink[f] + _mm_cvtsd_f64(out) : _mm_cvtsd_f64(out);
        else if (add)
            _mm_storeu_pd(sink + f, _mm_add_pd(_mm_loadu_pd(sink + f), out));
        else
            _mm_storeu_pd(sink + f, out);
    }
    finishSteady(pp, plan, at.after(count));
}

void runSteadyPair(PolyPhonyMaster& pp, const SteadyPlan& a, const SteadyPlan& b, int count, double* sinkA,
                   double* sinkB, bool add)
{
    if (widelanes::available()) {
        // Four frames at a time, straight from the recordings.
        wide::SteadyLane laneA{a.data, a.position, a.step, a.half * a.gains[0], a.gains[1], a.level};
        wide::SteadyLane laneB{b.data, b.position, b.step, b.half * b.gains[0], b.gains[1], b.level};
        wide::steadyPairFrames(laneA, laneB, count, kSampleOutputScale, sinkA, sinkB, add);
        finishSteady(pp, a, laneA.position);
        finishSteady(pp, b, laneB.position);
        return;
    }
    const Span spanA = spanOf(a, pp.run.span[0]);
    const Span spanB = spanOf(b, pp.run.span[1]);
    PositionPair atA(a.position, a.step);
    PositionPair atB(b.position, b.step);
    const __m128d g0a = _mm_set1_pd(a.half * a.gains[0]);
    const __m128d g1a = _mm_set1_pd(a.gains[1]);
    const __m128d levelA = _mm_set1_pd(a.level);
    const __m128d g0b = _mm_set1_pd(b.half * b.gains[0]);
    const __m128d g1b = _mm_set1_pd(b.gains[1]);
    const __m128d levelB = _mm_set1_pd(b.level);
    const __m128d scale = _mm_set1_pd(kSampleOutputScale);
    alignas(16) double lastA[2];
    alignas(16) double lastB[2];
    for (int f = 0; f < count; f += 2) {
        const __m128d wa = interpolateSpan(spanA, atA.lanes);
        const __m128d outA = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_mul_pd(wa, g0a), g1a), levelA), scale);
        const __m128d wb = interpolateSpan(spanB, atB.lanes);
        const __m128d outB = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_mul_pd(wb, g0b), g1b), levelB), scale);
        atA.next();
        atB.next();
        if (f + 1 == count) {
            _mm_store_pd(lastA, outA);
            _mm_store_pd(lastB, outB);
            if (add) {
                sinkA[f] = (sinkA[f] + lastA[0]) + lastB[0];
            } else {
                sinkA[f] = lastA[0];
                sinkB[f] = lastB[0];
            }
        } else if (add) {
            _mm_storeu_pd(sinkA + f, _mm_add_pd(_mm_add_pd(_mm_loadu_pd(sinkA + f), outA), outB));
        } else {
            _mm_storeu_pd(sinkA + f, outA);
            _mm_storeu_pd(sinkB + f, outB);
        }
    }
    finishSteady(pp, a, atA.after(count));
    finishSteady(pp, b, atB.after(count));
}

void runSteadyFiltered(PolyPhonyMaster& pp, const SteadyPlan& plan, int slot, int count, const RunConstants& k)
{
    Voice& v = pp.voices[plan.voice];
    RunBuffers& b = pp.run;
    FilterSlot& s = b.slots[slot];
    s.gainMask = kConstant;
    s.boostedThroughout = true;
    b.swell[slot][0] = b.swell[slot][1] = plan.gains[0];
    b.envelope[slot][0] = b.envelope[slot][1] = plan.gains[1];
    double* in = b.filterInput(slot);
    double p = plan.position;
    if (plan.data != nullptr) {
        if (widelanes::available()) {
            // Four frames at a time, straight from the recording.
            wide::SteadyLane lane{plan.data, p, plan.step, 0.0, 0.0, 0.0};
            wide::steadyReadFrames(lane, count, plan.half, in);
            p = lane.position;
        } else {
            // Two frames at a time; an odd run reads one frame more, which
            // its plan leaves room for and nothing uses.
            PositionPair at(p, plan.step);
            const __m128d half = _mm_set1_pd(plan.half);
            const Span span = spanOf(plan, b.span[0]);
            for (int f = 0; f < count; f += 2) {
                _mm_store_pd(in + f, _mm_mul_pd(interpolateSpan(span, at.lanes), half));
                at.next();
            }
            p = at.after(count);
        }
    } else {
        for (int f = 0; f < count; ++f) {
            in[f] = 0.0 * plan.half;
            p += plan.step;
        }
    }
    RunFilter filter(v.shaper);
    const double c0 = filter.cutoff;
    const double c1 = glideCutoff(c0, k.step, filter.loFq, filter.hiFq, filter.attack);
    if (glideCutoff(c1, k.step, filter.loFq, filter.hiFq, filter.attack) == c0) {
        // At its floor the cutoff swings between two values for good: two
        // designs serve the whole run.
        const FilterDesign d[2] = {designFromWarp(c0 * k.warp), designFromWarp(c1 * k.warp)};
        s.designMask = kAlternating;
        for (int i = 0; i < 2; ++i) {
            b.b0[slot][i] = d[i].b0;
            b.a1[slot][i] = d[i].a1;
            b.a2[slot][i] = d[i].a2;
        }
        v.shaper.storeDesign(d[(count - 1) & 1]);
        v.shaper.cutoff = (count & 1) != 0 ? c1 : c0;
    } else {
        s.designMask = kEveryFrame;
        for (int f = 0; f < count; ++f)
            filter.frame(k, b, slot, f);
        v.shaper.storeDesign(filter.last);
        v.shaper.cutoff = filter.cutoff;
    }
    finishSteady(pp, plan, p);
}

}  // namespace runvoice
