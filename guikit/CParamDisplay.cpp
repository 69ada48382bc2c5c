/*
 * Paints a value or a given string in a box of background, frame and text. Setters store a look
 * and mark the view dirty; draw formats the value and hands it to drawText, which subclasses can
 * call with a text of their own. The style bits are tested at draw time.
 */
#include "guikit/CParamDisplay.h"

#include "guikit/CBitmap.h"
#include "guikit/CDrawContext.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace VSTGUI {

CParamDisplay::CParamDisplay(const CRect& r, CBitmap* bitmap, long s) : CControl(r, nullptr, 0, bitmap), style(s) {}

void CParamDisplay::setFont(const CFontDesc& f)
{
    font = f;
    setDirty(true);
}

void CParamDisplay::setFontColor(const CColor& c)
{
    fontColor = c;
    setDirty(true);
}

void CParamDisplay::setBackColor(const CColor& c)
{
    backColor = c;
    setDirty(true);
}

void CParamDisplay::setFrameColor(const CColor& c)
{
    frameColor = c;
    setDirty(true);
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign a)
{
    horiAlign = a;
    setDirty(true);
}

void CParamDisplay::setStyle(long s)
{
    style = s;
    setDirty(true);
}

void CParamDisplay::draw(CDrawContext* context)
{
    char text[32];
    // Infinity and NaN give an empty text, so only background and frame appear; snprintf cuts a
    // very large number to the 31 characters that fit.
    if (std::isfinite(value))
        std::snprintf(text, sizeof text, "%.2f", double(value));
    else
        text[0] = 0;
    drawText(context, text);
}

void CParamDisplay::drawText(CDrawContext* context, const char* string, CBitmap* newBack)
{
    if (style & kNoDrawStyle)
        return;
    // Transparency skips newBack too, not just the view's own background; the frame and text are
    // still drawn.
    if (!getTransparency()) {
        CBitmap* back = newBack != nullptr ? newBack : getBackground();
        if (back != nullptr) {
            back->draw(context, size);
        } else {
            context->setFillColor(backColor);
            context->fillRect(size);
        }
    }
    if (!(style & kNoFrame)) {
        context->setFrameColor(frameColor);
        context->frameRect(size);
    }
    if (!(style & kNoTextStyle) && string != nullptr && *string != 0) {
        context->setFont(font);
        context->setFontColor(fontColor);
        context->drawString(string, size, horiAlign);
    }
}

bool CParamDisplay::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CParamDisplay") == 0) || CControl::isTypeOf(name);
}

CView* CParamDisplay::newCopy() const
{
    return new CParamDisplay(*this);
}

}  // namespace VSTGUI
