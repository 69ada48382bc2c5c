// One sample voice frame by frame: the read across head and tail, the
// envelope ends, the swell, and the filtered voice held at every rate.

#include "engine/NoteShaper.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace enginetest;

namespace {

constexpr double kOut = 1.8;  // a level-120 sample voice's gain before its envelope
constexpr int64_t kLongRecording = 400000;  // samples: a head and a 210023-sample tail
constexpr int32_t kLongTail = int32_t(kLongRecording + 23 - kHeadLength);

double fp(int64_t n)
{
    return TempBank::fingerprint(0, 0, n);
}

// A voice that holds still at its position without an envelope gain: a
// start delay that never runs out, and a level that skips the swell.
Voice& rawReader(ZendrasilMaster& e, int articulation = kNoArticulation)
{
    Voice& v = placeSampleVoice(e, 0, 64, &e.guitarNotes[0][0], 120.0, articulation == kNoArticulation ? kKindSolo : kKindChord,
                                articulation);
    v.startDelay = 1e12;
    return v;
}

double frame(ZendrasilMaster& e, int voice = 0, double releaseScale = 0.0, double dynamics = 0.5)
{
    return e.polyPhony.getSample(voice, e.sampleRate, releaseScale, dynamics);
}

TEST(VoiceRender, ReadCrossesFromHeadIntoTailWithoutAGap)
{
    TempBank bank;
    bank.writeRecording(0, 0, kLongRecording);
    EnginePtr e = makeEngine();
    e->polyPhony.createPastBuffer(0, 0, 0);
    const SampleSlot& slot = e->sampleSlots[0][0];
    ASSERT_EQ(slot.headLength, kHeadLength);
    ASSERT_EQ(slot.tailMissing.load(), 0);
    ASSERT_EQ(slot.tailLength.load(), kLongTail);

    struct Case {
        int articulation;
        double scale;  // chord strings read at half
    };
    for (const Case& c : {Case{kNoArticulation, 1.0}, Case{0, 0.5}}) {
        SCOPED_TRACE(c.articulation);
        Voice& v = rawReader(*e, c.articulation);
        const double g = kOut * c.scale;
        v.position = 189998.5;
        EXPECT_DOUBLE_EQ(frame(*e), g * 0.5 * (fp(189998) + fp(189999)));
        EXPECT_EQ(v.tailEntered, 0.0);

        // The first position at or past H - 1 jumps to H + 1, a whole frame.
        v.position = 189999.5;
        EXPECT_DOUBLE_EQ(frame(*e), g * fp(190001));
        EXPECT_EQ(v.position, 190001.0);
        EXPECT_EQ(v.tailEntered, 1.0);
        v.position = 190001.5;
        EXPECT_DOUBLE_EQ(frame(*e), g * 0.5 * (fp(190001) + fp(190002)));
        EXPECT_EQ(v.position, 190001.5);

        // The tail plays up to its length, and is silent from there.
        v.position = double(kLongTail - 1);
        EXPECT_DOUBLE_EQ(frame(*e), g * fp(kLongTail - 1));
        v.position = double(kLongTail);
        EXPECT_EQ(frame(*e), 0.0);
        EXPECT_EQ(v.active, 1);
    }
}

TEST(VoiceRender, TailThatIsNotInYetReadsAsSilence)
{
    TempBank bank;
    bank.writeRecording(0, 0, kLongRecording);
    EnginePtr e = makeEngine();
    SampleSlot& slot = e->sampleSlots[0][0];
    ASSERT_EQ(slot.tailMissing.load(), 1);
    Voice& v = rawReader(*e);

    // No tail asked for yet: past the head is the end of the data.
    v.position = 189999.5;
    EXPECT_EQ(frame(*e), 0.0);
    EXPECT_EQ(v.tailEntered, 0.0);

    // A loader half way through publishing: the length is out, the flag not.
    slot.tailLength.store(kLongTail);
    EXPECT_EQ(frame(*e), 0.0);
    EXPECT_EQ(v.tailEntered, 1.0);
    EXPECT_EQ(v.position, 190001.0);
    slot.tailLength.store(0);

    // Once the tail is in, the voice reads it from where it is.
    e->polyPhony.createPastBuffer(0, 0, 0);
    v.position = 200000.0;
    EXPECT_DOUBLE_EQ(frame(*e), kOut * fp(200000));
}

TEST(VoiceRender, ShortRecordingEndsInSilenceAndItsReleaseStillFreesTheVoice)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    constexpr int h = 1000;
    MemorySlot data(e->sampleSlots[0][0], std::vector<int16_t>(h, 8000));
    Voice& v = rawReader(*e);
    v.position = h - 2;
    EXPECT_DOUBLE_EQ(frame(*e), kOut * 8000);
    v.position = h - 1;  // head[h - 1] exists, but nothing follows it
    EXPECT_EQ(frame(*e), 0.0);

    v.startDelay = 0.0;
    v.attackGain = 1.0;
    e->polyPhony.startRelease(0, v.position);
    int frames = 0;
    while (v.active != 0 && frames < 20000) {
        EXPECT_EQ(frame(*e), 0.0);
        e->stepStepper(0);
        ++frames;
    }
    EXPECT_EQ(v.active, 0);
    EXPECT_EQ(frames, 6382);  // 7083 / 1.11 source frames at Release 0
    EXPECT_EQ(freeVoiceCount(e->polyPhony), kNumVoices);
}

TEST(VoiceRender, ReleaseEndsAtTheFirstEntryAtOrBelowOnePercent)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    MemorySlot data(e->sampleSlots[0][0], std::vector<int16_t>(kHeadLength, 1000));
    const PolyPhonyMaster& p = e->polyPhony;
    ASSERT_GT(p.releaseTable[7082], 0.01);
    ASSERT_LE(p.releaseTable[7083], 0.01);

    // At Release 0 (and for every legato voice) a frame adds 1.11 entries.
    Voice& v = placeSampleVoice(*e, 0, 64, &e->guitarNotes[0][0], 120.0);
    v.attackGain = 1.0;
    v.envState = kEnvRelease;
    v.releasePos = 7082.0 - 1.11 + 0.005;
    EXPECT_GT(frame(*e), 0.0);
    EXPECT_EQ(int(v.releasePos), 7082);
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(frame(*e), 0.0);
    EXPECT_EQ(v.active, 0);
    EXPECT_EQ(v.note, -1);
    EXPECT_EQ(v.guitarNote, nullptr);
    EXPECT_EQ(freeVoiceCount(p), kNumVoices);

    // Frames from the start of a release to the free: legato ignores Release.
    struct Case {
        bool legato;
        double releaseScale;
        int frames;
    };
    const Case cases[] = {{false, 0.0, 6382}, {true, 0.6, 6382}, {true, 0.0, 6382}, {false, 0.6, 13889}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "legato " << c.legato << " scale " << c.releaseScale);
        Voice& r = placeSampleVoice(*e, 0, 64, &e->guitarNotes[0][0], 120.0);
        r.legato = c.legato ? 1 : 0;
        r.attackGain = 1.0;
        e->polyPhony.startRelease(0, 0.0);
        int frames = 0;
        while (r.active != 0 && frames < 30000) {
            frame(*e, 0, c.releaseScale);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST(VoiceRender, FastReleaseParksTheLowerNoteOfAHammerOn)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    MemorySlot data(e->sampleSlots[0][0], std::vector<int16_t>(kHeadLength, 1000));
    const PolyPhonyMaster& p = e->polyPhony;
    ASSERT_GT(p.fastReleaseTable[165], 0.01);
    ASSERT_LE(p.fastReleaseTable[166], 0.01);

    Voice& v = placeSampleVoice(*e, 0, 65, &e->guitarNotes[0][1], 90.0);
    v.hammerReleased = 1;
    v.attackGain = 0.9;
    v.envState = kEnvFastRelease;
    v.fastReleasePos = 164.5;
    EXPECT_GT(frame(*e), 0.0);  // index 165: still fading
    EXPECT_EQ(v.level, 90.0);
    EXPECT_EQ(frame(*e), 0.0);  // index 166: parked
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.envState, kEnvFastRelease);
    EXPECT_EQ(v.note, 65);
    EXPECT_EQ(v.hammerReleased, 1);
    EXPECT_EQ(v.level, 0.0);
    EXPECT_EQ(v.attackGain, 0.0);
    EXPECT_EQ(freeVoiceCount(p), kNumVoices - 1);
    // It stays parked: silent at every later frame, index held at the end.
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(frame(*e), 0.0);
        e->stepStepper(0);
    }
    EXPECT_EQ(v.fastReleasePos, 299.0);
    EXPECT_EQ(v.active, 1);
}

TEST(VoiceRender, SoftNotesSwellInAndLevelHundredPlaysAtOnce)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    MemorySlot data(e->sampleSlots[0][0], std::vector<int16_t>(kHeadLength, 1000));
    struct Case {
        double level;
        double dynamics;
        double swellPos;  // after one frame
        double gain;      // swell table entry applied
    };
    const Case cases[] = {
        {100.0, 0.5, 0.0, 1.0},
        {99.0, 1.0, 99.0 / 80.0, 0.50005},
        {99.0, 0.0, 9.9, 0.5 + 9.0 / 20000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " dynamics " << c.dynamics);
        Voice& v = placeSampleVoice(*e, 0, 64, &e->guitarNotes[0][0], c.level);
        v.startDelay = 1e9;  // no envelope gain: the swell alone
        v.swellPos = 0.0;
        EXPECT_DOUBLE_EQ(frame(*e, 0, 0.0, c.dynamics), 1000.0 * c.gain * kOut * c.level / 120.0);
        EXPECT_DOUBLE_EQ(v.swellPos, c.swellPos);
    }
}

TEST(VoiceRender, TablePositionsStayInsideTheirTables)
{
    // A slide controller sounds at level 0: at 192 kHz its attack index
    // would fall by 0.02 a frame. Dynamics values outside 0..1 send the
    // swell index anywhere.
    TempBank bank;
    EnginePtr e = makeEngine(192000.0f);
    MemorySlot data(e->sampleSlots[0][0], std::vector<int16_t>(kHeadLength, 1000));
    Voice& v = placeSampleVoice(*e, 0, 64, &e->guitarNotes[0][0], 0.0);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(frame(*e), 0.0);
        ASSERT_GE(v.attackPos, 0.0);
        ASSERT_GE(v.swellPos, 0.0);
    }
    Voice& soft = placeSampleVoice(*e, 1, 64, &e->guitarNotes[0][0], 50.0);
    for (double dynamics : {std::numeric_limits<double>::quiet_NaN(), -1.0 / 7.0, -1.0}) {
        SCOPED_TRACE(dynamics);
        soft.swellPos = 10.0;
        EXPECT_TRUE(std::isfinite(frame(*e, 1, 0.0, dynamics)));
        EXPECT_GE(soft.swellPos, 0.0);
        EXPECT_LE(soft.swellPos, double(kSwellTableSize - 1));
    }
}

TEST(VoiceRender, HeldFilteredVoiceStaysFiniteAndBoundedForThirtySecondsAtEveryRate)
{
    TempBank bank;
    // A loud, bass-heavy recording long enough to last the whole 30 s.
    constexpr int32_t tailLength = 1400000;
    auto sound = [](int64_t n) {
        return int16_t((n / 100) % 2 == 0 ? 24000 - int(n % 97) * 50 : -24000 + int(n % 89) * 50);
    };
    std::vector<int16_t> head(kHeadLength);
    for (int32_t i = 0; i < kHeadLength; ++i)
        head[i] = sound(i);
    std::vector<int16_t> tail(tailLength);
    for (int32_t j = 0; j < tailLength; ++j)
        tail[j] = sound(kTailStartSample + j);

    for (float rate : {22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
        SCOPED_TRACE(rate);
        EnginePtr e = makeEngine(rate);
        MemorySlot data(e->sampleSlots[0][0], head, tail, true);
        Voice& v = placeSampleVoice(*e, 0, 64, &e->guitarNotes[0][0], 127.0, kKindFilteredSolo);
        const NoteShaper& s = v.shaper;
        const int frames = int(30.0f * rate);
        double peak = 0.0;
        double filterPeak = 0.0;
        for (int i = 0; i < frames; ++i) {
            const double out = frame(*e);
            e->stepStepper(0);
            ASSERT_TRUE(std::isfinite(out)) << "frame " << i;
            peak = std::max(peak, std::fabs(out));
            filterPeak = std::max(filterPeak, std::fabs(s.outPrev1));
        }
        EXPECT_EQ(v.active, 1);
        EXPECT_GT(v.position, 30.0 * 44100.0 - 2.0);
        // The boost clips at full scale; the filter itself never rings up.
        EXPECT_LE(peak, 32768.0 * 1.21 * 1.8 * 127.0 / 120.0);
        EXPECT_GT(peak, 1000.0);
        EXPECT_LE(filterPeak, 2.0 * 32768.0);
        // The cutoff has come down to its floor and flickers just below it.
        const double e0 = 44100.0 / rate;
        EXPECT_GE(s.cutoff, 3.0 - e0 * 0.017 - 1e-12);
        EXPECT_LE(s.cutoff, 3.0);
    }
}

TEST(VoiceRender, BrokenFilterValueNeverReachesTheSharedBoost)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    MemorySlot data(e->sampleSlots[0][0], std::vector<int16_t>(kHeadLength, 20000));
    Voice& v = placeSampleVoice(*e, 0, 64, &e->guitarNotes[0][0], 120.0, kKindFilteredSolo);
    v.shaper.cutoff = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(std::isfinite(frame(*e)));
    for (int i = 0; i < 20000; ++i)
        NoteShaper::BassBoosta(0.0);
    EXPECT_LT(std::fabs(NoteShaper::BassBoosta(0.0)), 1e-3);
}

}  // namespace
