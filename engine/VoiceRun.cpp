// The voices over a run of frames: each voice rendered from start to end of
// the run with its state in registers and its constants worked out once,
// the filtered voices' bass boost applied afterwards in its frame-then-voice
// order (its memory is shared), then the sum in voice order. Every frame
// gets the bits the frame-at-a-time renderers would give it.

#include "engine/GuitarNote.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/VoiceFormulas.h"
#include "engine/ZendrasilMaster.h"

#include <atomic>
#include <cmath>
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

    void frame(const RunConstants& k, FilteredFrame& ff)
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
        ff.b0 = last.b0;
        ff.a1 = last.a1;
        ff.a2 = last.a2;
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

inline double interpolate(const int16_t* data, double p)
{
    const int32_t i = int32_t(p);
    const double fr = p - double(i);
    return (1.0 - fr) * double(data[i]) + fr * double(data[i + 1]);
}

// A steady plain voice: adds into sink, or stores there.
void runSteadyPlain(PolyPhonyMaster& pp, const SteadyPlan& plan, int count, double* sink, bool add)
{
    double p = plan.position;
    for (int f = 0; f < count; ++f) {
        double out = 0.0;
        if (plan.data != nullptr)
            out = interpolate(plan.data, p) * plan.half * plan.gains[0] * plan.gains[1] * plan.level *
                  kSampleOutputScale;
        if (add)
            sink[f] += out;
        else
            sink[f] = out;
        p += plan.step;
    }
    finishSteady(pp, plan, p);
}

// Two steady plain voices that follow each other in the mix, in the two
// lanes of SSE2 registers: the same arithmetic lane by lane, the sum still
// first plus a, then plus b.
void runSteadyPair(PolyPhonyMaster& pp, const SteadyPlan& a, const SteadyPlan& b, int count, double* sinkA,
                   double* sinkB, bool add)
{
    __m128d p = _mm_set_pd(b.position, a.position);
    const __m128d step = _mm_set_pd(b.step, a.step);
    // half is 1 or 1/2: w x half x swell is w x (half x swell) to the bit.
    const __m128d g0 = _mm_set_pd(b.half * b.gains[0], a.half * a.gains[0]);
    const __m128d g1 = _mm_set_pd(b.gains[1], a.gains[1]);
    const __m128d level = _mm_set_pd(b.level, a.level);
    const __m128d scale = _mm_set1_pd(kSampleOutputScale);
    const __m128d one = _mm_set1_pd(1.0);
    const int16_t* da = a.data;
    const int16_t* db = b.data;
    for (int f = 0; f < count; ++f) {
        const __m128i i = _mm_cvttpd_epi32(p);
        const int ia = _mm_cvtsi128_si32(i);
        const int ib = _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1));
        const __m128d fr = _mm_sub_pd(p, _mm_cvtepi32_pd(i));
        const __m128d s0 = _mm_set_pd(double(db[ib]), double(da[ia]));
        const __m128d s1 = _mm_set_pd(double(db[ib + 1]), double(da[ia + 1]));
        const __m128d w = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, fr), s0), _mm_mul_pd(fr, s1));
        const __m128d out = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_mul_pd(w, g0), g1), level), scale);
        if (add) {
            sinkA[f] = (sinkA[f] + _mm_cvtsd_f64(out)) + _mm_cvtsd_f64(_mm_unpackhi_pd(out, out));
        } else {
            _mm_storel_pd(sinkA + f, out);
            _mm_storeh_pd(sinkB + f, out);
        }
        p = _mm_add_pd(p, step);
    }
    alignas(16) double ends[2];
    _mm_store_pd(ends, p);
    finishSteady(pp, a, ends[0]);
    finishSteady(pp, b, ends[1]);
}

// A steady filtered voice leaves what the filter-and-boost stage takes.
void runSteadyFiltered(PolyPhonyMaster& pp, const SteadyPlan& plan, int slot, int count, const RunConstants& k)
{
    Voice& v = pp.voices[plan.voice];
    SteadyFilter filter(v.shaper);
    double p = plan.position;
    const double c0 = filter.cutoff;
    const double c1 = glideCutoff(c0, k.step, filter.loFq, filter.hiFq, filter.attack);
    if (glideCutoff(c1, k.step, filter.loFq, filter.hiFq, filter.attack) == c0) {
        // At its floor the cutoff swings between two values for good: two
        // designs serve the whole run.
        const FilterDesign d[2] = {designFromWarp(c0 * k.warp), designFromWarp(c1 * k.warp)};
        for (int f = 0; f < count; ++f) {
            FilteredFrame& ff = pp.run.filtered[f][slot];
            const FilterDesign& design = d[f & 1];
            ff.input = plan.data != nullptr ? interpolate(plan.data, p) * plan.half : 0.0 * plan.half;
            ff.b0 = design.b0;
            ff.a1 = design.a1;
            ff.a2 = design.a2;
            ff.swell = plan.gains[0];
            ff.envelope = plan.gains[1];
            ff.boosted = 1;
            p += plan.step;
        }
        v.shaper.storeDesign(d[(count - 1) & 1]);
        v.shaper.cutoff = (count & 1) != 0 ? c1 : c0;
        finishSteady(pp, plan, p);
        return;
    }
    for (int f = 0; f < count; ++f) {
        FilteredFrame& ff = pp.run.filtered[f][slot];
        ff.input = plan.data != nullptr ? interpolate(plan.data, p) * plan.half : 0.0 * plan.half;
        ff.swell = plan.gains[0];
        ff.envelope = plan.gains[1];
        ff.boosted = 1;
        filter.frame(k, ff);
        p += plan.step;
    }
    v.shaper.storeDesign(filter.last);
    v.shaper.cutoff = filter.cutoff;
    finishSteady(pp, plan, p);
}

// A sample voice over the run, moved on after each frame as stepStepper
// would. Plain voices leave their output in out; filtered ones leave what
// the boost stage needs.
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

    // Filtered voices: this voice's entries, one frame apart.
    FilteredFrame* ff = filtered ? &b.filtered[0][filteredSlot] : nullptr;

    int f = 0;
    bool freed = false;
    for (; f < count; ++f) {
        if (timerRuns)
            slideTimer += k.timerStep;
        const bool waiting = startDelay > 0.0;
        double w = readSample(view, position, tailEntered);
        if (chord)
            w *= 0.5;

        // The filter's design for this frame; its biquad runs with the
        // boost, frame by frame across the voices.
        bool throughBoost = false;
        if (filtered && !waiting) {
            filter.frame(k, ff[f * kNumVoices]);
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
            FilteredFrame& e = ff[f * kNumVoices];
            e.input = w;
            e.swell = m1;
            e.envelope = m2;
            e.boosted = throughBoost ? 1 : 0;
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
                FilteredFrame& e = ff[g * kNumVoices];
                e.input = e.swell = e.envelope = 0.0;
                e.boosted = 0;
            } else if (!add) {
                sink[g] = 0.0;
            }
        }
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
    int* filtered = run.filteredVoice;
    double* filteredLevel = run.filteredLevel;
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
            filteredLevel[filteredCount] = v.level;
            const int slot = filteredCount;
            filtered[filteredCount++] = n;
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

    // The filtered voices' biquads and the shared boost, frame by frame and
    // voice by voice as the boost always ran. The biquads of different
    // voices overlap while the boost's memory carries from one to the next.
    if (filteredCount > 0) {
        double* in1 = run.biquadState[0];
        double* in2 = run.biquadState[1];
        double* out1 = run.biquadState[2];
        double* out2 = run.biquadState[3];
        for (int j = 0; j < filteredCount; ++j) {
            const NoteShaper& sh = voices[filtered[j]].shaper;
            in1[j] = sh.inPrev1, in2[j] = sh.inPrev2, out1[j] = sh.outPrev1, out2[j] = sh.outPrev2;
        }
        // The biquads first, frame by frame across the voices so that their
        // chains overlap...
        for (int f = 0; f < count; ++f) {
            FilteredFrame* frame = run.filtered[f];
            for (int j = 0; j < filteredCount; ++j) {
                FilteredFrame& e = frame[j];
                if (e.boosted == 0)
                    continue;
                double w = e.input;
                double y = biquad(e.b0, 2.0 * e.b0, e.b0, e.a1, e.a2, w, in1[j], in2[j], out1[j], out2[j]);
                if (!std::isfinite(y)) {
                    // Never let a broken value ring on in this voice or reach
                    // the shared boost.
                    y = 0.0;
                    w = 0.0;
                    in1[j] = in2[j] = out1[j] = out2[j] = 0.0;
                }
                in2[j] = in1[j];
                in1[j] = w;
                out2[j] = out1[j];
                out1[j] = y;
                e.input = y;
            }
        }
        // ...then the boost, whose one memory runs through them all, with
        // nothing else in its way.
        double cap = sanitiseBoostMemory(NoteShaper::boostMemory());
        for (int f = 0; f < count; ++f) {
            FilteredFrame* frame = run.filtered[f];
            for (int j = 0; j < filteredCount; ++j) {
                FilteredFrame& e = frame[j];
                e.output = e.boosted != 0 ? boostFullScale(e.input, cap) : e.input;
            }
        }
        for (int f = 0; f < count; ++f) {
            FilteredFrame* frame = run.filtered[f];
            for (int j = 0; j < filteredCount; ++j) {
                FilteredFrame& e = frame[j];
                e.output = e.output * e.swell * e.envelope * filteredLevel[j] * kSampleOutputScale;
            }
        }
        NoteShaper::setBoostMemory(cap);
        for (int j = 0; j < filteredCount; ++j) {
            NoteShaper& sh = voices[filtered[j]].shaper;
            sh.inPrev1 = in1[j], sh.inPrev2 = in2[j], sh.outPrev1 = out1[j], sh.outPrev2 = out2[j];
        }
    }

    int slot = 0;
    for (int n = 0; n < kNumVoices; ++n) {
        if (slot < filteredCount && filtered[slot] == n) {
            for (int f = 0; f < count; ++f)
                mix[f] += run.filtered[f][slot].output;
            ++slot;
        } else if (buffered[n]) {
            const double* out = run.out[n];
            for (int f = 0; f < count; ++f)
                mix[f] += out[f];
        }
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
