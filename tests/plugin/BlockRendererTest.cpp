// Block rendering: sound on both outputs, the idle rules on a held clock,
// and the suspended path.

#include "plugin/PluginFixture.h"

#include "engine/EqHolder.h"
#include "engine/SampleCache.h"

#include <algorithm>
#include <functional>
#include <iterator>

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

// What a careless host may do: after each step the next note plays as it
// did on a fresh instance.
class HostileBlocks : public PluginFixture {
protected:
    // A palm noise with all its energy spread up to half the rate.
    void writeBank() override
    {
        bank->writeFullBank(20000, 2000);
        uint32_t seed = 12345;
        bank->writeFile("palm_down.wav", uint64_t(kWavHeaderBytes + 2 * 20000), [&seed](int64_t) {
            seed = seed * 1664525u + 1013904223u;
            return int16_t(int32_t(seed >> 16) % 20000 - 10000);
        });
    }

    void expectUsualLevel(double level, double usual)
    {
        EXPECT_GE(level, 0.5 * usual) << "finite: " << (level >= 0.0);
        EXPECT_LE(level, 2.0 * usual);
    }
};

TEST_F(HostileBlocks, NullOutputsAreSafeOnEveryPath)
{
    const double usual = notePeak();
    ASSERT_GT(usual, 0.01);
    enum class Path { Rendering, Suspended, Idle };
    enum class Outputs { NoArray, NoChannels, NoLeft, NoRight };
    struct Case {
        Path path;
        Outputs outputs;
        VstInt32 frames;
    };
    std::vector<Case> cases;
    for (Path path : {Path::Rendering, Path::Suspended, Path::Idle})
        for (Outputs outputs : {Outputs::NoArray, Outputs::NoChannels, Outputs::NoLeft, Outputs::NoRight})
            for (VstInt32 frames : {0, 512})
                cases.push_back({path, outputs, frames});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << int(c.path) << " outputs " << int(c.outputs) << " frames "
                                        << c.frames);
        send({midi(0x90, 64, 110, 0)});
        render(512);  // a block that played a note
        if (c.path == Path::Suspended)
            fx->suspend();
        if (c.path == Path::Idle)
            platform::testing::advanceTicks(30001);

        std::vector<float> channel(512, 7.0f);
        float* noChannels[2] = {nullptr, nullptr};
        float* noLeft[2] = {nullptr, channel.data()};
        float* noRight[2] = {channel.data(), nullptr};
        float** outputs = c.outputs == Outputs::NoArray      ? nullptr
                          : c.outputs == Outputs::NoChannels ? noChannels
                          : c.outputs == Outputs::NoLeft     ? noLeft
                                                             : noRight;
        fx->processReplacing(nullptr, outputs, c.frames);
        if (c.frames > 0 && c.outputs != Outputs::NoArray && c.outputs != Outputs::NoChannels) {
            EXPECT_TRUE(allFinite(channel));
        }

        fx->resume();
        expectUsualLevel(notePeak(), usual);
    }
}

TEST_F(HostileBlocks, NonFiniteValuesNeverReachTheOutputChain)
{
    fx->setParameter(7, 0.3f);   // drive on
    fx->setParameter(14, 0.2f);  // and the echo, which outlives a rebuild
    const double usual = notePeak();
    ASSERT_GT(usual, 0.01);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        VstInt32 index;
        float value;
    };
    std::vector<Case> cases;
    for (VstInt32 index : {1, 2, 3, 7, 14})
        for (float value : {nan, inf, -inf})
            cases.push_back({index, value});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " = " << c.value);
        const float before = fx->getParameter(c.index);
        send({midi(0x90, 64, 110, 0)});
        render(512);
        fx->setParameter(c.index, c.value);  // while the note sounds
        EXPECT_TRUE(allFinite(render(2048)));
        fx->setParameter(c.index, before);  // the host sets it back
        expectUsualLevel(notePeak(), usual);
    }
}

TEST_F(HostileBlocks, AStageThatTurnsNonFiniteStartsAgainFromSilence)
{
    fx->setParameter(14, 0.1f);  // echo 280 frames back
    const double usual = notePeak();
    ASSERT_GT(usual, 0.01);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(ZendrasilGuitar&)> poison;
    };
    const Case cases[] = {
        {"low pole", [=](ZendrasilGuitar& g) { g.engine->eqHolder->eqState->lowPoles[2] = nan; }},
        {"high pole", [=](ZendrasilGuitar& g) { g.engine->eqHolder->eqState->highPoles[0] = -inf; }},
        {"history", [=](ZendrasilGuitar& g) { g.engine->eqHolder->eqState->history[1] = inf; }},
        // Read 100 frames into the next block, anywhere in the ring.
        {"echo line",
         [=](ZendrasilGuitar& g) {
             g.echoLine.buffer[(g.echoLine.writeIndex + 100 - 280 + kEchoRingLength) % kEchoRingLength] = float(nan);
         }},
        {"echo line, all of it",
         [=](ZendrasilGuitar& g) { std::fill(std::begin(g.echoLine.buffer), std::end(g.echoLine.buffer), float(inf)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        send({midi(0x90, 64, 110, 0)});
        render(512);
        c.poison(*fx);
        render(512);  // the block that hears it
        EXPECT_TRUE(allFinite(render(512)));
        expectUsualLevel(notePeak(), usual);
    }
}

TEST_F(HostileBlocks, PalmNoiseKeepsItsLevelAtEveryRate)
{
    // Key 19 is the palm noise. The low rates once lifted its top end a
    // thousandfold, most of all with High at 0; now no rate takes it far
    // from its level at 44.1 kHz (High at 0 takes off more of the noise at
    // the high rates, where more of it lies above the split).
    fx->setParameter(13, 0.0f);
    const auto palmPeak = [this](float rate) {
        fx->setSampleRate(rate);
        return notePeak(19, 127, int(rate * 0.4f));
    };
    const double usual = palmPeak(44100.0f);
    ASSERT_GT(usual, 0.01);
    struct Case {
        float rate;
        float high;
    };
    const Case cases[] = {{8000.0f, 1.0f},  {8000.0f, 0.0f},  {11025.0f, 1.0f}, {11025.0f, 0.0f}, {16000.0f, 0.0f},
                          {22050.0f, 0.0f}, {44100.0f, 0.0f}, {48000.0f, 1.0f}, {96000.0f, 1.0f}, {96000.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, High " << c.high);
        fx->setParameter(3, c.high);
        const double level = palmPeak(c.rate);
        EXPECT_GE(level, 0.25 * usual);
        EXPECT_LE(level, 2.0 * usual);
    }
}
