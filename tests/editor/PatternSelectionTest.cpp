// What the pattern list hands the riff player: the published name (stored
// once per text, accepted when it looks like a MIDI file's, withdrawn with
// the list's window) and the drag box's path (whole, from the audio thread,
// for the opening it was sent to).

#include "editor/HeadlessEditor.h"

#include "editor/CCustomTextLabel.h"
#include "editor/DragPathHandover.h"
#include "editor/PatternNames.h"
#include "editor/SelectionStore.h"

#include <atomic>
#include <string>
#include <thread>

using namespace VSTGUI;
using namespace editortest;

namespace {

class PatternSelection : public EditorFixture {};

}  // namespace

TEST(PatternNames, EndingsAndTheSelectionsThePlayerTakes)
{
    struct Case {
        const char* s;
        const char* suffix;
        int ends;
    };
    const Case endings[] = {
        {"rock_1.mid", ".mid", 1}, {"rock_1.MID", ".mid", 0}, {"rock_1.mid", "", 1}, {"", "", 1},
        {"mid", ".mid", 0},        {".mid", ".mid", 1},       {nullptr, ".mid", 0}, {"a.mid", nullptr, 0},
    };
    for (const Case& c : endings) {
        SCOPED_TRACE(std::string(c.s ? c.s : "(null)") + " / " + (c.suffix ? c.suffix : "(null)"));
        EXPECT_EQ(str_ends_with(c.s, c.suffix), c.ends);
    }

    struct Taken {
        const char* text;
        bool accepted;
    };
    const Taken selections[] = {
        {"pop_1.mid", true}, {"POP_1.MID", true}, {"d", true},  {"D", true},          {"ix", true},
        {"Ix", true},        {"pop_1.mi", false}, {"xi", false}, {"pop_1.mp3", false}, {"", false},
        {"i", false},        {"pop_1.midi", false}, {"pop_1.wav", false}, {nullptr, false},
    };
    for (const Taken& t : selections) {
        SCOPED_TRACE(t.text ? t.text : "(null)");
        EXPECT_EQ(editor::looksLikePatternFile(t.text), t.accepted);
    }
}

TEST(SelectionStore, OneStoredCopyPerTextForTheLifeOfTheProcess)
{
    const std::string name = "store_" + std::to_string(reinterpret_cast<uintptr_t>(&name)) + ".mid";
    const std::size_t before = editor::SelectionStore::size();
    const char* first = editor::SelectionStore::keep(name.c_str());
    EXPECT_STREQ(first, name.c_str());
    EXPECT_NE(first, name.c_str());
    EXPECT_EQ(editor::SelectionStore::size(), before + 1);

    // The same text again, from another buffer: the same copy, nothing new.
    const std::string again = name;
    EXPECT_EQ(editor::SelectionStore::keep(again.c_str()), first);
    EXPECT_EQ(editor::SelectionStore::size(), before + 1);

    // Many other texts later, the first copy is where it was and unchanged.
    for (int i = 0; i < 2000; ++i)
        editor::SelectionStore::keep(("other_" + std::to_string(i) + name).c_str());
    EXPECT_EQ(editor::SelectionStore::keep(name.c_str()), first);
    EXPECT_STREQ(first, name.c_str());

    // A long text keeps its first 254 characters.
    const std::string longName(300, 'x');
    const char* cut = editor::SelectionStore::keep(longName.c_str());
    EXPECT_EQ(std::string(cut), longName.substr(0, 254));
    EXPECT_EQ(editor::SelectionStore::keep(longName.substr(0, 254).c_str()), cut);
    EXPECT_STREQ(editor::SelectionStore::keep(nullptr), "");
}

TEST_F(PatternSelection, ThePlayerReadsThePublishedNameWhileTheListHasAWindow)
{
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
    gui->publishSelection("pop_1.mid");  // no window yet: nothing
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");

    open();
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "") << "nothing clicked yet";
    gui->publishSelection("pop_1.mid");
    const char* pop = gui->getSelectedMIDIFileNameFromList();
    EXPECT_STREQ(pop, "pop_1.mid");
    EXPECT_EQ(gui->selectedFile, pop);

    // A name that does not look like a MIDI file's gives "" and leaves the
    // accepted one as it was; the pointer handed out before still reads it.
    gui->publishSelection("notes.mp3");
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
    EXPECT_EQ(gui->selectedFile, pop);
    gui->publishSelection("rock_2.mid");
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "rock_2.mid");
    EXPECT_STREQ(pop, "pop_1.mid");
    gui->publishSelection("pop_1.mid");
    EXPECT_EQ(gui->getSelectedMIDIFileNameFromList(), pop) << "the same text comes at the same address";

    // From the audio thread too, and never null.
    const char* seen = nullptr;
    onOtherThread([&] { seen = gui->getSelectedMIDIFileNameFromList(); });
    EXPECT_EQ(seen, pop);

    // The list's window goes with the editor: nothing is selected.
    gui->close();
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
    open();
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
    EXPECT_STREQ(pop, "pop_1.mid");
}

TEST(DragPathHandover, ThreeBuffersHandOverWholePaths)
{
    editor::DragPathHandover handover;
    uint32_t stamp = 99;
    EXPECT_STREQ(handover.latest(stamp), "");
    EXPECT_EQ(stamp, 0u);

    handover.write("C:\\a.mid", 3);
    handover.write("C:\\bb.mid", 3);
    EXPECT_STREQ(handover.latest(stamp), "C:\\bb.mid") << "the newest wins";
    EXPECT_EQ(stamp, 3u);
    EXPECT_STREQ(handover.latest(stamp), "C:\\bb.mid") << "and stays until a newer one";
    handover.write(nullptr, 5);
    EXPECT_STREQ(handover.latest(stamp), "");
    EXPECT_EQ(stamp, 5u);

    const std::string longPath(3000, 'p');
    handover.write(longPath.c_str(), 5);
    EXPECT_EQ(std::string(handover.latest(stamp)), longPath.substr(0, 2111));

    // A writer that never stops against a reader: every path read is one
    // that was written, never a mix of two (TSan sees the buffers' hand-over).
    std::atomic<bool> stop{false};
    const std::string a(1500, 'a'), b(700, 'b');
    std::thread writer([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i)
            handover.write((i & 1) ? a.c_str() : b.c_str(), 7);
    });
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string seen = handover.latest(stamp);
        torn += seen != a && seen != b && seen != longPath.substr(0, 2111);
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(PatternSelection, TheDragBoxOffersThePathSentToItsOpening)
{
    gui->setDragFile("C:\\before.mid");  // no opening yet: no drag box takes it
    EXPECT_EQ(gui->getDragFile(), nullptr);
    open();
    EXPECT_STREQ(gui->getDragFile(), "") << "a new drag box offers nothing yet";

    onOtherThread([&] { gui->setDragFile("C:\\riffs\\riff_patterns\\rock_1.mid"); });
    EXPECT_STREQ(gui->getDragFile(), "C:\\riffs\\riff_patterns\\rock_1.mid");
    const std::string longPath(3000, 'q');
    onOtherThread([&] { gui->setDragFile(longPath.c_str()); });
    EXPECT_EQ(std::string(gui->getDragFile()), longPath.substr(0, 2111));
    EXPECT_EQ(std::string(gui->dragLabel->dragFile), longPath.substr(0, 2111));

    // Sent while closed, or to the opening before: the next drag box is new.
    gui->close();
    onOtherThread([&] { gui->setDragFile("C:\\closed.mid"); });
    open();
    EXPECT_STREQ(gui->getDragFile(), "");
    onOtherThread([&] { gui->setDragFile("C:\\now.mid"); });
    EXPECT_STREQ(gui->getDragFile(), "C:\\now.mid");
}
