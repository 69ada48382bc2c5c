#pragma once
// What the editor asks of the OS shell: a file dragged out of the editor,
// and a web page opened in the user's browser. Win32 in editor/win32,
// recorded for tests in editor/headless. GUI thread.

#include <cstdint>

namespace VSTGUI {
class CFrame;
}

namespace editor {

// A drop target may copy the pattern file, never move it: a move would
// take the file out of the musician's library (DROPEFFECT_COPY).
constexpr uint32_t kOfferedDropEffects = 1;

enum class DragOutcome {
    dropped,
    cancelled,
    skipped,  // the file list or the drag's objects could not be made
};

// Offers path as a list of one file (CF_HDROP, DropFilesBlock.h) in the
// OS's modal drag loop, from a press on a view of frame, and returns once
// the user has dropped it or cancelled. The frame's hold on the mouse is
// given up before the loop and again after it.
DragOutcome dragFileOut(const char* path, VSTGUI::CFrame* frame);

// Opens address in the user's web browser.
void openWebPage(const char* address);

}  // namespace editor
