#pragma once
// Helpers of the kit's tests: one log that a listener and an editor
// interface write into, so a test can read the order of everything a
// gesture sends; a frame on a pretend parent window; live-object counts.

#include "guikit/CControl.h"
#include "guikit/CControlListener.h"
#include "guikit/CFrame.h"
#include "guikit/KitCounters.h"
#include "guikit/VSTGUIEditorInterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {
// For readable failures.
inline void PrintTo(const CColor& c, std::ostream* os)
{
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ")";
}
inline void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace VSTGUI

namespace kittest {

using namespace VSTGUI;

// "lbegin 3" / "lend 3": the listener's edit calls; "hbegin 3" / "hend 3":
// the host's, through the frame; "value 3 0.525": valueChanged with the
// control's value; "modifier 3 34": controlModifierClicked with the buttons.
class EditLog : public CControlListener, public VSTGUIEditorInterface {
public:
    void valueChanged(CControl* c) override { add("value", c->getTag(), c->getValue()); }
    long controlModifierClicked(CControl* c, long buttons) override
    {
        entries.push_back("modifier " + std::to_string(c->getTag()) + " " + std::to_string(buttons));
        return modifierAnswer;
    }
    void controlBeginEdit(CControl* c) override { entries.push_back("lbegin " + std::to_string(c->getTag())); }
    void controlEndEdit(CControl* c) override { entries.push_back("lend " + std::to_string(c->getTag())); }
    void beginEdit(VstInt32 index) override { entries.push_back("hbegin " + std::to_string(index)); }
    void endEdit(VstInt32 index) override { entries.push_back("hend " + std::to_string(index)); }
    VstInt32 getKnobMode() const override { return knobMode; }
    void applyPendingChanges() override
    {
        ++hooks;
        if (onApply)
            onApply();
    }

    void add(const char* what, long tag, float value)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s %ld %.4f", what, tag, double(value));
        entries.emplace_back(text);
    }
    // The log so far, emptied.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(entries);
        return out;
    }

    std::vector<std::string> entries;
    long modifierAnswer = 0;
    VstInt32 knobMode = kLinearMode;
    int hooks = 0;
    std::function<void()> onApply;
};

// The expected log of one edit of control tag with these values.
inline std::vector<std::string> edit(long tag, std::vector<float> values)
{
    EditLog expected;
    const std::string t = std::to_string(tag);
    expected.entries = {"lbegin " + t, "hbegin " + t};
    for (float v : values)
        expected.add("value", tag, v);
    expected.entries.push_back("hend " + t);
    expected.entries.push_back("lend " + t);
    return expected.entries;
}

// Any non-null pointer serves as the host's parent window in the headless
// backend.
inline void* pretendParent()
{
    static int parent;
    return &parent;
}

inline long liveObjects()
{
    return kitCounts()[KitResource::object].live();
}

// Live counts of every resource, to compare with a baseline.
inline std::vector<long> liveCounts()
{
    const KitCounts counts = kitCounts();
    std::vector<long> live;
    for (const KitCount& c : counts.of)
        live.push_back(c.live());
    return live;
}

// A frame of w x h on a pretend parent, with an EditLog as its editor.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { baseline = liveCounts(); }
    void TearDown() override
    {
        delete frame;
        frame = nullptr;
        EXPECT_EQ(liveCounts(), baseline) << "the test left kit objects or window resources behind";
    }
    CFrame* makeFrame(int w = 200, int h = 100)
    {
        frame = new CFrame(CRect(0, 0, w, h), pretendParent(), &log);
        return frame;
    }
    // Adds a view the way the editor does: one reference of its own is not
    // kept here, so the frame's deletion releases it.
    template <class View>
    View* add(View* view)
    {
        frame->addView(view);
        return view;
    }

    EditLog log;
    CFrame* frame = nullptr;
    std::vector<long> baseline;
};

}  // namespace kittest
