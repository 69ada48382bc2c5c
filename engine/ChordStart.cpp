// Chord keys: a two- or three-string voicing strummed down or up, or a third
// added to the chord that is still ringing.

#include "engine/KeySwitches.h"
#include "engine/Random.h"
#include "engine/ZendrasilMaster.h"

#include <cmath>

namespace {

constexpr int kFretsPerString = 16;
constexpr int kHighestFret = 15;
// Keys 24..27 have no fret below the open string: they tune the fret-0
// voicing of key 28 down. From key 28 on the root fret is key - 28.
constexpr int kOpenChordKey = 28;
constexpr int kFrettedBaseKey = 24;
// Keys 42 and 43 want frets above the neck's 15: the upper strings take
// fret 15 and are raised by their rate from there.
constexpr int kFirstHighChordKey = 42;
constexpr int kHighBaseKey = 42;
constexpr int kHighRaisedFromKey = 40;
constexpr int kHighRefusedMiddleFret = 13;
// Thirds from key 31 up are fretted on the string above the voicing.
constexpr int kFirstFrettedThirdKey = 31;
constexpr int kMajorThird = 4;
constexpr int kMinorThird = 3;

// Loudness of the strings above the root, before the chord's own spread.
constexpr double kMiddleLevel = 0.85;
constexpr double kTopLevel = 0.78;
constexpr int kSpreadSteps = 5;  // spread 0.0 .. 0.4 in steps of 0.1
// Strum offsets of the middle and top strings at Strum 1, in source frames.
constexpr double kStrumMiddleFrames = 4000.0;
constexpr double kStrumTopFrames = 8000.0;

enum class Strum { Down, Up, None };

struct ChordString {
    int string;
    int fret;
    int baseKey;
    double level;
    double delay;
    double raisedRate;  // set on the voice after its start; 0: keep its own
};

double raise(int key, int from)
{
    return std::pow(2.0, (key - from) / 12.0);
}

}  // namespace

void ZendrasilMaster::addChord(int key, int velocity, int delta, int thirds, float human)
{
    if (stateObject == nullptr)
        return;
    StateClass& state = *stateObject;
    const int articulation = state.articulation;
    const int root = state.rootString;
    PolyPhonyMaster& p = polyPhony;

    // A third only joins a plain or attenuated chord that still rings.
    int third = 0;
    if (thirds == 1 && (articulation == 0 || articulation == 1)) {
        for (const Voice& v : p.voices) {
            if (v.chordArticulation == kNoArticulation || v.envState != kEnvAttack || v.active == 0)
                continue;
            if (v.note == key - kMajorThird) {
                third = kMajorThird;
                break;
            }
            if (v.note == key - kMinorThird) {
                third = kMinorThird;
                break;
            }
        }
    }
    if (articulation < 0 || articulation >= kNumArticulations)
        return;

    engineSrand(platform::tickCount());
    const double spread = (engineRand() % kSpreadSteps) / 10.0;
    if (key < kFirstChordKey || key > kLastChordKey)
        return;
    if (root < 0 || root > 1)
        return;

    GuitarNote* row = guitarNotes[articulation % 2];
    const double v = double(velocity);

    if (third != 0) {
        // Carries the chord's key as its note, so the chord's note-off ends it.
        const int note = key - third;
        // Below key 28 the third is the open string tuned down, like the
        // chord it joins.
        ChordString s{root + 3, 0, kOpenChordKey, v, 0.0, 0.0};
        if (key >= kFirstHighChordKey) {
            s = ChordString{root + 2, kHighestFret, kHighBaseKey, v, 0.0, raise(key, kHighRaisedFromKey)};
        } else if (key >= kFirstFrettedThirdKey) {
            s.fret = key - kFirstFrettedThirdKey;
            s.baseKey = kFrettedBaseKey;
        } else if (key >= kOpenChordKey) {
            // Still below the string's nut: tuned down from one key lower
            // for a major third, so both thirds sound the same pitch.
            s.baseKey = third == kMinorThird ? kOpenChordKey : kOpenChordKey - 1;
        }
        const int started = p.addNote(note, &row[s.string * kFretsPerString + s.fret], s.level, delta, kNoSlide,
                                      0.0, sampleRate, kKindChord, articulation, s.baseKey, human);
        if (started >= 0 && s.raisedRate != 0.0)
            p.voices[started].rate = s.raisedRate;
        return;
    }
    if (key > kLastRootChordKey)
        return;

    Strum direction = Strum::None;
    int alternateAfter = 1;
    const int variant = state.chordVariant;
    const int alternate = state.chordAlternate;
    if (variant == 0) {
        direction = Strum::Down;
    } else if (variant == 1) {
        direction = Strum::Up;
    } else if (variant == 2 && alternate == 1) {
        direction = Strum::Down;
        alternateAfter = -1;
    } else if (variant == 2 && alternate == -1) {
        direction = Strum::Up;
    }
    if (direction == Strum::None)
        return;

    // The pick crosses the middle string halfway through the strum.
    const double strumAmount = double(float(strum));
    const double middleDelay = kStrumMiddleFrames * strumAmount + 1.0;
    const double farDelay = kStrumTopFrames * strumAmount + 1.0;
    const bool down = direction == Strum::Down;

    const int family = articulation / 2;  // 0 open, 1 octave, 2 refused
    const bool high = key >= kFirstHighChordKey;
    const int rootFret = key < kOpenChordKey ? 0 : key - kOpenChordKey;
    const int baseKey = key < kOpenChordKey ? kOpenChordKey : kFrettedBaseKey;

    ChordString strings[3];
    int count = 0;
    strings[count++] = ChordString{root, rootFret, baseKey, v, down ? 0.0 : farDelay, 0.0};
    if (family != 1) {
        ChordString middle{root + 1, family == 0 ? rootFret + 2 : rootFret, baseKey, v * (kMiddleLevel + spread),
                           middleDelay, 0.0};
        if (high && family == 0)
            middle = ChordString{root + 1, kHighestFret, kHighBaseKey, middle.level, middleDelay,
                                 raise(key, kHighRaisedFromKey)};
        else if (high)
            middle = ChordString{root + 1, kHighRefusedMiddleFret, kHighBaseKey, middle.level, middleDelay,
                                 raise(key, kHighBaseKey)};
        strings[count++] = middle;
    }
    ChordString top{root + 2, rootFret + 2, baseKey, v * ((family == 1 ? kMiddleLevel : kTopLevel) + spread),
                    down ? farDelay : 0.0, 0.0};
    if (high) {
        top.fret = kHighestFret;
        top.baseKey = kHighBaseKey;
        top.raisedRate = raise(key, kHighRaisedFromKey);
    }
    strings[count++] = top;

    for (int i = 0; i < count; ++i) {
        const ChordString& c = strings[i];
        const int started = p.addNote(key, &row[c.string * kFretsPerString + c.fret], c.level, delta, kNoSlide,
                                      c.delay, sampleRate, kKindChord, articulation, c.baseKey, human);
        // A dropped string (no voice free) keeps nothing to raise.
        if (started >= 0 && c.raisedRate != 0.0)
            p.voices[started].rate = c.raisedRate;
    }
    state.chordAlternate = alternateAfter;
}
