// Pinch harmonics and palm noises as the mix renders them, and the per-frame
// advance of the voices.

#include "engine/PolyPhonyMaster.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Oscillator phase per output frame of a pinch harmonic on key.
double phaseStep(int key, double rate)
{
    return kTwoPi / rate * 82.4069 * std::pow(2.0, (key - 52) / 12.0);
}

int pinchOn(ZendrasilMaster& e, int key, int velocity)
{
    const int v = e.addNote(key, velocity, 0, 0, 0, 0.0f);
    EXPECT_GE(v, 0);
    EXPECT_EQ(e.polyPhony.voices[v].kind, kKindPinch);
    return v;
}

int voiceOfKind(const PolyPhonyMaster& p, int kind)
{
    for (int i = 0; i < kNumVoices; ++i)
        if (p.voices[i].active != 0 && p.voices[i].kind == kind)
            return i;
    return -1;
}

TEST(PinchPalm, PinchHarmonicDecaysInStagesMeasuredInItsOwnPeriods)
{
    TempBank bank;
    StateClass state;
    state.fingeringMode = 1;
    EnginePtr e = makeEngine(44100.0f, &state);
    const int n = pinchOn(*e, 76, 120);
    const Voice& v = e->polyPhony.voices[n];
    EXPECT_EQ(v.rate, 8.0);

    EXPECT_EQ(renderFrame(*e), 0.0);  // phase 0: every partial at a zero crossing
    EXPECT_NEAR(v.position, 0.046964, 1e-6);

    // Untouched up to phase 8f = 64 (frame 1363), then the bite, up to 40f
    // = 320 (frame 6814), then nothing until 200f = 1600 (frame 34068).
    double lastAmp = 1.0;
    double heldAmp = 0.0;
    for (int frame = 1; frame < 34200; ++frame) {
        renderFrame(*e);
        const double amp = v.harmonicAmp[0];
        if (frame < 1363 || (frame > 6814 && frame < 34068)) {
            ASSERT_EQ(amp, lastAmp) << "frame " << frame;
        } else if (frame < 6814 || frame > 34069) {
            ASSERT_LT(amp, lastAmp) << "frame " << frame;
        }
        if (frame == 20000)
            heldAmp = amp;
        lastAmp = amp;
    }
    EXPECT_LT(heldAmp, 0.01);  // the pick's bite has taken partial 2 down
    EXPECT_GT(v.harmonicAmp[2], 0.75);  // partial 4 rings on
    EXPECT_EQ(v.active, 1);
}

TEST(PinchPalm, PinchLevelCountsSquared)
{
    TempBank bank;
    StateClass state;
    state.fingeringMode = 1;
    EnginePtr e = makeEngine(44100.0f, &state);
    const int loud = pinchOn(*e, 80, 120);
    const int soft = pinchOn(*e, 80, 60);
    PolyPhonyMaster& p = e->polyPhony;
    for (int frame = 0; frame < 3000; ++frame) {
        const double a = p.getSamplePinch(loud, e->sampleRate, 0.0, 0.0);
        const double b = p.getSamplePinch(soft, e->sampleRate, 0.0, 0.0);
        ASSERT_DOUBLE_EQ(b, 0.25 * a) << "frame " << frame;
        e->stepStepper(0);
    }
}

TEST(PinchPalm, PinchReleaseDiesFasterOnHigherKeysAndIsFreed)
{
    TempBank bank;
    StateClass state;
    state.fingeringMode = 1;
    struct Case {
        int key;
        bool allNotes;  // all notes off hands over the plain phase
        double ms;      // about how long the release lasts
    };
    const Case cases[] = {{76, false, 46.0}, {88, false, 12.0}, {107, false, 1.3}, {76, true, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.allNotes ? " all notes off" : ""));
        EnginePtr e = makeEngine(44100.0f, &state);
        const int n = pinchOn(*e, c.key, 100);
        const Voice& v = e->polyPhony.voices[n];
        for (int frame = 0; frame < 4410; ++frame)
            renderFrame(*e);

        const double phase = v.position;
        e->remove(c.allNotes ? kAllNotes : c.key);
        EXPECT_EQ(v.envState, kEnvRelease);
        EXPECT_DOUBLE_EQ(v.shaper.releaseStart, c.allNotes ? phase : v.rate * phase);

        int frames = 0;
        while (v.active != 0 && frames < 100000) {
            renderFrame(*e);
            ++frames;
        }
        EXPECT_EQ(freeVoiceCount(e->polyPhony), kNumVoices);
        if (c.allNotes) {
            EXPECT_EQ(frames, 1);
        } else {
            // The gain falls by base^(f x phase step) a frame down to 0.001.
            const double f = double(float(std::pow(2.0, (c.key - 40) / 12.0)));
            const double perFrame = f * phaseStep(c.key, 44100.0);
            const double expected = std::log(0.001) / std::log(0.999 * 0.992) / perFrame;
            // The first released frame still plays at full gain.
            EXPECT_NEAR(frames, expected + 1.0, 1.0);
            EXPECT_NEAR(frames / 44.1, c.ms, c.ms * 0.1);
        }
    }
}

TEST(PinchPalm, PalmNoisePlaysOnceAndIsFreedAtTheEndOfItsRecording)
{
    struct Case {
        float rate;
        bool released;
        bool fileMissing;
        int freedAtFrame;  // the first frame whose position reaches H - 1 = 999
    };
    const Case cases[] = {
        {44100.0f, false, false, 999},
        {44100.0f, true, false, 999},
        {48000.0f, false, false, 1088},  // 999 / 0.91875, rounded up
        {44100.0f, false, true, 0},      // a missing palm file ends at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << (c.released ? " released" : "")
                                        << (c.fileMissing ? " missing file" : ""));
        TempBank bank;
        if (!c.fileMissing)
            bank.writeFile("palm_down.wav", 2000, [](int64_t n) { return int16_t(1000 + n); });
        EnginePtr e = makeEngine(c.rate);
        EXPECT_EQ(e->palmDownSlot.headLength, c.fileMissing ? 0 : 1000);
        EXPECT_EQ(e->addNote(19, 100, 0, 0, 0, 0.0f), -1);
        const int n = voiceOfKind(e->polyPhony, kKindPalm);
        ASSERT_GE(n, 0);
        const Voice& v = e->polyPhony.voices[n];

        int frame = 0;
        bool sounded = false;
        while (v.active != 0 && frame < 5000) {
            if (c.released && frame == 100)
                e->remove(kAllNotes);
            const double out = renderFrame(*e);
            sounded = sounded || out != 0.0;
            if (v.active != 0)
                ++frame;
        }
        EXPECT_EQ(frame, c.freedAtFrame);
        EXPECT_EQ(sounded, !c.fileMissing);
        EXPECT_EQ(freeVoiceCount(e->polyPhony), kNumVoices);
    }
}

TEST(PinchPalm, StepperMovesEveryVoiceByItsRateAndBendAfterItsDelay)
{
    TempBank bank;
    struct Case {
        float rate;
        float ratio;
    };
    for (const Case& c : {Case{44100.0f, 1.0f}, Case{48000.0f, 0.91875f}}) {
        SCOPED_TRACE(c.rate);
        EnginePtr e = makeEngine(c.rate);
        e->pitchBend = -0.25f;
        Voice& bent = placeSampleVoice(*e, 0, 65, &e->guitarNotes[0][1], 100.0);
        bent.rate = 1.059463;
        Voice& delayed = placeSampleVoice(*e, 1, 64, &e->guitarNotes[0][0], 100.0);
        delayed.startDelay = 0.5;
        Voice& later = placeSampleVoice(*e, 2, 64, &e->guitarNotes[0][0], 100.0);
        later.blockOffset = 10.0;  // runs from frame 10 of the block
        Voice& pinch = e->polyPhony.voices[3];
        pinch.active = 1;
        pinch.kind = kKindPinch;
        pinch.note = 76;
        pinch.startDelay = 2.0;  // a pinch never waits: its starts give it no delay

        e->stepStepper(0);
        EXPECT_DOUBLE_EQ(bent.position, 0.809463 * c.ratio);
        EXPECT_DOUBLE_EQ(delayed.startDelay, 0.5 - 44100.0 / c.rate);
        EXPECT_EQ(delayed.position, 0.0);
        EXPECT_EQ(later.position, 0.0);
        EXPECT_EQ(pinch.startDelay, 2.0);
        EXPECT_EQ(pinch.position, 0.0);

        e->stepStepper(10);
        EXPECT_DOUBLE_EQ(delayed.position, 0.75 * c.ratio);
        EXPECT_DOUBLE_EQ(later.position, 0.75 * c.ratio);

        // Pinch phase: the bend counts in octaves.
        pinch.startDelay = 0.0;
        e->stepStepper(0);
        EXPECT_NEAR(pinch.position, phaseStep(76, c.rate) * std::pow(2.0, -0.25), 1e-15);
    }
}

}  // namespace
