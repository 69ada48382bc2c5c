// The gate that keeps an engine rebuild from overlapping a block.

#include "plugin/RenderGate.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Rebuild {
    RenderGate* gate;
    std::atomic<bool> shut{false};
};

unsigned shutTheGate(void* arg)
{
    auto* r = static_cast<Rebuild*>(arg);
    r->gate->shut();
    r->shut = true;
    return 0;
}

// An audio thread that renders as often as it can and a dispatcher thread
// that rebuilds: a block never sees the engine in the middle of a rebuild.
struct Stress {
    RenderGate gate;
    std::atomic<int> engineGeneration{0};
    std::atomic<bool> rebuilding{false};
    std::atomic<bool> stop{false};
    std::atomic<int> overlaps{0};
    std::atomic<int> blocks{0};
    std::atomic<int> silentBlocks{0};
};

unsigned audioThread(void* arg)
{
    auto* s = static_cast<Stress*>(arg);
    while (!s->stop) {
        RenderGate::Pass pass(s->gate);
        if (!pass) {
            s->silentBlocks.fetch_add(1);
            continue;
        }
        if (s->rebuilding)
            s->overlaps.fetch_add(1);
        s->blocks.fetch_add(1);
    }
    return 0;
}

}  // namespace

TEST(RenderGate, ShutWaitsForTheBlockAndKeepsNewOnesOut)
{
    RenderGate gate;
    ASSERT_TRUE(gate.enter());  // a block is running

    Rebuild rebuild{&gate};
    platform::Thread* t = platform::startThread(shutTheGate, &rebuild);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(platform::waitThread(t, 50));
    EXPECT_FALSE(rebuild.shut);
    gate.leave();
    ASSERT_TRUE(platform::waitThread(t, 5000));
    platform::closeThread(t);
    EXPECT_TRUE(rebuild.shut);

    EXPECT_FALSE(gate.enter());  // blocks during the rebuild stay silent
    {
        RenderGate::Pass pass(gate);
        EXPECT_FALSE(pass);
    }
    gate.open();
    RenderGate::Pass pass(gate);
    EXPECT_TRUE(pass);
}

TEST(RenderGate, RebuildsNeverOverlapBlocks)
{
    Stress s;
    platform::Thread* audio = platform::startThread(audioThread, &s);
    ASSERT_NE(audio, nullptr);
    for (int i = 0; i < 200; ++i) {
        // Let the audio thread into a few blocks between rebuilds.
        const int seen = s.blocks.load();
        for (int wait = 0; wait < 1000 && s.blocks.load() < seen + 3; ++wait)
            platform::sleepMs(0);
        s.gate.shut();
        s.rebuilding = true;
        s.engineGeneration.fetch_add(1);
        s.rebuilding = false;
        s.gate.open();
    }
    s.stop = true;
    ASSERT_TRUE(platform::waitThread(audio, 10000));
    platform::closeThread(audio);
    EXPECT_EQ(s.overlaps.load(), 0);
    EXPECT_GT(s.blocks.load(), 0);
}
