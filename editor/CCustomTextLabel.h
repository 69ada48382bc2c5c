#pragma once
// The "DRAG - BOX" under the pattern list (tag 107): a label with a text of
// its own and the path of the pattern the riff player loaded last. A left
// press drags that file out of the editor to any window that takes dropped
// files, the host's among them, offered for copying; after every press that
// starts a drag the host hears begin-edit and end-edit 107. GUI thread only.

#include "editor/COwnTextLabel.h"

#include <cstdint>

namespace editor {
class DragPathHandover;
}

namespace VSTGUI {

class CCustomTextLabel : public COwnTextLabel {
public:
    static constexpr int kDragFileCapacity = 2112;

    CCustomTextLabel(const CRect& size, const char* text, CBitmap* background, long style);
    // The copy takes the text, not the path.
    CCustomTextLabel(const CCustomTextLabel& other);

    // A left press drags dragFile out (3); 2 for any other press, for one
    // while the label has the focus, and with the double-click style for a
    // press that is no double-click.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // At most kDragFileCapacity - 1 characters of path.
    void setDragFile(const char* path);
    // Where the riff player's paths come from, and the stamp of the opening
    // this label belongs to: only paths sent to it reach dragFile.
    void setPathSource(editor::DragPathHandover* source, uint32_t stamp);
    // dragFile := the newest path sent to this label's opening, if any.
    void refreshDragFile();

    char dragFile[kDragFileCapacity] = {};

private:
    editor::DragPathHandover* pathSource = nullptr;
    uint32_t pathStamp = 0;
};

}  // namespace VSTGUI
