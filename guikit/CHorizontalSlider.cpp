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

CHorizontalSlider::CHorizontalSlider(const CHorizontalSlider& o)
    : CControl(o), handle(o.handle), minPos(o.minPos), maxPos(o.maxPos), offset(o.offset), style(o.style)
{
    if (handle != nullptr)
        handle->remember();
}

CHorizontalSlider::~CHorizontalSlider()
{
    if (handle != nullptr)
        handle->forget();
}

void CHorizontalSlider::setHandleBitmap(CBitmap* bitmap)
{
    if (bitmap == handle)
        return;
    if (bitmap != nullptr)
        bitmap->remember();
    if (handle != nullptr)
        handle->forget();
    handle = bitmap;
    setDirty(true);
}

CRect CHorizontalSlider::handleRect(float normalized) const
{
    const int w = handle != nullptr ? handle->getWidth() : 0;
    const int h = handle != nullptr ? handle->getHeight() : 0;
    const double travel = double(maxPos - minPos) * (reversed() ? 1.0 - normalized : normalized);
    const int left = int(minPos + std::lround(travel));
    const int top = size.top + (size.getHeight() - h) / 2;
    return CRect(left, top, left + w, top + h);
}

float CHorizontalSlider::valueAtHandleLeft(double x) const
{
    if (maxPos <= minPos)
        return 0.0f;
    double n = (x - double(minPos)) / double(maxPos - minPos);
    n = n < 0.0 ? 0.0 : n > 1.0 ? 1.0 : n;
    return float(reversed() ? 1.0 - n : n);
}

void CHorizontalSlider::draw(CDrawContext* context)
{
    if (CBitmap* background = getBackground()) {
        if (getTransparency())
            background->drawTransparent(context, size, offset);
        else
            background->draw(context, size, offset);
    }
    if (handle != nullptr)
        handle->drawTransparent(context, handleRect(getNormalizedValue()));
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
    if (where.x >= knob.left && where.x < knob.right) {
        grip = where.x - knob.left;
    } else {
        grip = w / 2.0;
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
            float start = std::isnan(value) ? vmin : value;
            const double step = (where.x - lastX) / span * kFineFactor * (reversed() ? -1.0 : 1.0);
            changeValue(start + float(step) * range);
        }
        const float n = getNormalizedValue();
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
    stepValue(distance * wheelInc * (vmax - vmin) * fineFactor(buttons));
    return true;
}

long CHorizontalSlider::onKeyDown(VstKeyCode& key)
{
    float step = wheelInc * (vmax - vmin) * ((key.modifier & vstModifiers::shift) ? kFineFactor : 1.0f);
    if (reversed())
        step = -step;
    switch (key.virt) {
    case vstKeys::right:
    case vstKeys::up:
        stepValue(step);
        return 1;
    case vstKeys::left:
    case vstKeys::down:
        stepValue(-step);
        return 1;
    default:
        return -1;
    }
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
