#pragma once
// The editor's native tests: the instrument on a held clock with its editor
// on the kit's headless window.

#include "editor/TestHelpers.h"

#include "guikit/CFrame.h"
#include "guikit/headless/HeadlessTesting.h"
#include "platform/PlatformTesting.h"

#include <string>
#include <thread>
#include <vector>

namespace editortest {

// Any non-null pointer serves as the host's parent window.
inline void* pretendParent()
{
    static int parent;
    return &parent;
}

// The instrument on a held clock, no samples folder; its editor is opened
// by the test on the headless window.
class EditorFixture : public InstrumentTest {
protected:
    void SetUp() override
    {
        platform::testing::holdTicks(1000000);
        InstrumentTest::SetUp();
    }
    void TearDown() override
    {
        InstrumentTest::TearDown();
        platform::testing::releaseTicks();
    }
    void settle() override { VSTGUI::headless::clearBitmapSubstitutes(); }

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
    // Where a press on a view lands in the middle of it.
    static VSTGUI::CPoint centre(VSTGUI::CView* v)
    {
        const VSTGUI::CRect& r = v->getViewSize();
        return VSTGUI::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

}  // namespace editortest
