#pragma once
// A switch: its bitmap holds two frames stacked, the upper one shown for
// the minimum (off), the lower one for the maximum (on). A left click
// toggles it, as one edit: begin-edit, valueChanged, end-edit.

#include "guikit/CControl.h"

namespace VSTGUI {

class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style = 0);
    COnOffButton(const COnOffButton& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    long getStyle() const { return style; }
    // On only at the maximum; 0.7 shows off.
    bool isOn() const { return value == vmax; }

private:
    long style;
};

}  // namespace VSTGUI
