/*
 * Turns drags, wheel turns and keys into a value and draws it as a handle bitmap, or as a line
 * with a shadow, at the matching angle. Angles are in degrees, counter-clockwise from the right;
 * value 0 lies at kStartAngle and rising values run clockwise over kRangeAngle. onMouseDown picks
 * the drag mode, and the relative modes measure each move from lastPoint, which the previous event
 * left behind.
 */
#include "guikit/CKnob.h"

#include "guikit/CBitmap.h"
#include "guikit/CDrawContext.h"
#include "guikit/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Into (-180, 180].
double wrapDegrees(double d)
{
    // Needed where angleOf jumps between 180 and -180: a drag from 179 to -179 differs by 358,
    // which becomes -2, the small turn really made.
    while (d > 180.0)
        d -= 360.0;
    while (d <= -180.0)
        d += 360.0;
    return d;
}

}  // namespace

CKnob::CKnob(const CRect& r, CControlListener* l, long t, CBitmap* background, CBitmap* handleBitmap,
             const CPoint& o)
    : CControl(r, l, t, background), offset(o)
{
    setHandleBitmap(handleBitmap);
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    if (handle.set(bitmap))
        setDirty(true);
}

void CKnob::setColorHandle(const CColor& c)
{
    colorHandle = c;
    setDirty(true);
}

void CKnob::setColorShadowHandle(const CColor& c)
{
    colorShadowHandle = c;
    setDirty(true);
}

void CKnob::setInsetValue(int i)
{
    inset = i;
    setDirty(true);
}

CPoint CKnob::handlePosition(float normalized) const
{
    const double w = size.getWidth(), h = size.getHeight();
    const double cx = size.left + w / 2.0, cy = size.top + h / 2.0;
    const int hw = handle.get() != nullptr ? handle.get()->getWidth() : 0;
    const int hh = handle.get() != nullptr ? handle.get()->getHeight() : 0;
    // Half the larger handle side is taken off to keep the bitmap inside the knob: a 40 by 40 knob
    // with an 8 by 8 handle and inset 2 gets radius 14.
    const double radius = std::min(w, h) / 2.0 - std::max(hw, hh) / 2.0 - inset;
    const double a = (kStartAngle - double(normalized) * kRangeAngle) * kPi / 180.0;
    const double hx = cx + radius * std::cos(a);
    // Screen y grows downwards, so the sine is subtracted; angleOf flips y in the same way.
    const double hy = cy - radius * std::sin(a);
    return CPoint(int(std::lround(hx - hw / 2.0)), int(std::lround(hy - hh / 2.0)));
}

double CKnob::angleOf(const CPoint& where) const
{
    const double cx = size.left + size.getWidth() / 2.0, cy = size.top + size.getHeight() / 2.0;
    return std::atan2(cy - where.y, where.x - cx) * 180.0 / kPi;
}

float CKnob::valueFromPoint(const CPoint& where) const
{
    double d = kStartAngle - angleOf(where);  // clockwise from the start
    while (d >= 360.0)
        d -= 360.0;
    while (d < 0.0)
        d += 360.0;
    // Past the range lies the gap between the two ends, split at its middle. If the range were 270
    // degrees, 300 would give 1 and 330 would give 0.
    if (d <= kRangeAngle)
        return float(d / kRangeAngle);
    // The gap at the bottom: the nearer end.
    return d < kRangeAngle + (360.0 - kRangeAngle) / 2.0 ? 1.0f : 0.0f;
}

void CKnob::draw(CDrawContext* context)
{
    if (CBitmap* background = getBackground())
        context->drawBitmap(*background, size, offset, getTransparency());
    const float v = getNormalizedValue();
    if (CBitmap* bitmap = handle.get()) {
        const CPoint p = handlePosition(v);
        bitmap->drawTransparent(context, CRect(p.x, p.y, p.x + bitmap->getWidth(), p.y + bitmap->getHeight()));
        return;
    }
    const double w = size.getWidth(), h = size.getHeight();
    const double cx = size.left + w / 2.0, cy = size.top + h / 2.0;
    const double radius = std::min(w, h) / 2.0 - inset;
    const double a = (kStartAngle - double(v) * kRangeAngle) * kPi / 180.0;
    const CPoint centre(int(std::lround(cx)), int(std::lround(cy)));
    const CPoint tip(int(std::lround(cx + radius * std::cos(a))), int(std::lround(cy - radius * std::sin(a))));
    // The shadow is drawn first, one pixel right and down, so that the pointer lies over it.
    context->setFrameColor(colorShadowHandle);
    context->drawLine(CPoint(centre.x + 1, centre.y + 1), CPoint(tip.x + 1, tip.y + 1));
    context->setFrameColor(colorHandle);
    context->drawLine(centre, tip);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const long& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    // Comes before beginGesture: when it takes the press, no drag is started here.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginGesture();
    // Read once per press, so a change of the setting during a drag takes effect with the next
    // one.
    dragMode = getFrame() != nullptr ? getFrame()->getKnobMode() : kLinearMode;
    lastPoint = where;
    // Only the circular mode moves the value on the press itself; the others wait for a movement.
    if (dragMode == kCircularMode)
        changeValue(vmin + valueFromPoint(where) * (vmax - vmin));
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!inGesture())
        return kMouseEventNotHandled;
    const float range = vmax - vmin;
    // The relative modes add to the current value, and a NaN would survive every addition, so they
    // start from the minimum instead.
    float start = value;
    if (std::isnan(start))
        start = vmin;
    switch (dragMode) {
    case kCircularMode:
        changeValue(vmin + valueFromPoint(where) * range);
        break;
    case kRelativCircularMode: {
        const double turned = wrapDegrees(angleOf(lastPoint) - angleOf(where));  // clockwise is up
        changeValue(start + float(turned / kRangeAngle) * range * fineFactor(buttons));
        break;
    }
    default: {
        // The mouse distance that covers the whole range. If it came to 200 pixels, a move of 50
        // up would add a quarter of the range, before fineFactor. A knob without height is skipped
        // to avoid dividing by zero.
        const float pixels = float(size.getHeight()) * kDragGearing;
        if (pixels > 0.0f)
            changeValue(start + float(lastPoint.y - where.y) / pixels * range * fineFactor(buttons));
        break;
    }
    }
    // Moved on in every mode, so each step counts only the latest movement and a change in
    // fineFactor does not rescale what was already dragged.
    lastPoint = where;
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const long&)
{
    endGesture();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, const float& distance, const long& buttons)
{
    return stepByWheel(distance, buttons);
}

long CKnob::onKeyDown(VstKeyCode& key)
{
    return stepByKey(key, false);
}

bool CKnob::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CKnob") == 0) || CControl::isTypeOf(name);
}

CView* CKnob::newCopy() const
{
    return new CKnob(*this);
}

}  // namespace VSTGUI
