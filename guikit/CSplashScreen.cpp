/*
 * Puts a picture up as the frame's modal view on a left press and takes it down on a press on that
 * picture. The button and the picture point at each other: shown leads to the picture, owner leads
 * back, and both links are cut before the button drops its reference. While the button lives, each
 * change of state goes through report.
 */
#include "guikit/CSplashScreen.h"

#include "guikit/CBitmap.h"
#include "guikit/CControlListener.h"
#include "guikit/CFrame.h"

#include <cstring>

namespace VSTGUI {

namespace {

// The picture while it is shown; a press on it takes it away.
class SplashPicture : public CView {
public:
    SplashPicture(const CRect& r, CSplashScreen* o, CBitmap* bitmap, const CPoint& from)
        : CView(r), owner(o), offset(from)
    {
        setBackground(bitmap);
    }
    void draw(CDrawContext* context) override
    {
        if (CBitmap* bitmap = getBackground())
            bitmap->draw(context, size, offset);
    }
    CMouseEventResult onMouseDown(CPoint&, const long& buttons) override
    {
        if ((buttons & kLButton) != 0 && owner != nullptr)
            owner->unSplash();  // may delete this picture: nothing of it is used after
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    void disown() { owner = nullptr; }

private:
    CSplashScreen* owner;
    CPoint offset;
};

}  // namespace

CSplashScreen::CSplashScreen(const CRect& r, CControlListener* l, long t, CBitmap* bitmap, CRect& display,
                             const CPoint& o)
    : CControl(r, l, t, bitmap), toDisplay(display), offset(o)
{
}

// A copy starts with no picture shown, whatever the state of the source, since shown belongs to
// one button alone.
CSplashScreen::CSplashScreen(const CSplashScreen& o) : CControl(o), toDisplay(o.toDisplay), offset(o.offset) {}

// Takes down a picture still up, but reports nothing to the listener. disown comes first so a
// picture kept alive elsewhere can't call back into a dead button.
CSplashScreen::~CSplashScreen()
{
    if (shown != nullptr) {
        static_cast<SplashPicture*>(shown)->disown();
        CView* picture = shown;
        shown = nullptr;
        if (CFrame* frame = getFrame())
            if (frame->getModalView() == picture)
                frame->setModalView(nullptr);
        picture->forget();
    }
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const long& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (frame == nullptr || shown != nullptr || getBackground() == nullptr)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    auto* picture = new SplashPicture(toDisplay, this, getBackground(), offset);
    // On refusal, forget drops the reference made here, and shown stays null so a later click can
    // try again.
    if (!frame->setModalView(picture)) {
        picture->forget();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    shown = picture;
    report(vmax);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::unSplash()
{
    CView* picture = shown;
    if (picture == nullptr)
        return;
    // Cleared first, so a nested call to unSplash returns at once and the picture isn't released
    // twice.
    shown = nullptr;
    static_cast<SplashPicture*>(picture)->disown();
    if (CFrame* frame = getFrame())
        if (frame->getModalView() == picture)
            frame->setModalView(nullptr);
    picture->forget();
    report(vmin);
}

void CSplashScreen::report(float newValue)
{
    value = newValue;
    if (listener == nullptr)
        return;
    beginEdit();
    listener->valueChanged(this);
    endEdit();
}

bool CSplashScreen::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CSplashScreen") == 0) || CControl::isTypeOf(name);
}

CView* CSplashScreen::newCopy() const
{
    return new CSplashScreen(*this);
}

}  // namespace VSTGUI
