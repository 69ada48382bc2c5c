#pragma once
// A button that shows a picture: a left click on it lays its bitmap as the
// frame's modal view over the display rectangle (the picture from offset
// on); a click on the shown picture takes it away. Only with a listener
// does anyone hear of it (value 1 while shown, 0 after, each change one
// edit); without one nothing reaches the plug-in or the host.

#include "guikit/CControl.h"

namespace VSTGUI {

class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                  CRect& toDisplay, const CPoint& offset);
    CSplashScreen(const CSplashScreen& other);
    ~CSplashScreen() override;

    // The button itself is part of the background art.
    void draw(CDrawContext*) override {}
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    bool isShown() const { return shown != nullptr; }
    void unSplash();
    const CRect& getDisplayRect() const { return toDisplay; }
    const CPoint& getOffset() const { return offset; }

private:
    void report(float newValue);

    CRect toDisplay;
    CPoint offset;
    CView* shown = nullptr;  // the modal picture while it is up
};

}  // namespace VSTGUI
