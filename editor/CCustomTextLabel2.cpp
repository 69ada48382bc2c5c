/*
 * Opens one fixed web page when the inherited takesPress accepts a press, and reports other
 * presses as not handled.
 */
#include "editor/CCustomTextLabel2.h"

#include "editor/Shell.h"

#include <cstring>

namespace VSTGUI {

const char* const CCustomTextLabel2::kWebPage = "https://valdrecht-software.example/zendrasil";

CCustomTextLabel2::CCustomTextLabel2(const CRect& r, const char* t, CBitmap* bitmap, long s)
    : COwnTextLabel(r, t, bitmap, s)
{
}

CCustomTextLabel2::CCustomTextLabel2(const CCustomTextLabel2& other) : COwnTextLabel(other) {}

CMouseEventResult CCustomTextLabel2::onMouseDown(CPoint&, const long& buttons)
{
    if (!takesPress(buttons))
        return kMouseEventNotHandled;
    editor::openWebPage(kWebPage);
    // The click is complete on the press: this result asks for no move or up events, so onMouseUp
    // has no state to finish or undo.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CCustomTextLabel2::onMouseUp(CPoint&, const long&)
{
    return kMouseEventHandled;
}

bool CCustomTextLabel2::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CCustomTextLabel2") == 0) || COwnTextLabel::isTypeOf(name);
}

CView* CCustomTextLabel2::newCopy() const
{
    return new CCustomTextLabel2(*this);
}

}  // namespace VSTGUI
