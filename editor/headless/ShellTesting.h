#pragma once
// The test side of the headless shell: the file drags the editor started
// (the block the drop target would receive and the effects offered), a
// block that cannot be made, a drag the user cancels, and the web pages
// opened.

#include <cstdint>
#include <string>
#include <vector>

namespace editor::headless {

struct FileDragRecord {
    std::vector<uint8_t> block;  // the whole file-list block
    uint32_t offeredEffects = 0;
    bool cancelled = false;
};

// The drags run so far (the last one at the back); emptied by clearShell.
const std::vector<FileDragRecord>& fileDrags();
// The next drag finds no memory for its block and is skipped.
void failNextBlock();
// The user cancels the next drag (Escape).
void cancelNextDrag();
const std::vector<std::string>& webPagesOpened();
void clearShell();

}  // namespace editor::headless
