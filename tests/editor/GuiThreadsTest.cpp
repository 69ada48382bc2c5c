// The editor between threads: what another thread sends waits for the GUI
// thread (its idle, its timer, a paint), the latest value wins, nothing
// crosses a close, and blocks with automation and status pushes run while
// the GUI thread opens, closes and applies. Run under TSan, where the races
// would show.

#include "editor/HeadlessEditor.h"

#include "editor/CListView.h"
#include "engine/StateClass.h"
#include "engine/TestHelpers.h"
#include "guikit/CKnob.h"
#include "guikit/COnOffButton.h"
#include "guikit/CTextLabel.h"

#include <atomic>
#include <functional>
#include <limits>

using namespace VSTGUI;
using namespace editortest;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Adds nothing to the fixture but a name for the group. onOtherThread joins before it returns, so
// most tests here check a fixed order: sent, then applied. The last test is the one that really
// runs two threads side by side.
class GuiThreads : public EditorFixture {};

}  // namespace

TEST_F(GuiThreads, ValuesFromAnotherThreadWaitForTheGuiThread)
{
    struct Hook {
        const char* name;
        std::function<void(CFrame*)> run;
    };
    // Three ways in which the GUI thread gets to apply what is waiting; each has to do the whole
    // job alone.
    const Hook hooks[] = {
        {"idle", [](CFrame* f) { headless::idle(f); }},
        {"timer", [](CFrame* f) { headless::fireTimer(f); }},
        {"paint", [](CFrame* f) { headless::paintAll(f); }},
    };
    for (const Hook& hook : hooks) {
        SCOPED_TRACE(hook.name);
        // The round before left showRock at 0 and parameter 3 at 0.25. Both are set back before
        // the opening, which shows the plug-in's values.
        fx->state.showRock = 1;
        fx->setParameter(3, 1.0f);
        CFrame* f = open();
        onOtherThread([&] {
            fx->setParameter(3, 0.25f);      // host automation, echoed
            fx->setParameter(101, 1.0f);     // the status push's texts
            fx->setParameter(100, 2.5f);
            gui->setParameter(108, 0.0f);    // and its filter switches
        });
        // The plug-in already holds 0.25, but the knob and the editor's reading stay at 1.0 until
        // the GUI thread applies it.
        EXPECT_EQ(gui->highKnob->getValue(), 1.0f);
        EXPECT_EQ(gui->getParameter(3), 1.0f);
        EXPECT_STREQ(gui->soloLabel->getText(), "");
        EXPECT_EQ(fx->state.showRock, 1);
        EXPECT_TRUE(hostHeard().empty());

        hook.run(f);
        EXPECT_EQ(gui->highKnob->getValue(), 0.25f);
        EXPECT_EQ(gui->getParameter(3), 0.25f);
        EXPECT_STREQ(gui->soloLabel->getText(), "C#4 Solo A.");
        EXPECT_STREQ(gui->usageLabel->getText(), "DDM Used: 2 MB");
        // The filter's change handler ran here, on the GUI thread.
        EXPECT_EQ(fx->state.showRock, 0);
        EXPECT_EQ(gui->listView->showRock, 0);
        // Has to come before hostHeard(), which empties the thread ids together with the entries.
        EXPECT_EQ(HostLog::get().fromOtherThreads(), 0);
        // Only the filter reports to the host. The echoed parameter and the texts must not, or the
        // host's own automation would come back to it.
        EXPECT_EQ(hostHeard(), (std::vector<std::string>{"automate 108 0.0000"}));
        // Applying again finds nothing left.
        hook.run(f);
        EXPECT_TRUE(hostHeard().empty());
        gui->close();
    }
}

// Two values per tag are sent before one idle. For a status tag the latest value that gives a text
// wins: 104 gets 1.0 and then 7.0, which has none, so "String 5" stays.
TEST_F(GuiThreads, TheLatestValueOfATagWins)
{
    CFrame* f = open();
    onOtherThread([&] {
        fx->setParameter(5, 0.1f);
        fx->setParameter(5, 0.9f);
        fx->setParameter(101, 1.0f);
        fx->setParameter(101, kNaN);   // shows no text: leaves the one before
        fx->setParameter(104, 1.0f);
        fx->setParameter(104, 7.0f);
        gui->setParameter(109, 0.0f);
        gui->setParameter(109, 1.0f);
    });
    headless::idle(f);
    EXPECT_EQ(gui->loFqKnob->getValue(), 0.9f);
    EXPECT_STREQ(gui->soloLabel->getText(), "C#4 Solo A.");
    EXPECT_STREQ(gui->stringLabel->getText(), "String 5");
    EXPECT_EQ(gui->metalFilter->getValue(), 1.0f);
    // The overwritten 0.0 is not automated either; the host hears one entry for two calls.
    EXPECT_EQ(hostHeard(), (std::vector<std::string>{"automate 109 1.0000"}));
}

// The choice between the memory and the CPU text is made on sending. Each row flips active before
// the idle, so a choice made on applying would show the other text.
TEST_F(GuiThreads, AMemoryTextShowsWhetherThePluginRenderedWhenItWasSent)
{
    struct Case {
        bool activeWhenSent;
        bool activeWhenApplied;
        const char* shows;
    };
    const Case cases[] = {
        {true, false, "DDM Used: 3 MB"},
        {false, true, "CPU Used: 0 %"},
    };
    CFrame* f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        onOtherThread([&] {
            gui->active = c.activeWhenSent;
            fx->setParameter(100, 3.7f);
            gui->active = c.activeWhenApplied;
        });
        headless::idle(f);
        EXPECT_STREQ(gui->usageLabel->getText(), c.shows);
    }
}

TEST_F(GuiThreads, NothingSentBetweenOpeningsIsKept)
{
    // Sent while closed.
    onOtherThread([&] { fx->setParameter(102, 3.0f); });
    CFrame* f = open();
    headless::idle(f);
    EXPECT_STREQ(gui->fretLabel->getText(), "");

    // Sent to an opening that closes before its GUI thread applies it.
    onOtherThread([&] {
        fx->setParameter(102, 4.0f);
        gui->setParameter(110, 0.0f);
        fx->setParameter(14, 0.8f);
    });
    // Closed without an idle in between, so the three values are still waiting when the opening
    // ends.
    gui->close();
    f = open();
    headless::idle(f);
    EXPECT_STREQ(gui->fretLabel->getText(), "");
    EXPECT_EQ(gui->popFilter->getValue(), 0.0f);
    // The state tells whether the filter's 0.0 got through: applying it would have written 0 here.
    EXPECT_EQ(fx->state.showPop, 1);
    EXPECT_EQ(gui->roomKnob->getValue(), 0.8f);  // the plug-in took it; opening shows it
    // The close did log "endEdit 44", but open() emptied the log, so what is checked is the time
    // since the second opening.
    EXPECT_TRUE(hostHeard().empty());
}

// While the mouse holds a knob, a value from another thread must not pull it away, neither on the
// idle nor in the plug-in after the release.
TEST_F(GuiThreads, TheKnobUnderTheMouseStaysThere)
{
    CFrame* f = open();
    const CPoint k = centre(gui->gainKnob);
    headless::press(f, k);
    headless::move(f, CPoint(k.x, k.y - 20));
    const float held = gui->gainKnob->getValue();
    onOtherThread([&] { gui->setParameter(7, 0.0f); });
    headless::idle(f);
    EXPECT_EQ(gui->gainKnob->getValue(), held);
    // Released where the last move ended, so that the release itself does not change the value.
    headless::release(f, CPoint(k.x, k.y - 20));
    EXPECT_EQ(fx->getParameter(7), held);
}

TEST_F(GuiThreads, AParentDestroyedBeforeTheCloseLeavesEveryCallSafe)
{
    CFrame* f = open();
    headless::destroyParentWindow(f);
    EXPECT_EQ(f->getSystemWindow(), nullptr);
    onOtherThread([&] {
        fx->setParameter(101, 1.0f);
        gui->setParameter(108, 0.0f);
        fx->setParameter(2, 0.5f);
    });
    // Called on the editor itself, since the frame has no system window any more. The waiting
    // values are still applied to the controls.
    gui->idle();
    EXPECT_STREQ(gui->soloLabel->getText(), "C#4 Solo A.");
    EXPECT_EQ(gui->midKnob->getValue(), 0.5f);
    EXPECT_EQ(hostHeard(), (std::vector<std::string>{"automate 108 0.0000"}));
    gui->close();
    EXPECT_EQ(hostHeard(), (std::vector<std::string>{"endEdit 44"}));
}

TEST_F(GuiThreads, OpeningsClosingsAndPaintsRunBesideBlocksWithAutomationAndPushes)
{
    // A bank, so that the blocks have voices to render.
    enginetest::TempBank bank;
    bank.writeFullBank(20000, 2000);
    fx = std::make_unique<ZendrasilGuitar>(hostCallback);
    fx->resume();
    // The fixture's pointer still meant the editor of the instrument just replaced.
    gui = fx->gui;
    // Drops what was logged so far, so that the begins and ends counted below belong to the loop's
    // openings.
    hostHeard();

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        for (uint32_t n = 0; !done.load(); ++n) {
            fx->setParameter(VstInt32(n % 16), float(n % 100) / 100.0f);  // host automation
            VstMidiEvent note{};
            note.type = kVstMidiType;
            note.byteSize = sizeof note;
            // In every eight blocks one plays note 64, one releases it and six move a controller.
            // Block 9 sends 0xB0, 1, 9; block 12 sends 0x80, 64, 0.
            note.midiData[0] = char(n % 8 == 0 ? 0x90 : n % 8 == 4 ? 0x80 : 0xB0);
            note.midiData[1] = char(n % 8 == 0 || n % 8 == 4 ? 64 : 1);  // a note, or the attack controller
            note.midiData[2] = char(n % 8 == 4 ? 0 : n % 128);
            VstEvents list{};
            list.numEvents = 1;
            list.events[0] = reinterpret_cast<VstEvent*>(&note);
            if (n % 200 < 150)  // and now and then long enough without to go idle
                fx->processEvents(&list);
            fx->state.showPop = int32_t(n / 64 % 2);  // the filters the push restores
            fx->processReplacing(nullptr, outputs, 256);
            // The clock is held, so the blocks move it on themselves. Blocks 150 to 199 carry no
            // events and add 49 * 170 + 31000 = 39330 ticks.
            platform::testing::advanceTicks(n % 200 == 199 ? 31000 : 170);
            blocks.fetch_add(1);
        }
    });

    constexpr int kOpenings = 200;
    // Until the join, checks have to be EXPECT: an ASSERT would return from the test with the
    // audio thread still joinable, and its destructor would end the process.
    for (int i = 0; i < kOpenings; ++i) {
        // Not the fixture's open(), which empties the log and would lose the "beginEdit 44"
        // counted at the end.
        EXPECT_TRUE(gui->open(pretendParent()));
        CFrame* f = gui->getFrame();
        const CPoint knob = centre(gui->attackKnob);
        const int start = blocks.load();
        // At least four passes, and on until three more blocks are done, so that every opening
        // overlaps with rendering. This is also what guarantees the 3 * kOpenings blocks below.
        for (int j = 0; j < 4 || blocks.load() < start + 3; ++j) {
            headless::idle(f);
            headless::fireTimer(f);
            if (j % 2 == 0)
                headless::drag(f, knob, CPoint(knob.x, knob.y - 10 * (j % 5)));
            else
                headless::click(f, centre(gui->rockFilter));
            std::this_thread::yield();
        }
        // Every tenth opening, 20 of the 200, loses its parent window before the idle and the
        // close.
        if (i % 10 == 9)
            headless::destroyParentWindow(f);
        gui->idle();
        gui->close();
    }
    // Set before the join, which would otherwise wait for a loop that does not end.
    done = true;
    audio.join();

    EXPECT_GE(blocks.load(), 3 * kOpenings);
    EXPECT_EQ(HostLog::get().fromOtherThreads(), 0) << "the audio thread called the host through the editor";
    int begins = 0, ends = 0;
    for (const std::string& e : hostHeard()) {
        begins += e == "beginEdit 44";
        ends += e == "endEdit 44";
    }
    // Exactly one begin and one end per opening, also for those whose parent went first.
    EXPECT_EQ(begins, kOpenings);
    EXPECT_EQ(ends, kOpenings);
    for (VstInt32 tag : {0, 7, 106, 108})
        EXPECT_EQ(gui->getParameter(tag), 0.0f);
    fx.reset();  // before its bank goes
}
