/*
 * Builds engines over a temporary sample bank and checks what construction leaves behind: the
 * equaliser values that depend on the rate, the envelope tables, the map from frets to recordings
 * and the resting state of the voices. No note is played here, so the expectations are about a
 * freshly made engine. A test makes its TempBank first, because the engine takes its samples
 * folder from it, and then reads the engine's fields directly. Tolerances appear where the
 * expected number is written rounded; elsewhere the comparison is exact or nearly so.
 */
#include "engine/ZendrasilMaster.h"

#include "engine/SampleCache.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace enginetest;

TEST(ZendrasilMaster, RateSetsRatioAndEqualiserSplits)
{
    TempBank bank;
    struct Case {
        float rate;
        float ratio;
        double lowFreq;
        double highFreq;
    };
    // The ratio is 44100 divided by the rate, as in 44100 / 48000 = 0.91875. The splits are 2
    // sin(pi f / rate) with f at 1000 and 2600 Hz, so at 44100 Hz the low one is 2 sin(0.071238) =
    // 0.1423554.
    const Case cases[] = {
        {44100.0f, 1.0f, 0.1423554, 0.3683228},
        {48000.0f, 0.91875f, 0.1308063, 0.3386990},
        {96000.0f, 0.459375f, 0.0654382, 0.1699644},
        // The splits use the rate in whole hertz, the ratio the exact rate.
        {44100.75f, 44100.0f / 44100.75f, 0.1423554, 0.3683228},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EnginePtr engine = makeEngine(c.rate);
        EXPECT_EQ(engine->sampleRate, c.rate);
        EXPECT_EQ(engine->sampleRateRatio, c.ratio);
        ASSERT_NE(engine->eqHolder, nullptr);
        const EqHolder& holder = *engine->eqHolder;
        EXPECT_EQ(holder.driveCurve, 0.0);
        EXPECT_DOUBLE_EQ(holder.denormalOffset, 2.3283064370807974e-10);
        ASSERT_NE(holder.eqState, nullptr);
        const EqState& eq = *holder.eqState;
        // The tolerance has to be this tight for the 44100.75 row: computed from the exact rate,
        // the low split would come out about 2.4e-6 lower, which 5e-8 can tell apart from the
        // whole-hertz value.
        EXPECT_NEAR(eq.lowFreq, c.lowFreq, 5e-8);
        EXPECT_NEAR(eq.highFreq, c.highFreq, 5e-8);
        EXPECT_EQ(eq.lowGain, 1.0);
        EXPECT_EQ(eq.midGain, 1.0);
        EXPECT_EQ(eq.highGain, 1.0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(eq.lowPoles[i] + eq.highPoles[i], 0.0);
    }
}

TEST(ZendrasilMaster, EqualiserSplitsStaySmoothAtLowRates)
{
    // A split coefficient above 1 makes its one-pole chain ring near half
    // the rate; from a sixth of the rate up the split stays at 1. Rates
    // from 15600 Hz up keep 2 sin(pi f / r) to the last bit.
    TempBank bank;
    constexpr double kPi = 3.14159265358979323846;
    struct Case {
        float rate;
        bool lowLimited, highLimited;
    };
    // 2 sin(pi f / r) reaches 1 at r = 6 f, which is 6000 Hz for the low split and 15600 Hz for
    // the high one. So 8000 Hz limits just the high split, and 15601 Hz, one hertz past the edge,
    // limits neither.
    const Case cases[] = {
        {1000.0f, true, true},     {5000.0f, true, true},     {8000.0f, false, true},
        {11025.0f, false, true},   {15000.0f, false, true},   {15601.0f, false, false},
        {22050.0f, false, false},  {32000.0f, false, false},  {44100.0f, false, false},
        {48000.0f, false, false},  {88200.0f, false, false},  {96000.0f, false, false},
        {192000.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EnginePtr engine = makeEngine(c.rate);
        const EqState& eq = *engine->eqHolder->eqState;
        const double r = double(c.rate);
        // The limit has to go by frequency, not by the result of the sine: at a rate of 1000 Hz
        // the low split would be 2 sin(pi), practically 0, and capping that at 1 would leave it
        // near 0 where 1.0 is expected.
        EXPECT_EQ(eq.lowFreq, c.lowLimited ? 1.0 : 2.0 * std::sin(kPi * 1000.0 / r));
        EXPECT_EQ(eq.highFreq, c.highLimited ? 1.0 : 2.0 * std::sin(kPi * 2600.0 / r));
        EXPECT_GT(eq.lowFreq, 0.0);
        EXPECT_LE(eq.highFreq, 1.0);
    }
}

TEST(ZendrasilMaster, EnvelopeTablesRunBetweenTheirEnds)
{
    TempBank bank;
    EnginePtr engine = makeEngine();
    const PolyPhonyMaster& p = engine->polyPhony;
    struct Case {
        const char* name;
        const double* table;
        int size;
        double first;
        double last;
        double tolerance;
    };
    // The tolerances follow the digits of the end values: 0.0015012 is rounded to within 5e-8, so
    // 1e-7 covers it.
    const Case cases[] = {
        {"swell", p.swellTable, kSwellTableSize, 0.5, 0.99995, 1e-12},
        {"attack", p.attackTable, kAttackTableSize, 0.0, 1.00164, 1e-5},
        {"fade-in", p.fadeInTable, kFadeInTableSize, 0.0, 0.70969, 1e-5},
        {"release", p.releaseTable, kReleaseTableSize, 1.0, 0.0015012, 1e-7},
        {"fast release", p.fastReleaseTable, kFastReleaseTableSize, 1.0, 2.3933e-4, 1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table[0], c.first);
        EXPECT_NEAR(c.table[c.size - 1], c.last, c.tolerance);
        // Rises rise and decays decay all the way: no entry left unfilled.
        const bool rising = c.last > c.first;
        // A zero left inside a decay shows up one index later, where the table climbs again; in a
        // rise it shows up at its own index. ASSERT ends the test at the first bad entry instead
        // of reporting each one.
        for (int i = 1; i < c.size; ++i)
            ASSERT_EQ(c.table[i] > c.table[i - 1], rising) << i;
    }
    // Pins the first step at 0.00005, the same distance by which the last entry stays short of
    // 1.0.
    EXPECT_DOUBLE_EQ(p.swellTable[1], 0.50005);
}

TEST(ZendrasilMaster, GuitarNotesMapFretsOntoRecordings)
{
    TempBank bank;
    EnginePtr engine = makeEngine();
    ZendrasilMaster& e = *engine;
    for (int i = 0; i < kNoteTableSize; ++i) {
        SCOPED_TRACE(i);
        const GuitarNote& a = e.guitarNotes[0][i];
        const GuitarNote& b = e.guitarNotes[1][i];
        EXPECT_EQ(a.semitones, b.semitones);
        EXPECT_EQ(a.stringIndex, b.stringIndex);
        // Pointer equality: both rows refer to the same slot objects, so a change made to a slot
        // through one row is seen through the other. For the entries past the fretted notes this
        // compares null with null.
        EXPECT_EQ(a.slots[0], b.slots[0]);
        EXPECT_EQ(a.slots[1], b.slots[1]);
        EXPECT_EQ(a.palmSlot, nullptr);
        EXPECT_EQ(b.palmSlot, nullptr);
    }
    struct Case {
        int entry;
        int stringIndex;
        double semitones;
        const char* recording;
    };
    // A string takes 16 entries, so an entry is 16 * string + fret: 33 is string 2, fret 1, and 95
    // is string 5, fret 15. Odd frets use the recording of the fret below and carry 1.0 semitone.
    const Case cases[] = {
        {0, 0, 0.0, "O_E06_"},   // low E open
        {15, 0, 1.0, "O_FSS6_"}, // fret 15 is fret 14 a semitone up
        {16, 1, 0.0, "O_A05_"},  // A open
        {33, 2, 1.0, "O_D04_"},  // D fret 1
        {95, 5, 1.0, "O_FSS1_"}, // high E fret 15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const GuitarNote& note = e.guitarNotes[0][c.entry];
        EXPECT_EQ(note.stringIndex, c.stringIndex);
        EXPECT_EQ(note.semitones, c.semitones);
        for (int t = 0; t < kNumTakes; ++t) {
            // The integer division makes two neighbouring frets share a slot: entries 14 and 15
            // both give 7. No pair straddles two strings, because a string begins on an even
            // entry.
            EXPECT_EQ(note.slots[t], &e.sampleSlots[t][c.entry / 2]);
            EXPECT_STREQ(mFiles[note.slots[t]->sampleIndex], c.recording);
            EXPECT_EQ(note.slots[t]->roundRobin, t);
        }
    }
    for (int i = kFrettedNotes; i < kNoteTableSize; ++i) {
        const GuitarNote& note = e.guitarNotes[0][i];
        EXPECT_EQ(note.stringIndex, -1) << i;
        EXPECT_EQ(note.slots[0], nullptr) << i;
        EXPECT_EQ(note.slots[1], nullptr) << i;
    }
    // Holds references, not copies, because the first check compares the address of the engine's
    // own slot, and a copied slot would have a different one.
    struct Palm {
        const GuitarNote& note;
        const SampleSlot& slot;
        int index;
    };
    for (const Palm& palm : {Palm{e.palmDownNote, e.palmDownSlot, 0}, Palm{e.palmUpNote, e.palmUpSlot, 1}}) {
        SCOPED_TRACE(palm.index);
        EXPECT_EQ(palm.note.palmSlot, &palm.slot);
        EXPECT_EQ(palm.note.stringIndex, 0);
        EXPECT_EQ(palm.note.semitones, 0.0);
        EXPECT_EQ(palm.note.slots[0], nullptr);
        EXPECT_EQ(palm.note.slots[1], nullptr);
        EXPECT_EQ(palm.slot.sampleIndex, palm.index);
        EXPECT_EQ(palm.slot.roundRobin, 0);
    }
}

TEST(ZendrasilMaster, StartsAtRest)
{
    TempBank bank;
    StateClass state;
    state.fret = 9;
    // The count is taken relative to this value, so engines alive elsewhere in the process do not
    // disturb the checks here and after the reset.
    const int32_t enginesBefore = engineInstanceCount.load();
    EnginePtr engine = makeEngine(44100.0f, &state);
    ZendrasilMaster& e = *engine;
    EXPECT_EQ(engineInstanceCount.load(), enginesBefore + 1);

    EXPECT_EQ(e.stateObject, &state);
    EXPECT_EQ(e.release, 0.0);
    // This is the double that the float 0.12f widens to, and the portamento below is 0.4f widened
    // likewise. An exact comparison with the double literal 0.12 would fail.
    EXPECT_EQ(e.strum, 0.11999999731779099);
    EXPECT_EQ(e.portamento, 0.4000000059604645);
    EXPECT_EQ(e.gain, 0.0f);
    EXPECT_EQ(e.pitchBend, 0.0f);
    EXPECT_EQ(e.modWheel, 1.0f);
    EXPECT_EQ(state.fret, 9);  // the engine reads the state, it does not reset it

    const PolyPhonyMaster& p = e.polyPhony;
    EXPECT_EQ(p.riffSong, nullptr);
    EXPECT_EQ(p.riffTrack, nullptr);
    EXPECT_EQ(std::string(p.samplesFolder), bank.folder());
    EXPECT_EQ(p.handPosition, 5);
    EXPECT_EQ(p.handHome, 5);
    EXPECT_EQ(p.soloString, 0);
    EXPECT_EQ(p.stringHold, 0);
    EXPECT_EQ(p.lastNoteTick, -1);
    EXPECT_EQ(p.tailRequestRoundRobin + p.tailRequestSample + p.tailRequestVoice, 0);
    // The voice master is a member of the engine and points back into that engine's slots, so a
    // plain memberwise copy of an engine would still point at the old one.
    EXPECT_EQ(p.slotTable, e.sampleSlots);
    EXPECT_EQ(p.tailLoaderCount, 0);
    EXPECT_EQ(freeVoiceCount(p), kNumVoices);

    for (int v = 0; v < kNumVoices; ++v) {
        SCOPED_TRACE(v);
        const Voice& voice = p.voices[v];
        EXPECT_EQ(voice.active + voice.legato + voice.hammerReleased, 0);
        EXPECT_EQ(voice.note, 0);
        const double doubles[] = {voice.swellPos, voice.attackPos, voice.releasePos, voice.fastReleasePos,
                                  voice.rate, voice.position, voice.attackGain, voice.startDelay,
                                  voice.level, voice.velocity, voice.blockOffset, voice.tailEntered,
                                  voice.slideTimer, voice.harmonicAmp[0], voice.harmonicAmp[1],
                                  voice.harmonicAmp[2], voice.harmonicAmp[3], voice.harmonicAmp[4]};
        for (double d : doubles)
            EXPECT_EQ(d, 0.0);
        EXPECT_EQ(voice.roundRobin, 0);
        // Attack doubles as the resting state: a voice in it still counts as free, as the count
        // above shows, whereas fading in or releasing makes it busy.
        EXPECT_EQ(voice.envState, kEnvAttack);
        // Unset is -1 here because 0 can be a real value: chord strings are started with
        // articulation 0 in the voice start tests.
        const int32_t unset[] = {voice.slideHeld, voice.slideHome,  voice.slideCurrent,
                                 voice.slideTarget, voice.kind, voice.chordArticulation};
        for (int32_t field : unset)
            EXPECT_EQ(field, -1);
        EXPECT_EQ(voice.guitarNote, nullptr);
        const NoteShaper& s = voice.shaper;
        const double shaper[] = {s.attack, s.loFq, s.hiFq, s.filterK, s.damping, s.b0, s.b1, s.b2, s.a1, s.a2,
                                 s.inPrev1, s.inPrev2, s.outPrev1, s.outPrev2, s.cutoff, s.releaseStart};
        for (double d : shaper)
            EXPECT_EQ(d, 0.0);
    }
    for (const auto& take : p.myMutex)
        for (const auto& sample : take)
            for (const auto& flag : sample)
                ASSERT_EQ(flag.load(), 0);

    // Destroyed by hand so that the counter can be read afterwards. e and p refer into the engine,
    // so nothing may use them past this point.
    engine.reset();
    EXPECT_EQ(engineInstanceCount.load(), enginesBefore);
}
