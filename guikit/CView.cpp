/*
 * Supplies the default behaviour of a view: paints its background, declines input, and converts
 * between its parent's coordinates and the window's. attached and removed set the parent and frame
 * links that invalid and the conversions rely on; without a frame, invalid does nothing. A redraw
 * comes in through drawRect, which clips, calls draw and clears the dirty flag.
 */
#include "guikit/CView.h"

#include "guikit/CBitmap.h"
#include "guikit/CDrawContext.h"
#include "guikit/CFrame.h"

#include <cstring>

namespace VSTGUI {

const char* const kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";
const char* const kMsgLooseFocus = "LooseFocus";

CView::CView(const CRect& r) : size(r) {}

// The parent links and the dirty flag aren't copied, so the copy starts detached and clean and can
// be added to a container.
CView::CView(const CView& o)
    : CBaseObject(o), size(o.size), background(o.background), mouseEnabled(o.mouseEnabled),
      transparent(o.transparent), visible(o.visible), focusWanted(o.focusWanted)
{
}

CView::~CView()
{
    // The second test keeps a view that is its own frame from calling into itself during
    // destruction.
    if (parentFrame != nullptr && parentFrame != this)
        parentFrame->viewGoes(this);
}

void CView::draw(CDrawContext* context)
{
    if (background.get() != nullptr && !transparent)
        background.get()->draw(context, size);
}

void CView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    const CRect keep = context->getClipRect();
    CRect clip = updateRect;
    clip.bound(size);
    clip.bound(keep);
    if (!clip.isEmpty()) {
        context->setClipRect(clip);
        draw(context);
        context->setClipRect(keep);
    }
    setDirty(false);
}

void CView::invalid()
{
    if (parentFrame != nullptr)
        parentFrame->invalidRect(getWindowRect());
}

CMouseEventResult CView::onMouseDown(CPoint&, const long&)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const long&)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseUp(CPoint&, const long&)
{
    return kMouseEventNotHandled;
}

bool CView::onWheel(const CPoint&, const float&, const long&)
{
    return false;
}

long CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

long CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

long CView::notify(CView*, const char*)
{
    return 0;
}

bool CView::isTypeOf(const char* name) const
{
    return name != nullptr && std::strcmp(name, "CView") == 0;
}

CView* CView::newCopy() const
{
    return new CView(*this);
}

CRect& CView::getViewSize(CRect& rect) const
{
    rect = size;
    return rect;
}

void CView::setViewSize(CRect& rect, bool invalidate)
{
    // Asks for a redraw at both the old and the new place; with only the second, the old image
    // could stay on screen.
    if (invalidate)
        invalid();
    size = rect;
    if (invalidate)
        invalid();
    setDirty(true);
}

CRect CView::getWindowRect() const
{
    CRect r = size;
    // For a view at (10, 10, 30, 30) in a container whose top left is (100, 50), the result is
    // (110, 60, 130, 80). The frame's own position isn't added.
    for (const CView* p = parentView; p != nullptr && p != parentFrame; p = p->parentView)
        r.offset(p->size.left, p->size.top);
    return r;
}

CPoint CView::windowToLocal(const CPoint& windowPoint) const
{
    CPoint p = windowPoint;
    // The reverse walk: window point (115, 65) becomes (15, 15) in that container.
    for (const CView* v = parentView; v != nullptr && v != parentFrame; v = v->parentView)
        p.offset(-v->size.left, -v->size.top);
    return p;
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    visible = state;
    invalid();
}

void CView::setBackground(CBitmap* bitmap)
{
    if (background.set(bitmap))
        setDirty(true);
}

void CView::attached(CView* parent, CFrame* frame)
{
    parentView = parent;
    parentFrame = frame;
}

void CView::removed()
{
    parentView = nullptr;
    parentFrame = nullptr;
}

}  // namespace VSTGUI
