#pragma once
// Helpers of the editor's native tests: the instrument with its editor
// opened on the kit's headless window, and the host of HostLog.h.

#include "editor/HostLog.h"

#include "editor/Gui.h"
#include "guikit/CFrame.h"
#include "guikit/headless/HeadlessTesting.h"
#include "platform/PlatformTesting.h"
#include "plugin/ZendrasilGuitar.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace editortest {

// Any non-null pointer serves as the host's parent window.
inline void* pretendParent()
{
    static int parent;
    return &parent;
}

// The resumed instrument on a held clock, no samples folder; its editor is
// opened by the test. Whatever a test leaves open is closed, and every kit
// object must be gone again.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::testing::holdTicks(1000000);
        baseline = liveKitCounts();
        fx = std::make_unique<ZendrasilGuitar>(hostCallback);
        fx->resume();
        gui = fx->gui;
        HostLog::get().take();
    }
    void TearDown() override
    {
        fx.reset();
        VSTGUI::headless::clearBitmapSubstitutes();
        EXPECT_EQ(liveKitCounts(), baseline) << "the editor left kit objects or window resources behind";
        HostLog::get().take();
        platform::testing::releaseTicks();
    }
    VSTGUI::CFrame* open()
    {
        EXPECT_TRUE(gui->open(pretendParent()));
        HostLog::get().take();
        return gui->getFrame();
    }
    VSTGUI::CFrame* frame() const { return gui->getFrame(); }
    std::vector<std::string> hostHeard() { return HostLog::get().take(); }
    // Runs f on a thread of its own, as the audio thread calls in.
    template <class F>
    static void onOtherThread(F f)
    {
        std::thread t(f);
        t.join();
    }

    std::unique_ptr<ZendrasilGuitar> fx;
    Gui* gui = nullptr;
    std::vector<long> baseline;
};

}  // namespace editortest
