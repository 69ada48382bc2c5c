// Solo voice starts: the plain pick, hammer-ons over a sounding note, and
// the set-up of same-string slides.

#include "engine/GuitarNote.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;

namespace {

// Checks the voice state that a solo note start leaves behind when another note is already
// sounding. A fixture puts an old note on a voice by hand, asks the engine for one new note with
// chosen hammer-on and portamento switches, and then reads both voices. No frames are rendered, so
// what is checked is what the start call itself wrote. The table tests clear the voices before
// every case, because the expected voice index depends on which voices are already taken.
constexpr int kOldKey = 69;          // string 0, fret 5
constexpr int kOldNote = 5;
constexpr int kNewKey = 71;
constexpr int kSameStringNote = 7;   // string 0, fret 7
constexpr int kOtherStringNote = 18;  // string 1, fret 2

// The clock is held at tick 1000, so a humanised start stamps lastNoteTick with exactly 1000,
// while a start that skips humanising leaves the 900 set in the constructor.
class SoloStartTest : public EngineOnBank {
protected:
    SoloStartTest() : EngineOnBank(1000)
    {
        // The previous humanised start was 100 ms ago: a humanised start
        // with human 1 waits 400 frames or more.
        engine->polyPhony.lastNoteTick = 900;
    }

    Voice& voice(int v) { return engine->polyPhony.voices[v]; }
    // The index is string times 16 plus fret, in row 0 of the table: 18 is string 1, fret 2.
    GuitarNote* note(int index) { return &engine->guitarNotes[0][index]; }

    // The old note, sounding on voice 0, some way into its recording.
    Voice& placeOld(int v = 0, int key = kOldKey, int noteIndex = kOldNote)
    {
        Voice& old = placeSampleVoice(*engine, v, key, note(noteIndex), 90.0);
        // A non-zero position lets the tests tell a release that begins where the note has got to
        // from one that begins at 0.
        old.position = 5000.0;
        return old;
    }

    // Returns the index of the voice taken, or -1 when none is free.
    int solo(int key, int noteIndex, double level, int hammer, int portamento, float human = 1.0f)
    {
        return engine->polyPhony.addNoteSoloAlgorithm(key, note(noteIndex), level, 0.0, kNoSlide, 0.0,
                                                      engine->sampleRate, kKindSolo, kNoArticulation, 64, hammer,
                                                      portamento, human);
    }
};

TEST_F(SoloStartTest, TechniqueFollowsTheSwitchesAndTheVelocity)
{
    enum Outcome { Plain, Hammer, Slide };
    struct Case {
        const char* name;
        double level;
        int hammer, portamento, noteIndex;
        Outcome outcome;
    };
    // Together the rows fix the order of choice: the hammer-on first, at 63.5 or louder, then the
    // slide, which needs the same string, then the plain pick.
    const Case cases[] = {
        {"hammer-on from another string", 64.0, 1, 0, kOtherStringNote, Hammer},
        {"threshold 63.5 is loud enough", 63.5, 1, 0, kSameStringNote, Hammer},
        {"velocity 63 with portamento on the string: a slide", 63.0, 1, 1, kSameStringNote, Slide},
        {"velocity 63 without portamento: a plain pick", 63.0, 1, 0, kSameStringNote, Plain},
        {"the hammer-on wins over the slide", 100.0, 1, 1, kSameStringNote, Hammer},
        {"portamento from another string: a plain pick", 100.0, 0, 1, kOtherStringNote, Plain},
        {"neither switch", 100.0, 0, 0, kSameStringNote, Plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the previous case's voices cleared and the old note back on voice 0, the new note
        // must land on voice 1.
        for (Voice& v : engine->polyPhony.voices)
            v = Voice{};
        engine->polyPhony.lastNoteTick = 900;
        Voice& old = placeOld();

        const int v = solo(kNewKey, c.noteIndex, c.level, c.hammer, c.portamento);
        // This check has to be fatal, since a result of -1 would index before the start of the
        // voice array on the next line.
        ASSERT_EQ(v, 1);
        Voice& fresh = voice(v);
        EXPECT_EQ(fresh.velocity, c.level);
        EXPECT_EQ(fresh.note, kNewKey);
        EXPECT_EQ(fresh.hammerReleased, 0);
        switch (c.outcome) {
        case Hammer:
            EXPECT_EQ(fresh.active, 1);
            EXPECT_EQ(fresh.legato, 1);
            EXPECT_EQ(fresh.envState, kEnvFadeIn);
            EXPECT_EQ(fresh.position, kHammerEntry);
            EXPECT_EQ(fresh.shaper.releaseStart, kHammerEntry);
            EXPECT_EQ(fresh.startDelay, 0.0) << "hammer-ons are never humanised";
            EXPECT_EQ(engine->polyPhony.lastNoteTick, 900);
            EXPECT_EQ(old.envState, kEnvFastRelease);
            // The old voice is let go fast, but the mark keeps it available for a later pull-off.
            EXPECT_EQ(old.hammerReleased, 1);
            EXPECT_EQ(old.shaper.releaseStart, 5000.0);
            break;
        case Slide:
            // The slide voice does not sound yet. Only slideHeld shows that it is taken, so active
            // alone cannot tell a free voice from a busy one.
            EXPECT_EQ(fresh.active, 0);
            EXPECT_EQ(fresh.slideHeld, kSlideHeld);
            EXPECT_EQ(fresh.slideTarget, kNewKey);
            EXPECT_EQ(fresh.slideHome, kOldKey);
            EXPECT_EQ(fresh.slideCurrent, kOldKey);
            EXPECT_EQ(fresh.guitarNote, note(kOldNote));  // plays on the old note's recording
            EXPECT_DOUBLE_EQ(fresh.rate, std::pow(2.0, 1.0 / 12.0));  // fret 5: fret 4 a semitone up
            EXPECT_GE(fresh.startDelay, 400.0);
            EXPECT_EQ(engine->polyPhony.lastNoteTick, 1000);
            EXPECT_EQ(old.envState, kEnvRelease);
            EXPECT_EQ(old.shaper.releaseStart, 5000.0);
            break;
        case Plain:
            EXPECT_EQ(fresh.active, 1);
            EXPECT_EQ(fresh.legato, 0);
            EXPECT_EQ(fresh.envState, kEnvAttack);
            EXPECT_EQ(fresh.slideHeld, kNoSlide);
            EXPECT_EQ(fresh.guitarNote, note(c.noteIndex));
            EXPECT_GE(fresh.startDelay, 400.0);
            EXPECT_EQ(engine->polyPhony.lastNoteTick, 1000);
            // A plain pick leaves the old note ringing, unlike the two techniques above.
            EXPECT_EQ(old.envState, kEnvAttack);
            break;
        }
    }
}

TEST_F(SoloStartTest, HammerOnPartners)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*shape)(Voice&);
        bool partner;
        bool marked;  // kept for the pull-off
    };
    const Case cases[] = {
        {"plainly sounding", [](Voice&) {}, true, true},
        {"filtered solo voice", [](Voice& v) { v.kind = kKindFilteredSolo; }, true, true},
        {"brought back by a pull-off",
         [](Voice& v) {
             // Both fields matter: the same fade-in without the mark is the "still fading in" row,
             // where the old voice is released but not marked.
             v.envState = kEnvFadeIn;
             v.hammerReleased = 1;
         },
         true, true},
        {"still fading in", [](Voice& v) { v.envState = kEnvFadeIn; }, true, false},
        {"a slide step fading in",
         [](Voice& v) {
             v.envState = kEnvFadeIn;
             v.slideHeld = kSlideHeld;
         },
         true, false},
        {"a sounding slide controller", [](Voice& v) { v.slideHeld = kSlideHeld; }, false, false},
        {"a palm noise",
         [](Voice& v) {
             v.note = 19;
             v.kind = kKindPalm;
         },
         false, false},
        {"a chord string", [](Voice& v) { v.chordArticulation = 0; }, false, false},
        {"a pinch harmonic", [](Voice& v) { v.kind = kKindPinch; }, false, false},
        {"releasing", [](Voice& v) { v.envState = kEnvRelease; }, false, false},
        {"parked lower note",
         [](Voice& v) {
             // This is the state a hammer-on leaves on the old note, so a second hammer-on must
             // not pick a parked note as its partner.
             v.envState = kEnvFastRelease;
             v.hammerReleased = 1;
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Voice& v : engine->polyPhony.voices)
            v = Voice{};
        engine->polyPhony.lastNoteTick = 900;
        Voice& old = placeOld();
        c.shape(old);
        // Read after shaping, so a refused partner is compared with the state its row set up, not
        // with kEnvAttack.
        const int stateBefore = old.envState;
        const int markBefore = old.hammerReleased;

        const int v = solo(kNewKey, kOtherStringNote, 100.0, 1, 0);
        ASSERT_EQ(v, 1);
        EXPECT_EQ(voice(v).legato, c.partner ? 1 : 0);
        EXPECT_EQ(voice(v).envState, c.partner ? kEnvFadeIn : kEnvAttack);
        EXPECT_EQ(voice(v).position, c.partner ? kHammerEntry : 0.0);
        // With or without a partner the hammer path is not humanised.
        EXPECT_EQ(voice(v).startDelay, 0.0);
        // Contrast the plain pick at velocity 63 in the technique test, which has the hammer
        // switch on too but is humanised and moves this tick to 1000.
        EXPECT_EQ(engine->polyPhony.lastNoteTick, 900);
        EXPECT_EQ(old.envState, c.partner ? kEnvFastRelease : stateBefore);
        // For example, the plainly sounding voice goes from 0 to 1, the one still fading in stays
        // at 0, and the parked note keeps the 1 it already had.
        EXPECT_EQ(old.hammerReleased, c.partner ? (c.marked ? 1 : markBefore) : markBefore);
    }
}

TEST_F(SoloStartTest, SlidePartners)
{
    struct Case {
        const char* name;
        void (*shape)(Voice&);
        bool slides;
    };
    // Stricter than for hammer-ons: a voice fading in is refused here. The palm row changes only
    // the note number and leaves the kind as solo, so the number alone must be enough to refuse
    // it.
    const Case cases[] = {
        {"plainly sounding", [](Voice&) {}, true},
        {"fading in after a hammer-on", [](Voice& v) { v.envState = kEnvFadeIn; }, false},
        {"releasing", [](Voice& v) { v.envState = kEnvRelease; }, false},
        {"already sliding", [](Voice& v) { v.slideHeld = kSlideHeld; }, false},
        {"a chord string", [](Voice& v) { v.chordArticulation = 0; }, false},
        {"a pinch harmonic", [](Voice& v) { v.kind = kKindPinch; }, false},
        {"a palm noise", [](Voice& v) { v.note = 20; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Voice& v : engine->polyPhony.voices)
            v = Voice{};
        // lastNoteTick is not put back to 900 in this loop; no start delay is checked here, so the
        // cases do not depend on it.
        Voice& old = placeOld();
        c.shape(old);
        const int stateBefore = old.envState;
        const int v = solo(kNewKey, kSameStringNote, 100.0, 0, 1);
        ASSERT_EQ(v, 1);
        EXPECT_EQ(voice(v).slideHeld, c.slides ? kSlideHeld : kNoSlide);
        EXPECT_EQ(voice(v).active, c.slides ? 0 : 1);
        EXPECT_EQ(old.envState, c.slides ? kEnvRelease : stateBefore);
    }
}

TEST_F(SoloStartTest, SlideTakesTheNoteOnItsOwnString)
{
    // The voice on the wrong string comes first, so a search that took the first sounding voice
    // would give a slideHome of 71 instead of 69.
    Voice& otherString = placeOld(0, 71, kOtherStringNote);  // string 1
    Voice& ownString = placeOld(1);                          // string 0
    const int v = solo(73, 9, 100.0, 0, 1);                  // string 0, fret 9
    ASSERT_EQ(v, 2);
    EXPECT_EQ(voice(v).slideHome, kOldKey);
    EXPECT_EQ(ownString.envState, kEnvRelease);
    EXPECT_EQ(otherString.envState, kEnvAttack);
}

TEST_F(SoloStartTest, SameKeyAgainWithPortamentoIsAFreshPick)
{
    // A slide of no frets would never step: the note would stay silent.
    Voice& old = placeOld();
    const int v = solo(kOldKey, kOldNote, 100.0, 0, 1);
    ASSERT_EQ(v, 1);
    EXPECT_EQ(voice(v).active, 1);
    EXPECT_EQ(voice(v).slideHeld, kNoSlide);
    // The old voice is not released, so both voices now hold key 69.
    EXPECT_EQ(old.envState, kEnvAttack);
}

TEST_F(SoloStartTest, NoFreeVoiceTriesNoTechnique)
{
    // Each of these voices would be a valid partner for either technique, so only the lack of a
    // free voice can stop the start.
    for (int i = 0; i < kNumVoices; ++i)
        placeOld(i, kOldKey, kOldNote);
    EXPECT_EQ(solo(kNewKey, kSameStringNote, 100.0, 1, 0), -1);
    EXPECT_EQ(solo(kNewKey, kSameStringNote, 100.0, 0, 1), -1);
    for (int i = 0; i < kNumVoices; ++i) {
        SCOPED_TRACE(i);
        // Had a technique been tried before the search for a voice failed, one old note would now
        // be releasing with nothing to replace it.
        EXPECT_EQ(voice(i).envState, kEnvAttack);
        EXPECT_EQ(voice(i).hammerReleased, 0);
    }
    // A start that fails does not count as a note, so the timing of the next humanised start is
    // unaffected.
    EXPECT_EQ(engine->polyPhony.lastNoteTick, 900);
}

}  // namespace
