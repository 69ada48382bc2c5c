// The pattern list on the headless backend: its window over the view, the
// refill of a real riff_patterns folder under the four genre filters, the
// arming and its marks, the samples folder as the registry gives it, and
// what a click or a key on an item publishes.

#include "editor/HeadlessEditor.h"

#include "editor/CListView.h"
#include "editor/SelectionStore.h"
#include "editor/headless/ListTesting.h"
#include "engine/StateClass.h"
#include "guikit/COnOffButton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace VSTGUI;
using namespace editortest;
namespace list = editor::headless;

namespace {

// A samples folder with a riff_patterns folder of the test's own, removed
// with the object.
class PatternFolder {
public:
    PatternFolder()
    {
        char name[] = "/tmp/zen_patterns_XXXXXX";
        folder_ = mkdtemp(name);
        std::filesystem::create_directories(patterns());
    }
    ~PatternFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PatternFolder(const PatternFolder&) = delete;
    PatternFolder& operator=(const PatternFolder&) = delete;

    const std::string& folder() const { return folder_; }
    std::string patterns() const { return folder_ + "/riff_patterns"; }
    void write(const std::string& name) const
    {
        if (FILE* f = std::fopen((patterns() + "/" + name).c_str(), "wb")) {
            std::fputs("MThd", f);
            std::fclose(f);
        }
    }

private:
    std::string folder_;
};

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class PatternList : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        for (const char* name : {"rock_1.mid", "Rock_1.mid", "metal_1.mid", "m.mid", "melody_1.mid", "rolling.mid",
                                 "allegro.mid", "pop_2.MID", "pop_1.mid", "r.Mid", "p.midi", "notes.txt", "mid"})
            patterns.write(name);
        std::filesystem::create_directories(patterns.patterns() + "/dir.mid");
        platform::testing::setSamplesFolder(patterns.folder().c_str());
    }
    void TearDown() override
    {
        platform::testing::setSamplesFolder(nullptr);
        EditorFixture::TearDown();
    }
    void* window() const { return gui->listView != nullptr ? gui->listView->listWindow : nullptr; }
    // What the next paint of the editor's windows shows in the list.
    std::vector<std::string> shown()
    {
        headless::idle(frame());
        return list::items(window());
    }
    void setFilters(int rock, int metal, int pop, int melody)
    {
        gui->setParameter(108, float(rock));
        gui->setParameter(109, float(metal));
        gui->setParameter(110, float(pop));
        gui->setParameter(111, float(melody));
    }

    PatternFolder patterns;
};

}  // namespace

TEST_F(PatternList, ItsWindowLiesOverTheViewWithTheFocus)
{
    EXPECT_EQ(gui->listView, nullptr);
    open();
    ASSERT_NE(window(), nullptr);
    ASSERT_NE(gui->listView->listFont, nullptr);
    const editor::listwindow::Placement p = list::placement(window());
    // The view is 610, 47, 763, 240; the window takes one pixel more each way.
    EXPECT_EQ(p.left, 610);
    EXPECT_EQ(p.top, 47);
    EXPECT_EQ(p.width, 154);
    EXPECT_EQ(p.height, 194);
    EXPECT_FALSE(p.listStyle) << "a centred list shows the report view";
    EXPECT_EQ(p.fontHeight, 12);
    EXPECT_TRUE(list::hasFocus(window()));
    EXPECT_EQ(frame()->getFocusView(), gui->listView);
    EXPECT_EQ(editor::listwindow::armedList(window()), gui->listView) << "the first paint fills it";
    EXPECT_TRUE(list::wantsPaint(window()));

    // A press that reaches the view (none does while the window lies over
    // it) is taken and starts nothing.
    CPoint where(700, 100);
    EXPECT_EQ(gui->listView->onMouseDown(where, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(gui->listView->onMouseDown(where, kLButton), kMouseEventNotHandled) << "it has the focus";
    frame()->setFocusView(nullptr);
    EXPECT_EQ(gui->listView->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    gui->listView->setStyle(kDoubleClickStyle);
    EXPECT_EQ(gui->listView->onMouseDown(where, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(gui->listView->onMouseDown(where, kLButton | kDoubleClick),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
}

TEST_F(PatternList, TheRefillListsTheFolderUnderTheFilters)
{
    const std::vector<std::string> all = {"allegro.mid", "dir.mid", "m.mid",   "melody_1.mid", "metal_1.mid",
                                          "pop_1.mid",   "pop_2.MID",  "rock_1.mid", "Rock_1.mid", "rolling.mid"};
    struct Case {
        const char* what;
        int rock, metal, pop, melody;
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        {"all on", 1, 1, 1, 1, {}},
        {"rock off: case counts", 0, 1, 1, 1, {"rock_1.mid", "rolling.mid"}},
        {"metal off, melody on", 1, 0, 1, 1, {"metal_1.mid", "m.mid"}},
        {"melody off, whatever the others", 1, 1, 1, 0, {"melody_1.mid", "rolling.mid", "allegro.mid"}},
        {"melody off, rock off", 0, 1, 1, 0, {"melody_1.mid", "rolling.mid", "allegro.mid", "rock_1.mid"}},
        {"pop off", 1, 1, 0, 1, {"pop_2.MID", "pop_1.mid"}},
        {"all off", 0, 0, 0, 0,
         {"rock_1.mid", "rolling.mid", "metal_1.mid", "m.mid", "melody_1.mid", "allegro.mid", "pop_2.MID",
          "pop_1.mid"}},
    };
    open();
    EXPECT_EQ(sorted(shown()), sorted(all)) << "the first paint fills the list";
    EXPECT_TRUE(list::hasColumn(window()));
    EXPECT_EQ(editor::listwindow::armedList(window()), nullptr);
    EXPECT_STREQ(gui->listView->patternFolder, patterns.folder().c_str()) << "the refill cut \"init\"";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFilters(c.rock, c.metal, c.pop, c.melody);
        EXPECT_EQ(fx->state.showRock, c.rock);
        EXPECT_EQ(gui->listView->showMelody, c.melody);
        std::vector<std::string> expected;
        for (const std::string& name : all)
            if (std::find(c.hidden.begin(), c.hidden.end(), name) == c.hidden.end())
                expected.push_back(name);
        const std::vector<std::string> got = shown();
        EXPECT_EQ(sorted(got), sorted(expected));
        // Ascending, letter case aside.
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        }));
    }
}

TEST_F(PatternList, ArmingsBeforeOnePaintGiveOneRefillWithTheLastFilters)
{
    open();
    headless::idle(frame());
    const int before = list::refills(window());
    setFilters(1, 1, 0, 1);
    setFilters(1, 1, 1, 0);
    EXPECT_STREQ(gui->listView->patternFolder, (patterns.folder() + "init").c_str());
    EXPECT_EQ(editor::listwindow::armedList(window()), gui->listView);
    const std::vector<std::string> got = shown();
    EXPECT_EQ(list::refills(window()), before + 1);
    EXPECT_NE(std::find(got.begin(), got.end(), "pop_1.mid"), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), "melody_1.mid"), got.end());

    // A paint without an arming only draws; so does one that finds the
    // folder text without its ending, and the mark stays.
    list::paint(window());
    EXPECT_EQ(list::refills(window()), before + 1);
    gui->listView->markArmed();
    list::paint(window());
    EXPECT_EQ(list::refills(window()), before + 1);
    EXPECT_EQ(editor::listwindow::armedList(window()), gui->listView);
}

TEST_F(PatternList, AFolderThatCannotBeOpenedLeavesItEmptyUntilTheNextArming)
{
    std::filesystem::remove_all(patterns.patterns());
    open();
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(list::hasColumn(window()));
    EXPECT_EQ(editor::listwindow::armedList(window()), nullptr) << "tried once";

    std::filesystem::create_directories(patterns.patterns());
    patterns.write("pop_1.mid");
    list::paint(window());
    EXPECT_TRUE(list::items(window()).empty()) << "not tried again before an arming";
    gui->setParameter(110, 1.0f);
    EXPECT_EQ(shown(), std::vector<std::string>{"pop_1.mid"});
    EXPECT_TRUE(list::hasColumn(window()));
}

TEST_F(PatternList, TheSamplesFolderComesAsTheEngineReadsIt)
{
    // No setting: the folder stays empty and is asked for at the next opening.
    platform::testing::setSamplesFolder(nullptr);
    open();
    EXPECT_STREQ(gui->samplesFolder, "");
    EXPECT_STREQ(gui->listView->patternFolder, "init");
    EXPECT_TRUE(shown().empty());
    gui->close();
    platform::testing::setSamplesFolder(patterns.folder().c_str());
    open();
    EXPECT_STREQ(gui->samplesFolder, patterns.folder().c_str());
    EXPECT_FALSE(shown().empty());

    // A folder that does not fit the caller's buffer is not cut into
    // another folder's name; the editor's own buffer holds every folder the
    // engine can read.
    const std::string deep = "/tmp/" + std::string(400, 'd');
    platform::testing::setSamplesFolder(deep.c_str());
    char small[257] = {};
    std::strcpy(small, "kept");
    EXPECT_EQ(gui->GetSamplesFolderFromRegistry(small, sizeof small), small);
    EXPECT_STREQ(small, "kept");
    char whole[Gui::kSamplesFolderBuffer] = {};
    gui->GetSamplesFolderFromRegistry(whole);
    EXPECT_EQ(std::string(whole), deep);
    // Once read, the folder stays for the life of the editor.
    gui->close();
    open();
    EXPECT_STREQ(gui->samplesFolder, patterns.folder().c_str());
}

TEST_F(PatternList, AClickOrAKeyPublishesTheFocusedItemOnce)
{
    open();
    const std::vector<std::string> items = shown();
    ASSERT_GE(items.size(), 3u);
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "") << "nothing clicked yet";

    list::clickItem(window(), 0);
    const char* first = gui->getSelectedMIDIFileNameFromList();
    EXPECT_EQ(std::string(first), items[0]);
    EXPECT_EQ(editor::listwindow::selectionProperty(window()), first) << "\"TestProp\" holds the same text";
    list::keyDown(window(), list::Key::down);
    const char* second = gui->getSelectedMIDIFileNameFromList();
    EXPECT_EQ(std::string(second), items[1]);
    EXPECT_EQ(std::string(first), items[0]) << "a pointer handed out before still reads its name";

    // Going over names already published, by keys and clicks, stores
    // nothing new and hands out the same pointers.
    const std::size_t stored = editor::SelectionStore::size();
    for (int i = 0; i < 50; ++i) {
        list::keyDown(window(), list::Key::up);
        EXPECT_EQ(gui->getSelectedMIDIFileNameFromList(), first);
        list::clickItem(window(), 1);
        EXPECT_EQ(gui->getSelectedMIDIFileNameFromList(), second);
        list::keyDown(window(), list::Key::other);  // the focus stays
        EXPECT_EQ(gui->getSelectedMIDIFileNameFromList(), second);
        list::clickItem(window(), -1);  // empty space: the focused item again
        EXPECT_EQ(gui->getSelectedMIDIFileNameFromList(), second);
    }
    EXPECT_EQ(editor::SelectionStore::size(), stored);

    // An item of 300 characters is published as its first 254; a text that
    // is not a MIDI file's name is published but the player gets "".
    const std::string longName = std::string(296, 'a') + ".mid";
    list::insertItem(window(), longName.c_str());
    list::clickItem(window(), 0);
    EXPECT_EQ(std::string(editor::listwindow::selectionProperty(window())), longName.substr(0, 254));
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
    EXPECT_EQ(gui->selectedFile, second);
}

TEST_F(PatternList, TheSelectionGoesWithTheWindow)
{
    open();
    shown();
    list::clickItem(window(), 0);
    const char* chosen = gui->getSelectedMIDIFileNameFromList();
    ASSERT_STRNE(chosen, "");
    const std::string name = chosen;

    // The host destroys its window first: the list's window goes with it,
    // and the close that follows ends the list's edit as usual.
    headless::destroyParentWindow(frame());
    EXPECT_EQ(window(), nullptr);
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
    gui->publishSelection("pop_1.mid");
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "") << "no window, no selection";
    gui->close();
    EXPECT_EQ(hostHeard(), std::vector<std::string>{"endEdit 44"});
    EXPECT_EQ(std::string(chosen), name) << "published texts outlive the list";

    // A new opening starts with nothing selected.
    open();
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
}
