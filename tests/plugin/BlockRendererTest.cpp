// Block rendering: sound on both outputs, the idle rules on a held clock,
// and the suspended path.

#include "plugin/PluginFixture.h"

#include "engine/SampleCache.h"

class BlockRenderer : public PluginFixture {
protected:
    // Recordings long enough to have tails.
    void writeBank() override { bank->writeFullBank(200000, 2000); }

    void waitForTail(const SampleSlot& slot)
    {
        for (int i = 0; i < 2000 && slot.tailMissing.load(); ++i)
            platform::sleepMs(1);
        ASSERT_FALSE(slot.tailMissing.load());
    }
};

TEST_F(BlockRenderer, NotesSoundOnBothOutputs)
{
    send({midi(0x90, 64, 110, 100)});
    const auto block = render(4096);
    EXPECT_LT(std::fabs(block[99]), 1e-9f);  // nothing before the note's frame
    EXPECT_GT(peak(block), 0.01);
    for (float x : block)
        EXPECT_TRUE(std::isfinite(x));
}

TEST_F(BlockRenderer, IdleAfterThirtySecondsAndAwakeOnTheNextNote)
{
    send({midi(0x90, 64, 110, 0)});
    render(2048);
    fx->engine->remove(kAllNotes);
    render(44100);  // the release dies away
    ASSERT_EQ(activeVoices(), 0);

    platform::testing::advanceTicks(30001);
    send({midi(0x90, 13, 100, 0)});  // a note wakes it up in this same block
    render(16);
    EXPECT_EQ(fx->state.articulation, 1);

    platform::testing::advanceTicks(30001);
    send({midi(0xB0, 1, 90, 0)});  // a controller alone does not
    const auto before = fx->echoLine.writeIndex;
    const auto silent = render(512);
    EXPECT_EQ(peak(silent), 0.0);
    EXPECT_EQ(fx->echoLine.writeIndex, before);  // nothing ran

    send({midi(0x90, 64, 110, 0)});
    EXPECT_GT(peak(render(4096)), 0.01);
}

TEST_F(BlockRenderer, IdleReleasesTailsOnlyWhenItIsTheOnlyEngine)
{
    send({midi(0x90, 64, 110, 0)});
    render(64);
    const Voice& v = fx->engine->polyPhony.voices[0];
    ASSERT_TRUE(v.active);
    SampleSlot& slot = *v.guitarNote->slots[v.roundRobin];
    waitForTail(slot);
    fx->engine->remove(kAllNotes);
    render(44100);

    {
        // A second instance keeps every tail.
        ZendrasilGuitar other(testhost::callback);
        platform::testing::advanceTicks(46000);
        render(512);
        EXPECT_FALSE(slot.tailMissing.load());
    }
    const int64_t before = sampleBytesUsed.load();
    platform::testing::advanceTicks(1000);
    render(512);
    EXPECT_TRUE(slot.tailMissing.load());
    EXPECT_LT(sampleBytesUsed.load(), before);
    EXPECT_NE(slot.head, nullptr);  // heads stay

    // The next note plays again (and asks for its tail anew).
    send({midi(0x90, 64, 110, 0)});
    EXPECT_GT(peak(render(4096)), 0.01);
}

TEST_F(BlockRenderer, SuspendedBlocksAreSilentAndKeepTheQueue)
{
    send({midi(0x90, 13, 100, 0)});
    fx->suspend();
    EXPECT_EQ(peak(render(256)), 0.0);
    EXPECT_EQ(fx->queueCount, 1);
    fx->resume();
    render(1);
    EXPECT_EQ(fx->state.articulation, 1);
}

TEST_F(BlockRenderer, DriveSwitchesOnAboveAGainOf0001)
{
    // The same note from a fresh instance on the same clock renders the same.
    auto renderWithGain = [](float gain) {
        platform::testing::holdTicks(2000000);
        ZendrasilGuitar one(testhost::callback);
        one.resume();
        one.setParameter(13, 0.0f);
        one.setParameter(7, gain);
        VstMidiEvent note = midi(0x90, 64, 110, 0);
        VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
        one.processEvents(&list);
        std::vector<float> left(4096), right(4096);
        float* outputs[2] = {left.data(), right.data()};
        one.processReplacing(nullptr, outputs, 4096);
        return left;
    };
    const auto dry = renderWithGain(0.0f);
    ASSERT_GT(peak(dry), 0.01);
    EXPECT_EQ(renderWithGain(0.001f), dry);
    EXPECT_NE(renderWithGain(0.002f), dry);
}

TEST_F(BlockRenderer, RebuildKeepsQueuedNotesAndParameters)
{
    fx->setParameter(7, 0.5f);
    send({midi(0x90, 13, 100, 700)});
    fx->setSampleRate(48000.0f);
    EXPECT_FLOAT_EQ(fx->engine->gain, 0.5f);
    render(512);
    render(512);
    EXPECT_EQ(fx->state.articulation, 1);
}
