// MIDI intake: the note queue across blocks, controllers and pitch bend.

#include "plugin/PluginFixture.h"

#include <cstring>

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kControl = 0xB0;

}  // namespace

// These tests drive intake from the fixture's side: send() hands the plugin one event list,
// render() runs that many frames, and the checks read the plugin's own queue, state and voices.
// Key 13 is handy throughout, as playing it moves the articulation from 0 to 1 and so shows the
// exact frame at which a queued note acted.
class MidiIntake : public PluginFixture {};

TEST_F(MidiIntake, NotesWaitForTheirFrameAcrossBlocks)
{
    // Offset 600 lies past the first block of 512, so the note stays queued with 600 - 512 = 88
    // frames to go. The next 88 frames are 0 to 87, which still miss it, and the single frame
    // after them plays it.
    send({midi(kNoteOn, 13, 100, 600)});  // key switch: articulation 1
    ASSERT_EQ(fx->queueCount, 1);
    render(512);
    EXPECT_EQ(fx->state.articulation, 0);
    ASSERT_EQ(fx->queueCount, 1);
    EXPECT_EQ(fx->noteQueue[0].deltaFrames, 88);
    render(88);
    EXPECT_EQ(fx->state.articulation, 0);  // frames 0..87 only
    render(1);
    EXPECT_EQ(fx->state.articulation, 1);
    EXPECT_EQ(fx->queueCount, 0);
    // A played note must both lower the count and mark its slot free.
    EXPECT_EQ(fx->noteQueue[0].deltaFrames, kFreeQueueSlot);
}

TEST_F(MidiIntake, SeventeenthNoteIsDroppedButANoteOffAlwaysArrives)
{
    send({midi(kNoteOn, 30, 100, 0)});  // a chord
    render(64);
    const int sounding = activeVoices();
    ASSERT_GT(sounding, 0);

    std::vector<VstMidiEvent> many;
    // Offset 5000 keeps all of these waiting, and the keys run 50 to 57 and then repeat, so a
    // second note on a key takes a slot of its own.
    for (int i = 0; i < 17; ++i)
        many.push_back(midi(kNoteOn, uint8_t(50 + (i % 8)), 100, 5000));
    // The clock moves on before the list is sent, so an equal stamp afterwards can only come from
    // this list and not from the chord.
    platform::testing::advanceTicks(10);
    const uint32_t before = platform::tickCount();
    send(many);
    EXPECT_EQ(fx->queueCount, 16);
    EXPECT_EQ(fx->lastActivityTick, before);

    // The queue is full: the chord's note-off acts at once.
    send({midi(kNoteOff, 30, 0, 0)});
    EXPECT_EQ(fx->queueCount, 16);
    // Nothing has been rendered since the note-off was sent, so a voice found in release was put
    // there during the send itself.
    for (const Voice& v : fx->engine->polyPhony.voices) {
        if (v.active && v.note == 30) {
            EXPECT_EQ(v.envState, kEnvRelease);
        }
    }
}

TEST_F(MidiIntake, NegativeOffsetsPlayAtTheFirstFrameAndNeverLeakASlot)
{
    // Whatever the negative offset, the slot holds 0 and one rendered frame is enough to play the
    // note and empty the queue.
    for (VstInt32 offset : {-1, -99, -100000}) {
        SCOPED_TRACE(offset);
        send({midi(kNoteOn, 13, 100, offset)});
        ASSERT_EQ(fx->queueCount, 1);
        EXPECT_EQ(fx->noteQueue[0].deltaFrames, 0);
        render(1);
        EXPECT_EQ(fx->queueCount, 0);
        EXPECT_EQ(fx->state.articulation, 1);
        // Back to 0, or the next offset would find articulation 1 already set and prove nothing.
        fx->state.articulation = 0;
    }
}

TEST_F(MidiIntake, VelocityZeroIsANoteOffAndOffThenOnKeepTheirOrder)
{
    send({midi(kNoteOn, 64, 100, 0)});
    render(16);
    ASSERT_EQ(activeVoices(), 1);
    send({midi(kNoteOn, 64, 0, 10)});
    // The note-off is due at frame 10. Ten frames cover 0 to 9, so the voice is still in its
    // attack, and the eleventh releases it.
    render(10);
    EXPECT_EQ(fx->engine->polyPhony.voices[0].envState, kEnvAttack);
    render(1);
    EXPECT_EQ(fx->engine->polyPhony.voices[0].envState, kEnvRelease);

    // Both events fall on frame 3, so only their order in the queue tells them apart. Swapped, the
    // note-off would end the note that had just begun. The queue is empty beforehand, which puts
    // them in slots 0 and 1.
    send({midi(kNoteOff, 13, 0, 3), midi(kNoteOn, 13, 90, 3)});
    // The cast matters where char is signed: 0x80 would read as -128 and never equal 128.
    EXPECT_EQ(uint8_t(fx->noteQueue[0].midiData[0]), kNoteOff);
    EXPECT_EQ(uint8_t(fx->noteQueue[1].midiData[0]), kNoteOn);
}

TEST_F(MidiIntake, ControllersMapOntoParameters)
{
    struct Case {
        uint8_t controller;
        VstInt32 parameter;
    };
    const Case cases[] = {{1, 4}, {2, 8}, {5, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.controller));
        send({midi(kControl, c.controller, 64)});
        // The controller value goes through a curve: 64 of 127 would be about 0.504 on a straight
        // line but gives 0.2695.
        EXPECT_NEAR(fx->getParameter(c.parameter), 0.2695003, 1e-6);
    }
    EXPECT_NEAR(fx->engine->modWheel, 0.2695003, 1e-6);
    EXPECT_NEAR(fx->engine->strum, 0.2695003, 1e-6);
    EXPECT_NEAR(fx->engine->portamento, 0.2695003, 1e-6);
    char text[16];
    fx->getParameterDisplay(4, text);
    // 0.2695 is 26.95 per cent, and the text shows 26, cut and not rounded.
    EXPECT_STREQ(text, "26");

    const float before = fx->getParameter(13);
    // Controller 7 has no parameter behind it here, so parameter 13 must keep its exact value.
    send({midi(kControl, 7, 127)});
    EXPECT_EQ(fx->getParameter(13), before);

    EXPECT_FLOAT_EQ(controllerCurve(0), 0.0f);
    EXPECT_NEAR(controllerCurve(1), 0.0026170, 1e-6);
    // The top of the curve stops just short of 1, hence the tolerance, while 0 maps to 0 exactly.
    EXPECT_NEAR(controllerCurve(127), 0.9999952, 1e-6);
}

TEST_F(MidiIntake, AllNotesOffReleasesEveryVoiceAtOnce)
{
    send({midi(kNoteOn, 30, 100, 0), midi(kNoteOn, 64, 100, 0)});
    render(32);
    ASSERT_GE(activeVoices(), 2);
    for (uint8_t controller : {123, 126}) {
        // No frame is rendered between the send and the check, so an offset of 400 that was
        // honoured would leave the voices unreleased.
        send({midi(kControl, controller, 0, 400)});  // the offset does not matter
        for (const Voice& v : fx->engine->polyPhony.voices) {
            if (v.active) {
                EXPECT_EQ(v.envState, kEnvRelease);
            }
        }
    }
}

TEST_F(MidiIntake, PitchBendScaling)
{
    struct Case {
        uint8_t lsb, msb;
        float bend;
    };
    // The two data bytes form a 14-bit number with its centre at 8192, divided by 32768. 0x7F and
    // 0x7F give 16383 - 8192 = 8191, or 0.2499695, and 0 and 0 give -8192, or -0.25. The 0xFF row
    // expects the same as 0x7F, so the top bit of each byte must be ignored.
    const Case cases[] = {{0x00, 0x40, 0.0f}, {0x7F, 0x7F, 0.2499695f}, {0x00, 0x00, -0.25f}, {0xFF, 0xFF, 0.2499695f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.lsb));
        send({midi(0xE3, c.lsb, c.msb)});  // any channel
        EXPECT_NEAR(fx->engine->pitchBend, c.bend, 1e-6);
    }
}

TEST_F(MidiIntake, HumanisedVelocity)
{
    struct Case {
        uint8_t velocity;
        int lowest, highest;
    };
    // Velocities up to 5 stay as played; from 6 on, up to 4 may be taken off. So 6 ends between 2
    // and 6, and 127 between 123 and 127, and no note falls to 0.
    const Case cases[] = {{5, 5, 5}, {1, 1, 1}, {6, 2, 6}, {127, 123, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.velocity));
        for (int tick = 0; tick < 20; ++tick) {
            platform::testing::advanceTicks(7);
            send({midi(kNoteOn, 64, c.velocity, 0)});
            render(1);
            const Voice* started = nullptr;
            // A voice from an earlier pass may still hold key 64 in release, so the new one is
            // picked out by its attack state.
            for (const Voice& v : fx->engine->polyPhony.voices)
                if (v.active && v.note == 64 && v.envState == kEnvAttack)
                    started = &v;
            ASSERT_NE(started, nullptr);
            EXPECT_GE(started->velocity, c.lowest);
            EXPECT_LE(started->velocity, c.highest);
            fx->engine->remove(kAllNotes);
            render(20000);
        }
    }
}

TEST_F(MidiIntake, SuspendedListsAreDroppedWhole)
{
    fx->suspend();
    const uint32_t stamp = fx->lastActivityTick;
    // With the clock moved on, a stamp written by the dropped list would differ from the one
    // saved.
    platform::testing::advanceTicks(500);
    // One event of each kind. The bend of 0 and 0 would give -0.25 if it got through, so a pitch
    // bend of 0 shows that it did not.
    send({midi(kNoteOn, 13, 100), midi(0xE0, 0, 0), midi(kControl, 1, 127)});
    EXPECT_EQ(fx->queueCount, 0);
    EXPECT_EQ(fx->lastActivityTick, stamp);
    EXPECT_EQ(fx->engine->pitchBend, 0.0f);
}

TEST_F(MidiIntake, NotesDueFarAheadNeverLeaveTheInstrumentDeaf)
{
    enum class Clear { Controller123, Controller126, SuspendAndResume };
    struct Case {
        uint8_t status;
        VstInt32 offset;
        Clear clear;
    };
    // Two kinds of note, two offsets and three ways to clear make 12 cases. The nearer offset is a
    // minute at 44.1 kHz, 2,646,000 frames; the other is the largest an offset can hold.
    std::vector<Case> cases;
    for (uint8_t status : {kNoteOn, kNoteOff})
        for (VstInt32 offset : {60 * 44100, INT32_MAX})
            for (Clear clear : {Clear::Controller123, Clear::Controller126, Clear::SuspendAndResume})
                cases.push_back({status, offset, clear});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << int(c.status) << " offset " << c.offset << " clear "
                                        << int(c.clear));
        std::vector<VstMidiEvent> far;
        for (int i = 0; i < 16; ++i)
            far.push_back(midi(c.status, uint8_t(64 + i), 100, c.offset));
        send(far);
        ASSERT_EQ(fx->queueCount, 16);
        send({midi(kNoteOn, 13, 100, 0)});  // no room left
        // All 16 slots are taken, so this note is dropped and the articulation stays at 0 even
        // after its frame has passed.
        render(64);
        EXPECT_EQ(fx->state.articulation, 0);

        if (c.clear == Clear::SuspendAndResume) {
            fx->suspend();
            fx->resume();
        } else {
            send({midi(kControl, c.clear == Clear::Controller123 ? 123 : 126, 0)});
        }
        EXPECT_EQ(fx->queueCount, 0);
        // A slot that kept its old offset could be taken for a waiting note, so the count alone is
        // not enough.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(fx->noteQueue[i].deltaFrames, kFreeQueueSlot);

        send({midi(kNoteOn, 13, 100, 0)});
        render(64);
        EXPECT_EQ(fx->state.articulation, 1);
        fx->state.articulation = 0;
    }
}

TEST_F(MidiIntake, APanicDropsNotesStillWaiting)
{
    for (uint8_t controller : {123, 126}) {
        SCOPED_TRACE(int(controller));
        send({midi(kNoteOn, 64, 100, 300), midi(kNoteOn, 30, 100, 5000), midi(kNoteOff, 64, 0, 6000)});
        send({midi(kControl, controller, 0, 0)});
        EXPECT_EQ(fx->queueCount, 0);
        // 8192 frames run past the last offset, 6000, so any note left in the queue would have had
        // its turn.
        render(8192);
        EXPECT_EQ(activeVoices(), 0);
    }
}

TEST_F(MidiIntake, ResumeKeepsOnlyWhatIsDueInItsFirstBlock)
{
    struct Case {
        VstInt32 blockSize;
        VstInt32 offset;
        bool kept;
    };
    // A note is kept only if its offset is below the block size: 511 of 512 stays, 512 goes. With
    // a block size of 0 even offset 0 goes.
    const Case cases[] = {{512, 0, true}, {512, 511, true}, {512, 512, false}, {512, 600, false},
                          {64, 100, false}, {4096, 4000, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.blockSize << " offset " << c.offset);
        fx->setBlockSize(c.blockSize);
        send({midi(kNoteOn, 13, 100, c.offset)});
        fx->suspend();
        fx->resume();
        EXPECT_EQ(fx->queueCount, c.kept ? 1 : 0);
        // Rendering one frame more than the offset reaches the note's own frame, so a note wrongly
        // kept would show in the articulation too.
        render(std::max(c.offset, 0) + 1);
        EXPECT_EQ(fx->state.articulation, c.kept ? 1 : 0);
        fx->state.articulation = 0;
        fx->engine->remove(kAllNotes);
    }
}
