// The free-voice test, the basic (chord string) voice start and the
// humanised start delay, with the tick counter held by the test.

#include "engine/GuitarNote.h"
#include "engine/Random.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace enginetest;

namespace {

int drawAt(uint32_t tick)
{
    engineSrand(tick);
    return engineRand();
}

class VoiceStartTest : public EngineOnBank {
protected:
    VoiceStartTest() : EngineOnBank(1000) {}

    // A chord string on the given note, as the chord start asks for it.
    int start(int key, int noteIndex, double delay = 0.0, float human = 0.0f, int baseKey = 24)
    {
        return engine->polyPhony.addNote(key, &engine->guitarNotes[0][noteIndex], 100.0, 3.0, kNoSlide, delay,
                                         engine->sampleRate, kKindChord, 2, baseKey, human);
    }
};

TEST_F(VoiceStartTest, FreeVoiceIsTheLowestAtRest)
{
    struct Case {
        const char* name;
        void (*occupy)(Voice&);
    };
    const Case cases[] = {
        {"active", [](Voice& v) { v.active = 1; }},
        {"inactive slide controller", [](Voice& v) { v.slideHeld = kSlideHeld; }},
        {"legato", [](Voice& v) { v.legato = 1; }},
        {"fading in", [](Voice& v) { v.envState = kEnvFadeIn; }},
        {"in release", [](Voice& v) { v.envState = kEnvRelease; }},
        {"block offset", [](Voice& v) { v.blockOffset = 0.5; }},
        {"envelope gain", [](Voice& v) { v.attackGain = 1e-12; }},
        {"slide timer", [](Voice& v) { v.slideTimer = 0.1; }},
    };
    PolyPhonyMaster& p = engine->polyPhony;
    EXPECT_EQ(p.findFreeVoice(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.voices[0] = Voice{};
        c.occupy(p.voices[0]);
        EXPECT_EQ(p.findFreeVoice(), 1);
        EXPECT_EQ(start(30, 2), 1);
        p.voices[1] = Voice{};
    }
}

TEST_F(VoiceStartTest, StartFillsTheVoice)
{
    Voice& v = engine->polyPhony.voices[0];
    v.shaper.attack = 0.5f;
    v.shaper.inPrev1 = v.shaper.outPrev2 = 123.0;
    v.shaper.releaseStart = 77.0;
    v.position = 555.0;

    ASSERT_EQ(start(31, 3, 42.0), 0);
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.note, 31);
    EXPECT_EQ(v.guitarNote, &engine->guitarNotes[0][3]);
    EXPECT_EQ(v.blockOffset, 3.0);
    EXPECT_EQ(v.level, 100.0);
    EXPECT_EQ(v.slideHeld, kNoSlide);
    EXPECT_EQ(v.kind, kKindChord);
    EXPECT_EQ(v.chordArticulation, 2);
    EXPECT_EQ(v.envState, kEnvAttack);
    EXPECT_EQ(v.position, 0.0);
    EXPECT_EQ(v.attackGain, 0.0);
    EXPECT_EQ(v.startDelay, 42.0);  // human 0: the strum delay stays exact
    // The take is the first draw after seeding with the tick count.
    EXPECT_EQ(v.roundRobin, drawAt(1000) % 2);
    EXPECT_DOUBLE_EQ(v.rate, std::pow(2.0, 1.0 / 12.0));  // odd fret: the fret below, a semitone up
    EXPECT_EQ(v.shaper.releaseStart, 0.0);
    EXPECT_DOUBLE_EQ(v.shaper.cutoff, 7000.0);  // Attack 0.5
    EXPECT_EQ(v.shaper.inPrev1, 0.0);
    EXPECT_EQ(v.shaper.outPrev2, 0.0);
    EXPECT_EQ(engine->polyPhony.lastNoteTick, 1000);
}

TEST_F(VoiceStartTest, BelowTheBaseKeyTheBaseRecordingIsTunedDown)
{
    struct Case {
        int key, baseKey, noteIndex;
        double rate;
    };
    const Case cases[] = {
        {28, 28, 0, 1.0},                         // at the base key: the note's own offset
        {28, 28, 1, std::pow(2.0, 1.0 / 12.0)},
        {16, 28, 1, 0.5},                         // an octave below, whatever the offset
        {24, 28, 2, std::pow(2.0, -4.0 / 12.0)},
        {40, 24, 13, std::pow(2.0, 1.0 / 12.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int v = start(c.key, c.noteIndex, 0.0, 0.0f, c.baseKey);
        ASSERT_GE(v, 0);
        EXPECT_DOUBLE_EQ(engine->polyPhony.voices[v].rate, c.rate);
    }
}

TEST_F(VoiceStartTest, ThirteenVoicesThenNothing)
{
    for (int i = 0; i < kNumVoices; ++i)
        ASSERT_EQ(start(30 + i % 10, i), i);
    PolyPhonyMaster& p = engine->polyPhony;
    p.lastNoteTick = 777;
    clock.set(5000);
    EXPECT_EQ(start(40, 20, 0.0, 1.0f), -1);
    EXPECT_EQ(p.lastNoteTick, 777);
    for (int i = 0; i < kNumVoices; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.voices[i].note, 30 + i % 10);
        EXPECT_EQ(p.voices[i].guitarNote, &engine->guitarNotes[0][i]);
        EXPECT_EQ(p.voices[i].startDelay, 0.0);
    }

    // A voice that waits silently with a slide is not free either.
    p.voices[4] = Voice{};
    p.voices[4].slideHeld = kSlideHeld;
    EXPECT_EQ(start(40, 20), -1);
}

TEST_F(VoiceStartTest, HumanisingFollowsTheWindowAfterThePreviousStart)
{
    const uint32_t none = 0xFFFFFFFFu;  // lastNoteTick -1: nothing started yet
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float human;
        uint32_t last, now;
        int remainder;  // what is left of the 500 ms window, scaled
        int window;     // width of the random part; 0: no humanising at all
    };
    const Case cases[] = {
        {"first start, human 0.5", 0.5f, none, 2000, 0, 100},
        {"100 ms after, human 1", 1.0f, 900, 1000, 400, 500},
        {"600 ms after", 1.0f, 400, 1000, 0, 100},
        {"500 ms after: the window has ended", 1.0f, 500, 1000, 0, 100},
        {"501 ms after", 1.0f, 499, 1000, 0, 100},
        {"400 ms after, human 0.5", 0.5f, 600, 1000, 50, 125},
        {"float 0.1 lies above 0.1", 0.1f, none, 2000, 0, 10},
        {"float 0.7 lies below 0.7", 0.7f, none, 1000, 0, 140},
        {"float 0.4 lies above 0.4", 0.4f, none, 5000, 0, 80},
        {"human 0", 0.0f, 900, 1000, 0, 0},
        {"negative", -1.0f, 900, 1000, 0, 0},
        {"not a number", nan, 900, 1000, 0, 0},
        {"above 1 counts as 1", 1.5f, 900, 1000, 400, 500},
        {"across the wrap of the counter", 1.0f, 0xFFFFFFCEu, 50, 400, 500},
        {"ticks above 2^31", 1.0f, 0x80000000u, 0x80000064u, 400, 500},
        {"a start long before, across the sign", 1.0f, 0x7FFF0000u, 0x80000064u, 0, 100},
    };
    PolyPhonyMaster& p = engine->polyPhony;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.lastNoteTick = int32_t(c.last);
        clock.set(c.now);
        const int v = start(30, 2, 10.0, c.human);
        ASSERT_EQ(v, 0);
        const int jitter = c.window == 0 ? 0 : c.remainder + drawAt(c.now) % c.window;
        EXPECT_EQ(p.voices[v].startDelay, 10.0 + jitter);
        EXPECT_EQ(p.lastNoteTick, int32_t(c.now));
        p.voices[v] = Voice{};
    }
}

TEST_F(VoiceStartTest, StartsInTheWindowSpreadLikeAPlayer)
{
    // Human 1, 100 ms after the previous start: 400 to 899 frames, whatever
    // the tick count draws.
    PolyPhonyMaster& p = engine->polyPhony;
    int lowest = 100000, highest = -1;
    for (uint32_t now = 1000; now < 1400; ++now) {
        p.lastNoteTick = int32_t(now - 100);
        clock.set(now);
        ASSERT_EQ(start(30, 2, 0.0, 1.0f), 0);
        lowest = std::min(lowest, int(p.voices[0].startDelay));
        highest = std::max(highest, int(p.voices[0].startDelay));
        p.voices[0] = Voice{};
    }
    EXPECT_GE(lowest, 400);
    EXPECT_LE(highest, 899);
    EXPECT_GT(highest - lowest, 250);
}

TEST_F(VoiceStartTest, MissingRecordingStillStarts)
{
    // Recording 5 (string 0, frets 10 and 11) is gone from both takes.
    engine.reset();
    std::remove(bank.path(TempBank::recordingName(0, 5)).c_str());
    std::remove(bank.path(TempBank::recordingName(1, 5)).c_str());
    engine = makeEngine(44100.0f, &state);
    const int v = start(38, 10);
    ASSERT_EQ(v, 0);
    EXPECT_EQ(engine->polyPhony.voices[v].active, 1);
    EXPECT_EQ(engine->polyPhony.tailLoaderCount, 0);
}

TEST(VoiceStartTailTest, ChordStringWaitsForItsTailAndTheNextOneLinksIt)
{
    HeldClock clock(1000);
    TempBank bank;
    bank.writeFullBank(1000, 500);
    // Recordings 0 and 1 run past their heads in both takes.
    for (int take = 0; take < kNumTakes; ++take) {
        bank.writeRecording(take, 0, 400000);
        bank.writeRecording(take, 1, 400000);
    }
    StateClass state;
    setFreshState(state);
    EnginePtr engine = makeEngine(44100.0f, &state);
    PolyPhonyMaster& p = engine->polyPhony;

    const int first = p.addNote(28, &engine->guitarNotes[0][0], 100.0, 0.0, kNoSlide, 0.0, 44100.0f, kKindChord, 0,
                                24, 0.0f);
    ASSERT_EQ(first, 0);
    const SampleSlot* slot = engine->guitarNotes[0][0].slots[p.voices[first].roundRobin];
    EXPECT_EQ(slot->tailMissing.load(), 0) << "a chord string waits for its loader";
    EXPECT_EQ(p.tailLoaderCount, 1);

    // Same millisecond, same take: the tail is there and no loader starts.
    const int second = p.addNote(28, &engine->guitarNotes[0][1], 100.0, 0.0, kNoSlide, 0.0, 44100.0f, kKindChord,
                                 0, 24, 0.0f);
    ASSERT_EQ(second, 1);
    EXPECT_EQ(p.voices[second].roundRobin, p.voices[first].roundRobin);
    EXPECT_EQ(p.tailLoaderCount, 1);

    // A solo note asks for its tail too, but does not wait for it.
    const int solo = p.addNoteSoloAlgorithm(66, &engine->guitarNotes[0][2], 100.0, 0.0, kNoSlide, 0.0, 44100.0f,
                                            kKindSolo, kNoArticulation, 64, 0, 0, 0.0f);
    ASSERT_EQ(solo, 2);
    waitForLoaders(engine.get());
    EXPECT_EQ(engine->guitarNotes[0][2].slots[p.voices[solo].roundRobin]->tailMissing.load(), 0);
}

}  // namespace
