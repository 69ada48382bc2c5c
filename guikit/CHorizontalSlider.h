#pragma once
// A horizontal slider: a handle bitmap whose left edge travels from the
// minimum to the maximum handle position (frame coordinates, like the
// slider's rectangle), centred vertically in the rectangle, over an
// optional background. With kLeft value 0 sits at the minimum position,
// with kRight at the maximum.
//
// The handle follows the mouse along the track: a press on the track
// moves the handle's middle there, a press on the handle keeps the grip;
// Shift makes the drag ten times finer. Wheel and arrow keys step it, a
// control-click puts back the default value. Every gesture is one edit.

#include "guikit/BitmapHold.h"
#include "guikit/CControl.h"

namespace VSTGUI {

enum CSliderStyle : long {
    kRight = 1 << 2,
    kLeft = 1 << 3,
};

class CHorizontalSlider : public CControl {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos,
                      CBitmap* handle, CBitmap* background, const CPoint& offset, long style = kLeft);
    CHorizontalSlider(const CHorizontalSlider& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    long onKeyDown(VstKeyCode& key) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    long getMinPos() const { return minPos; }
    long getMaxPos() const { return maxPos; }
    long getStyle() const { return style; }
    const CPoint& getOffset() const { return offset; }
    CBitmap* getHandleBitmap() const { return handle.get(); }
    void setHandleBitmap(CBitmap* bitmap);

    // The handle's rectangle for a normalised value.
    CRect handleRect(float normalized) const;

private:
    // The normalised value that puts the handle's left edge at x.
    float valueAtHandleLeft(double x) const;
    bool reversed() const { return (style & kRight) != 0 && (style & kLeft) == 0; }

    BitmapHold handle;
    long minPos;
    long maxPos;
    CPoint offset;
    long style;
    double grip = 0.0;  // mouse x minus the handle's left edge
    int lastX = 0;
};

}  // namespace VSTGUI
