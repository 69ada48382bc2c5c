/*
 * Runs the root view of an editor window: it converts the backend's window pixels to frame
 * coordinates and routes presses, wheel turns and keys to the modal view, the focus view or the
 * child views. A gesture lasts from onMouseDown, which sets mousePressed and captures the mouse,
 * to onMouseUp or cancelGesture; modalGesture tells whether its moves and release belong to the
 * modal view. prepareToPaint has to come before painting, since it applies the editor's changes
 * and invalidates the views they made dirty.
 */
#include "guikit/CFrame.h"

#include "guikit/CBitmap.h"
#include "guikit/CDrawContext.h"
#include "guikit/FrameWindow.h"
#include "guikit/VSTGUIEditorInterface.h"

#include <cstring>

namespace VSTGUI {

CFrame::CFrame(const CRect& r, void* parentWindow, VSTGUIEditorInterface* e)
    : CViewContainer(r), editor(e), guiThread(std::this_thread::get_id())
{
    CView::attached(nullptr, this);
    window = backend::createFrameWindow(*this, r, parentWindow);
}

CFrame::~CFrame()
{
    // The gesture ends first, while the modal view and the children can still be told of the
    // cancel. The modal view and the focus are given up next, before the children are removed.
    cancelGesture();
    setModalView(nullptr);
    setFocusView(nullptr);
    // The views go while the frame and its window still exist, so that what
    // their destructors pass on (end-edits, child windows) finds them.
    removeAll(true);
    setBackground(nullptr);
    delete window;
    window = nullptr;
}

void* CFrame::getSystemWindow() const
{
    return window != nullptr ? window->systemWindow() : nullptr;
}

CDrawContext* CFrame::createDrawContext()
{
    // A frame whose left edge is at 10 gets offset -10, so its own x 10 falls on window pixel 0.
    const CPoint offset(-size.left, -size.top);
    if (window != nullptr)
        if (CDrawContext* context = window->createDrawContext(offset))
            return context;
    return new CDrawContext(Surface(), nullptr, offset);
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    CView* old = focusView;
    // The new view is recorded before the old one is told. If looseFocus sends kMsgLooseFocus back
    // here, notify finds that the sender is no longer focusView and leaves the new focus alone.
    focusView = view;
    if (old != nullptr)
        old->looseFocus();
}

bool CFrame::setModalView(CView* view)
{
    // A modal view has to be taken off with null before another can be set; a refused call changes
    // nothing and takes no reference.
    if (view != nullptr && modalView != nullptr)
        return false;
    if (view == modalView)
        return true;
    if (CView* old = modalView) {
        if (modalGesture) {
            modalGesture = false;
            old->onMouseCancel();
        }
        // The redraw is asked for while the view is still attached. modalView is cleared before
        // removed and forget, since forget may delete the view.
        old->invalid();
        modalView = nullptr;
        old->removed();
        old->forget();
    }
    if (view != nullptr) {
        // This reference is the one that forget gives back when the modal view is taken off.
        view->remember();
        modalView = view;
        view->attached(this, this);
        view->invalid();
    }
    return true;
}

void CFrame::idle()
{
    // Applying changes or painting may lead back here; the nested call returns at once instead of
    // starting a second round.
    if (inIdle)
        return;
    inIdle = true;
    prepareToPaint();
    if (window != nullptr)
        window->paintNow();
    inIdle = false;
}

void CFrame::prepareToPaint()
{
    // Pending changes come first because they can make views dirty, and the steps after this look
    // for dirty views. The modal view is checked by itself, as it is held in modalView and not
    // added to the container.
    if (editor != nullptr)
        editor->applyPendingChanges();
    invalidateDirtyViews();
    if (modalView != nullptr && modalView->isDirty())
        modalView->invalid();
}

void CFrame::paint(CDrawContext* context, const CRect& updateRect)
{
    context->setOffset(CPoint(-size.left, -size.top));
    // With the frame's left edge at 10, window pixels 0 to 50 become frame coordinates 10 to 60,
    // which is what drawRect is given.
    CRect area = updateRect;
    area.offset(size.left, size.top);
    drawRect(context, area);
}

void CFrame::invalidRect(const CRect& rect)
{
    if (window != nullptr && !rect.isEmpty())
        window->invalidate(rect);
}

void CFrame::invalid()
{
    // Starts at 0 and not at the frame's origin, because invalidRect takes window pixels.
    invalidRect(CRect(0, 0, size.getWidth(), size.getHeight()));
}

void CFrame::beginEdit(long index)
{
    if (editor != nullptr)
        editor->beginEdit(VstInt32(index));
}

void CFrame::endEdit(long index)
{
    if (editor != nullptr)
        editor->endEdit(VstInt32(index));
}

long CFrame::getKnobMode() const
{
    return editor != nullptr ? long(editor->getKnobMode()) : long(kLinearMode);
}

long CFrame::onKeyDown(VstKeyCode& key)
{
    // A modal view keeps keys from the focus view without getting them itself; the answer is the
    // same as with no focus view.
    if (modalView != nullptr)
        return -1;
    return focusView != nullptr ? focusView->onKeyDown(key) : -1;
}

long CFrame::onKeyUp(VstKeyCode& key)
{
    if (modalView != nullptr)
        return -1;
    return focusView != nullptr ? focusView->onKeyUp(key) : -1;
}

bool CFrame::onWheelAtMouse(float distance, long buttons)
{
    CPoint where = fromWindow(lastMouse);
    // lastMouse is in window pixels, hence the conversion above. The focus view is tried only if
    // nothing under the mouse took the turn, and not while a modal view is set.
    if (onWheel(where, distance, buttons))
        return true;
    if (modalView == nullptr && focusView != nullptr) {
        CPoint local = focusView->windowToLocal(lastMouse);
        return focusView->onWheel(local, distance, buttons);
    }
    return false;
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const long& buttons)
{
    // One gesture at a time: a second button joins the running one.
    if (mousePressed)
        return kMouseEventHandled;
    lastMouse = CPoint(where.x - size.left, where.y - size.top);
    // Dropped first, so that a view that keeps focus after its gesture
    // (a drag source) starts again on the next press.
    setFocusView(nullptr);
    // Stays set until the release or a cancel, even if no view wants the rest of the gesture.
    mousePressed = true;
    if (window != nullptr)
        window->captureMouse();
    CMouseEventResult result;
    if (CView* modal = modalView) {
        CPoint local(where.x - size.left, where.y - size.top);
        // The answer for a press outside the modal view: it is swallowed and does not reach the
        // children.
        result = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        if (modal->getViewSize().pointInside(local)) {
            // The view may take itself off as modal view while it handles the press, which drops
            // the frame's reference. The extra one keeps it alive for the call, and the comparison
            // with modalView stops a removed view from being given the gesture.
            modal->remember();
            result = modal->onMouseDown(local, buttons);
            modalGesture = result == kMouseEventHandled && modal == modalView;
            modal->forget();
        }
    } else {
        result = CViewContainer::onMouseDown(where, buttons);
    }
    return result;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const long& buttons)
{
    lastMouse = CPoint(where.x - size.left, where.y - size.top);
    if (modalGesture && modalView != nullptr) {
        CPoint local = lastMouse;
        return modalView->onMouseMoved(local, buttons);
    }
    return CViewContainer::onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const long& buttons)
{
    lastMouse = CPoint(where.x - size.left, where.y - size.top);
    CMouseEventResult result = kMouseEventNotHandled;
    if (modalGesture && modalView != nullptr) {
        // Cleared before the call, so that a view which closes itself on release does not also get
        // onMouseCancel from setModalView.
        modalGesture = false;
        CPoint local = lastMouse;
        result = modalView->onMouseUp(local, buttons);
    } else {
        result = CViewContainer::onMouseUp(where, buttons);
    }
    // The gesture's state is settled before the capture is released, so a loss of capture reported
    // from there finds no modal gesture to cancel.
    mousePressed = false;
    if (window != nullptr)
        window->releaseMouse();
    return result;
}

bool CFrame::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    if (CView* modal = modalView) {
        const CPoint local(where.x - size.left, where.y - size.top);
        return modal->getViewSize().pointInside(local) && modal->onWheel(local, distance, buttons);
    }
    return CViewContainer::onWheel(where, distance, buttons);
}

void CFrame::draw(CDrawContext* context)
{
    CBitmap* bitmap = getBackground();
    if (bitmap != nullptr)
        bitmap->draw(context, size);
    if (!getTransparency()) {
        // What the background bitmap does not cover.
        context->setFillColor(backgroundColor);
        // In a frame 400 wide at left 0, a bitmap 300 wide leaves the strip from 300 to 400 to
        // fill. With no bitmap both limits lie at the frame's origin and the whole frame is
        // filled.
        const int coveredRight = bitmap != nullptr ? size.left + bitmap->getWidth() : size.left;
        const int coveredBottom = bitmap != nullptr ? size.top + bitmap->getHeight() : size.top;
        if (coveredRight < size.right)
            context->fillRect(CRect(coveredRight, size.top, size.right, size.bottom));
        if (coveredBottom < size.bottom)
            context->fillRect(CRect(size.left, coveredBottom, size.right, size.bottom));
    }
    drawChildren(context);
    if (modalView != nullptr) {
        // The modal view lies in window coordinates, like the children.
        const CPoint keepOffset = context->getOffset();
        // Read before the offset changes, since getClipRect converts with the current offset.
        const CRect keepClip = context->getClipRect();
        context->setOffset(CPoint(keepOffset.x + size.left, keepOffset.y + size.top));
        CRect local = keepClip;
        local.offset(-size.left, -size.top);
        context->setClipRect(local);
        if (modalView->getViewSize().rectOverlap(local))
            modalView->drawRect(context, local);
        // The offset goes back first, because setClipRect uses it to turn keepClip into surface
        // pixels.
        context->setOffset(keepOffset);
        context->setClipRect(keepClip);
    }
}

bool CFrame::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CFrame") == 0) || CViewContainer::isTypeOf(name);
}

long CFrame::notify(CView* sender, const char* message)
{
    if (message != nullptr && std::strcmp(message, kMsgLooseFocus) == 0) {
        if (sender != nullptr && sender == focusView)
            focusView = nullptr;
        return 1;
    }
    return CViewContainer::notify(sender, message);
}

void CFrame::handleMouseDown(const CPoint& windowPoint, long buttons)
{
    CPoint where = fromWindow(windowPoint);
    onMouseDown(where, buttons);
}

void CFrame::handleMouseMoved(const CPoint& windowPoint, long buttons)
{
    CPoint where = fromWindow(windowPoint);
    onMouseMoved(where, buttons);
}

void CFrame::handleMouseUp(const CPoint& windowPoint, long buttons)
{
    // A release with no press on record, for example after the gesture was cancelled, only updates
    // the mouse position.
    if (!mousePressed) {
        lastMouse = windowPoint;
        return;
    }
    CPoint where = fromWindow(windowPoint);
    onMouseUp(where, buttons);
}

void CFrame::handleWheel(const CPoint& windowPoint, float distance, long buttons)
{
    lastMouse = windowPoint;
    onWheel(fromWindow(windowPoint), distance, buttons);
}

void CFrame::cancelGesture()
{
    // The flag is dropped before the view is told, so a view that takes itself off in
    // onMouseCancel is not cancelled twice. mousePressed must be cleared too: left set, the next
    // press would count as a second button and be ignored.
    if (modalGesture && modalView != nullptr) {
        modalGesture = false;
        modalView->onMouseCancel();
    }
    CViewContainer::onMouseCancel();
    mousePressed = false;
}

void CFrame::handleCaptureLost()
{
    cancelGesture();
}

void CFrame::handleWindowDestroyed()
{
    // window still points to the backend's object here; the destructor deletes it.
    cancelGesture();
}

void CFrame::viewGoes(const CView* view)
{
    // Pointers are only dropped and the view is not called, since it is being deleted; for the
    // same reason modalView gets no forget.
    if (focusView == view)
        focusView = nullptr;
    if (modalView == view) {
        modalView = nullptr;
        modalGesture = false;
    }
    forgetView(view);
}

}  // namespace VSTGUI
