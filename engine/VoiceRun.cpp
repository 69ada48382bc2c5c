// The voices over a run of frames: each voice rendered from start to end of
// the run with its state in registers and its constants worked out once,
// the filtered voices' filters and shared bass boost afterwards (the filter
// stage), then the sum in voice order. Every frame gets the bits the
// frame-at-a-time renderers would give it, but where the boost takes its
// parallel form (engine/BoostScan.h), which rounds its memory differently.

#include "engine/FilterStage.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/SteadyVoice.h"
#include "engine/VoiceFormulas.h"
#include "engine/ZendrasilMaster.h"

#include <cmath>
#include <emmintrin.h>

using namespace runvoice;
using namespace voiceformula;

namespace {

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
    RunFilter filter(sh);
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
