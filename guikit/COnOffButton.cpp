/*
 * Switches a control between its minimum and maximum and draws the matching half of its bitmap. A
 * left press flips the value and the listener hears of it inside one edit; no move or release is
 * needed.
 */
#include "guikit/COnOffButton.h"

#include "guikit/CBitmap.h"
#include "guikit/CControlListener.h"
#include "guikit/CDrawContext.h"

#include <cstring>

namespace VSTGUI {

COnOffButton::COnOffButton(const CRect& r, CControlListener* l, long t, CBitmap* bitmap, long s)
    : CControl(r, l, t, bitmap), style(s)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    CBitmap* bitmap = getBackground();
    if (bitmap == nullptr)
        return;
    // With a bitmap 40 pixels high, the off frame starts at row 0 and the on frame at row 20.
    const CPoint source(0, isOn() ? bitmap->getHeight() / 2 : 0);
    context->drawBitmap(*bitmap, size, source, getTransparency());
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const long& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    beginEdit();
    value = isOn() ? vmin : vmax;
    if (listener != nullptr)
        listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "COnOffButton") == 0) || CControl::isTypeOf(name);
}

CView* COnOffButton::newCopy() const
{
    return new COnOffButton(*this);
}

}  // namespace VSTGUI
