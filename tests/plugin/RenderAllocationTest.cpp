// Sustained voices render, and the status push reaches an open editor,
// without touching the heap or any lock.

#include "plugin/PluginFixture.h"

#include "editor/Gui.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// The replaced global operators pair malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};

// Out of line, so that a debugger can stop on an offending allocation.
[[gnu::noinline]] void countAllocation()
{
    allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        countAllocation();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

class RenderAllocation : public PluginFixture {};

TEST_F(RenderAllocation, SustainedVoicesRenderWithoutAllocating)
{
    fx->setParameter(7, 0.6f);   // drive on
    fx->setParameter(14, 0.5f);  // echo on
    send({midi(0x90, 30, 120, 0), midi(0x90, 64, 100, 0), midi(0x90, 13, 100, 0), midi(0x90, 33, 110, 0)});
    render(512);  // starts happen here; they may start loader threads
    ASSERT_GT(activeVoices(), 3);

    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    allocations = 0;
    counting = true;
    for (int block = 0; block < 40; ++block)
        fx->processReplacing(nullptr, outputs, 512);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

TEST_F(RenderAllocation, StatusPushesAndEchoesToAnEditorOpenElsewhereAllocateNothing)
{
    // The editor's GUI thread opens it; this thread is the host's audio thread.
    static int parent;
    std::thread([&] { ASSERT_TRUE(fx->gui->open(&parent)); }).join();
    send({midi(0x90, 30, 120, 0), midi(0x90, 64, 100, 0)});
    render(512);

    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    allocations = 0;
    counting = true;
    for (int block = 0; block < 50; ++block) {
        platform::testing::advanceTicks(100);  // through every tier of the push, twice
        fx->setParameter(3, float(block) / 50.0f);  // host automation, echoed
        fx->state.showPop = block % 2;
        fx->processReplacing(nullptr, outputs, 512);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    fx->gui->close();
}
