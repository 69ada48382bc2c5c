// The drag box on the headless backend: the file-list block a drop target
// receives, the presses that start a drag and what the host hears of them,
// a block that cannot be made, and the web-link label.

#include "editor/HeadlessEditor.h"

#include "editor/CCustomTextLabel.h"
#include "editor/CCustomTextLabel2.h"
#include "editor/DropFilesBlock.h"
#include "editor/Shell.h"
#include "editor/headless/ShellTesting.h"

#include <cstring>
#include <string>
#include <vector>

using namespace VSTGUI;
using namespace editortest;
namespace shell = editor::headless;

namespace {

// Puts the lowest byte first, so the bytes 20, 0, 0, 0 read as 20 whatever the byte order of the
// machine that runs the test. The caller must leave four bytes from at onwards; nothing is checked
// here.
uint32_t word(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Asks for the size first and then writes into exactly that many bytes, both with the same path.
// The 0xEE filling makes a byte the writer left out show up as non-zero, so the checks for zero
// fields and end marks can fail.
std::vector<uint8_t> blockOf(const char* path)
{
    std::vector<uint8_t> b(editor::dropFilesBlockSize(path), 0xEE);
    editor::writeDropFilesBlock(b.data(), path);
    return b;
}

// The shell's records are shared by the tests, and the checks count them from zero, so they are
// cleared on both sides of each test. The base fixture is set up first and torn down last.
class DragBox : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        shell::clearShell();
    }
    void TearDown() override
    {
        shell::clearShell();
        EditorFixture::TearDown();
    }
    // The drag loop takes the release itself: the frame never sees it.
    void pressDragBox() { headless::press(frame(), centre(gui->dragLabel), kLButton); }
    // What one press on the drag box leaves in the host's log; 107 is the box's tag.
    const std::vector<std::string> kEdit{"beginEdit 107", "endEdit 107"};
};

}  // namespace

// A block is a 20-byte header, the name and two zeros: the ten characters of the first path give
// 20 + 10 + 2 = 32 bytes, an empty path 22.
TEST(DropFilesBlock, TheHeaderThePathAndTwoZeros)
{
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"ten characters", "C:\\a\\b.mid"},
        {"empty: a list of no files", ""},
        {"the longest path the drag box holds", std::string(2111, 'p')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> b = blockOf(c.path.c_str());
        const std::size_t n = c.path.size();
        ASSERT_EQ(b.size(), n + 22);
        // The offset from the start of the block to the names, which is the size of the header:
        // five 32-bit words.
        EXPECT_EQ(word(b, 0), 20u) << "pFiles";
        EXPECT_EQ(word(b, 4), 0u) << "pt.x";
        EXPECT_EQ(word(b, 8), 0u) << "pt.y";
        EXPECT_EQ(word(b, 12), 1u) << "fNC";
        EXPECT_EQ(word(b, 16), 0u) << "fWide: 8-bit names";
        EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 20 + long(n)), c.path);
        EXPECT_EQ(b[20 + n], 0) << "end of the name";
        EXPECT_EQ(b[21 + n], 0) << "end of the list";
    }
    EXPECT_EQ(blockOf("C:\\a\\b.mid").size(), 32u);
    // A null path is measured like an empty one.
    EXPECT_EQ(editor::dropFilesBlockSize(nullptr), 22u);
}

TEST_F(DragBox, APressDragsThePathTheRiffPlayerSentForCopying)
{
    open();
    const std::string path = "C:\\Riffs\\riff_patterns\\rock_1.mid";
    // The path comes from another thread than the press, as it does when the riff player sends it.
    onOtherThread([&] { gui->setDragFile(path.c_str()); });
    pressDragBox();
    ASSERT_EQ(shell::fileDrags().size(), 1u);
    const shell::FileDragRecord& drag = shell::fileDrags().back();
    EXPECT_EQ(drag.block, blockOf(path.c_str()));
    EXPECT_EQ(drag.offeredEffects, 1u) << "copy only: a move would take the file out of the library";
    EXPECT_EQ(hostHeard(), kEdit);
    EXPECT_FALSE(headless::isCaptured(frame())) << "the drag loop took the mouse";

    // Two drags in a row both run, each with its edit; a path of 3000
    // characters is offered as its first 2111.
    const std::string longPath(3000, 'q');
    onOtherThread([&] { gui->setDragFile(longPath.c_str()); });
    pressDragBox();
    pressDragBox();
    ASSERT_EQ(shell::fileDrags().size(), 3u);
    // Index 0 is still the drag of the short path. The cut path of 2111 characters makes a block
    // of 2111 + 22 = 2133 bytes.
    EXPECT_EQ(shell::fileDrags()[1].block, blockOf(longPath.substr(0, 2111).c_str()));
    // A drag does not use up the path: the second press offers the same block without a new
    // setDragFile.
    EXPECT_EQ(shell::fileDrags()[2].block, shell::fileDrags()[1].block);
    // Holds just the two later presses, because hostHeard empties the log and the check above has
    // already taken the first pair.
    EXPECT_EQ(hostHeard(), (std::vector<std::string>{"beginEdit 107", "endEdit 107", "beginEdit 107", "endEdit 107"}));
}

TEST_F(DragBox, EveryPressThatStartsADragIsHeardEvenWithNothingToOffer)
{
    open();
    // Nothing loaded yet: a list of no files, and the drag still runs.
    pressDragBox();
    // Read again below, where the number of drags tells whether the loop ran: 1 here, still 1
    // after the failed block, 2 after the cancelled drag.
    ASSERT_EQ(shell::fileDrags().size(), 1u);
    EXPECT_EQ(shell::fileDrags().back().block.size(), 22u);
    EXPECT_EQ(hostHeard(), kEdit);

    // No memory for the block: the drag is skipped, the edit still begins
    // and ends.
    gui->setDragFile("C:\\x.mid");
    shell::failNextBlock();
    pressDragBox();
    EXPECT_EQ(shell::fileDrags().size(), 1u);
    EXPECT_EQ(hostHeard(), kEdit);

    // Escape: the drag is cancelled, the host hears of the press all the same.
    shell::cancelNextDrag();
    // The failure above was good for one block, so this press makes its block again and the drag
    // is recorded although it ends cancelled.
    pressDragBox();
    ASSERT_EQ(shell::fileDrags().size(), 2u);
    EXPECT_TRUE(shell::fileDrags().back().cancelled);
    EXPECT_EQ(hostHeard(), kEdit);
}

// Calls the control directly, not through the frame, to compare the result of each press. The
// expected result also decides whether a drag and an edit are expected.
TEST_F(DragBox, OnlyALeftPressStartsADrag)
{
    open();
    CCustomTextLabel* box = gui->dragLabel;
    CPoint where = centre(box);
    struct Case {
        const char* what;
        long style;
        long buttons;
        bool focused;
        CMouseEventResult result;
    };
    const Case cases[] = {
        {"right button", 0, kRButton, false, kMouseEventNotHandled},
        {"left while it has the focus", 0, kLButton, true, kMouseEventNotHandled},
        {"plain press, double-click style", kDoubleClickStyle, kLButton, false, kMouseEventNotHandled},
        {"double-click, double-click style", kDoubleClickStyle, kLButton | kDoubleClick, false,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {"left", 0, kLButton, false, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The drags pile up over the rows, so each row is measured against the count before it.
        const std::size_t drags = shell::fileDrags().size();
        box->setStyle(c.style);
        // Set or cleared for each row, so no focus is left from the row before. The first row
        // takes it from the list, which had it since the opening, and expects an empty log: losing
        // the focus must not end the list's edit.
        frame()->setFocusView(c.focused ? box : nullptr);
        EXPECT_EQ(box->onMouseDown(where, c.buttons), c.result);
        const bool dragged = c.result != kMouseEventNotHandled;
        EXPECT_EQ(shell::fileDrags().size(), drags + (dragged ? 1 : 0));
        EXPECT_EQ(hostHeard(), dragged ? kEdit : std::vector<std::string>{});
    }
    EXPECT_EQ(box->onMouseUp(where, kLButton), kMouseEventHandled);
    // The type chain passes through CParamDisplay but not CTextLabel, so a search for text labels
    // by type does not find the drag box.
    EXPECT_TRUE(box->isTypeOf("CCustomTextLabel"));
    EXPECT_TRUE(box->isTypeOf("CParamDisplay"));
    EXPECT_FALSE(box->isTypeOf("CTextLabel"));
}

TEST_F(DragBox, TheLabelsKeepTextsOfTheirOwn)
{
    open();
    CCustomTextLabel* box = gui->dragLabel;
    EXPECT_STREQ(box->getText(), "DRAG - BOX");
    // Cleared first, so that the flag read below can come only from setText.
    box->setDirty(false);
    box->setText("DRAG - BOX");
    EXPECT_FALSE(box->isDirty()) << "an equal text changes nothing";
    // Null stays null instead of becoming an empty string, and counts as a change.
    box->setText(nullptr);
    EXPECT_EQ(box->getText(), nullptr);
    EXPECT_TRUE(box->isDirty());

    // A copy takes the text and starts with an empty path.
    gui->setDragFile("C:\\a.mid");
    gui->getDragFile();
    box->setText("copied");
    CView* copy = box->newCopy();
    auto* c = static_cast<CCustomTextLabel*>(copy);
    EXPECT_STREQ(c->getText(), "copied");
    // A path was set before the copy was made, so an empty one here means it was not carried over.
    EXPECT_STREQ(c->dragFile, "");
    copy->forget();

    // The web link: the maker's page, on a left press only.
    CCustomTextLabel2 link(CRect(0, 0, 50, 20), "web", nullptr, 0);
    // This label lives on the stack, without a listener or a frame, so it needs no forget; the
    // copy made from it below does.
    EXPECT_STREQ(link.getText(), "web");
    CPoint where(5, 5);
    EXPECT_EQ(link.onMouseDown(where, kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(shell::webPagesOpened().empty());
    EXPECT_EQ(link.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // Comparing the whole list also shows that the page was opened once and not by the right
    // press.
    EXPECT_EQ(shell::webPagesOpened(), std::vector<std::string>{CCustomTextLabel2::kWebPage});
    EXPECT_EQ(link.onMouseUp(where, kLButton), kMouseEventHandled);
    EXPECT_TRUE(link.isTypeOf("CCustomTextLabel2"));
    EXPECT_FALSE(link.isTypeOf("CCustomTextLabel"));
    CView* linkCopy = link.newCopy();
    EXPECT_STREQ(static_cast<CCustomTextLabel2*>(linkCopy)->getText(), "web");
    linkCopy->forget();
}
