// Taking a voice from the pool and starting a chord string on it: the free
// test, the take, the shaper, the tail request and the player's timing.

#include "engine/GuitarNote.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/Random.h"

#include <cmath>

namespace {

// Above this amount a start gets the player's timing; at or below it the
// strum delays stay exact.
constexpr double kHumanThreshold = 0.1;
// Above these amounts the random spread of a start narrows again.
constexpr double kHumanTight = 0.7;
constexpr double kHumanLoose = 0.4;
constexpr int kSpreadNarrow = 100;  // frames, before scaling by the amount
constexpr int kSpreadWide = 200;

// The Humanize value as a host may send it: anything outside [0, 1] is
// held at the nearest end, and not-a-number means no humanising.
float clampedHuman(float human)
{
    if (!(human > 0.0f))
        return 0.0f;
    return human > 1.0f ? 1.0f : human;
}

}  // namespace

int PolyPhonyMaster::findFreeVoice() const
{
    for (int i = 0; i < kNumVoices; ++i) {
        const Voice& v = voices[i];
        // A voice that is silent but still carries a slide, a parked legato
        // or a running timer belongs to a note that has not ended yet.
        if (v.active == 0 && v.slideHeld == kNoSlide && v.legato == 0 && v.envState == kEnvAttack &&
            v.blockOffset == 0.0 && v.attackGain == 0.0 && v.slideTimer == 0.0)
            return i;
    }
    return -1;
}

int PolyPhonyMaster::beginVoice(int key, GuitarNote* guitarNote, double level, double blockOffset, int slideFlag,
                                double startDelay, float sampleRate, int kind, int chordArticulation, int baseKey)
{
    engineSrand(platform::tickCount());
    const int draw = engineRand();
    const int v = findFreeVoice();
    if (v < 0 || guitarNote == nullptr)
        return -1;

    Voice& voice = voices[v];
    voice.guitarNote = guitarNote;
    voice.note = key;
    voice.blockOffset = blockOffset;
    voice.level = level;
    voice.slideHeld = slideFlag;
    voice.kind = kind;
    voice.chordArticulation = chordArticulation;
    voice.envState = kEnvAttack;
    voice.position = 0.0;
    voice.attackGain = 0.0;
    voice.roundRobin = draw % kNumTakes;
    voice.startDelay = startDelay;
    // Below the base key there is no lower fret to play: the base key's
    // recording is tuned down instead, and its own odd-fret offset is dropped.
    if (key < baseKey)
        voice.rate = std::pow(2.0, (key - baseKey) / 12.0);
    else
        voice.rate = std::pow(2.0, guitarNote->semitones / 12.0);
    voice.shaper.initNoteShaper(sampleRate, 0.0, 0.0, true);
    voice.active = 1;
    return v;
}

int PolyPhonyMaster::addNote(int key, GuitarNote* guitarNote, double level, double blockOffset, int slideFlag,
                             double startDelay, float sampleRate, int kind, int chordArticulation, int baseKey,
                             float human)
{
    const int v = beginVoice(key, guitarNote, level, blockOffset, slideFlag, startDelay, sampleRate, kind,
                             chordArticulation, baseKey);
    if (v < 0)
        return -1;
    // A chord string must not reach the end of its head before its tail is
    // in: the start waits for the loader (bounded).
    startTailLoader(v, kChordTailWaitMs);
    humanise(v, human);
    return v;
}

void PolyPhonyMaster::humanise(int v, float human)
{
    const float amount = clampedHuman(human);
    const uint32_t now = platform::tickCount();

    // What is left of the window after the previous start, scaled: notes
    // struck close together spread out the way a player's hand does. The
    // difference is unsigned so the counter's wrap is an ordinary tick.
    int remainder = 0;
    if (lastNoteTick != -1) {
        const uint32_t since = now - uint32_t(lastNoteTick);
        if (since <= kHumanWindowMs)
            remainder = int(float(kHumanWindowMs - since) * amount);
    }

    engineSrand(platform::tickCount());
    int jitter = 0;
    if (double(amount) > kHumanThreshold) {
        int spread = kSpreadNarrow;
        if (double(amount) <= kHumanTight && double(amount) > kHumanLoose)
            spread = kSpreadWide;
        int window = int(float(spread + remainder) * amount);
        if (window < 1)
            window = 1;
        jitter = remainder + engineRand() % window;
    }

    if (v >= 0 && v < kNumVoices)
        voices[v].startDelay += jitter;
    lastNoteTick = int32_t(now);
}
