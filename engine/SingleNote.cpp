// Single notes: where on the neck a key is fingered, the string hold, and
// the two sounds that are not fretted notes, pinch harmonics and palm noises.

#include "engine/KeySwitches.h"
#include "engine/ZendrasilMaster.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kStrings = 6;
constexpr int kPitchClasses = 12;
constexpr int kFretsPerString = 16;
constexpr int kHighestFret = 15;
constexpr int kSoloBaseKey = 64;

// Standard tuning, low E first, two octaves above the usual numbering.
constexpr int kOpenKeys[kStrings] = {64, 69, 74, 79, 83, 88};
constexpr int kOpenPitchClasses[kStrings] = {0, 5, 10, 3, 7, 0};

// Nearest-fret mode: keys 64..75 name a pitch class; on every string it
// lies at one fret below 12 and, when the neck reaches, an octave above.
constexpr int kLastPitchClassKey = 75;
constexpr int kFirstPinchKey = 76;
constexpr int kLastPinchKey = 107;
// Fret-position mode: keys 64..103 are absolute pitches.
constexpr int kLastFrettedKey = 103;

struct FretChoice {
    int low;   // 0..11
    int high;  // low + 12, or kMissingFret when the neck ends first
};

struct NearestFretTable {
    FretChoice frets[kStrings][kPitchClasses];
};

constexpr NearestFretTable makeNearestFretTable()
{
    NearestFretTable t{};
    for (int s = 0; s < kStrings; ++s)
        for (int p = 0; p < kPitchClasses; ++p) {
            const int low = (p - kOpenPitchClasses[s] + kPitchClasses) % kPitchClasses;
            t.frets[s][p] = FretChoice{low, low + kPitchClasses <= kHighestFret ? low + kPitchClasses : kMissingFret};
        }
    return t;
}

constexpr NearestFretTable kNearestFrets = makeNearestFretTable();

// Fret-position mode: the string for a key, by its distance above the fret
// just over the hand's home. Five-fret boxes, four on the G string, the
// high E string takes everything above.
constexpr int kStringBoxEntries = 40;
constexpr int kStringBoxes[kStringBoxEntries] = {
    0, 0, 0, 0,                                            // low E
    1, 1, 1, 1, 1,                                         // A
    2, 2, 2, 2, 2,                                         // D
    3, 3, 3, 3,                                            // G
    4, 4, 4, 4, 4,                                         // B
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,    // high E
};

constexpr int kPinchRootKey = 40;  // a pinch on key 40 sounds at the oscillator's base rate

bool onNeck(int fret)
{
    return fret >= 0 && fret <= kHighestFret;
}

// Palm noises and pinch harmonics start on the spot: no take to draw, no
// tail to ask for, no humanising.
void startAtOnce(Voice& v, GuitarNote* note, int key, int velocity, int delta, int roundRobin, double rate, int kind,
                 float sampleRate)
{
    v.guitarNote = note;
    v.note = key;
    v.envState = kEnvAttack;
    v.blockOffset = delta;
    v.position = 0.0;
    v.roundRobin = roundRobin;
    v.slideHeld = kNoSlide;
    v.rate = rate;
    v.startDelay = 0.0;
    v.level = velocity;
    v.velocity = velocity;
    v.kind = kind;
    v.chordArticulation = kNoArticulation;
    v.shaper.initNoteShaper(sampleRate, 0.0, 0.0, true);
    v.hammerReleased = 0;
    v.active = 1;
}

}  // namespace

int ZendrasilMaster::addNote(int key, int velocity, int delta, int hammer, int portamento, float human)
{
    PolyPhonyMaster& p = polyPhony;
    const bool nearestFret = stateObject != nullptr && stateObject->fingeringMode == 1;
    const int soloRow = stateObject != nullptr && stateObject->soloMode == 1 ? 1 : 0;

    if (key == kPalmDownKey || key == kPalmUpKey) {
        // The palm lands on every string: whatever rings is damped.
        int target = -1;
        for (int i = 0; i < kNumVoices; ++i) {
            Voice& v = p.voices[i];
            if (v.active != 0 && v.envState != kEnvRelease) {
                v.envState = kEnvRelease;
                v.shaper.initNoteShaper(sampleRate, v.position, 0.0, false);
            }
            if (v.active == 0 && target < 0)
                target = i;
        }
        if (target < 0)
            return -1;
        GuitarNote* palm = key == kPalmDownKey ? &palmDownNote : &palmUpNote;
        startAtOnce(p.voices[target], palm, key, velocity, delta, 0, std::pow(2.0, palm->semitones / 12.0),
                    kKindPalm, sampleRate);
        return -1;
    }

    if (key == kStringHoldKey) {
        p.stringHold = 1;
        return -1;
    }

    if (nearestFret && key >= kFirstPinchKey && key <= kLastPinchKey) {
        const int i = p.findFreeVoice();
        if (i < 0)
            return -1;
        Voice& v = p.voices[i];
        for (double& a : v.harmonicAmp)
            a = 1.0;
        startAtOnce(v, nullptr, key, velocity, delta, -1, double(float(std::pow(2.0, (key - kPinchRootKey) / 12.0))),
                    kKindPinch, sampleRate);
        return i;
    }

    const int lastKey = nearestFret ? kLastPitchClassKey : kLastFrettedKey;
    if (key < kFirstNoteKey || key > lastKey)
        return -1;
    const int pitch = key - kFirstNoteKey;
    const bool holding = p.stringHold != 0 && p.soloString >= 0 && p.soloString < kStrings;
    int string = 0;
    int fret = 0;

    if (nearestFret) {
        const int hand = int((3 * p.handPosition + p.handHome + 2) * 0.25);
        if (holding) {
            string = p.soloString;
            const FretChoice& c = kNearestFrets.frets[string][pitch];
            fret = std::abs(c.high - hand) < std::abs(c.low - hand) ? c.high : c.low;
        } else {
            int best = kMissingFret;
            for (int s = 0; s < kStrings; ++s) {
                const FretChoice& c = kNearestFrets.frets[s][pitch];
                if (std::abs(c.low - hand) < best) {
                    best = std::abs(c.low - hand);
                    p.soloString = s;
                    string = s;
                    fret = c.low;
                }
                if (std::abs(c.high - hand) < best) {
                    best = std::abs(c.high - hand);
                    p.soloString = s;
                    // The hand is thought to move up the neck for the octave.
                    p.handPosition = pitch;
                    string = s;
                    fret = c.high;
                }
            }
        }
    } else {
        // A held string that cannot reach the key within the neck fingers
        // the note as usual; the hold itself stays on its string.
        if (holding && onNeck(key - kOpenKeys[p.soloString])) {
            string = p.soloString;
        } else {
            const int i = pitch - (p.handHome + 1);
            string = i < 0 ? 0 : kStringBoxes[i < kStringBoxEntries ? i : kStringBoxEntries - 1];
            if (!holding)
                p.soloString = string;
        }
        fret = key - kOpenKeys[string];
        if (!onNeck(fret))
            return -1;  // only a hand far off the neck gets here
    }

    GuitarNote* note = &guitarNotes[soloRow][string * kFretsPerString + fret];
    return p.addNoteSoloAlgorithm(key, note, velocity, delta, kNoSlide, 0.0, sampleRate, soloRow, kNoArticulation,
                                  kSoloBaseKey, hammer, portamento, human);
}
