/*
 * Turns mouse, wheel and key input into a value and shows it as the position of a handle bitmap.
 * handleRect maps a normalised value to the handle's place and valueAtHandleLeft maps a left edge
 * back to a value; both mirror the track when reversed() holds. A drag begins in onMouseDown and
 * ends in onMouseUp, with grip and lastX carrying its state from one move to the next.
 */
#include "guikit/CHorizontalSlider.h"

#include "guikit/CBitmap.h"
#include "guikit/CDrawContext.h"

#include <cmath>
#include <cstring>

namespace VSTGUI {

CHorizontalSlider::CHorizontalSlider(const CRect& r, CControlListener* l, long t, long minP, long maxP,
                                     CBitmap* handleBitmap, CBitmap* background, const CPoint& o, long s)
    : CControl(r, l, t, background), minPos(minP), maxPos(maxP), offset(o), style(s)
{
    setHandleBitmap(handleBitmap);
}

void CHorizontalSlider::setHandleBitmap(CBitmap* bitmap)
{
    if (handle.set(bitmap))
        setDirty(true);
}

CRect CHorizontalSlider::handleRect(float normalized) const
{
    const int w = handle.get() != nullptr ? handle.get()->getWidth() : 0;
    const int h = handle.get() != nullptr ? handle.get()->getHeight() : 0;
    // With positions 10 to 110, value 0.25 puts the left edge at 35, or at 85 when reversed.
    const double travel = double(maxPos - minPos) * (reversed() ? 1.0 - normalized : normalized);
    const int left = int(minPos + std::lround(travel));
    const int top = size.top + (size.getHeight() - h) / 2;
    return CRect(left, top, left + w, top + h);
}

float CHorizontalSlider::valueAtHandleLeft(double x) const
{
    // A track without length has no position to read and would divide by zero below, so it gives
    // 0.
    if (maxPos <= minPos)
        return 0.0f;
    double n = (x - double(minPos)) / double(maxPos - minPos);
    n = n < 0.0 ? 0.0 : n > 1.0 ? 1.0 : n;
    return float(reversed() ? 1.0 - n : n);
}

void CHorizontalSlider::draw(CDrawContext* context)
{
    if (CBitmap* background = getBackground())
        context->drawBitmap(*background, size, offset, getTransparency());
    if (CBitmap* bitmap = handle.get())
        bitmap->drawTransparent(context, handleRect(getNormalizedValue()));
}

CMouseEventResult CHorizontalSlider::onMouseDown(CPoint& where, const long& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginGesture();
    const CRect knob = handleRect(getNormalizedValue());
    const int w = knob.getWidth();
    // Only x is compared, so a press above or below the handle still grips it. Without a bitmap
    // the width is 0 and every press jumps.
    if (where.x >= knob.left && where.x < knob.right) {
        grip = where.x - knob.left;
    } else {
        grip = w / 2.0;
        // With a handle 20 wide and positions 10 to 110, a press at 70 sets grip to 10 and the
        // left edge to 60, which is 0.5 of the range.
        changeValue(vmin + valueAtHandleLeft(where.x - grip) * (vmax - vmin));
    }
    lastX = where.x;
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSlider::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!inGesture())
        return kMouseEventNotHandled;
    const float range = vmax - vmin;
    if (buttons & kShift) {
        // Fine: a tenth of the movement, and the grip follows the handle.
        const double span = double(maxPos - minPos);
        if (span > 0.0) {
            // A NaN value would carry through the sum and never recover, so the drag starts from
            // the minimum.
            float start = std::isnan(value) ? vmin : value;
            const double step = (where.x - lastX) / span * kFineFactor * (reversed() ? -1.0 : 1.0);
            changeValue(start + float(step) * range);
        }
        const float n = getNormalizedValue();
        // Worked out from the value now in force, so that letting go of Shift in mid-drag
        // continues from here without a jump.
        grip = where.x - (minPos + double(maxPos - minPos) * (reversed() ? 1.0 - n : n));
    } else {
        changeValue(vmin + valueAtHandleLeft(where.x - grip) * range);
    }
    lastX = where.x;
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSlider::onMouseUp(CPoint&, const long&)
{
    endGesture();
    return kMouseEventHandled;
}

bool CHorizontalSlider::onWheel(const CPoint&, const float& distance, const long& buttons)
{
    return stepByWheel(distance, buttons);
}

long CHorizontalSlider::onKeyDown(VstKeyCode& key)
{
    // Right moves the handle right, whichever end value 0 is at.
    return stepByKey(key, reversed());
}

bool CHorizontalSlider::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CHorizontalSlider") == 0) || CControl::isTypeOf(name);
}

CView* CHorizontalSlider::newCopy() const
{
    return new CHorizontalSlider(*this);
}

}  // namespace VSTGUI
