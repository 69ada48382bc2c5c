// What passes between the editor and the plug-in on the GUI thread: values
// and status texts set and read back for every tag range, the genre filters
// with the state and the list, and the musician's gestures as the plug-in
// and the host hear them.

#include "editor/HeadlessEditor.h"

#include "editor/CCustomTextLabel.h"
#include "editor/CListView.h"
#include "engine/StateClass.h"
#include "guikit/CBitmap.h"
#include "guikit/CHorizontalSlider.h"
#include "guikit/CKnob.h"
#include "guikit/COnOffButton.h"
#include "guikit/CSplashScreen.h"
#include "guikit/CTextLabel.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace VSTGUI;
using namespace editortest;

namespace {

// NaN compares unequal to itself, so a test that sends it has to ask std::isnan about what it
// reads back; == would fail.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const char* const kBefore = "before";

class GuiProtocol : public EditorFixture {
protected:
    // Maps a status tag to the label that shows it. Tag 104 has no case of its own and comes
    // through the default, so a new status tag needs a case here, or its rows would be checked
    // against stringLabel.
    CTextLabel* label(VstInt32 tag)
    {
        switch (tag) {
        case 100:
            return gui->usageLabel;
        case 101:
            return gui->soloLabel;
        case 102:
            return gui->fretLabel;
        case 103:
            return gui->articulationLabel;
        default:
            return gui->stringLabel;
        }
    }
};

}  // namespace

// Sends each row by way of the plug-in and compares the label's text. Fractions are cut, not
// rounded: 34.9 shows 34 MB and 11.9 shows fret 11. A refused value leaves the label as it was.
// Tag 100 while idle refuses none of its rows: 2.5, NaN and 1e30 give the same CPU text.
TEST_F(GuiProtocol, StatusChannelsShowTheirTextsOrKeepTheLabel)
{
    struct Case {
        VstInt32 tag;
        float value;
        bool active;
        const char* shows;  // kBefore: the label keeps its text
    };
    // The rows sit on both sides of the range ends: tag 102 takes 12.0 and refuses 13.0, tag 103
    // takes 5.0 and refuses 6.0.
    const Case cases[] = {
        {100, 2.5f, true, "DDM Used: 2 MB"},
        {100, 0.4f, true, "DDM Used: 0 MB"},
        {100, 34.9f, true, "DDM Used: 34 MB"},
        {100, 2.5f, false, "CPU Used: 0 %"},
        {100, kNaN, false, "CPU Used: 0 %"},
        {100, 1e30f, false, "CPU Used: 0 %"},
        {100, kNaN, true, kBefore},
        {100, 1e30f, true, kBefore},
        {100, -kInf, true, kBefore},
        {101, 0.0f, true, "C4 Solo"},
        {101, 1.0f, true, "C#4 Solo A."},
        {101, 2.0f, true, kBefore},
        {102, 0.0f, true, "Fret: E(0)"},
        {102, 11.9f, true, "Fret: Eb(11)"},
        {102, 12.0f, true, "Fret: E(12)"},
        {102, 13.0f, true, kBefore},
        {102, kNaN, true, kBefore},
        {103, 5.0f, true, "F0 Ref. A."},
        {103, 6.0f, true, kBefore},
        {103, -1.0f, true, kBefore},
        {103, -0.5f, true, "C0 Open"},  // truncated toward zero
        {103, 1e30f, true, kBefore},
        {104, 0.0f, true, "String 6"},
        {104, 1.0f, true, "String 5"},
        {104, 2.0f, true, kBefore},
        {104, kInf, true, kBefore},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.value) + (c.active ? " active" : " idle"));
        // Written anew for each row, so that a text left over from the row before cannot pass for
        // this row's result.
        label(c.tag)->setText(kBefore);
        // Has to be set before the push, because tag 100 picks its text by it: 2.5 gives "DDM
        // Used: 2 MB" when active and "CPU Used: 0 %" when not.
        gui->active = c.active;
        fx->setParameter(c.tag, c.value);  // the route of the status push
        EXPECT_STREQ(label(c.tag)->getText(), c.shows);
        // A status tag cannot be read back: it gives 0 even after an accepted 2.5.
        EXPECT_EQ(gui->getParameter(c.tag), 0.0f);
    }
    EXPECT_TRUE(hostHeard().empty());
}

// Calls the editor directly, past the plug-in, so a control may move while the plug-in's sixteen
// parameters stay as they were.
TEST_F(GuiProtocol, ValuesReachTheirControlsAndReadBack)
{
    struct Case {
        VstInt32 tag;
        float value;
        float reads;  // getParameter(tag) afterwards
    };
    // The first two lines are tags whose controls take the value as it comes, even 2.0. The tags
    // in the other two are ignored by this call and read 0 after a 1.0.
    const Case cases[] = {
        {3, 0.25f, 0.25f}, {0, 1.0f, 1.0f},  {13, 0.75f, 0.75f}, {15, 0.0f, 0.0f},
        {10, 1.0f, 1.0f},  {12, 0.7f, 0.7f}, {9, 2.0f, 2.0f},    // no range test
        {105, 1.0f, 0.0f}, {106, 1.0f, 0.0f}, {107, 1.0f, 0.0f}, {112, 1.0f, 0.0f}, {-1, 1.0f, 0.0f},
        {16, 1.0f, 0.0f},  {44, 1.0f, 0.0f},  {200, 1.0f, 0.0f}, {99, 1.0f, 0.0f},
    };
    open();
    // Taken after the opening, so that a difference at the end can come only from the calls in the
    // loop.
    const std::vector<float> before = [&] {
        std::vector<float> v;
        for (VstInt32 i = 0; i < 16; ++i)
            v.push_back(fx->getParameter(i));
        return v;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.value));
        gui->setParameter(c.tag, c.value);
        EXPECT_EQ(gui->getParameter(c.tag), c.reads);
    }
    EXPECT_EQ(gui->highKnob->getValue(), 0.25f);
    // Tag 106 was sent 1.0 above, yet the switch has not moved; a click does move it, as
    // ThePlaySwitchTellsTheHostButNoParameter shows.
    EXPECT_EQ(gui->playButton->getValue(), 0.0f);
    EXPECT_STREQ(gui->dragLabel->getText(), "DRAG - BOX");
    // Neither the plug-in nor the host hears of it.
    for (VstInt32 i = 0; i < 16; ++i)
        EXPECT_EQ(fx->getParameter(i), before[size_t(i)]);
    EXPECT_TRUE(hostHeard().empty());
}

TEST_F(GuiProtocol, AClosedEditorTakesNothingAndReadsZero)
{
    // Round 0 meets an editor that was not opened yet, round 1 the one that round 0 closed at its
    // end.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "never opened" : "closed");
        for (VstInt32 tag : {0, 3, 13, 100, 101, 104, 106, 108, 111}) {
            gui->setParameter(tag, 1.0f);
            EXPECT_EQ(gui->getParameter(tag), 0.0f) << tag;
        }
        EXPECT_EQ(fx->state.showRock, 1);
        open();
        gui->setParameter(5, 0.5f);
        gui->close();
    }
    // One entry for two closes: open() empties the log, so the first round's "endEdit 44" went
    // with the second round's opening.
    EXPECT_EQ(hostHeard(), (std::vector<std::string>{"endEdit 44"}));
    // What was sent meanwhile is not kept.
    open();
    // The 0.5 went to the editor alone, so a new opening shows the plug-in's own value again.
    EXPECT_EQ(gui->getParameter(5), fx->getParameter(5));
    EXPECT_STREQ(gui->soloLabel->getText(), "");
}

TEST_F(GuiProtocol, AStatusTextSentAgainCostsNoRedraw)
{
    open();
    fx->setParameter(101, 1.0f);
    headless::idle(frame());
    // The count is taken after an idle has painted the first text; otherwise that paint would be
    // charged to the repeated push.
    const int paints = headless::paintCount(frame());
    fx->setParameter(101, 1.0f);
    EXPECT_FALSE(gui->soloLabel->isDirty());
    headless::idle(frame());
    EXPECT_EQ(headless::paintCount(frame()), paints);
    // A different text must still mark the label, which shows that the check above does not pass
    // merely because pushes have stopped arriving.
    fx->setParameter(101, 0.0f);
    EXPECT_TRUE(gui->soloLabel->isDirty());
}

// One call on a filter tag has four effects: the state's flag, the list's flag, a fresh "init"
// folder text that arms the next refill, and one automate to the host. The switch keeps the raw
// value while the flags hold 0 or 1: after 0.7 the tag reads 0.7, but metal is hidden.
TEST_F(GuiProtocol, FilterSwitchesWriteTheStateReArmTheListAndAutomate)
{
    struct Case {
        VstInt32 tag;
        float value;
        int32_t shown;
        std::string heard;
    };
    const Case cases[] = {
        {108, 0.0f, 0, "automate 108 0.0000"},
        {108, 0.0f, 0, "automate 108 0.0000"},  // again, although the switch is off already
        {109, 0.7f, 0, "automate 109 0.7000"},
        {110, 1.0f, 1, "automate 110 1.0000"},
        {111, 0.0f, 0, "automate 111 0.0000"},
        {111, kNaN, 0, "automate 111 nan"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.value));
        CListView* list = gui->listView;
        std::strcpy(list->patternFolder, "refilled");  // as a refill leaves it
        const char* oldText = list->patternFolder;
        // Cleared so that the mark found afterwards is this call's work, not a leftover of the
        // opening or the previous row.
        list->setDirty(false);
        gui->setParameter(c.tag, c.value);
        // Both arrays follow the tag order 108 to 111, so that tag - 108 is the index: 110 gives
        // 2, the pop flag.
        const int32_t state[4] = {fx->state.showRock, fx->state.showMetal, fx->state.showPop, fx->state.showMelody};
        const int32_t flags[4] = {list->showRock, list->showMetal, list->showPop, list->showMelody};
        EXPECT_EQ(state[c.tag - 108], c.shown);
        EXPECT_EQ(flags[c.tag - 108], c.shown);
        EXPECT_NE(list->patternFolder, oldText) << "no new folder text";
        EXPECT_STREQ(list->patternFolder, "init");
        EXPECT_TRUE(list->isDirty());
        // A call from code brings no beginEdit or endEdit; those belong to mouse gestures. Reading
        // the log also empties it for the next row.
        EXPECT_EQ(hostHeard(), (std::vector<std::string>{c.heard}));
        const float reads = gui->getParameter(c.tag);
        EXPECT_TRUE(reads == c.value || (std::isnan(c.value) && std::isnan(reads)));
    }
    // The plug-in takes no parameter from them.
    EXPECT_EQ(fx->getParameter(10), 0.0f);
}

TEST_F(GuiProtocol, WithoutAStateOnlyThePluginAndTheHostHearAFilterClick)
{
    gui->setStateObject(nullptr);
    CFrame* f = open();
    // The switch opens at 0, so the click turns it to 1.0. Being a gesture, it is bracketed by
    // beginEdit and endEdit.
    headless::click(f, centre(gui->rockFilter));
    EXPECT_EQ(hostHeard(), (std::vector<std::string>{"beginEdit 108", "automate 108 1.0000", "endEdit 108"}));
    EXPECT_EQ(fx->state.showRock, 1);
    EXPECT_EQ(gui->listView->showRock, 1);
    EXPECT_STREQ(gui->listView->patternFolder, "init");
    gui->setStateObject(&fx->state);
}

TEST_F(GuiProtocol, GesturesReachThePluginAndTheHostAsOneEditEach)
{
    CFrame* f = open();

    // The strum knob, dragged upwards: the plug-in takes the value.
    const float strum = fx->getParameter(8);
    const CPoint k = centre(gui->strumKnob);
    // y grows downwards, so y - 40 is a drag upwards and raises the value.
    headless::drag(f, k, CPoint(k.x, k.y - 40));
    auto heard = hostHeard();
    // An assertion and not an expectation, because front(), back() and size() - 2 below need the
    // entries to exist.
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front(), "beginEdit 8");
    EXPECT_EQ(heard.back(), "endEdit 8");
    // A drag may automate many times on its way. Just the last entry has to match the final value,
    // compared as text with four decimals.
    EXPECT_EQ(heard[heard.size() - 2], hostEntry("automate", 8, gui->strumKnob->getValue()));
    EXPECT_GT(gui->strumKnob->getValue(), strum);
    EXPECT_EQ(fx->getParameter(8), gui->strumKnob->getValue());
    EXPECT_EQ(gui->getParameter(8), gui->strumKnob->getValue());

    struct Gesture {
        const char* what;
        VstInt32 tag;
        std::function<void()> act;
        float value;  // the control's and the plug-in's value afterwards
    };
    // The order matters, since rows build on each other: the wheel steps up from the default that
    // the control-click left, and the second switch click undoes the first.
    const Gesture gestures[] = {
        {"control-click resets to the kit's default", 8,
         [&] { headless::click(f, k, kLButton | kControl); }, CControl::kKitDefaultValue},
        {"wheel steps", 8, [&] { headless::wheel(f, k, 1.0f); }, CControl::kKitDefaultValue + CControl::kStep},
        {"switch toggles on", 11, [&] { headless::click(f, centre(gui->hammerSwitch)); }, 1.0f},
        {"switch toggles off", 11, [&] { headless::click(f, centre(gui->hammerSwitch)); }, 0.0f},
        {"slider follows the mouse to its right end", 13,
         [&] { headless::drag(f, CPoint(55, 88), CPoint(400, 88)); }, 1.0f},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        g.act();
        heard = hostHeard();
        ASSERT_GE(heard.size(), 3u);
        EXPECT_EQ(heard.front(), "beginEdit " + std::to_string(g.tag));
        EXPECT_EQ(heard[heard.size() - 2], hostEntry("automate", g.tag, g.value));
        EXPECT_EQ(heard.back(), "endEdit " + std::to_string(g.tag));
        // Compared with a float tolerance because the wheel's value is a sum, kKitDefaultValue +
        // kStep, which may be rounded.
        EXPECT_FLOAT_EQ(fx->getParameter(g.tag), g.value);
        EXPECT_FLOAT_EQ(gui->getParameter(g.tag), g.value);
    }
}

// Tag 106 lies outside the sixteen parameters: the click automates it to the host and the editor
// reads it back from the switch, while the plug-in's values stay.
TEST_F(GuiProtocol, ThePlaySwitchTellsTheHostButNoParameter)
{
    CFrame* f = open();
    std::vector<float> before;
    for (VstInt32 i = 0; i < 16; ++i)
        before.push_back(fx->getParameter(i));
    for (float expected : {1.0f, 0.0f}) {
        headless::click(f, centre(gui->playButton));
        // The whole log is compared, so a second automate for one click would fail here.
        EXPECT_EQ(hostHeard(), (std::vector<std::string>{"beginEdit 106", hostEntry("automate", 106, expected),
                                                         "endEdit 106"}));
        EXPECT_EQ(gui->getParameter(106), expected);
    }
    for (VstInt32 i = 0; i < 16; ++i)
        EXPECT_EQ(fx->getParameter(i), before[size_t(i)]);
}

TEST_F(GuiProtocol, TheAboutPictureComesAndGoesInSilence)
{
    CFrame* f = open();
    const CPoint i = centre(gui->aboutSplash);
    headless::click(f, i);
    EXPECT_TRUE(gui->aboutSplash->isShown());
    // Stops the test if there is no modal view, since the next line dereferences it.
    ASSERT_NE(f->getModalView(), nullptr);
    EXPECT_EQ(f->getModalView()->getViewSize(), CRect(0, 0, 775, 362));
    // The pixel check reads what was drawn, so the picture has to be painted first. It starts at
    // 0, 0, so a point has the same coordinates in the frame and in the bitmap.
    headless::paintAll(f);
    EXPECT_EQ(headless::pixel(f, 300, 180), gui->aboutBitmap->getPixel(300, 180));
    // A click on a knob under the picture does not reach the knob.
    headless::click(f, centre(gui->gainKnob));
    // The modal picture took the click and closed on it.
    EXPECT_FALSE(gui->aboutSplash->isShown());
    EXPECT_EQ(gui->gainKnob->getValue(), fx->getParameter(7));
    EXPECT_TRUE(hostHeard().empty());
}
