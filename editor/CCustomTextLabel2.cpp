#include "editor/CCustomTextLabel2.h"

#include "editor/LabelHelpers.h"
#include "editor/Shell.h"
#include "guikit/CFrame.h"

#include <cstring>

namespace VSTGUI {

const char* const CCustomTextLabel2::kWebPage = "https://valdrecht-software.example/zendrasil";

CCustomTextLabel2::CCustomTextLabel2(const CRect& r, const char* t, CBitmap* bitmap, long s)
    : CParamDisplay(r, bitmap, s)
{
    setText(t);
}

CCustomTextLabel2::CCustomTextLabel2(const CCustomTextLabel2& other) : CParamDisplay(other)
{
    setText(other.getText());
}

CCustomTextLabel2::~CCustomTextLabel2()
{
    freeText();
}

void CCustomTextLabel2::draw(CDrawContext* context)
{
    drawText(context, text);
    setDirty(false);
}

CMouseEventResult CCustomTextLabel2::onMouseDown(CPoint&, const long& buttons)
{
    if (!editor::labelTakesPress(*this, buttons))
        return kMouseEventNotHandled;
    editor::openWebPage(kWebPage);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CCustomTextLabel2::onMouseUp(CPoint&, const long&)
{
    return kMouseEventHandled;
}

bool CCustomTextLabel2::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CCustomTextLabel2") == 0) || CParamDisplay::isTypeOf(name);
}

CView* CCustomTextLabel2::newCopy() const
{
    return new CCustomTextLabel2(*this);
}

void CCustomTextLabel2::setText(const char* t)
{
    if (editor::replaceLabelText(text, t))
        setDirty(true);
}

void CCustomTextLabel2::freeText()
{
    editor::freeLabelText(text);
}

}  // namespace VSTGUI
