// The per-frame sum of the 13 voices with the fret-by-fret slide stepper,
// and the note release: chord and solo note-offs, slides, pull-offs, and
// all notes off.

#include "engine/GuitarNote.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/VoiceFormulas.h"
#include "engine/ZendrasilMaster.h"

namespace {

constexpr int kStringHoldKey = 62;
constexpr int kLastKeySwitch = 23;  // note-offs of the key switches and palm keys do nothing
constexpr int kFirstChordKey = 24;
constexpr int kLastChordKey = 47;

}  // namespace

double ZendrasilMaster::getSampleMix(int sample, int hammer, int portamentoOn, float, double dynamics)
{
    PolyPhonyMaster& pp = polyPhony;
    const double releaseScale = voiceformula::releaseScaleOf(release);
    const double slideStep = voiceformula::slideThreshold(portamento);
    const double at = double(sample);
    double sum = 0.0;

    for (int n = 0; n < kNumVoices; ++n) {
        Voice& v = pp.voices[n];
        if (v.kind != kKindPinch && v.kind != kKindPalm) {
            // A sample voice. One whose recording is missing still runs: it
            // renders silence while its envelope goes on, so that its
            // release frees it and its slide keeps stepping.
            if (v.guitarNote == nullptr || at < v.blockOffset)
                continue;
            if ((v.slideTimer >= slideStep || v.slideTimer == 0.0) && v.slideHeld == kSlideHeld &&
                v.chordArticulation == kNoArticulation && v.slideCurrent != v.slideTarget) {
                // Leave the fret under the finger, without ending the slide.
                pp.removeNote(v.slideCurrent, sampleRate, sampleRateRatio, pitchBend, true);
                // The controller only carries the timer and the current fret.
                v.active = 1;
                v.level = 0.0;
                v.slideCurrent += v.slideTarget > v.slideCurrent ? 1 : -1;
                v.slideTimer = 0.0;
                const int u = addNote(v.slideCurrent, kSlideVelocity, 0, hammer, portamentoOn, -1.0f);
                if (u >= 0) {
                    Voice& fret = pp.voices[u];
                    fret.envState = kEnvFadeIn;
                    fret.slideHeld = kSlideHeld;
                    fret.active = 1;
                    fret.position = kHammerEntry;
                    fret.shaper.initNoteShaper(sampleRate, kHammerEntry, 0.0, true);
                }
            }
            if (v.active != 0) {
                if (v.slideHeld == kSlideHeld && v.kind == kKindSolo)
                    v.slideTimer += voiceformula::slideTimerStep(sampleRateRatio);
                sum += pp.getSample(n, sampleRate, releaseScale, dynamics);
            }
        } else if (v.kind == kKindPinch) {
            if (v.active != 0 && at >= v.blockOffset)
                sum += pp.getSamplePinch(n, sampleRate, releaseScale, double(pitchBend));
        } else if (v.active != 0 && at >= v.blockOffset) {
            // A palm noise; a missing palm file ends it at once.
            sum += pp.getSamplePalmCutOff(n, sampleRate, releaseScale);
        }
    }
    return sum;
}

void ZendrasilMaster::remove(int key)
{
    if (key <= kLastKeySwitch)
        return;
    if (key == kStringHoldKey) {
        polyPhony.stringHold = 0;
        return;
    }
    polyPhony.removeNote(key, sampleRate, sampleRateRatio, pitchBend, false);
}

void ZendrasilMaster::resetDeltas()
{
    for (Voice& v : polyPhony.voices)
        v.blockOffset = 0.0;
}

void PolyPhonyMaster::startRelease(int voice, double start)
{
    voices[voice].envState = kEnvRelease;
    voices[voice].shaper.releaseStart = start;
}

void PolyPhonyMaster::removeNote(int note, float sampleRate, double, double pitchBend, bool noCascade)
{
    // Ends a slide voice: released while it sounds, freed while it waits.
    auto endSlide = [this](int w) {
        Voice& s = voices[w];
        s.slideHeld = kNoSlide;
        if (s.active != 0) {
            startRelease(w, s.position);
        } else {
            s.envState = kEnvAttack;
            resetVoice(w);
        }
    };

    for (int n = 0; n < kNumVoices; ++n) {
        Voice& v = voices[n];

        if (note == kAllNotes) {
            // Panic: everything lets go, and nothing is left behind to sound
            // again: slides end, and the lower notes of hammer-ons are let
            // go too (a parked one at once), so no pull-off revives them.
            if (v.slideHeld == kSlideHeld) {
                endSlide(n);
            } else if (v.envState == kEnvFastRelease) {
                v.hammerReleased = 0;
                if (v.attackGain == 0.0) {
                    v.envState = kEnvAttack;
                    resetVoice(n);
                } else {
                    // Still fading: go on from the gain it has reached, not
                    // from the one it had before the hammer-on.
                    const double pos = v.fastReleasePos < 0.0 ? 0.0 : v.fastReleasePos;
                    v.attackGain *= fastReleaseTable[pos < kFastReleaseTableSize - 1 ? int(pos) : kFastReleaseTableSize - 1];
                    v.releasePos = 0.0;
                    startRelease(n, v.position);
                }
            } else if (v.active != 0 && v.envState != kEnvRelease) {
                startRelease(n, v.position);
            }
            continue;
        }

        if (v.slideHeld == kSlideHeld && (note == v.note || note == v.slideTarget)) {
            endSlide(n);
            if (!noCascade)
                for (int w = 0; w < kNumVoices; ++w)
                    if (w != n && voices[w].slideHeld == kSlideHeld)
                        endSlide(w);
            return;
        }

        if (v.chordArticulation != kNoArticulation) {
            // One note-off releases every string of that chord.
            if (note >= kFirstChordKey && note <= kLastChordKey && v.active != 0 && v.note == note &&
                v.kind == kKindChord && v.envState != kEnvFadeIn && v.envState != kEnvRelease &&
                v.envState != kEnvFastRelease)
                startRelease(n, v.position);
            continue;
        }

        if (v.active == 0 || v.note != note)
            continue;

        if (v.envState == kEnvFastRelease && v.hammerReleased != 0 && v.kind != kKindPinch) {
            // The lower note of a hammer-on lifted before the pull-off.
            v.hammerReleased = 0;
            v.envState = kEnvRelease;
            continue;
        }
        if (v.envState == kEnvFadeIn && v.hammerReleased != 0 && v.kind != kKindPinch) {
            // A lower note that a pull-off brought back.
            startRelease(n, v.position);
            return;
        }
        if ((v.envState != kEnvFadeIn && v.envState != kEnvRelease && v.envState != kEnvFastRelease) ||
            (v.kind == kKindPinch && (v.envState == kEnvFadeIn || v.envState == kEnvFastRelease))) {
            // A plain sounding note; a pinch harmonic's release counts in
            // periods of its partials.
            const double start = v.kind == kKindPinch ? (pitchBend + v.rate) * v.position : v.position;
            startRelease(n, start);
            return;
        }
        if (v.envState == kEnvFastRelease) {
            v.envState = kEnvRelease;
            continue;
        }
        if (v.envState == kEnvFadeIn) {
            // Pull-off: the upper note goes, every waiting lower note returns.
            startRelease(n, v.position);
            for (int w = 0; w < kNumVoices; ++w) {
                Voice& low = voices[w];
                if (low.chordArticulation == kNoArticulation && low.active != 0 && low.hammerReleased != 0 &&
                    low.envState == kEnvFastRelease) {
                    low.envState = kEnvFadeIn;
                    low.position = kHammerEntry;
                    low.shaper.initNoteShaper(sampleRate, kHammerEntry, 0.0, true);
                    low.level = low.velocity;
                }
            }
            return;
        }
        // State 10000: already letting go.
    }
}
