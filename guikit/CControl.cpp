/*
 * Turns gestures, wheel notches and keys into bounded value changes inside edits. Single steps go
 * through stepValue, which puts beginEdit and endEdit around changeValue; longer gestures use
 * beginGesture and endGesture. The value drawn last is kept beside the current one, so storing a
 * different value is enough to make the control dirty.
 */
#include "guikit/CControl.h"

#include "guikit/CControlListener.h"
#include "guikit/CFrame.h"

#include <cmath>
#include <cstring>

namespace VSTGUI {

namespace {

bool sameBits(float a, float b)
{
    // Comparing bits lets a NaN equal itself; with == a NaN value would leave the control dirty
    // after every redraw.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

CControl::CControl(const CRect& r, CControlListener* l, long t, CBitmap* bitmap) : CView(r), listener(l), tag(t)
{
    if (bitmap != nullptr)
        setBackground(bitmap);
    setDirty(false);
}

CControl::CControl(const CControl& o)
    : CView(o), listener(o.listener), tag(o.tag), value(o.value), vmin(o.vmin), vmax(o.vmax),
      defaultValue(o.defaultValue), wheelInc(o.wheelInc), lastDrawnValue(o.value)
{
}

CControl::~CControl()
{
    // A gesture still running when the control goes ends its edit while
    // the frame can still pass it on.
    if (gesture && getFrame() != nullptr)
        endGesture();
}

float CControl::getNormalizedValue() const
{
    if (!(vmax > vmin) || std::isnan(value))
        return 0.0f;
    const float n = (value - vmin) / (vmax - vmin);
    return n < 0.0f ? 0.0f : n > 1.0f ? 1.0f : n;
}

void CControl::bounceValue()
{
    if (std::isnan(value) || value < vmin)
        value = vmin;
    else if (value > vmax)
        value = vmax;
}

void CControl::beginEdit()
{
    ++editDepth;
    if (listener != nullptr)
        listener->controlBeginEdit(this);
    if (CFrame* frame = getFrame()) {
        frame->setFocusView(this);
        frame->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    if (editDepth == 0)
        return;
    --editDepth;
    if (CFrame* frame = getFrame())
        frame->endEdit(tag);
    if (listener != nullptr)
        listener->controlEndEdit(this);
}

bool CControl::checkDefaultValue(long buttons)
{
    if ((buttons & kLButton) == 0 || (buttons & kControl) == 0)
        return false;
    beginEdit();
    value = defaultValue;
    if (listener != nullptr)
        listener->valueChanged(this);
    endEdit();
    return true;
}

bool CControl::isDirty() const
{
    return CView::isDirty() || !sameBits(value, lastDrawnValue);
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    // Clearing the flag also takes the current value as drawn, or isDirty would stay true through
    // the difference.
    if (!state)
        lastDrawnValue = value;
}

void CControl::onMouseCancel()
{
    endGesture();
}

bool CControl::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CControl") == 0) || CView::isTypeOf(name);
}

void CControl::beginGesture()
{
    // A repeated start must not raise editDepth again, because endGesture ends just one edit.
    if (gesture)
        return;
    gesture = true;
    beginEdit();
}

void CControl::endGesture()
{
    if (!gesture)
        return;
    gesture = false;
    endEdit();
}

void CControl::changeValue(float v)
{
    const float before = value;
    value = v;
    bounceValue();
    // Compared after bounding, so a push against the end is silent: at 1.0 with vmax 1.0, a step
    // to 1.05 comes back to 1.0 and is not reported.
    if (!sameBits(before, value) && listener != nullptr)
        listener->valueChanged(this);
}

void CControl::stepValue(float delta)
{
    beginEdit();
    float start = value;
    // From a NaN the sum would be NaN too, and bounceValue would make it vmin, losing the step.
    if (std::isnan(start))
        start = vmin;
    changeValue(start + delta);
    endEdit();
}

bool CControl::stepByWheel(float notches, long buttons)
{
    // With range 0 to 1 and wheelInc 0.05, two notches move 0.1, or 0.01 with Shift.
    stepValue(notches * wheelInc * (vmax - vmin) * fineFactor(buttons));
    return true;
}

long CControl::stepByKey(const VstKeyCode& key, bool reversed)
{
    float step = wheelInc * (vmax - vmin) * ((key.modifier & vstModifiers::shift) ? kFineFactor : 1.0f);
    if (reversed)
        step = -step;
    switch (key.virt) {
    case vstKeys::up:
    case vstKeys::right:
        stepValue(step);
        return 1;
    case vstKeys::down:
    case vstKeys::left:
        stepValue(-step);
        return 1;
    case vstKeys::home:
        // A whole range down relies on changeValue to bound it: 0.3 in 0 to 1 gives -0.7, then 0.
        stepValue(vmin - vmax);
        return 1;
    case vstKeys::end:
        stepValue(vmax - vmin);
        return 1;
    default:
        return -1;
    }
}

}  // namespace VSTGUI
