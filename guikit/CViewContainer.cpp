/*
 * Holds child views, draws them clipped to its own area and routes mouse and wheel input to them,
 * topmost (last added) first. Points and clips are shifted by childOrigin on the way down. A child
 * that answers a press with kMouseEventHandled becomes mouseDownView and gets the moves and the
 * release until the gesture ends. Handlers may change the tree, so press and wheel dispatch walks
 * a copy of the list, rechecks with isChild and keeps the child alive with Hold.
 */
#include "guikit/CViewContainer.h"

#include "guikit/CBitmap.h"
#include "guikit/CControl.h"
#include "guikit/CControlListener.h"
#include "guikit/CDrawContext.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI {

namespace {

// Keeps a view alive across a call that may remove it.
class Hold {
public:
    explicit Hold(CView* v) : view(v) { view->remember(); }
    ~Hold() { view->forget(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    CView* view;
};

}  // namespace

CViewContainer::CViewContainer(const CRect& r, CFrame* frame, CBitmap* bitmap) : CView(r)
{
    // A container given its frame here has no parent but counts as attached, so another
    // container's addView refuses it.
    if (frame != nullptr)
        CView::attached(nullptr, frame);
    if (bitmap != nullptr)
        setBackground(bitmap);
}

// Children are duplicated through newCopy in the same order; one whose newCopy returns null is
// left out.
CViewContainer::CViewContainer(const CViewContainer& o) : CView(o), backgroundColor(o.backgroundColor)
{
    for (CView* child : o.children)
        if (CView* copy = child->newCopy())
            addView(copy);
}

CViewContainer::~CViewContainer()
{
    removeAll(true);
}

bool CViewContainer::addView(CView* view)
{
    if (view == nullptr || view == this || view->isAttached())
        return false;
    // Together with the reference a new view is born with, this makes the two that releaseChild
    // gives back.
    view->remember();
    children.push_back(view);
    // attached must come before invalid, which needs the parent chain and the frame to find the
    // window rectangle.
    view->attached(this, getFrame());
    view->invalid();
    return true;
}

void CViewContainer::releaseChild(CView* view, bool withForget)
{
    if (view == mouseDownView) {
        view->onMouseCancel();
        mouseDownView = nullptr;
    }
    if (!withForget) {
        view->removed();
        return;
    }
    // The container's two references; a view that only they keep dies
    // attached.
    const long mine = std::min(2L, view->getNbReference());
    // With a count of 3, someone else holds the view: removed cuts its links, then two forgets
    // leave 1. With 2 or fewer it dies here still attached, so its destructor can reach the frame,
    // as those of CView and CSplashScreen do.
    if (view->getNbReference() > mine)
        view->removed();
    for (long i = 0; i < mine; ++i)
        view->forget();
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end())
        return false;
    // Must run while the view is still linked; afterwards its window rectangle couldn't be worked
    // out.
    view->invalid();
    children.erase(it);
    releaseChild(view, withForget);
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    std::vector<CView*> gone;
    // The list is emptied first, so code run by a release finds no half-released children in it.
    gone.swap(children);
    for (CView* view : gone)
        releaseChild(view, withForget);
    return true;
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(long index) const
{
    return index >= 0 && index < long(children.size()) ? children[size_t(index)] : nullptr;
}

void CViewContainer::draw(CDrawContext* context)
{
    drawBackground(context);
    drawChildren(context);
}

void CViewContainer::drawBackground(CDrawContext* context)
{
    if (getTransparency())
        return;
    if (CBitmap* bitmap = getBackground()) {
        bitmap->draw(context, size);
        return;
    }
    context->setFillColor(backgroundColor);
    context->fillRect(size);
}

void CViewContainer::drawChildren(CDrawContext* context)
{
    const CPoint origin = childOrigin();
    const CPoint keepOffset = context->getOffset();
    const CRect keepClip = context->getClipRect();
    // A clip of (90, 40, 300, 200) on a container of size (100, 50, 200, 150) with origin (100,
    // 50) becomes (0, 0, 100, 100) in the children's coordinates.
    CRect local = keepClip;
    local.bound(size);
    local.offset(-origin.x, -origin.y);
    context->setOffset(CPoint(keepOffset.x + origin.x, keepOffset.y + origin.y));
    context->setClipRect(local);
    for (CView* child : children)
        if (child->isVisible() && child->getViewSize().rectOverlap(local))
            child->drawRect(context, local);
    context->setOffset(keepOffset);
    context->setClipRect(keepClip);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const long& buttons)
{
    const CPoint origin = childOrigin();
    const bool asksListener = (buttons & (kRButton | kModifierButtons)) != 0;
    // Topmost first; a copy, since a handler may change the children.
    const std::vector<CView*> candidates(children.rbegin(), children.rend());
    for (CView* child : candidates) {
        // isChild goes first: it only compares pointers, so a view deleted by an earlier handler
        // isn't dereferenced.
        if (!isChild(child) || !child->getMouseEnabled() || !child->isVisible())
            continue;
        CPoint local(where.x - origin.x, where.y - origin.y);
        if (!child->getViewSize().pointInside(local))
            continue;
        Hold hold(child);
        // A right click or a modifier is offered to the control's listener first; a nonzero answer
        // uses up the press and the control's onMouseDown isn't called.
        if (asksListener)
            if (auto* control = dynamic_cast<CControl*>(child))
                if (CControlListener* listener = control->getListener())
                    if (listener->controlModifierClicked(control, buttons) != 0)
                        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        const CMouseEventResult result = child->onMouseDown(local, buttons);
        if (result == kMouseEventNotHandled)
            continue;
        // A child taken out during its own press must not be remembered: the pointer could dangle
        // once hold lets go.
        if (result == kMouseEventHandled && isChild(child))
            mouseDownView = child;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const long& buttons)
{
    // Moves follow the pressed view even when the pointer leaves its rectangle.
    if (mouseDownView == nullptr)
        return kMouseEventNotHandled;
    const CPoint origin = childOrigin();
    CPoint local(where.x - origin.x, where.y - origin.y);
    Hold hold(mouseDownView);
    return mouseDownView->onMouseMoved(local, buttons);
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const long& buttons)
{
    CView* view = mouseDownView;
    if (view == nullptr)
        return kMouseEventNotHandled;
    // Cleared before the call, so if the handler removes the view, releaseChild doesn't also send
    // it a cancel.
    mouseDownView = nullptr;
    const CPoint origin = childOrigin();
    CPoint local(where.x - origin.x, where.y - origin.y);
    Hold hold(view);
    return view->onMouseUp(local, buttons);
}

void CViewContainer::onMouseCancel()
{
    if (CView* view = mouseDownView) {
        mouseDownView = nullptr;
        Hold hold(view);
        view->onMouseCancel();
    }
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    const CPoint origin = childOrigin();
    const CPoint local(where.x - origin.x, where.y - origin.y);
    const std::vector<CView*> candidates(children.rbegin(), children.rend());
    for (CView* child : candidates) {
        if (!isChild(child) || !child->getMouseEnabled() || !child->isVisible() ||
            !child->getViewSize().pointInside(local))
            continue;
        Hold hold(child);
        if (child->onWheel(local, distance, buttons))
            return true;
    }
    return false;
}

long CViewContainer::notify(CView* sender, const char* message)
{
    if (message != nullptr && std::strcmp(message, kMsgCheckIfViewContainer) == 0)
        return 1;
    return CView::notify(sender, message);
}

bool CViewContainer::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CViewContainer") == 0) || CView::isTypeOf(name);
}

CView* CViewContainer::newCopy() const
{
    return new CViewContainer(*this);
}

void CViewContainer::attached(CView* parent, CFrame* frame)
{
    CView::attached(parent, frame);
    for (CView* child : children)
        child->attached(this, frame);
}

void CViewContainer::removed()
{
    // Ends a running gesture while the frame is still reachable.
    onMouseCancel();
    // The children stay ours; only the way to the frame is cut.
    for (CView* child : children)
        child->attached(this, nullptr);
    CView::removed();
}

void CViewContainer::invalidateDirtyViews()
{
    for (CView* child : children) {
        // A dirty container isn't searched further, as its own rectangle covers the visible parts
        // of its children.
        if (child->isDirty())
            child->invalid();
        else if (auto* container = dynamic_cast<CViewContainer*>(child))
            container->invalidateDirtyViews();
    }
}

// Drops the pointer here and in nested containers without calling the view, unlike onMouseCancel;
// view is only compared, never dereferenced.
void CViewContainer::forgetView(const CView* view)
{
    if (mouseDownView == view)
        mouseDownView = nullptr;
    for (CView* child : children)
        if (auto* container = dynamic_cast<CViewContainer*>(child))
            container->forgetView(view);
}

}  // namespace VSTGUI
