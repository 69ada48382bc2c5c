/*
 * Lets the user drag a file out of the label: an accepted left press pulls the newest path from
 * the handover into dragFile, runs the drag, then reports an edit to the host. The handover is
 * read on demand, so dragFile can lag behind it until refreshDragFile runs. Without a path source,
 * dragFile keeps what setDragFile last put there.
 */
#include "editor/CCustomTextLabel.h"

#include "editor/DragPathHandover.h"
#include "editor/Shell.h"
#include "guikit/CFrame.h"
#include "guikit/FrameWindow.h"

#include <cstring>

namespace VSTGUI {

CCustomTextLabel::CCustomTextLabel(const CRect& r, const char* t, CBitmap* bitmap, long s)
    : COwnTextLabel(r, t, bitmap, s)
{
}

CCustomTextLabel::CCustomTextLabel(const CCustomTextLabel& other) : COwnTextLabel(other) {}

CMouseEventResult CCustomTextLabel::onMouseDown(CPoint&, const long& buttons)
{
    if (!takesPress(buttons))
        return kMouseEventNotHandled;
    // The path is read once, whole, before the drag loop; the riff player
    // may send the next one meanwhile without either side waiting.
    refreshDragFile();
    editor::dragFileOut(dragFile, getFrame());
    // Skipped, dropped or cancelled: the host hears of the press.
    beginEdit();
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CCustomTextLabel::onMouseUp(CPoint&, const long&)
{
    if (CFrame* frame = getFrame())
        if (frame->getPlatformWindow() != nullptr)
            frame->getPlatformWindow()->releaseMouse();
    return kMouseEventHandled;
}

bool CCustomTextLabel::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CCustomTextLabel") == 0) || COwnTextLabel::isTypeOf(name);
}

CView* CCustomTextLabel::newCopy() const
{
    return new CCustomTextLabel(*this);
}

void CCustomTextLabel::setDragFile(const char* path)
{
    if (path == nullptr)
        path = "";
    // strncpy writes no terminator when the path has 2111 characters or more, so the last byte is
    // set separately.
    std::strncpy(dragFile, path, kDragFileCapacity - 1);
    dragFile[kDragFileCapacity - 1] = 0;
}

void CCustomTextLabel::setPathSource(editor::DragPathHandover* source, uint32_t stamp)
{
    pathSource = source;
    pathStamp = stamp;
}

void CCustomTextLabel::refreshDragFile()
{
    if (pathSource == nullptr)
        return;
    uint32_t stamp = 0;
    const char* path = pathSource->latest(stamp);
    // A handover not yet written to gives stamp 0, which must not count as a match. A path stamped
    // 3 leaves a label with stamp 4 unchanged.
    if (stamp == pathStamp && pathStamp != 0)
        setDragFile(path);
}

}  // namespace VSTGUI
