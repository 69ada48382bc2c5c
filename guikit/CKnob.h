#pragma once
// A rotary knob: an optional background bitmap and a handle bitmap that
// travels on an arc of 270 degrees, from lower left (value 0) over the top
// to lower right (value 1). Without a handle bitmap it draws a line in the
// handle colour over one in the shadow colour.
//
// The mouse follows the host's knob mode (linear unless it says
// otherwise): in linear mode a vertical drag over the knob's height times
// kDragGearing covers the whole range, ten times finer with Shift. The
// wheel and the arrow keys move it by a step (finer with Shift); a
// control-click puts back the default value. Every gesture is one edit.

#include "guikit/BitmapHold.h"
#include "guikit/CColor.h"
#include "guikit/CControl.h"

namespace VSTGUI {

class CKnob : public CControl {
public:
    static constexpr double kStartAngle = 225.0;  // degrees, counter-clockwise from the right
    static constexpr double kRangeAngle = 270.0;  // clockwise
    static constexpr int kDefaultInset = 3;       // pixels between the handle's path and the edge
    static constexpr float kDragGearing = 4.0f;

    // offset: where the background's picture starts in its bitmap.
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset);
    CKnob(const CKnob& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    long onKeyDown(VstKeyCode& key) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    void setColorHandle(const CColor& c);
    const CColor& getColorHandle() const { return colorHandle; }
    void setColorShadowHandle(const CColor& c);
    const CColor& getColorShadowHandle() const { return colorShadowHandle; }
    void setHandleBitmap(CBitmap* bitmap);
    CBitmap* getHandleBitmap() const { return handle.get(); }
    void setInsetValue(int inset);
    int getInsetValue() const { return inset; }
    const CPoint& getOffset() const { return offset; }

    // Where the handle bitmap's top-left corner goes for a normalised value
    // (the knob's own coordinates, those of its size).
    CPoint handlePosition(float normalized) const;
    // The normalised value the handle takes when it points at where.
    float valueFromPoint(const CPoint& where) const;

private:
    double angleOf(const CPoint& where) const;

    BitmapHold handle;
    CPoint offset;
    CColor colorHandle = kWhiteCColor;
    CColor colorShadowHandle = kGreyCColor;
    int inset = kDefaultInset;
    long dragMode = kLinearMode;
    CPoint lastPoint;
};

}  // namespace VSTGUI
