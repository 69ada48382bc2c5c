/*
 * Keeps a text and paints it through the base class's drawText in place of the formatted value.
 */
#include "guikit/CTextLabel.h"

#include <cstring>

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& r, const char* t, CBitmap* bitmap, long style) : CParamDisplay(r, bitmap, style)
{
    setText(t);
}

void CTextLabel::setText(const char* t)
{
    // Null is replaced before the comparison, because a std::string can't be compared with a null
    // pointer.
    if (t == nullptr)
        t = "";
    if (text == t)
        return;
    text = t;
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, text.c_str());
}

bool CTextLabel::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CTextLabel") == 0) || CParamDisplay::isTypeOf(name);
}

CView* CTextLabel::newCopy() const
{
    return new CTextLabel(*this);
}

}  // namespace VSTGUI
