// Chord starts: voicings, levels, strum delays and rates per key and
// articulation, the alternating strum, and thirds added to a ringing chord.

#include "engine/GuitarNote.h"
#include "engine/Random.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;

namespace {

// Equal-tempered playback rate for a shift of n semitones: semis(12) is 2.0 and semis(-4) about
// 0.794, so a negative n tunes a sample down.
double semis(double n)
{
    return std::pow(2.0, n / 12.0);
}

// The chord's spread is the first draw after seeding with the tick count.
uint32_t tickForSpread(int step)
{
    // Tries ticks upward from 1000, reseeding the engine's generator for each, until the first
    // draw leaves the wanted remainder. The step must lie in 0 to 4, or the search has no end. A
    // step becomes a spread of step / 10 in the expected levels: 3 gives 0.3 and 4 gives 0.4.
    for (uint32_t t = 1000;; ++t) {
        engineSrand(t);
        if (engineRand() % 5 == step)
            return t;
    }
}

// Holds the clock at a tick whose chord spread is step 3, so the levels of the upper strings can
// be written down as exact numbers instead of ranges.
class ChordStartTest : public EngineOnBank {
protected:
    ChordStartTest() : EngineOnBank(tickForSpread(3)) {}
};

// Indexes the delays array in the voicing test, so the order of the enumerators must match the
// order of its entries.
enum Delay { Zero, Middle, Far };

// One expected string of a chord, listed in pool order with the root first. The strum direction
// changes only the delays: a downstroke gives the root Zero, an upstroke gives it Far.
struct ChordVoice {
    int string, fret;
    double levelBase;  // 1: the root's velocity; otherwise base + spread
    Delay delay;
    double rate;
};

// Inputs and expected voices of one chord. Variant 0 strums down, 1 up, and 2 takes its direction
// from chordAlternate: 1 means down and -1 up. Only the first count entries of voices are
// compared.
struct ChordCase {
    const char* name;
    int articulation, root, key, variant, alternateBefore;
    float strum;
    int count;
    ChordVoice voices[3];
    int alternateAfter;
};

TEST_F(ChordStartTest, VoicingsPerKeyAndArticulation)
{
    // Step 3 of the fixture's tick as a level fraction: at velocity 100 the second string expects
    // 100 * (0.85 + 0.3) = 115, while the root stays at 100.
    const double q = 0.3;
    const double down = semis(-4);
    // On the low string key 28 is fret 0, so key 30 is fret 2, and key 24 plays the open shape at
    // semis(-4). Odd frets from 7 up are expected at semis(1). Frets stop at 15: key 43 would need
    // fret 17 on its second string, so fret 15 is raised by two more semitones, from semis(1) to
    // semis(3).
    const ChordCase cases[] = {
        {"key 24 tunes the open voicing down", 0, 0, 24, 0, 1, 0.12f, 3,
         {{0, 0, 1, Zero, down}, {1, 2, 0.85, Middle, down}, {2, 2, 0.78, Far, down}}, 1},
        {"key 30 open, strum 0.15", 0, 0, 30, 0, 1, 0.15f, 3,
         {{0, 2, 1, Zero, 1}, {1, 4, 0.85, Middle, 1}, {2, 4, 0.78, Far, 1}}, 1},
        {"key 41, the highest fretted voicing", 1, 0, 41, 0, 1, 0.12f, 3,
         {{0, 13, 1, Zero, semis(1)}, {1, 15, 0.85, Middle, semis(1)}, {2, 15, 0.78, Far, semis(1)}}, 1},
        {"key 43 open from the A string", 0, 1, 43, 0, 1, 0.12f, 3,
         {{1, 15, 1, Zero, semis(1)}, {2, 15, 0.85, Middle, semis(3)}, {3, 15, 0.78, Far, semis(3)}}, 1},
        {"key 43 refused, up", 4, 0, 43, 1, 1, 0.12f, 3,
         {{0, 15, 1, Far, semis(1)}, {1, 13, 0.85, Middle, semis(1)}, {2, 15, 0.78, Zero, semis(3)}}, 1},
        {"key 42 octave, up", 2, 0, 42, 1, -1, 0.12f, 2, {{0, 14, 1, Far, 1}, {2, 15, 0.85, Zero, semis(2)}}, 1},
        {"key 27 refused", 4, 0, 27, 0, 1, 0.12f, 3,
         {{0, 0, 1, Zero, semis(-1)}, {1, 0, 0.85, Middle, semis(-1)}, {2, 2, 0.78, Far, semis(-1)}}, 1},
        {"refused filtered from the A string, alternating after -1: up", 5, 1, 35, 2, -1, 0.12f, 3,
         {{1, 7, 1, Far, semis(1)}, {2, 7, 0.85, Middle, semis(1)}, {3, 9, 0.78, Zero, semis(1)}}, 1},
        {"octave filtered, alternating after 1: down", 3, 0, 28, 2, 1, 0.12f, 2,
         {{0, 0, 1, Zero, 1}, {2, 2, 0.85, Far, 1}}, -1},
        {"strum 0 down", 0, 0, 32, 0, 1, 0.0f, 3,
         {{0, 4, 1, Zero, 1}, {1, 6, 0.85, Middle, 1}, {2, 6, 0.78, Far, 1}}, 1},
        {"strum 0 up", 0, 0, 32, 1, 1, 0.0f, 3, {{0, 4, 1, Far, 1}, {1, 6, 0.85, Middle, 1}, {2, 6, 0.78, Zero, 1}},
         1},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearVoices();
        state.articulation = c.articulation;
        state.rootString = c.root;
        state.chordVariant = c.variant;
        state.chordAlternate = c.alternateBefore;
        engine->strum = double(c.strum);

        engine->addChord(c.key, 100, 7, 0, 0.0f);
        EXPECT_EQ(activeVoiceCount(pool()), c.count);
        const double s = double(c.strum);
        // At strum 0.12 the later strings start about 481 and 961 in. The added 1 keeps them
        // behind the first even at strum 0, where Middle and Far both become 1.
        const double delays[] = {0.0, 4000.0 * s + 1.0, 8000.0 * s + 1.0};
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            const ChordVoice& want = c.voices[i];
            // The pool was just cleared, so the chord's strings sit in slots 0 to count - 1 in the
            // order they were added.
            const Voice& v = pool().voices[i];
            const NeckPlace place = neckPlace(*engine, v.guitarNote);
            EXPECT_EQ(place.string, want.string);
            EXPECT_EQ(place.fret, want.fret);
            // Articulations come in pairs that differ in the row of the sample table: even ones
            // read row 0 and odd ones row 1.
            EXPECT_EQ(place.row, c.articulation % 2);
            EXPECT_DOUBLE_EQ(v.level, want.levelBase == 1 ? 100.0 : 100.0 * (want.levelBase + q));
            EXPECT_EQ(v.startDelay, delays[want.delay]);
            EXPECT_DOUBLE_EQ(v.rate, want.rate);
            EXPECT_EQ(v.note, c.key);
            EXPECT_EQ(v.kind, kKindChord);
            EXPECT_EQ(v.chordArticulation, c.articulation);
            EXPECT_EQ(v.blockOffset, 7.0);
            EXPECT_EQ(v.slideHeld, kNoSlide);
        }
        EXPECT_EQ(state.chordAlternate, c.alternateAfter);
    }
}

TEST_F(ChordStartTest, ChordsThatDoNotSound)
{
    // Each case breaks one condition for sounding: a variant of 0 to 2, an articulation of 0 to 5,
    // a key of 24 to 43, or a known direction for the alternating strum.
    struct Case {
        const char* name;
        int articulation, key, variant, alternate;
    };
    const Case cases[] = {
        {"alternating without a direction", 0, 30, 2, 0},
        {"variant 3", 0, 30, 3, -1},
        {"negative variant", 0, 30, -1, 1},
        {"articulation 6", 6, 30, 0, -1},
        {"negative articulation", -1, 30, 0, -1},
        {"key 23", 0, 23, 0, -1},
        {"key 44 without a chord to join", 0, 44, 0, -1},
        {"key 47", 0, 47, 0, -1},
        {"key 48", 0, 48, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.articulation = c.articulation;
        state.chordVariant = c.variant;
        // The cases with variant 0 begin at -1 because a plain downstroke that did sound would
        // leave 1; an unchanged -1 shows that the refusal came before the alternation was touched.
        state.chordAlternate = c.alternate;
        engine->addChord(c.key, 100, 0, 1, 0.0f);
        EXPECT_EQ(activeVoiceCount(pool()), 0);
        EXPECT_EQ(state.chordAlternate, c.alternate);
    }
}

TEST_F(ChordStartTest, AlternatingStrumAndItsReset)
{
    state.articulation = 2;  // two voices a chord: six chords fit the pool
    struct Step {
        int variant;
        bool down;
        int alternateAfter;
    };
    // The first step expects a downstroke, so it relies on chordAlternate starting at 1. The sixth
    // is a fixed upstroke, which leaves 1 behind, so the alternating strum after it goes down
    // again.
    const Step steps[] = {{2, true, -1}, {2, false, 1}, {2, true, -1}, {2, false, 1}, {2, true, -1},
                          {1, false, 1}, {2, true, -1}};
    clearVoices();
    int first = 0;
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        SCOPED_TRACE(i);
        // After six chords 12 slots are used and the seventh no longer fits. Clearing the voices
        // must leave chordAlternate alone, or the expected sequence would break here.
        if (first + 2 > kNumVoices) {
            clearVoices();
            first = 0;
        }
        state.chordVariant = steps[i].variant;
        engine->addChord(30, 100, 0, 0, 0.0f);
        // The string with no delay tells the direction: the root on a downstroke, the octave on an
        // upstroke.
        EXPECT_EQ(pool().voices[first].startDelay == 0.0, steps[i].down);
        EXPECT_EQ(pool().voices[first + 1].startDelay == 0.0, !steps[i].down);
        EXPECT_EQ(state.chordAlternate, steps[i].alternateAfter);
        first += 2;
    }
}

TEST_F(ChordStartTest, LoudChordWithTheWidestSpread)
{
    clock.set(tickForSpread(4));
    engine->addChord(30, 127, 0, 0, 0.0f);
    EXPECT_DOUBLE_EQ(pool().voices[0].level, 127.0);
    // Step 4 gives 127 * (0.85 + 0.4) = 158.75 and 127 * (0.78 + 0.4) = 149.86: the upper strings
    // may exceed the highest velocity and must not be clamped to it.
    EXPECT_DOUBLE_EQ(pool().voices[1].level, 158.75);
    EXPECT_NEAR(pool().voices[2].level, 149.86, 1e-9);
}

TEST_F(ChordStartTest, BusyPoolDropsStringsButKeepsTheAlternation)
{
    for (int i = 0; i < kNumVoices; ++i)
        placeSampleVoice(*engine, i, 64 + i, &engine->guitarNotes[0][i], 100.0);
    state.chordVariant = 2;
    engine->addChord(30, 100, 0, 0, 0.0f);
    // A chord that is valid but finds no free voice still flips the direction, unlike the refused
    // chords above, which leave it as it was.
    EXPECT_EQ(state.chordAlternate, -1);
    for (const Voice& v : pool().voices)
        EXPECT_NE(v.note, 30);

    // One voice free: only the root sounds.
    pool().voices[7] = Voice{};
    engine->addChord(43, 100, 0, 0, 0.0f);
    EXPECT_EQ(state.chordAlternate, 1);
    // The root claims the single free voice even though this is an upstroke, where it would be the
    // last string to start.
    const NeckPlace place = neckPlace(*engine, pool().voices[7].guitarNote);
    EXPECT_EQ(place.string, 0);
    EXPECT_EQ(place.fret, 15);
    EXPECT_DOUBLE_EQ(pool().voices[7].rate, semis(1));
}

TEST_F(ChordStartTest, ThirdJoinsTheRingingChord)
{
    struct Case {
        const char* name;
        int root, chordKey, key, string, fret;
        double rate;
    };
    // With the low string as root, chord key 36 has its root at fret 36 - 28 = 8. On string 3 the
    // minor third is at that same fret and the major third one higher, at 9. A result below 0
    // tunes the open string down: key 26 gives -2. Over key 38 the major third moves to string 2,
    // where it lies one semitone beyond fret 15, hence semis(2).
    const Case cases[] = {
        {"major third over key 36", 0, 36, 40, 3, 9, semis(1)},
        {"from the A string", 1, 36, 40, 4, 9, semis(1)},
        {"minor third over key 36", 0, 36, 39, 3, 8, 1},
        {"minor third over key 26: the open string tuned down", 0, 26, 29, 3, 0, semis(-2)},
        {"major third over key 25: the same pitch", 0, 25, 29, 3, 0, semis(-2)},
        {"minor third over key 24", 0, 24, 27, 3, 0, semis(-4)},
        {"major third over key 38: fret 15 raised", 0, 38, 42, 2, 15, semis(2)},
        {"major third over key 43, from key 47", 0, 43, 47, 2, 15, semis(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearVoices();
        state.rootString = c.root;
        state.chordVariant = 0;
        engine->addChord(c.chordKey, 100, 0, 1, 0.0f);
        ASSERT_EQ(activeVoiceCount(pool()), 3);
        // Neither the variant nor the alternation has a say in a third.
        state.chordVariant = 3;
        state.chordAlternate = -1;
        // Variant 3 silences an ordinary chord, so a fourth voice here can only have come through
        // the path for thirds.
        engine->addChord(c.key, 90, 0, 1, 0.0f);
        ASSERT_EQ(activeVoiceCount(pool()), 4);
        const Voice& third = pool().voices[3];
        const NeckPlace place = neckPlace(*engine, third.guitarNote);
        EXPECT_EQ(place.string, c.string);
        EXPECT_EQ(place.fret, c.fret);
        EXPECT_DOUBLE_EQ(third.rate, c.rate);
        // The third carries the chord's key, not the one that was played, which ties its release
        // to the chord. Its level is the plain velocity, without the spread.
        EXPECT_EQ(third.note, c.chordKey);
        EXPECT_EQ(third.level, 90.0);
        EXPECT_EQ(third.startDelay, 0.0);
        EXPECT_EQ(third.chordArticulation, 0);
        EXPECT_EQ(state.chordAlternate, -1);
    }
}

TEST_F(ChordStartTest, ThirdIsReleasedWithItsChord)
{
    engine->addChord(36, 100, 0, 1, 0.0f);
    engine->addChord(40, 100, 0, 1, 0.0f);
    ASSERT_EQ(activeVoiceCount(pool()), 4);
    // No voice carries note 40, so lifting that key must release nothing. The loop covers idle
    // voices too, which are also expected to read kEnvAttack.
    engine->remove(40);
    for (const Voice& v : pool().voices)
        EXPECT_EQ(v.envState, kEnvAttack);
    engine->remove(36);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pool().voices[i].envState, kEnvRelease);
}

TEST_F(ChordStartTest, NoThirdWithoutARingingPlainChord)
{
    struct Case {
        const char* name;
        int articulation, thirds;
        bool released;
        int newVoices;  // started by key 40 (or 44)
        int key;
    };
    // Key 40 falls back to a chord of its own, with three voices, or two for articulation 2. Key
    // 44 lies above the chord keys, so without a third to add it stays silent.
    const Case cases[] = {
        {"the chord is already in release", 0, 1, true, 3, 40},
        {"thirds switched off", 0, 0, false, 3, 40},
        {"thirds only join articulations 0 and 1", 2, 1, false, 2, 40},
        {"key 44 with thirds off", 0, 0, false, 0, 44},
        {"key 44 in the octave family", 2, 1, false, 0, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearVoices();
        state.articulation = c.articulation;
        engine->addChord(c.key - 4, 100, 0, c.thirds, 0.0f);
        const int before = activeVoiceCount(pool());
        if (c.released)
            for (Voice& v : pool().voices)
                if (v.active != 0)
                    v.envState = kEnvRelease;
        engine->addChord(c.key, 100, 0, c.thirds, 0.0f);
        EXPECT_EQ(activeVoiceCount(pool()) - before, c.newVoices);
        // The note tells the two outcomes apart: a chord of its own carries the played key,
        // whereas a third would carry the key of the chord it joined.
        for (int i = before; i < before + c.newVoices; ++i)
            EXPECT_EQ(pool().voices[i].note, c.key);
    }
}

}  // namespace
