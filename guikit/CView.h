#pragma once
// A rectangle of the editor window: draws itself, takes the mouse, the
// wheel and keys, and knows its parent view and its frame. A view's size is
// in its parent's coordinates; a mouse handler gets points in the same
// coordinates. GUI thread only.

#include "guikit/BitmapHold.h"
#include "guikit/CBaseObject.h"
#include "guikit/CRect.h"
#include "guikit/KitConstants.h"
#include "vst/VstAbi.h"

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;

    // Drawing. drawRect draws the view clipped to updateRect (in the
    // parent's coordinates) and marks it clean; draw paints the background.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool state = true) { dirty = state; }
    // Asks the frame to redraw the view's rectangle.
    virtual void invalid();

    // Mouse, wheel and keys. Mouse results are CMouseEventResult values.
    virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons);
    // The gesture that began with a handled press ends without its release
    // (capture lost, window gone, view removed).
    virtual void onMouseCancel() {}
    // distance in wheel notches, positive away from the user.
    virtual bool onWheel(const CPoint& where, const float& distance, const long& buttons);
    // 1 when the key was used, -1 when not.
    virtual long onKeyDown(VstKeyCode& key);
    virtual long onKeyUp(VstKeyCode& key);

    // Keyboard focus: the frame calls looseFocus on the view it leaves; a
    // view that wants focus makes use of takeFocus.
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    void setWantsFocus(bool state) { focusWanted = state; }
    bool wantsFocus() const { return focusWanted; }

    // Messages between views (kMsgCheckIfViewContainer, kMsgLooseFocus).
    virtual long notify(CView* sender, const char* message);
    virtual bool isTypeOf(const char* name) const;
    virtual CView* newCopy() const;

    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const { return parentFrame; }
    CRect& getViewSize(CRect& rect) const;
    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(CRect& rect, bool invalidate = true);
    virtual void parentSizeChanged() {}
    // The view's rectangle in the frame window's pixels.
    CRect getWindowRect() const;
    // A point of the frame window in the view's (parent's) coordinates.
    CPoint windowToLocal(const CPoint& windowPoint) const;

    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }
    void setVisible(bool state);
    bool isVisible() const { return visible; }
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background.get(); }

    // Tree links, kept by view containers.
    virtual void attached(CView* parent, CFrame* frame);
    virtual void removed();
    bool isAttached() const { return parentFrame != nullptr || parentView != nullptr; }

protected:
    CRect size;

private:
    CView* parentView = nullptr;
    CFrame* parentFrame = nullptr;
    BitmapHold background;
    bool mouseEnabled = true;
    bool transparent = false;
    bool visible = true;
    bool dirty = false;
    bool focusWanted = false;
};

}  // namespace VSTGUI
