// One note of the solo line: a plain pick, a hammer-on over the note that
// sounds, or the set-up of a slide along the string it shares with one.

#include "engine/GuitarNote.h"
#include "engine/KeySwitches.h"
#include "engine/PolyPhonyMaster.h"

#include <cmath>

namespace {

bool isPalmKey(int key)
{
    return key == kPalmDownKey || key == kPalmUpKey;
}

// The note a hammer-on grows out of is a sounding solo note that is no pinch
// harmonic. Condition A: it was picked plainly, or a pull-off brought it
// back; only such a note is kept for a later pull-off.
bool meetsHammerA(const Voice& j)
{
    return j.slideHeld == kNoSlide && !isPalmKey(j.note) &&
           (j.envState == kEnvAttack || (j.envState == kEnvFadeIn && j.hammerReleased == 1));
}

// Condition B: it is still fading in after a hammer-on or a slide step.
bool meetsHammerB(const Voice& j)
{
    return j.hammerReleased == 0 && j.envState == kEnvFadeIn;
}

bool isHammerCandidate(const Voice& j)
{
    return j.chordArticulation == kNoArticulation && j.active == 1 && j.kind != kKindPinch;
}

// A picked solo note on the same string that the new note slides away from.
bool isSlidePartner(const Voice& j, const GuitarNote& target, int key)
{
    // The same key struck again on its own string is a new pick, not a
    // slide of no frets: such a slide would never step and stay silent.
    return j.kind != kKindPinch && !isPalmKey(j.note) && j.guitarNote != nullptr && j.envState == kEnvAttack &&
           j.chordArticulation == kNoArticulation && j.slideHeld != kSlideHeld &&
           j.guitarNote->stringIndex == target.stringIndex && j.note != key;
}

}  // namespace

int PolyPhonyMaster::addNoteSoloAlgorithm(int key, GuitarNote* guitarNote, double level, double blockOffset,
                                          int slideFlag, double startDelay, float sampleRate, int kind,
                                          int chordArticulation, int baseKey, int hammer, int portamento,
                                          float human)
{
    const int v = beginVoice(key, guitarNote, level, blockOffset, slideFlag, 0.0, sampleRate, kind,
                             chordArticulation, baseKey);
    if (v < 0)
        return -1;
    Voice& voice = voices[v];
    voice.velocity = level;
    voice.hammerReleased = 0;
    // A solo line never waits for the disk: the note plays its head and
    // picks up the tail when the loader has published it.
    startTailLoader(v, 0);

    if (hammer == 1 && level >= kHammerVelocity) {
        for (int j = 0; j < kNumVoices; ++j) {
            if (j == v || !isHammerCandidate(voices[j]))
                continue;
            Voice& partner = voices[j];
            const bool revivable = meetsHammerA(partner);
            if (!revivable && !meetsHammerB(partner))
                continue;
            // The new fret rings on from inside its recording, without a
            // fresh pick attack.
            voice.legato = 1;
            voice.envState = kEnvFadeIn;
            voice.position = kHammerEntry;
            voice.shaper.initNoteShaper(sampleRate, kHammerEntry, 0.0, true);
            partner.envState = kEnvFastRelease;
            partner.shaper.initNoteShaper(sampleRate, partner.position, 0.0, false);
            if (revivable)
                partner.hammerReleased = 1;
            break;
        }
        // Hammer-ons sound on the beat the finger lands: no humanising.
        return v;
    }

    if (portamento == 1) {
        for (int j = 0; j < kNumVoices; ++j) {
            if (j == v || !isSlidePartner(voices[j], *guitarNote, key))
                continue;
            Voice& partner = voices[j];
            // The new voice only carries the slide; the stepper plays the
            // frets between the two keys on the old note's recording.
            voice.active = 0;
            voice.slideHeld = kSlideHeld;
            voice.slideTarget = key;
            voice.slideHome = partner.note;
            voice.slideCurrent = partner.note;
            voice.guitarNote = partner.guitarNote;
            voice.rate = std::pow(2.0, partner.guitarNote->semitones / 12.0);
            partner.envState = kEnvRelease;
            partner.shaper.initNoteShaper(sampleRate, partner.position, 0.0, false);
            break;
        }
    }

    voice.startDelay = startDelay;
    humanise(v, human);
    return v;
}
