// The instrument's editor in real windows (Wine under Xvfb), with the
// plug-in linked in: a hundred openings and closings while blocks render
// with automation and status pushes on a thread of their own give back
// every window, GDI object and kit object; a host that destroys the parent
// window before it closes the editor leaves nothing to touch.

#include "editor/TestHelpers.h"
#include "guikit/win32/HostWindows.h"

#include "editor/Gui.h"
#include "guikit/CFrame.h"
#include "guikit/CKnob.h"
#include "guikit/CTextLabel.h"
#include "plugin/ZendrasilGuitar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <windows.h>

using namespace VSTGUI;
using namespace editortest;
using namespace kittest::windows;

namespace {

long live(KitResource r)
{
    return kitCounts()[r].live();
}

// The host's audio thread: blocks with host automation, MIDI, and the
// status push forced on every block, so that the editor is sent something
// all the time.
class Blocks {
public:
    explicit Blocks(ZendrasilGuitar& effect) : fx(effect), thread([this] { run(); }) {}
    ~Blocks() { stop(); }
    void stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
    }
    int rendered() const { return count.load(); }

private:
    void run()
    {
        std::vector<float> left(512), right(512);
        float* outputs[2] = {left.data(), right.data()};
        for (uint32_t n = 0; !done.load(); ++n) {
            fx.setParameter(VstInt32(n % 16), float(n % 100) / 100.0f);
            VstMidiEvent note{};
            note.type = kVstMidiType;
            note.byteSize = sizeof note;
            note.midiData[0] = char(n % 4 == 0 ? 0x90 : 0x80);
            note.midiData[1] = char(40 + n % 30);
            note.midiData[2] = char(100);
            VstEvents list{};
            list.numEvents = 1;
            list.events[0] = reinterpret_cast<VstEvent*>(&note);
            fx.processEvents(&list);
            fx.state.showMetal = int32_t(n / 16 % 2);
            fx.processReplacing(nullptr, outputs, 512);
            fx.updateGUI(true);
            count.fetch_add(1);
            Sleep(1);
        }
    }

    ZendrasilGuitar& fx;
    std::atomic<bool> done{false};
    std::atomic<int> count{0};
    std::thread thread;
};

class EditorWindow : public InstrumentTest {
protected:
    void SetUp() override
    {
        topLevelWindow();
        InstrumentTest::SetUp();
    }
    void settle() override { pump(20); }

    HWND editorWindow() const { return static_cast<HWND>(gui->getFrame()->getSystemWindow()); }
    // A click as Windows delivers it to the editor's window.
    void click(int x, int y)
    {
        SendMessageA(editorWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(editorWindow(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
};

}  // namespace

TEST_F(EditorWindow, AHundredOpeningsBesideRenderingBlocksGiveEverythingBack)
{
    Blocks blocks(*fx);
    long objectsWhileClosed = -1;
    constexpr int kOpenings = 100;
    for (int i = 0; i < kOpenings; ++i) {
        SCOPED_TRACE(i);
        HWND parent = makeHostWindow(775, 362);
        ASSERT_TRUE(gui->open(parent));
        ASSERT_TRUE(IsWindow(editorWindow()));
        EXPECT_EQ(GetParent(editorWindow()), parent);
        const int start = blocks.rendered();
        do
            pump(i % 10 == 0 ? 60 : 10);  // paints, the frame's timer
        while (blocks.rendered() < start + 2);
        if (i == 0) {
            // The counts see what an opening holds, where Windows' own count
            // (a stub under Wine) sees nothing.
            // The frame's window and the pattern list's, with the list's font.
            EXPECT_EQ(live(KitResource::window), baseline[int(KitResource::window)] + 2);
            EXPECT_GE(live(KitResource::font), baseline[int(KitResource::font)] + 1);
            EXPECT_GE(live(KitResource::bitmap), baseline[int(KitResource::bitmap)] + 9);
            EXPECT_GT(live(KitResource::deviceContext), baseline[int(KitResource::deviceContext)]);
            EXPECT_GT(live(KitResource::object), baseline[int(KitResource::object)] + 29);
        }
        click(113, 135);  // the thirds switch
        gui->idle();
        if (i % 4 == 3) {
            DestroyWindow(parent);  // the host's window goes first
            pump(20);
            gui->close();
        } else {
            gui->close();
            DestroyWindow(parent);
        }
        for (KitResource r : {KitResource::window, KitResource::deviceContext, KitResource::font, KitResource::brush,
                              KitResource::pen, KitResource::timer, KitResource::hook, KitResource::ole})
            ASSERT_EQ(live(r), baseline[int(r)]) << kitResourceName(r);
        // The closed editor keeps the views of its last opening, no more.
        if (objectsWhileClosed < 0)
            objectsWhileClosed = live(KitResource::object);
        ASSERT_EQ(live(KitResource::object), objectsWhileClosed);
    }
    blocks.stop();
    EXPECT_GE(blocks.rendered(), 2 * kOpenings);
    EXPECT_EQ(HostLog::get().fromOtherThreads(), 0) << "the audio thread called the host through the editor";
    int begins = 0, ends = 0, thirds = 0;
    for (const std::string& e : HostLog::get().take()) {
        begins += e == "beginEdit 44";
        ends += e == "endEdit 44";
        thirds += e == "beginEdit 10";
    }
    EXPECT_EQ(begins, kOpenings);
    EXPECT_EQ(ends, kOpenings);
    EXPECT_EQ(thirds, kOpenings);
}

TEST_F(EditorWindow, AParentDestroyedBeforeTheCloseLeavesNothingToTouch)
{
    HWND parent = makeHostWindow(775, 362);
    ASSERT_TRUE(gui->open(parent));
    const HWND window = editorWindow();
    pump(50);
    DestroyWindow(parent);  // some 20 ms before effEditClose
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(gui->getFrame()->getSystemWindow(), nullptr);
    EXPECT_EQ(live(KitResource::window), baseline[int(KitResource::window)]);
    EXPECT_EQ(live(KitResource::timer), baseline[int(KitResource::timer)]);
    EXPECT_TRUE(gui->isOpen());  // until the host closes it

    std::thread audio([&] {
        fx->setParameter(101, 1.0f);
        gui->setParameter(108, 0.0f);
        fx->setParameter(5, 0.5f);
    });
    audio.join();
    gui->idle();
    pump(20);
    EXPECT_STREQ(gui->soloLabel->getText(), "C#4 Solo A.");
    EXPECT_EQ(gui->loFqKnob->getValue(), 0.5f);
    gui->close();
    EXPECT_FALSE(gui->isOpen());
    EXPECT_EQ(HostLog::get().take(), (std::vector<std::string>{"beginEdit 44", "automate 108 0.0000", "endEdit 44"}));
}
