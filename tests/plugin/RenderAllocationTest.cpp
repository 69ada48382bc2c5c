// Sustained voices render, and the status push reaches an open editor,
// without touching the heap or any lock.

#include "plugin/PluginFixture.h"

#include "editor/Gui.h"
#include "guikit/COnOffButton.h"
#include "guikit/CFrame.h"
#include "guikit/headless/HeadlessTesting.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The riff player makes its songs with the non-throwing form.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting.load(std::memory_order_relaxed))
        countAllocation();
    return std::malloc(size == 0 ? 1 : size);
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

TEST_F(RenderAllocation, APlayingPatternAllocatesNothingOnceLoaded)
{
    // E5 and A5 for a beat each, G5 for two, looping every bar: 206 blocks a
    // pass at 100 bpm.
    const unsigned char pattern[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k', 0, 0, 0, 31,
        0x00, 0x90, 28, 110, 0x87, 0x40, 0x80, 28, 64, 0x00, 0x90, 33, 110, 0x87, 0x40, 0x80, 33, 64,
        0x00, 0x90, 31, 110, 0x8F, 0x00, 0x80, 31, 64, 0x00, 0xFF, 0x2F, 0x00};
    std::filesystem::create_directories(bank->folder() + "/riff_patterns");
    FILE* f = std::fopen((bank->folder() + "/riff_patterns/rock_alloc.mid").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(pattern, 1, sizeof pattern, f);
    std::fclose(f);

    static int parent;
    std::thread([&] {
        ASSERT_TRUE(fx->gui->open(&parent));
        fx->gui->publishSelection("rock_alloc.mid");
        const VSTGUI::CRect& r = fx->gui->playButton->getViewSize();
        VSTGUI::headless::click(fx->gui->getFrame(), VSTGUI::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }).join();
    ASSERT_EQ(fx->gui->getParameter(106), 1.0f);
    render(512);  // the pattern loads here, as it must
    ASSERT_NE(fx->engine->polyPhony.riffTrack, nullptr);

    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    testhost::hostOpcodes().reserve(testhost::hostOpcodes().size() + 10000);  // the test host's own log
    allocations = 0;
    counting = true;
    for (int block = 0; block < 500; ++block)
        fx->processReplacing(nullptr, outputs, 512);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(activeVoices(), 0);
    fx->gui->close();
}
