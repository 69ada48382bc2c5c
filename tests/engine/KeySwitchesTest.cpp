// The note-on entry: key switches into the performance state and the fret
// hand, and the fret the editor shows.

#include "engine/KeySwitches.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace enginetest;

namespace {

// Gives each test an engine bound to a state that the test can read and write directly. The sample
// bank is written before the engine is made.
class KeySwitchesTest : public ::testing::Test {
protected:
    KeySwitchesTest() : clock(1000)
    {
        bank.writeFullBank(1000, 500);
        engine = makeEngine(44100.0f, &state);
    }

    // Members are destroyed in reverse order, so the engine goes first, while the state it was
    // given a pointer to, the bank and the clock still exist. Keep it declared last.
    HeldClock clock;
    TempBank bank;
    StateClass state;
    EnginePtr engine;
};

TEST_F(KeySwitchesTest, SwitchesSetTheStateAndTheHand)
{
    struct Fields {
        int articulation, rootString, chordVariant, fret, fingeringMode, soloMode;
    };
    // Starting values for every case. A switch that sets a field to the value it already has, such
    // as key 15 for articulation 3, shows only through the hand, which still moves.
    const Fields before{3, 1, 1, 5, 1, 1};
    struct Case {
        int key, velocity;
        Fields after;
        bool hand;        // hand position and home follow the fret
        bool newString;   // the solo line restarts on the low string
    };
    // Keys 12 to 17 select articulation key - 12, keys 21 to 23 variant key - 21, and the fret
    // keys give key - 48, so 58 is fret 10. Key 18 chooses the root string by velocity: 63 and
    // below give 1, 64 and above give 0. Keys 59 and 63 set fingeringMode to 0 and 1, keys 60 and
    // 61 do the same for soloMode.
    const Case cases[] = {
        {0, 100, before, false, false},
        {11, 100, before, false, false},
        {12, 100, {0, 1, 1, 5, 1, 1}, true, false},
        {13, 100, {1, 1, 1, 5, 1, 1}, true, false},
        {14, 100, {2, 1, 1, 5, 1, 1}, true, false},
        {15, 100, {3, 1, 1, 5, 1, 1}, true, false},
        {16, 100, {4, 1, 1, 5, 1, 1}, true, false},
        {17, 100, {5, 1, 1, 5, 1, 1}, true, false},
        {18, 63, {3, 1, 1, 5, 1, 1}, true, false},
        {18, 64, {3, 0, 1, 5, 1, 1}, true, false},
        {18, 1, {3, 1, 1, 5, 1, 1}, true, false},
        {21, 100, {3, 1, 0, 5, 1, 1}, true, false},
        {22, 100, {3, 1, 1, 5, 1, 1}, true, false},
        {23, 100, {3, 1, 2, 5, 1, 1}, true, false},
        {48, 100, {3, 1, 1, 0, 1, 1}, true, true},
        {52, 100, {3, 1, 1, 4, 1, 1}, true, true},
        {58, 100, {3, 1, 1, 10, 1, 1}, true, true},
        {59, 100, {3, 1, 1, 5, 0, 1}, true, true},
        {60, 100, {3, 1, 1, 5, 1, 0}, true, false},
        {61, 100, {3, 1, 1, 5, 1, 1}, true, false},
        {62, 100, before, false, false},
        {63, 100, {3, 1, 1, 5, 1, 1}, true, false},
        {136, 100, before, false, false},
        {200, 100, before, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " velocity " << c.velocity);
        state.articulation = before.articulation;
        state.rootString = before.rootString;
        state.chordVariant = before.chordVariant;
        state.fret = before.fret;
        state.fingeringMode = uint8_t(before.fingeringMode);
        state.soloMode = before.soloMode;
        // The values 7, 8 and 3 match none of the results a switch can leave in these cases, so an
        // update cannot be mistaken for an untouched field.
        engine->polyPhony.handPosition = 7;
        engine->polyPhony.handHome = 8;
        engine->polyPhony.soloString = 3;

        engine->add(c.key, c.velocity, 0, 0, 0, 0, 0.0f);
        EXPECT_EQ(state.articulation, c.after.articulation);
        EXPECT_EQ(state.rootString, c.after.rootString);
        EXPECT_EQ(state.chordVariant, c.after.chordVariant);
        EXPECT_EQ(state.fret, c.after.fret);
        EXPECT_EQ(state.fingeringMode, c.after.fingeringMode);
        EXPECT_EQ(state.soloMode, c.after.soloMode);
        // Switches that leave the fret alone still bring the hand back to it: key 12 moves the
        // hand from 7 to 5.
        EXPECT_EQ(engine->polyPhony.handPosition, c.hand ? c.after.fret : 7);
        EXPECT_EQ(engine->polyPhony.handHome, c.hand ? c.after.fret : 8);
        EXPECT_EQ(engine->polyPhony.soloString, c.newString ? 0 : 3);
        EXPECT_EQ(activeVoiceCount(engine->polyPhony), 0);
    }
}

TEST_F(KeySwitchesTest, PlayedKeysLeaveTheSwitchesAlone)
{
    setFreshState(state);
    engine->polyPhony.handPosition = 7;
    engine->polyPhony.handHome = 8;
    // Key 30 rings as a chord when key 44 arrives, but a third needs a chord three or four keys
    // below, so 44 stays silent. The chord accounts for three voices; the count at the end must
    // exceed that to show that other keys sounded as well.
    const int keys[] = {19, 30, 44, 70, 90, 62};
    for (int key : keys) {
        SCOPED_TRACE(key);
        engine->add(key, 100, 0, 1, 0, 0, 0.0f);
        EXPECT_EQ(state.articulation, 0);
        EXPECT_EQ(state.fret, 5);
        EXPECT_EQ(state.fingeringMode, 0);
        EXPECT_EQ(engine->polyPhony.handPosition, 7);
        EXPECT_EQ(engine->polyPhony.handHome, 8);
    }
    EXPECT_EQ(engine->polyPhony.stringHold, 1);
    // Palm noise, a chord and two single notes sound; key 44 found no chord
    // to add a third to.
    EXPECT_GT(activeVoiceCount(engine->polyPhony), 3);
}

TEST_F(KeySwitchesTest, HandAfterFretZeroFingersFromTheNut)
{
    setFreshState(state);
    // Key 63 turns fingeringMode to 1 and key 48 sets fret, hand position and hand home to 0.
    // Neither starts a voice, so the note that follows lands in slot 0.
    engine->add(63, 100, 0, 0, 0, 0, 0.0f);
    engine->add(48, 100, 0, 0, 0, 0, 0.0f);
    // Hand estimate (3 * 0 + 0 + 2) / 4 = 0: key 67 is the open G string.
    engine->add(67, 100, 0, 0, 0, 0, 0.0f);
    const NeckPlace place = neckPlace(*engine, engine->polyPhony.voices[0].guitarNote);
    EXPECT_EQ(place.string, 3);
    EXPECT_EQ(place.fret, 0);
}

TEST_F(KeySwitchesTest, ShownTexts)
{
    setFreshState(state);
    // The cases run in sequence on one state, each building on the last. The shown fret is the
    // state's fret, plus one while fingeringMode is 0: from fret 5, key 60 shows 6, and key 63
    // then brings it to 5.
    struct Case {
        int key;
        const char* fret;
    };
    // Keys 59 and 63 move the shown fret by one without moving the hand.
    const Case cases[] = {{60, "Bb(6)"}, {63, "A(5)"}, {48, "E(0)"}, {59, "F(1)"}, {58, "Eb(11)"}, {63, "D(10)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        engine->add(c.key, 100, 0, 0, 0, 0, 0.0f);
        EXPECT_EQ(std::string(kFretNames[shownFretIndex(state)]), c.fret);
    }
    // Key 58 reaches only fret 10, which shows as 11, so a larger fret is written straight into
    // the state. With fingeringMode 0 it would ask for index 13, and the last name must come back
    // instead.
    state.fret = 12;
    state.fingeringMode = 0;
    EXPECT_EQ(shownFretIndex(state), kNumFretNames - 1);  // never past the table

    engine->add(15, 100, 0, 0, 0, 0, 0.0f);
    EXPECT_EQ(std::string(kArticulationNames[state.articulation]), "Eb0 Oct. A.");
    // Velocity 63 is the upper end of the soft range, which selects root string 1, the one where
    // key 43 is fret 15 in the chord tests.
    engine->add(18, 63, 0, 0, 0, 0, 0.0f);
    EXPECT_EQ(std::string(kStringNames[state.rootString]), "String 5");
    engine->add(61, 100, 0, 0, 0, 0, 0.0f);
    EXPECT_EQ(std::string(kSoloModeNames[state.soloMode]), "C#4 Solo A.");
}

}  // namespace
