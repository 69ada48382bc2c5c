// One sample voice per output frame: the recording read across head and
// tail, the gliding filter of the filtered voices, the swell of soft notes,
// the envelope of the voice's state and its end.

#include "engine/GuitarNote.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/VoiceFormulas.h"

#include <atomic>
#include <cmath>

using namespace voiceformula;

namespace {

// One frame of a filtered voice: the low-pass designed from the cutoff the
// previous frame left, the cutoff's glide, then the biquad. Returns the
// biquad's output, to go through the shared bass boost.
double filterFrame(NoteShaper& sh, double w, double e, double warp)
{
    const double c = sh.cutoff;
    sh.storeDesign(designFromWarp(c * warp));
    sh.cutoff = glideCutoff(c, e, double(float(sh.loFq)), double(float(sh.hiFq)), double(float(sh.attack)));
    return biquadFrame(sh.b0, sh.b1, sh.b2, sh.a1, sh.a2, w, sh.inPrev1, sh.inPrev2, sh.outPrev1, sh.outPrev2);
}

}  // namespace

double PolyPhonyMaster::getSample(int voice, float sampleRate, double releaseScale, double dynamics)
{
    if (sampleRate != renderRate) {
        // Once per rate rather than per voice and frame: divisions are what
        // this path spends most on.
        renderRate = sampleRate;
        renderStep = kSourceRate / double(sampleRate);
        renderWarp = 0.5 * kPi / double(sampleRate);
    }
    const double e = renderStep;
    Voice& v = voices[voice];
    const double level = v.level;
    const bool waiting = v.startDelay > 0.0;

    // 1. The recording at the fractional position. A voice whose recording
    // is missing reads silence as at the end of its data, so that its
    // envelope runs on and its release frees it.
    double s0 = 0.0;
    double s1 = 0.0;
    double f = 0.0;
    const SampleSlot* slot = v.guitarNote != nullptr && (v.roundRobin == 0 || v.roundRobin == 1)
                                 ? v.guitarNote->slots[v.roundRobin]
                                 : nullptr;
    const int16_t* head = slot != nullptr ? slot->head : nullptr;
    if (head != nullptr && slot->headLength > 0) {
        const int32_t h = slot->headLength;
        double p = v.position;
        if (p < double(h - 1)) {
            if (p >= 0.0) {
                const int32_t i = int32_t(p);
                f = p - double(i);
                s0 = head[i];
                s1 = head[i + 1];
            }
            v.tailEntered = 0.0;
        } else if (h >= kHeadLength) {
            // The loader publishes pointer, length, then the flag; read back
            // in the opposite order so a length never comes without its data.
            const bool missing = slot->tailMissing.load(std::memory_order_acquire) != 0;
            const int32_t t = slot->tailLength.load(std::memory_order_acquire);
            if (p < double(t)) {
                if (v.tailEntered == 0.0) {
                    // The tail overlaps the head's second half; jump just past
                    // the seam, to a whole frame.
                    v.tailEntered = 1.0;
                    p = double(h + 1);
                    v.position = p;
                }
                const int32_t i = int32_t(p);
                const int32_t k = i - h / 2;
                const int16_t* tail = missing ? nullptr : slot->tail.load(std::memory_order_acquire);
                if (tail != nullptr && k >= 0 && k + 1 < t) {
                    f = p - double(i);
                    s0 = tail[k];
                    s1 = tail[k + 1];
                }
            }
        }
    }
    double w = (1.0 - f) * s0 + f * s1;
    if (v.chordArticulation != kNoArticulation)
        w *= 0.5;  // chord strings sound together; each takes half the head room

    // 2. Filtered voices: the cutoff falls while the note rings.
    if (!waiting && isFilteredVoice(v)) {
        double cap = sanitiseBoostMemory(NoteShaper::boostMemory());
        w = boostFullScale(filterFrame(v.shaper, w, e, renderWarp), cap);
        NoteShaper::setBoostMemory(cap);
    }

    // 3. Soft notes swell in, during the start delay too.
    if (level < kSwellLevel) {
        const double pos = swellStep(v.swellPos, e, level, dynamics);
        v.swellPos = pos;
        w *= swellTable[int(pos)];
    }

    // 4. The envelope. A hammer-on lets go at the fastest release.
    switch (v.envState) {
    case kEnvAttack:
        if (!waiting) {
            const double pos = attackStep(v.attackPos, e, level);
            v.attackPos = pos;
            const double g = attackTable[int(pos)];
            v.attackGain = g;
            w *= g;
        }
        break;
    case kEnvFadeIn:
        if (!waiting) {
            const double pos = fadeInStep(v.attackPos, e);
            v.attackPos = pos;
            v.fastReleasePos = 0.0;
            const double g = fadeInTable[int(pos)];
            v.attackGain = g;
            w *= g;
        }
        break;
    case kEnvRelease: {
        const double r = v.legato != 0 ? 0.0 : releaseScale;
        const double pos = releaseStep(v.releasePos, e, r);
        v.releasePos = pos;
        const double g = releaseTable[int(pos)];
        if (g <= kEnvelopeEnd) {
            resetVoice(voice);
            return 0.0;  // freed: its level is 0 from here on
        }
        w *= g * v.attackGain;
        break;
    }
    case kEnvFastRelease: {
        const double pos = fastReleaseStep(v.fastReleasePos, e);
        v.fastReleasePos = pos;
        const double g = fastReleaseTable[int(pos)];
        if (g <= kEnvelopeEnd) {
            resetVoice(voice);  // parks the lower note of a hammer-on
            return 0.0;
        }
        w *= g * v.attackGain;
        break;
    }
    default:
        break;
    }

    // 5. The level.
    return w * level * kSampleOutputScale;
}

void PolyPhonyMaster::resetVoice(int voice)
{
    Voice& v = voices[voice];
    if (v.envState == kEnvFastRelease) {
        // Parked: silent, but still holding its note for a pull-off.
        v.attackPos = 0.0;
        v.swellPos = 0.0;
        v.releasePos = 0.0;
        v.attackGain = 0.0;
        v.level = 0.0;
        return;
    }
    v.attackGain = 0.0;
    v.slideTimer = 0.0;
    v.attackPos = 0.0;
    v.swellPos = 0.0;
    v.releasePos = 0.0;
    v.fastReleasePos = 0.0;
    v.blockOffset = 0.0;
    v.position = 0.0;
    v.shaper.releaseStart = 0.0;
    v.rate = 0.0;
    v.startDelay = 0.0;
    v.velocity = 0.0;
    v.level = 0.0;
    v.note = -1;
    v.slideHeld = kNoSlide;
    v.slideHome = -1;
    v.slideCurrent = -1;
    v.slideTarget = -1;
    v.kind = -1;
    v.chordArticulation = kNoArticulation;
    v.envState = kEnvAttack;
    v.guitarNote = nullptr;
    v.legato = 0;
    v.hammerReleased = 0;
    v.active = 0;
}
