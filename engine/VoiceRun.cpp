// The voices over a run of frames: each voice rendered from start to end of
// the run with its state in registers and its constants worked out once,
// the filtered voices' filters and shared bass boost afterwards (the filter
// stage), then the sum in voice order. Every frame gets the bits the
// frame-at-a-time renderers would give it, but where the boost takes its
// parallel form (engine/BoostScan.h), which rounds its memory differently.

#include "engine/FilterStage.h"
#include "engine/GuitarNote.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/VoiceFormulas.h"
#include "engine/ZendrasilMaster.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

using namespace voiceformula;

namespace {

// One recording as a run reads it; the tail as published when the run began.
struct SampleView {
    const int16_t* head = nullptr;
    int32_t headLength = 0;
    const int16_t* tail = nullptr;  // null while missing
    int32_t tailLength = 0;
};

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

// The interpolated sample at p, entering the tail as the frame renderer does.
inline double readSample(const SampleView& s, double& p, double& tailEntered)
{
    double s0 = 0.0;
    double s1 = 0.0;
    double f = 0.0;
    if (s.head != nullptr) {
        const int32_t h = s.headLength;
        if (p < double(h - 1)) {
            if (p >= 0.0) {
                const int32_t i = int32_t(p);
                f = p - double(i);
                s0 = s.head[i];
                s1 = s.head[i + 1];
            }
            tailEntered = 0.0;
        } else if (h >= kHeadLength && p < double(s.tailLength)) {
            if (tailEntered == 0.0) {
                tailEntered = 1.0;
                p = double(h + 1);
            }
            const int32_t i = int32_t(p);
            const int32_t k = i - h / 2;
            if (s.tail != nullptr && k >= 0 && k + 1 < s.tailLength) {
                f = p - double(i);
                s0 = s.tail[k];
                s1 = s.tail[k + 1];
            }
        }
    }
    return (1.0 - f) * s0 + f * s1;
}

}  // namespace

namespace {

// The filter of a filtered voice over the run: designs from the gliding
// cutoff, the last two remembered (a cutoff at its floor swings between two
// values for good).
struct SteadyFilter {
    explicit SteadyFilter(const NoteShaper& sh)
        : cutoff(sh.cutoff),
          loFq(double(float(sh.loFq))),
          hiFq(double(float(sh.hiFq))),
          attack(double(float(sh.attack))),
          last{sh.filterK, sh.b0, sh.b1, sh.b2, sh.a1, sh.a2}
    {
    }

    // The design for frame f into the slot's rows, and the glide after it.
    void frame(const RunConstants& k, RunBuffers& b, int slot, int f)
    {
        if (cutoff == memoCutoff[0]) {
            last = memo[0];
        } else if (cutoff == memoCutoff[1]) {
            last = memo[1];
        } else {
            last = designFromWarp(cutoff * k.warp);
            memoCutoff[next] = cutoff;
            memo[next] = last;
            next ^= 1;
        }
        cutoff = glideCutoff(cutoff, k.step, loFq, hiFq, attack);
        b.b0[slot][f] = last.b0;
        b.a1[slot][f] = last.a1;
        b.a2[slot][f] = last.a2;
    }

    double cutoff;
    double loFq, hiFq, attack;
    FilterDesign last;
    double memoCutoff[2] = {std::nan(""), std::nan("")};
    FilterDesign memo[2] = {};
    int next = 0;
};

// A voice that holds still over the run: no start delay, no slide timer,
// its swell and envelope at the ends of their tables, every frame inside
// one stretch of recorded data (or past its end). Its gains are constants.
struct SteadyPlan {
    int voice;
    const int16_t* data;  // null past the end of the recording
    double position;
    double step;  // what advancePosition adds
    double half;  // chord strings take half the head room
    double gains[2];  // swell, envelope
    double level;
    double last;  // above every position the run reads, data[int(last) + 1] included
    bool inHead;
};

// False (and nothing changed) when the voice is not that steady.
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
    const __m128d s0 = _mm_loadh_pd(_mm_load_sd(a), b);
    const __m128d s1 = _mm_loadh_pd(_mm_load_sd(a + 1), b + 1);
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

// A steady plain voice: adds into sink, or stores there.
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

// Two steady plain voices that follow each other in the mix, both with
// recorded data: each two frames at a time, the sum still first plus a,
// then plus b.
void runSteadyPair(PolyPhonyMaster& pp, const SteadyPlan& a, const SteadyPlan& b, int count, double* sinkA,
                   double* sinkB, bool add)
{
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

// A steady filtered voice leaves what the filter-and-boost stage takes.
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
        // Two frames at a time; an odd run reads one frame more, which its
        // plan leaves room for and nothing uses.
        PositionPair at(p, plan.step);
        const __m128d half = _mm_set1_pd(plan.half);
        const Span span = spanOf(plan, b.span[0]);
        for (int f = 0; f < count; f += 2) {
            _mm_store_pd(in + f, _mm_mul_pd(interpolateSpan(span, at.lanes), half));
            at.next();
        }
        p = at.after(count);
    } else {
        for (int f = 0; f < count; ++f) {
            in[f] = 0.0 * plan.half;
            p += plan.step;
        }
    }
    SteadyFilter filter(v.shaper);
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

// A sample voice over the run, moved on after each frame as stepStepper
// would. Plain voices leave their output in out; filtered ones leave what
// the filter stage needs.
void renderSampleVoice(PolyPhonyMaster& pp, int n, int count, const RunConstants& k, int filteredSlot, double* sink,
                       bool add)
{
    const bool filtered = filteredSlot >= 0;
    Voice& v = pp.voices[n];
    RunBuffers& b = pp.run;
    const SampleView view = viewOf(v);
    const bool chord = v.chordArticulation != kNoArticulation;
    const bool timerRuns = v.slideHeld == kSlideHeld && v.kind == kKindSolo;
    const double rate = v.rate;
    const double r = v.legato != 0 ? 0.0 : k.releaseScale;
    const int32_t state = v.envState;

    double level = v.level;
    const double startLevel = level;
    double position = v.position;
    double startDelay = v.startDelay;
    double tailEntered = v.tailEntered;
    double slideTimer = v.slideTimer;
    double swellPos = v.swellPos;
    double attackPos = v.attackPos;
    double releasePos = v.releasePos;
    double fastReleasePos = v.fastReleasePos;
    double attackGain = v.attackGain;
    NoteShaper& sh = v.shaper;
    SteadyFilter filter(sh);
    bool designed = false;

    // Filtered voices: this voice's rows of the filter stage.
    double* in = filtered ? b.filterInput(filteredSlot) : nullptr;
    double* swellRow = filtered ? b.swell[filteredSlot] : nullptr;
    double* envelopeRow = filtered ? b.envelope[filteredSlot] : nullptr;
    uint8_t* boostedRow = filtered ? b.boosted[filteredSlot] : nullptr;
    bool boostedThroughout = true;

    int f = 0;
    bool freed = false;
    for (; f < count; ++f) {
        if (timerRuns)
            slideTimer += k.timerStep;
        const bool waiting = startDelay > 0.0;
        double w = readSample(view, position, tailEntered);
        if (chord)
            w *= 0.5;

        // The filter's design for this frame; its biquad runs in the
        // filter stage, with the boost.
        bool throughBoost = false;
        if (filtered && !waiting) {
            filter.frame(k, b, filteredSlot, f);
            designed = true;
            throughBoost = true;
        }

        double m1 = 1.0;
        if (level < kSwellLevel) {
            swellPos = swellStep(swellPos, k.step, level, k.dynamics);
            m1 = pp.swellTable[int(swellPos)];
        }
        double m2 = 1.0;
        bool silent = false;
        switch (state) {
        case kEnvAttack:
            if (!waiting) {
                attackPos = attackStep(attackPos, k.step, level);
                const double g = pp.attackTable[int(attackPos)];
                attackGain = g;
                m2 = g;
            }
            break;
        case kEnvFadeIn:
            if (!waiting) {
                attackPos = fadeInStep(attackPos, k.step);
                fastReleasePos = 0.0;
                const double g = pp.fadeInTable[int(attackPos)];
                attackGain = g;
                m2 = g;
            }
            break;
        case kEnvRelease: {
            releasePos = releaseStep(releasePos, k.step, r);
            const double g = pp.releaseTable[int(releasePos)];
            if (g <= kEnvelopeEnd)
                freed = true;
            else
                m2 = g * attackGain;
            break;
        }
        case kEnvFastRelease: {
            fastReleasePos = fastReleaseStep(fastReleasePos, k.step);
            const double g = pp.fastReleaseTable[int(fastReleasePos)];
            if (g <= kEnvelopeEnd) {
                // Parked: silent, still holding its note for a pull-off.
                attackPos = swellPos = releasePos = attackGain = level = 0.0;
                silent = true;
            } else {
                m2 = g * attackGain;
            }
            break;
        }
        default:
            break;
        }
        if (freed || silent)
            m1 = m2 = 0.0;  // the frame gives 0; so does a product with 0

        if (filtered) {
            in[f] = w;
            swellRow[f] = m1;
            envelopeRow[f] = m2;
            boostedRow[f] = throughBoost ? 1 : 0;
            boostedThroughout = boostedThroughout && throughBoost;
        } else {
            const double o = w * m1 * m2 * startLevel * kSampleOutputScale;
            if (add)
                sink[f] += o;
            else
                sink[f] = o;
        }
        if (freed)
            break;
        // The advance stepStepper makes after the frame.
        if (startDelay > 0.0)
            startDelay -= k.step;
        else
            position = advancePosition(position, k.bend, rate, k.ratio);
    }

    v.position = position;
    v.startDelay = startDelay;
    v.tailEntered = tailEntered;
    v.slideTimer = slideTimer;
    v.swellPos = swellPos;
    v.attackPos = attackPos;
    v.releasePos = releasePos;
    v.fastReleasePos = fastReleasePos;
    v.attackGain = attackGain;
    v.level = level;
    if (designed) {
        sh.storeDesign(filter.last);
        sh.cutoff = filter.cutoff;
    }
    if (freed) {
        pp.resetVoice(n);
        for (int g = f + 1; g < count; ++g) {
            if (filtered) {
                in[g] = swellRow[g] = envelopeRow[g] = 0.0;
                boostedRow[g] = 0;
                boostedThroughout = false;
            } else if (!add) {
                sink[g] = 0.0;
            }
        }
    }
    if (filtered) {
        FilterSlot& slot = b.slots[filteredSlot];
        slot.designMask = kEveryFrame;
        slot.gainMask = kEveryFrame;
        slot.boostedThroughout = boostedThroughout;
    }
}

}  // namespace

void PolyPhonyMaster::renderRun(int at, int count, const RunConstants& k, double* mix)
{
    if (k.sampleRate != renderRate) {
        renderRate = k.sampleRate;
        renderStep = k.step;
        renderWarp = k.warp;
    }
    const double here = double(at);
    // Voices add straight into the mix while no filtered voice came before
    // them; from the first filtered voice on they wait in their buffers, so
    // that every frame still sums in voice order.
    for (int f = 0; f < count; ++f)
        mix[f] = 0.0;
    bool direct = true;
    bool buffered[kNumVoices] = {};
    int filteredCount = 0;
    // A steady plain voice waits here for the next voice in the mix: when
    // that one is steady and plain too, the two render side by side.
    SteadyPlan pending;
    bool hasPending = false;
    double* pendingSink = nullptr;
    auto flush = [&]() {
        if (hasPending)
            runSteadyPlain(*this, pending, count, pendingSink, direct);
        hasPending = false;
    };

    for (int n = 0; n < kNumVoices; ++n) {
        Voice& v = voices[n];
        const bool isSample = v.kind != kKindPinch && v.kind != kKindPalm;
        const bool mixes = isSample ? v.guitarNote != nullptr && !(here < v.blockOffset) && v.active != 0
                                    : v.active != 0 && here >= v.blockOffset;
        const bool steps = v.active != 0 && !(v.blockOffset > here);
        if (mixes)
            buffered[n] = !direct;
        if (mixes && isSample && isFilteredVoice(v)) {
            flush();
            direct = false;
            buffered[n] = true;
            const int slot = filteredCount++;
            FilterSlot& fs = run.slots[slot];
            fs.voice = n;
            fs.level = v.level;
            fs.in1 = v.shaper.inPrev1;
            fs.in2 = v.shaper.inPrev2;
            fs.out1 = v.shaper.outPrev1;
            fs.out2 = v.shaper.outPrev2;
            SteadyPlan plan;
            if (planSteady(*this, n, count, k, plan))
                runSteadyFiltered(*this, plan, slot, count, k);
            else
                renderSampleVoice(*this, n, count, k, slot, nullptr, false);
            continue;
        }
        double* sink = direct ? mix : run.out[n];
        SteadyPlan plan;
        if (mixes && isSample && planSteady(*this, n, count, k, plan) && plan.data != nullptr) {
            if (hasPending) {
                runSteadyPair(*this, pending, plan, count, pendingSink, sink, direct);
                hasPending = false;
            } else {
                pending = plan;
                pendingSink = sink;
                hasPending = true;
            }
            continue;
        }
        if (mixes)
            flush();
        if (mixes && isSample) {
            if (planSteady(*this, n, count, k, plan))
                runSteadyPlain(*this, plan, count, sink, direct);
            else
                renderSampleVoice(*this, n, count, k, -1, sink, direct);
        } else if (mixes) {
            // Pinch harmonics (five sines a frame) and palm noises render
            // frame by frame; their advance is the stepper's.
            const double phaseStep = v.kind == kKindPinch ? pinchPhaseStep(k.sampleRate, v.note, k.bend) : 0.0;
            for (int f = 0; f < count; ++f) {
                double out = 0.0;
                if (v.active != 0)
                    out = v.kind == kKindPinch ? getSamplePinch(n, k.sampleRate, k.releaseScale, k.bend)
                                               : getSamplePalmCutOff(n, k.sampleRate, k.releaseScale);
                if (direct)
                    sink[f] += out;
                else
                    sink[f] = out;
                if (v.active == 0)
                    continue;
                if (v.startDelay > 0.0) {
                    if (v.kind != kKindPinch)
                        v.startDelay -= k.step;
                } else if (v.kind == kKindPinch) {
                    v.position += phaseStep;
                } else {
                    v.position = advancePosition(v.position, k.bend, v.rate, k.ratio);
                }
            }
        } else if (steps) {
            // Active but not heard (a sample voice without a note): it still moves.
            for (int f = 0; f < count; ++f) {
                if (v.startDelay > 0.0) {
                    if (v.kind != kKindPinch)
                        v.startDelay -= k.step;
                } else if (v.kind == kKindPinch) {
                    v.position += pinchPhaseStep(k.sampleRate, v.note, k.bend);
                } else {
                    v.position = advancePosition(v.position, k.bend, v.rate, k.ratio);
                }
            }
        }
    }

    flush();

    if (filteredCount > 0) {
        run.slotCount = filteredCount;
        double cap = sanitiseBoostMemory(NoteShaper::boostMemory());
        filterAndBoost(run, count, cap);
        NoteShaper::setBoostMemory(cap);
        for (int j = 0; j < filteredCount; ++j) {
            const FilterSlot& fs = run.slots[j];
            NoteShaper& sh = voices[fs.voice].shaper;
            sh.inPrev1 = fs.in1, sh.inPrev2 = fs.in2, sh.outPrev1 = fs.out1, sh.outPrev2 = fs.out2;
        }
    }

    // The waiting voices into the mix, in voice order, two frames at a time.
    const double* waiting[kNumVoices];
    int waitingCount = 0;
    for (int n = 0; n < kNumVoices; ++n)
        if (buffered[n])
            waiting[waitingCount++] = run.out[n];
    if (waitingCount > 0) {
        int f = 0;
        for (; f + 1 < count; f += 2) {
            __m128d sum = _mm_loadu_pd(mix + f);
            for (int i = 0; i < waitingCount; ++i)
                sum = _mm_add_pd(sum, _mm_load_pd(waiting[i] + f));
            _mm_storeu_pd(mix + f, sum);
        }
        for (; f < count; ++f)
            for (int i = 0; i < waitingCount; ++i)
                mix[f] += waiting[i][f];
    }
}

void ZendrasilMaster::renderVoices(int sample, int frames, int hammer, int portamentoOn, double dynamics, double* mix)
{
    PolyPhonyMaster& pp = polyPhony;
    RunConstants k;
    k.sampleRate = sampleRate;
    k.step = kSourceRate / double(sampleRate);
    k.warp = 0.5 * kPi / double(sampleRate);
    k.ratio = double(sampleRateRatio);
    k.releaseScale = releaseScaleOf(release);
    k.dynamics = dynamics;
    k.bend = double(pitchBend);
    k.timerStep = slideTimerStep(sampleRateRatio);
    const double slideStep = slideThreshold(portamento);

    int done = 0;
    while (done < frames) {
        const int at = sample + done;
        int count = frames - done < kMaxRunFrames ? frames - done : kMaxRunFrames;
        bool stepsNow = false;
        for (const Voice& v : pp.voices) {
            // A voice that joins later in the block ends the run there.
            if (double(at) < v.blockOffset) {
                const double first = std::ceil(v.blockOffset);
                if (first - double(at) < double(count))
                    count = int(first - double(at));
                continue;
            }
            if (v.kind == kKindPinch || v.kind == kKindPalm || v.guitarNote == nullptr || v.slideHeld != kSlideHeld ||
                v.chordArticulation != kNoArticulation || v.slideCurrent == v.slideTarget)
                continue;
            if (v.slideTimer >= slideStep || v.slideTimer == 0.0) {
                stepsNow = true;
                break;
            }
            if (v.active != 0 && v.kind == kKindSolo) {
                // The frame at which this controller's timer reaches its step.
                double t = v.slideTimer;
                for (int f = 1; f < count; ++f) {
                    t += k.timerStep;
                    if (t >= slideStep) {
                        count = f;
                        break;
                    }
                }
            }
        }
        if (stepsNow) {
            // A slide step releases one voice and starts another in the
            // middle of the voice loop: that frame goes the old way.
            mix[done] = getSampleMix(at, hammer, portamentoOn, 0.0f, dynamics);
            stepStepper(at);
            ++done;
            continue;
        }
        pp.renderRun(at, count, k, mix + done);
        done += count;
    }
}
