// The shell without an OS: a drag writes its block as the Win32 one does
// and is recorded, dropped at once unless a test has said otherwise; a web
// page is only written down.

#include "editor/DropFilesBlock.h"
#include "editor/Shell.h"
#include "editor/headless/ShellTesting.h"
#include "guikit/headless/HeadlessTesting.h"

namespace editor {

namespace {

struct Shell {
    std::vector<headless::FileDragRecord> drags;
    std::vector<std::string> pages;
    bool failBlock = false;
    bool cancel = false;
};

Shell& shell()
{
    static Shell s;
    return s;
}

}  // namespace

DragOutcome dragFileOut(const char* path, VSTGUI::CFrame* frame)
{
    // The drag loop takes the mouse from the frame.
    VSTGUI::headless::loseCapture(frame);
    Shell& s = shell();
    if (s.failBlock) {
        s.failBlock = false;
        return DragOutcome::skipped;
    }
    headless::FileDragRecord record;
    record.block.resize(dropFilesBlockSize(path));
    writeDropFilesBlock(record.block.data(), path);
    record.offeredEffects = kOfferedDropEffects;
    record.cancelled = s.cancel;
    s.cancel = false;
    s.drags.push_back(record);
    VSTGUI::headless::loseCapture(frame);
    return record.cancelled ? DragOutcome::cancelled : DragOutcome::dropped;
}

void openWebPage(const char* address)
{
    shell().pages.push_back(address != nullptr ? address : "");
}

namespace headless {

const std::vector<FileDragRecord>& fileDrags()
{
    return shell().drags;
}

void failNextBlock()
{
    shell().failBlock = true;
}

void cancelNextDrag()
{
    shell().cancel = true;
}

const std::vector<std::string>& webPagesOpened()
{
    return shell().pages;
}

void clearShell()
{
    shell() = Shell();
}

}  // namespace headless
}  // namespace editor
