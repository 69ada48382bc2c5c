// Single notes: the fingering in both modes, the string hold, pinch
// harmonics and palm noises.

#include "engine/GuitarNote.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;

namespace {

// Plays keys through addNote and reads the outcome back from the voice pool. The engine, the state
// and the pool come from the base class; a test changes the state or the pool first, and the next
// note played follows it.
class SingleNoteTest : public EngineOnBank {
protected:
    SingleNoteTest() : EngineOnBank(1000) {}

    void setHand(int position, int home)
    {
        // The search starts from the estimate (3 * handPosition + handHome + 2) / 4 in whole
        // numbers. Setting both to the same h makes the estimate exactly h: for 5 it is 22 / 4 =
        // 5, for 0 it is 2 / 4 = 0.
        pool().handPosition = position;
        pool().handHome = home;
    }
    int play(int key, int velocity = 100, int hammer = 0, int portamento = 0, float human = 0.0f)
    {
        // Returns the index of the voice started, or -1. A palm noise also gives -1 although it
        // starts a voice, so tests for it have to look into the pool.
        return engine->addNote(key, velocity, 0, hammer, portamento, human);
    }
};

// A key and the place expected for it. The open strings 0 to 5 are keys 64, 69, 74, 79, 83 and 88.
// In nearest fret mode the place may lie whole octaves above the key: string 4 fret 5 is 83 + 5 =
// 88, two octaves over key 64.
struct Fingered {
    int key, string, fret;
};

TEST_F(SingleNoteTest, NearestFretFromTheStartingHandAndFromFretZero)
{
    state.fingeringMode = 1;
    struct Hand {
        int h;
        Fingered notes[12];
    };
    // At equal distance the lower string index wins. From hand 5, key 75 is one fret away both on
    // string 1 (fret 6) and on string 4 (fret 4), and string 1 is taken.
    const Hand hands[] = {
        {5,
         {{64, 4, 5}, {65, 4, 6}, {66, 2, 4}, {67, 2, 5}, {68, 0, 4}, {69, 0, 5},
          {70, 0, 6}, {71, 3, 4}, {72, 3, 5}, {73, 1, 4}, {74, 1, 5}, {75, 1, 6}}},
        {0,
         {{64, 0, 0}, {65, 0, 1}, {66, 0, 2}, {67, 3, 0}, {68, 3, 1}, {69, 1, 0},
          {70, 1, 1}, {71, 4, 0}, {72, 4, 1}, {73, 4, 2}, {74, 2, 0}, {75, 2, 1}}},
    };
    for (const Hand& hand : hands) {
        for (const Fingered& n : hand.notes) {
            SCOPED_TRACE(testing::Message() << "h " << hand.h << " key " << n.key);
            // Every note starts from an empty pool, the same hand and the same string, so no
            // result depends on the note before and the voice is always 0.
            clearVoices();
            setHand(hand.h, hand.h);
            pool().soloString = 3;
            const int v = play(n.key);
            ASSERT_EQ(v, 0);
            const NeckPlace place = neckPlace(*engine, pool().voices[v].guitarNote);
            EXPECT_EQ(place.string, n.string);
            EXPECT_EQ(place.fret, n.fret);
            EXPECT_EQ(pool().soloString, n.string);
            EXPECT_EQ(pool().handPosition, hand.h);  // no octave led the search
            EXPECT_EQ(pool().voices[v].note, n.key);
            EXPECT_EQ(pool().voices[v].kind, kKindSolo);
        }
    }
}

TEST_F(SingleNoteTest, AnOctaveThatLedTheSearchMovesTheHand)
{
    state.fingeringMode = 1;
    // The estimate is (33 + 11 + 2) / 4 = 11, which is exactly the fret that wins on string 3.
    setHand(11, 11);
    // Key 66: string 0 fret 14 leads for a while, string 3 fret 11 wins.
    ASSERT_EQ(play(66), 0);
    NeckPlace place = neckPlace(*engine, pool().voices[0].guitarNote);
    EXPECT_EQ(place.string, 3);
    EXPECT_EQ(place.fret, 11);
    // The hand ends at 14 - 12 = 2, taken from the string 0 place that led for a while, and not at
    // the winning fret 11.
    EXPECT_EQ(pool().handPosition, 2);
    // The next estimate is (3 * 2 + 11 + 2) / 4 = 4, not 11.
    ASSERT_EQ(play(64), 1);
    // From 4, string 4 fret 5 is one fret away. From 11 the choice would have been different, as
    // string 0 fret 12 is then just as near.
    place = neckPlace(*engine, pool().voices[1].guitarNote);
    EXPECT_EQ(place.string, 4);
    EXPECT_EQ(place.fret, 5);
}

TEST_F(SingleNoteTest, StringHoldInNearestFretMode)
{
    state.fingeringMode = 1;
    // Key 62 works as a switch: it starts no voice, but the hold it sets stays on for the notes
    // that follow.
    ASSERT_EQ(play(62), -1);
    EXPECT_EQ(pool().stringHold, 1);
    EXPECT_EQ(activeVoiceCount(pool()), 0);
    setHand(11, 11);
    pool().soloString = 0;
    // Without the hold these keys would go to other strings. Key 68 stays at fret 4, seven frets
    // below the hand; key 64 has frets 0 and 12 to choose from, 11 and 1 frets away.
    const Fingered cases[] = {
        {68, 0, 4},   // no fret 16: the lower place, however far
        {64, 0, 12},  // the octave is nearer the hand
    };
    for (const Fingered& n : cases) {
        SCOPED_TRACE(n.key);
        const int v = play(n.key);
        ASSERT_GE(v, 0);
        const NeckPlace place = neckPlace(*engine, pool().voices[v].guitarNote);
        EXPECT_EQ(place.string, n.string);
        EXPECT_EQ(place.fret, n.fret);
        EXPECT_EQ(pool().soloString, 0);
        EXPECT_EQ(pool().handPosition, 11);
    }
}

TEST_F(SingleNoteTest, FretPositionModeBoxes)
{
    // A key is its open string plus the fret here, with no octave folding: 86 is 79 + 7 and 103 is
    // 88 + 15. Key 70 stays on string 0 at fret 6 although string 1 would have it at fret 1.
    const Fingered cases[] = {
        {64, 0, 0}, {70, 0, 6}, {74, 1, 5}, {79, 2, 5}, {86, 3, 7}, {88, 4, 5}, {103, 5, 15},
    };
    for (const Fingered& n : cases) {
        SCOPED_TRACE(n.key);
        clearVoices();
        const int v = play(n.key);
        ASSERT_EQ(v, 0);
        const NeckPlace place = neckPlace(*engine, pool().voices[v].guitarNote);
        EXPECT_EQ(place.string, n.string);
        EXPECT_EQ(place.fret, n.fret);
        EXPECT_EQ(pool().soloString, n.string);
        // Odd frets play a semitone up, at 2^(1/12) or about 1.0595, and even frets at 1: key 79
        // at fret 5 is raised, key 70 at fret 6 is not.
        EXPECT_DOUBLE_EQ(pool().voices[v].rate, std::pow(2.0, (n.fret % 2) / 12.0));
    }
}

TEST_F(SingleNoteTest, HeldStringInFretPositionMode)
{
    // The string is chosen before key 62 turns the hold on. Clearing the voices in the loop leaves
    // both as they are.
    pool().soloString = 1;  // the A string, open key 69
    play(62);
    // The order counts: the last key comes after two that had to leave the held string, and so
    // proves that leaving it neither ends the hold nor moves it.
    const Fingered cases[] = {
        {75, 1, 6},
        {66, 0, 2},   // below the open A: fingered as without the hold
        {90, 4, 7},   // fret 21 of the A string: fingered as without the hold
        {72, 1, 3},   // and the hold is still on the A string
    };
    for (const Fingered& n : cases) {
        SCOPED_TRACE(n.key);
        clearVoices();
        ASSERT_EQ(play(n.key), 0);
        const NeckPlace place = neckPlace(*engine, pool().voices[0].guitarNote);
        EXPECT_EQ(place.string, n.string);
        EXPECT_EQ(place.fret, n.fret);
        EXPECT_EQ(pool().soloString, 1);
    }
}

TEST_F(SingleNoteTest, KeysThatStartNothing)
{
    struct Case {
        int mode, key;
    };
    // Key 104 would need fret 16 on the highest string (88 + 16), one more than the last key that
    // plays in mode 0. In mode 1 the pinch harmonics go on up to 107, so 108 is the first key
    // beyond them.
    const Case cases[] = {{0, 104}, {0, 107}, {0, 108}, {1, 108}, {0, 63}, {1, 21}, {0, 135}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
        state.fingeringMode = uint8_t(c.mode);
        EXPECT_EQ(play(c.key), -1);
        EXPECT_EQ(activeVoiceCount(pool()), 0);
    }
}

TEST_F(SingleNoteTest, FilteredSoloModeUsesItsRowAndKind)
{
    // The solo mode decides two things at once, the kind of the voice and the row of guitarNotes
    // it plays from.
    state.soloMode = 1;
    ASSERT_EQ(play(69), 0);
    const Voice& v = pool().voices[0];
    EXPECT_EQ(v.kind, kKindFilteredSolo);
    EXPECT_EQ(neckPlace(*engine, v.guitarNote).row, 1);
}

TEST_F(SingleNoteTest, SlideStepVelocityNeverHammers)
{
    // The slide stepper starts its frets with velocity 62 and human -1.
    placeSampleVoice(*engine, 0, 69, &engine->guitarNotes[0][5], 100.0);
    pool().lastNoteTick = 900;
    // A hammer is asked for while the key a semitone below still rings. The velocity of 62
    // overrules that: the new note starts at once and the old one is not released.
    const int v = play(70, 62, 1, 0, -1.0f);
    ASSERT_EQ(v, 1);
    EXPECT_EQ(pool().voices[v].legato, 0);
    EXPECT_EQ(pool().voices[v].startDelay, 0.0);
    EXPECT_EQ(pool().voices[0].envState, kEnvAttack);
}

TEST_F(SingleNoteTest, PinchHarmonics)
{
    state.fingeringMode = 1;
    pool().lastNoteTick = 900;
    struct Case {
        int key;
        double rate;
    };
    // The rate is 2^((key - 40) / 12): key 76 gives 2^3 = 8. It passes through float on its way to
    // double, so the exact comparison needs the same rounding here.
    const Case cases[] = {{76, 8.0}, {90, double(float(std::pow(2.0, 50.0 / 12.0)))},
                          {107, double(float(std::pow(2.0, 67.0 / 12.0)))}};
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Hammer, portamento and humanising are all asked for, to show that a pinch harmonic takes
        // none of them and starts without delay.
        const int v = engine->addNote(c.key, 88, 5, 1, 1, 1.0f);
        ASSERT_EQ(v, expected++);
        const Voice& p = pool().voices[v];
        EXPECT_EQ(p.active, 1);
        EXPECT_EQ(p.kind, kKindPinch);
        EXPECT_EQ(p.guitarNote, nullptr);
        EXPECT_EQ(p.roundRobin, -1);
        EXPECT_EQ(p.note, c.key);
        EXPECT_EQ(p.rate, c.rate);
        EXPECT_EQ(p.level, 88.0);
        EXPECT_EQ(p.velocity, 88.0);
        EXPECT_EQ(p.blockOffset, 5.0);
        EXPECT_EQ(p.startDelay, 0.0);
        EXPECT_EQ(p.chordArticulation, kNoArticulation);
        for (double a : p.harmonicAmp)
            EXPECT_EQ(a, 1.0);
    }
    EXPECT_EQ(pool().lastNoteTick, 900);  // no humanising
    // With no silent voice left, a pinch is dropped rather than taking over a sounding one.
    for (int i = 0; i < kNumVoices; ++i)
        pool().voices[i].active = 1;
    EXPECT_EQ(play(80), -1);
}

TEST_F(SingleNoteTest, PalmNoiseDampsEverythingAndTakesTheFirstSilentVoice)
{
    // Voices 0, 1, 2 and 4 are busy in different envelope states, which leaves 3 as the first
    // silent one.
    Voice& ringing = placeSampleVoice(*engine, 0, 69, &engine->guitarNotes[0][5], 100.0);
    ringing.position = 1234.0;
    Voice& releasing = placeSampleVoice(*engine, 1, 70, &engine->guitarNotes[0][6], 100.0);
    releasing.envState = kEnvRelease;
    releasing.shaper.releaseStart = 11.0;
    Voice& parked = placeSampleVoice(*engine, 2, 71, &engine->guitarNotes[0][7], 100.0);
    parked.envState = kEnvFastRelease;
    parked.position = 99.0;
    Voice& chord = placeSampleVoice(*engine, 4, 30, &engine->guitarNotes[0][2], 100.0, kKindChord, 0);
    chord.position = 7.0;

    EXPECT_EQ(engine->addNote(19, 90, 3, 0, 0, 1.0f), -1);
    EXPECT_EQ(ringing.envState, kEnvRelease);
    EXPECT_EQ(ringing.shaper.releaseStart, 1234.0);
    // A voice already in release keeps its start. Moving it would begin the fade anew and let the
    // note ring longer.
    EXPECT_EQ(releasing.shaper.releaseStart, 11.0);
    // A fast release is turned into a plain one that starts at the current position, 99.
    EXPECT_EQ(parked.envState, kEnvRelease);
    EXPECT_EQ(parked.shaper.releaseStart, 99.0);
    EXPECT_EQ(chord.envState, kEnvRelease);

    const Voice& palm = pool().voices[3];
    EXPECT_EQ(palm.active, 1);
    EXPECT_EQ(palm.kind, kKindPalm);
    EXPECT_EQ(palm.note, 19);
    EXPECT_EQ(palm.guitarNote, &engine->palmDownNote);
    EXPECT_EQ(palm.envState, kEnvAttack);
    EXPECT_EQ(palm.roundRobin, 0);
    EXPECT_EQ(palm.rate, 1.0);
    EXPECT_EQ(palm.level, 90.0);
    EXPECT_EQ(palm.velocity, 90.0);
    EXPECT_EQ(palm.blockOffset, 3.0);
    EXPECT_EQ(palm.startDelay, 0.0);
    EXPECT_EQ(palm.slideHeld, kNoSlide);
    EXPECT_EQ(palm.chordArticulation, kNoArticulation);
    EXPECT_EQ(pool().lastNoteTick, -1);  // no humanising
}

TEST_F(SingleNoteTest, PalmNoiseWithEveryVoiceBusy)
{
    for (int i = 0; i < kNumVoices; ++i)
        placeSampleVoice(*engine, i, 64 + i, &engine->guitarNotes[0][i], 100.0);
    // The result is -1 with or without a free voice, so the loop looks for key 19 in the pool. The
    // damping happens even though the noise itself finds no place.
    EXPECT_EQ(play(19), -1);
    for (const Voice& v : pool().voices) {
        EXPECT_EQ(v.envState, kEnvRelease);
        EXPECT_NE(v.note, 19);
    }
}

TEST_F(SingleNoteTest, PalmNoiseTakesAWaitingSlideController)
{
    // The controller is marked as held but not as active, so the search for a silent voice may
    // pick it.
    Voice& controller = pool().voices[0];
    controller.slideHeld = kSlideHeld;
    controller.note = 72;
    controller.slideTarget = 72;
    controller.guitarNote = &engine->guitarNotes[0][5];
    play(20);
    EXPECT_EQ(controller.active, 1);
    EXPECT_EQ(controller.note, 20);
    EXPECT_EQ(controller.guitarNote, &engine->palmUpNote);
    // The hold mark must go with the takeover, or the palm noise would still count as a waiting
    // slide.
    EXPECT_EQ(controller.slideHeld, kNoSlide);
}

}  // namespace
