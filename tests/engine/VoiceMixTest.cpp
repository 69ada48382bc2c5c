// The per-frame mix with its slide stepper, and the note-off rules.

#include "engine/PolyPhonyMaster.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace enginetest;

namespace {

// The frame count is truncated, so 0.05 s at 44100 Hz is 2205 frames. Frames are rendered without
// a sample index, so tests that care about a block offset call renderFrame themselves.
void renderSeconds(ZendrasilMaster& e, double seconds)
{
    const int frames = int(seconds * e.sampleRate);
    for (int i = 0; i < frames; ++i)
        renderFrame(e);
}

// Returns the lowest-numbered match, or -1 if there is none. A slide controller still waiting for
// its first step has active 0 and is skipped, while a voice in its release still counts.
int voiceOn(const PolyPhonyMaster& p, int note, int slideHeld)
{
    for (int i = 0; i < kNumVoices; ++i)
        if (p.voices[i].active != 0 && p.voices[i].note == note && p.voices[i].slideHeld == slideHeld)
            return i;
    return -1;
}

TEST(VoiceMix, NotesOnMissingRecordingsEndLikeAnyOther)
{
    // An empty bank: every recording and both palm files are missing.
    enum Start { kChords, kSoloNotes, kPalmNoises };
    // Each start kind gets a new bank, state and engine, so a voice stuck by one kind cannot make
    // the next one fail.
    for (Start start : {kChords, kSoloNotes, kPalmNoises}) {
        SCOPED_TRACE(start);
        TempBank bank;
        StateClass state;
        EnginePtr e = makeEngine(44100.0f, &state);
        PolyPhonyMaster& p = e->polyPhony;
        std::vector<int> keys;
        for (int i = 0; i < kNumVoices; ++i) {
            // Chord strings go straight to the pool with keys 24 to 36, and i % 6 spreads the 13
            // voices over six articulations. Getting index i back shows that voices are handed out
            // in order and that none was refused for lack of data.
            if (start == kChords) {
                const int key = 24 + i;
                EXPECT_EQ(p.addNote(key, &e->guitarNotes[0][2 * i], 100.0, 0.0, kNoSlide, 0.0, e->sampleRate,
                                    kKindChord, i % 6, 24, 0.0f),
                          i);
                keys.push_back(key);
            } else if (start == kSoloNotes) {
                const int key = 64 + 2 * i;
                EXPECT_EQ(e->addNote(key, 100, 0, 0, 0, 0.0f), i);
                keys.push_back(key);
            } else {
                // A palm noise reports -1 although it takes a voice, as the count of active voices
                // below confirms. Its key is not collected, so no note-off follows and the noise
                // has to end by itself.
                EXPECT_EQ(e->addNote(19 + i % 2, 100, 0, 0, 0, 0.0f), -1);
            }
        }
        ASSERT_EQ(activeVoiceCount(p), kNumVoices);
        renderSeconds(*e, 0.1);  // they sound: silence, with their envelopes running
        for (int key : keys)
            e->remove(key);
        renderSeconds(*e, 1.0);
        EXPECT_EQ(freeVoiceCount(p), kNumVoices);
        // Free voices must also be usable: a new note has to get an index rather than -1.
        EXPECT_GE(e->addNote(64, 100, 0, 0, 0, 0.0f), 0);
    }
}

// A note that arrives in mid-block has to stay silent, with its read position held, until the
// frame index reaches its offset. With offset 5, frames 0 to 4 give 0.0 and frame 5 is the first
// that sounds and moves the position from 0 to 1.
TEST(VoiceMix, VoiceJoinsTheMixAtItsBlockOffset)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    // Constant nonzero data makes the output a plain indicator: 0.0 means the voice did not play,
    // above 0.0 that it did.
    MemorySlot data(e->sampleSlots[0][0], std::vector<int16_t>(kHeadLength, 1000));
    Voice& v = placeSampleVoice(*e, 3, 64, &e->guitarNotes[0][0], 120.0);
    v.blockOffset = 5.0;
    for (int sample = 0; sample < 5; ++sample)
        EXPECT_EQ(renderFrame(*e, sample), 0.0);
    EXPECT_EQ(v.position, 0.0);
    EXPECT_GT(renderFrame(*e, 5), 0.0);
    EXPECT_EQ(v.position, 1.0);
    // The offset belongs to one block. If it survived the reset, the voice would fall silent again
    // for the first five frames of the next block.
    e->resetDeltas();
    EXPECT_EQ(v.blockOffset, 0.0);
}

TEST(VoiceMix, SlideStepsFretByFretAndEndsWithItsTargetKey)
{
    TempBank bank;
    // One recording serves two neighbouring frets, so two recordings per take cover frets 0 to 3,
    // the whole way from key 64 to key 67.
    for (int t = 0; t < kNumTakes; ++t)
        for (int s = 0; s < 2; ++s)
            bank.writeRecording(t, s, 50000);
    StateClass state;  // fret-position fingering: 64 to 67 lie on the low E string
    EnginePtr e = makeEngine(44100.0f, &state);
    // The step times expected below are computed from this default, so a changed default should
    // stop the test here rather than show up as odd frame numbers.
    ASSERT_EQ(double(e->portamento), double(0.4f));
    PolyPhonyMaster& p = e->polyPhony;

    const int old = e->addNote(64, 100, 0, 0, 1, 0.0f);
    renderSeconds(*e, 0.05);
    // With portamento on and 64 still held, the new note does not sound itself. It becomes a
    // silent controller that remembers where the slide is (64) and where it goes (67), and the old
    // note is released at once.
    const int ctl = e->addNote(67, 100, 0, 0, 1, 0.0f);
    ASSERT_GE(ctl, 0);
    Voice& c = p.voices[ctl];
    ASSERT_EQ(c.active, 0);
    ASSERT_EQ(c.slideHeld, kSlideHeld);
    ASSERT_EQ(c.slideCurrent, 64);
    ASSERT_EQ(c.slideTarget, 67);
    EXPECT_EQ(p.voices[old].envState, kEnvRelease);

    // The threshold (0.4f + 0.2f) x 600f is 360.0000054: 3600 steps of 0.1
    // fall just short, so a fret lasts 3601 frames.
    std::vector<int> stepFrames;
    int current = c.slideCurrent;
    // Steps fall on frames 0, 3601 and 7202. A fourth would come at 10803, so 12000 frames are
    // enough to catch a slide that runs past its target.
    for (int frame = 0; frame < 12000; ++frame) {
        // Frame 100 lies between the first and second step, when the slide has already left 64. A
        // note-off for the starting key must not be taken for the end of the slide.
        if (frame == 100)
            e->remove(64);  // the old key: the slide goes on
        renderFrame(*e);
        // The controller's current fret is the only sign of a step, so it is compared after each
        // frame. The first change, 64 to 65, is seen at frame 0.
        if (c.slideCurrent != current) {
            stepFrames.push_back(frame);
            current = c.slideCurrent;
            // The new fret fades in from inside its recording.
            const int fret = voiceOn(p, current, kSlideHeld);
            ASSERT_GE(fret, 0) << "fret " << current;
            const Voice& f = p.voices[fret];
            EXPECT_EQ(f.envState, kEnvFadeIn);
            EXPECT_EQ(f.level, double(kSlideVelocity));
            EXPECT_EQ(f.shaper.releaseStart, kHammerEntry);
            EXPECT_GE(f.position, kHammerEntry);
            // The fret left behind lets go, and no longer holds the slide.
            if (current > 65) {
                // On the first step the fret left behind is the original note 64, whose release
                // was checked above. From 66 on it is a voice the stepper started itself, which
                // must have lost its slide mark; otherwise the final note-off would find it again.
                const int left = voiceOn(p, current - 1, kNoSlide);
                ASSERT_GE(left, 0);
                EXPECT_EQ(p.voices[left].envState, kEnvRelease);
            }
        }
        // The controller only keeps time. The frets are heard through their own voices, so any
        // level here would add a second sound to the mix.
        EXPECT_EQ(c.level, 0.0);
    }
    EXPECT_EQ(stepFrames, (std::vector<int>{0, 3601, 7202}));
    EXPECT_EQ(c.active, 1);
    EXPECT_EQ(c.slideCurrent, 67);

    // The target's note-off ends the controller and the last fret together.
    const int last = voiceOn(p, 67, kSlideHeld);
    ASSERT_GE(last, 0);
    // The controller is active by now as well, so the search could have landed on it. The checks
    // below mean something only if these are two voices.
    ASSERT_NE(last, ctl);
    e->remove(67);
    EXPECT_EQ(c.envState, kEnvRelease);
    EXPECT_EQ(c.slideHeld, kNoSlide);
    EXPECT_EQ(p.voices[last].envState, kEnvRelease);
    EXPECT_EQ(p.voices[last].slideHeld, kNoSlide);
    renderSeconds(*e, 1.0);
    EXPECT_EQ(freeVoiceCount(p), kNumVoices);
}

// A note-off on one slide voice normally ends the whole slide. When the stepper moves on, it must
// drop just the fret it leaves, so it passes noCascade; without that, the first step would kill
// the controller driving it.
TEST(VoiceMix, SlideNoteOffCascadesUnlessTheStepperLeavesAFret)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    PolyPhonyMaster& p = e->polyPhony;
    struct Case {
        bool noCascade;
        int otherEnvState;  // of the second sounding slide voice afterwards
    };
    for (const Case& k : {Case{true, kEnvFadeIn}, Case{false, kEnvRelease}}) {
        SCOPED_TRACE(k.noCascade);
        Voice& fret = placeSampleVoice(*e, 0, 66, &e->guitarNotes[0][2], 62.0);
        fret.envState = kEnvFadeIn;
        fret.slideHeld = kSlideHeld;
        Voice& other = placeSampleVoice(*e, 1, 70, &e->guitarNotes[0][6], 62.0);
        other.envState = kEnvFadeIn;
        other.slideHeld = kSlideHeld;
        // A controller that has not made its first step yet: freed, not released.
        Voice& waiting = placeSampleVoice(*e, 2, 72, &e->guitarNotes[0][3], 100.0);
        waiting.active = 0;
        waiting.slideHeld = kSlideHeld;
        waiting.slideTarget = 72;

        // Only key 66 is named. With the cascade, the voice on 70 is released too and the waiting
        // controller loses its note (-1); without it, both stay as they were.
        p.removeNote(66, e->sampleRate, e->sampleRateRatio, 0.0, k.noCascade);
        EXPECT_EQ(fret.envState, kEnvRelease);
        EXPECT_EQ(fret.slideHeld, kNoSlide);
        EXPECT_EQ(other.envState, k.otherEnvState);
        EXPECT_EQ(other.slideHeld, k.noCascade ? kSlideHeld : kNoSlide);
        EXPECT_EQ(waiting.note, k.noCascade ? 72 : -1);
        // The first case leaves the voice on 70 and the controller still held. They are cleared so
        // that the second case starts from the same pool.
        for (int i = 0; i < 3; ++i)
            p.resetVoice(i);
    }
}

// One chord key sounds several voices, so its note-off has to visit all of them, unlike a solo
// key, which lets go one voice at a time.
TEST(VoiceMix, ChordKeyReleasesItsStringsExceptFadingAndReleasingOnes)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    PolyPhonyMaster& p = e->polyPhony;
    struct Case {
        int note;
        int envState;
        int after;
    };
    const Case cases[] = {
        {30, kEnvAttack, kEnvRelease},         {30, kEnvFadeIn, kEnvFadeIn},
        {30, kEnvRelease, kEnvRelease},        {30, kEnvFastRelease, kEnvFastRelease},
        {30, kEnvAttack, kEnvRelease},         {31, kEnvAttack, kEnvAttack},
    };
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    for (int n = 0; n < count; ++n) {
        Voice& v = placeSampleVoice(*e, n, cases[n].note, &e->guitarNotes[0][2 * n], 100.0, kKindChord, 2);
        v.envState = cases[n].envState;
        // Each voice gets its own position and an impossible release start of -1. Afterwards
        // voices 0 and 4 must hold 1000 and 1004, and the others still -1, which shows that their
        // releases were not started or restarted.
        v.position = 1000.0 + n;
        v.shaper.releaseStart = -1.0;
    }
    e->remove(30);
    for (int n = 0; n < count; ++n) {
        SCOPED_TRACE(n);
        const Voice& v = p.voices[n];
        EXPECT_EQ(v.envState, cases[n].after);
        // The end state alone is not enough: voice 2 was in release beforehand and ends there too,
        // yet its release must not begin anew.
        const bool released = cases[n].envState != kEnvRelease && cases[n].after == kEnvRelease;
        EXPECT_EQ(v.shaper.releaseStart, released ? v.position : -1.0);
    }
}

// Two voices share key 70 in slots 2 and 5. The first note-off takes the lower slot; the second
// passes over it, since it is already releasing, and reaches slot 5.
TEST(VoiceMix, SoloNoteOffReleasesOnlyTheFirstVoiceOnItsKey)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    Voice& first = placeSampleVoice(*e, 2, 70, &e->guitarNotes[0][6], 100.0);
    Voice& second = placeSampleVoice(*e, 5, 70, &e->guitarNotes[0][6], 100.0);
    first.position = 500.0;
    e->remove(70);
    EXPECT_EQ(first.envState, kEnvRelease);
    EXPECT_EQ(first.shaper.releaseStart, 500.0);
    EXPECT_EQ(second.envState, kEnvAttack);
    e->remove(70);
    EXPECT_EQ(second.envState, kEnvRelease);
}

// Lifting the upper note of a hammer-on brings back the lower one, provided its key is still down.
// The hammerReleased flag carries that fact: lifting the lower key clears it, so the later
// pull-off finds nothing to revive.
TEST(VoiceMix, PullOffRevivesTheParkedLowerNoteUnlessItWasLiftedFirst)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    MemorySlot data(e->sampleSlots[0][0], std::vector<int16_t>(kHeadLength, 1000));
    PolyPhonyMaster& p = e->polyPhony;
    struct Case {
        bool lowerLiftedFirst;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.lowerLiftedFirst);
        // A: the lower note, parked after its fast release. B: the hammer-on.
        Voice& a = placeSampleVoice(*e, 0, 64, &e->guitarNotes[0][0], 90.0);
        a.envState = kEnvFastRelease;
        a.hammerReleased = 1;
        a.position = 30000.0;
        a.level = 0.0;
        // The fade has run to the end of its table, which together with level 0 makes this a
        // parked voice: silent, but still occupying its slot.
        a.fastReleasePos = 299.0;
        Voice& b = placeSampleVoice(*e, 1, 66, &e->guitarNotes[0][0], 100.0);
        b.envState = kEnvFadeIn;
        b.legato = 1;
        b.position = 26000.0;

        if (c.lowerLiftedFirst) {
            e->remove(64);
            EXPECT_EQ(a.envState, kEnvRelease);
            EXPECT_EQ(a.hammerReleased, 0);
        }
        e->remove(66);
        EXPECT_EQ(b.envState, kEnvRelease);
        EXPECT_EQ(b.shaper.releaseStart, 26000.0);
        if (c.lowerLiftedFirst) {
            EXPECT_EQ(a.envState, kEnvRelease);
            EXPECT_EQ(a.level, 0.0);
            // Its release is silent: parking took its gain.
            for (int i = 0; i < 1000; ++i)
                EXPECT_EQ(p.getSample(0, e->sampleRate, 0.0, 0.5), 0.0);
        } else {
            EXPECT_EQ(a.envState, kEnvFadeIn);
            EXPECT_EQ(a.position, kHammerEntry);
            EXPECT_EQ(a.shaper.releaseStart, kHammerEntry);
            // Parking had set the level to 0, so the revival has to restore the note's own 90 or
            // it would come back silent.
            EXPECT_EQ(a.level, 90.0);
            EXPECT_GT(p.getSample(0, e->sampleRate, 0.0, 0.5), 0.0);
            // The revived note is let go by its own key, and nothing comes back.
            e->remove(64);
            EXPECT_EQ(a.envState, kEnvRelease);
        }
        renderSeconds(*e, 1.0);
        EXPECT_EQ(freeVoiceCount(p), kNumVoices);
    }
}

// A panic must also reach voices an ordinary note-off passes over: fading chord strings, parked
// notes and waiting controllers.
TEST(VoiceMix, AllNotesOffLetsEverythingGoAndLeavesNothingToRevive)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    PolyPhonyMaster& p = e->polyPhony;
    struct Case {
        int envState;
        // Among fast-releasing voices this tells the two cases apart: 0.4 is still audible and
        // gets a release, 0.0 is parked and is freed at once.
        double attackGain;
        int slideHeld;
        int after;          // envState afterwards
        // A freed voice reads kEnvAttack again, so envState alone could not tell it from a voice
        // that is still starting.
        bool stillActive;
    };
    const Case cases[] = {
        {kEnvAttack, 0.5, kNoSlide, kEnvRelease, true},
        {kEnvFadeIn, 0.5, kNoSlide, kEnvRelease, true},       // a chord string
        {kEnvRelease, 0.5, kNoSlide, kEnvRelease, true},      // already letting go
        {kEnvFastRelease, 0.4, kNoSlide, kEnvRelease, true},  // lower note still fading
        {kEnvFastRelease, 0.0, kNoSlide, kEnvAttack, false},  // lower note parked: freed
        {kEnvFadeIn, 0.5, kSlideHeld, kEnvRelease, true},     // a slide's fret voice
    };
    const int n = int(sizeof cases / sizeof cases[0]);
    for (int i = 0; i < n; ++i) {
        Voice& v = placeSampleVoice(*e, i, 64 + i, &e->guitarNotes[0][i], 100.0, i == 1 ? kKindChord : kKindSolo,
                                    i == 1 ? 1 : kNoArticulation);
        v.envState = cases[i].envState;
        v.attackGain = cases[i].attackGain;
        v.level = cases[i].attackGain == 0.0 ? 0.0 : 100.0;
        v.slideHeld = cases[i].slideHeld;
        v.hammerReleased = cases[i].envState == kEnvFastRelease ? 1 : 0;
        v.position = 1000.0 + i;
        // Position 60 is well inside the fade. The voice with gain 0.4 must therefore enter its
        // release at 0.4 times table entry 60, not jump back up to 0.4.
        v.fastReleasePos = 60.0;
    }
    // A slide controller waiting for its first step.
    Voice& controller = placeSampleVoice(*e, n, 70, &e->guitarNotes[0][6], 62.0, kKindSolo, kNoArticulation);
    controller.active = 0;
    controller.slideHeld = kSlideHeld;
    controller.slideHome = controller.slideCurrent = 66;
    controller.slideTarget = 70;

    e->remove(kAllNotes);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.voices[i].envState, cases[i].after);
        EXPECT_EQ(p.voices[i].active != 0, cases[i].stillActive);
        EXPECT_EQ(p.voices[i].hammerReleased, 0);
        EXPECT_EQ(p.voices[i].slideHeld, kNoSlide);
    }
    EXPECT_EQ(p.voices[0].shaper.releaseStart, 1000.0);
    // The fading lower note goes on from where its fast release had got to.
    EXPECT_DOUBLE_EQ(p.voices[3].attackGain, 0.4 * p.fastReleaseTable[60]);
    // The controller was inactive before the call too, so it is the cleared slide mark that proves
    // it was dropped.
    EXPECT_EQ(p.voices[n].active, 0);
    EXPECT_EQ(p.voices[n].slideHeld, kNoSlide);  // the controller is gone

    // A second later nothing is left that a pull-off could bring back.
    renderSeconds(*e, 1.0);
    EXPECT_EQ(freeVoiceCount(p), kNumVoices);
}

// Voices are planted on keys 20 and 62 to show that these note-offs are caught before any search
// for a matching voice. Key 62 does one thing only: it ends the string hold.
TEST(VoiceMix, KeySwitchAndStringHoldNoteOffsReleaseNothing)
{
    TempBank bank;
    EnginePtr e = makeEngine();
    PolyPhonyMaster& p = e->polyPhony;
    Voice& low = placeSampleVoice(*e, 0, 20, &e->guitarNotes[0][0], 100.0);
    Voice& hold = placeSampleVoice(*e, 1, 62, &e->guitarNotes[0][0], 100.0);
    p.stringHold = 1;
    for (int key : {0, 12, 20, 23})
        e->remove(key);
    EXPECT_EQ(low.envState, kEnvAttack);
    EXPECT_EQ(p.stringHold, 1);
    e->remove(62);
    EXPECT_EQ(p.stringHold, 0);
    EXPECT_EQ(hold.envState, kEnvAttack);
}

}  // namespace
