#include "editor/CListView.h"

#include "editor/SelectionStore.h"

#include "guikit/CFrame.h"

#include <cstring>

namespace VSTGUI {

CListView::CListView(const CRect& r, CControlListener* l, long t, CBitmap* bitmap, long s) : CParamDisplay(r, bitmap, s)
{
    setListener(l);
    setTag(t);
    setWantsFocus(true);
}

CListView::CListView(const CListView& other) : CParamDisplay(other) {}

CListView::~CListView()
{
    // Nothing of the list's going reaches the editor's change handler.
    setListener(nullptr);
    CFrame* frame = getFrame();
    if (frame != nullptr && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    // The edit that began when the editor opened ends here, window or not,
    // so that the host always hears begin-edit 44 and end-edit 44 in pairs.
    endEdit();
    onWindowDestroyed();
    listFont = nullptr;
    // Whoever tracks focus hears that the list has gone.
    for (CView* v = getParentView() != nullptr ? getParentView() : frame; v != nullptr; v = v->getParentView())
        if (v->notify(this, kMsgLooseFocus) == 1)
            break;
    delete[] patternFolder;
    patternFolder = nullptr;
}

void CListView::draw(CDrawContext*)
{
    if (listWindow != nullptr)
        setDirty(false);
}

CMouseEventResult CListView::onMouseDown(CPoint&, const long& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (frame != nullptr && frame->getFocusView() == this)
        return kMouseEventNotHandled;
    if ((getStyle() & kDoubleClickStyle) != 0)
        return (buttons & kDoubleClick) != 0 ? kMouseDownEventHandledButDontNeedMovedOrUpEvents
                                             : kMouseEventNotHandled;
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CListView::takeFocus()
{
    // The native window comes with the list itself.
}

bool CListView::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CListView") == 0) || CParamDisplay::isTypeOf(name);
}

CView* CListView::newCopy() const
{
    return new CListView(*this);
}

void CListView::setText(const char* t)
{
    if (t == nullptr) {
        if (text[0] != 0) {
            text[0] = 0;
            setDirty(true);
        }
        return;
    }
    if (std::strcmp(t, text) == 0)
        return;
    std::strncpy(text, t, kTextCapacity - 1);
    text[kTextCapacity - 1] = 0;
    setDirty(true);
}

void CListView::getText(char* out) const
{
    if (out != nullptr)
        std::strcpy(out, text);
}

void CListView::setPatternFolder(char* folderText)
{
    delete[] patternFolder;
    patternFolder = folderText;
}

void CListView::onWindowDestroyed()
{
    listWindow = nullptr;
    if (selectionTarget != nullptr)
        selectionTarget->store(nullptr, std::memory_order_release);
}

void CListView::publishSelection(const char* t)
{
    const char* stored = editor::SelectionStore::keep(t);
    if (selectionTarget != nullptr)
        selectionTarget->store(stored, std::memory_order_release);
}

void CListView::markArmed()
{
    // The user-data word of the native window, once there is one.
}

}  // namespace VSTGUI
