/*
 * Stands in for a native window with a pixel buffer, a pending area, a list of drawn texts and
 * flags for timer and capture. Invalidations grow the pending area until paintNow has the frame
 * draw it into the buffer and then lets the child windows paint. The window is alive from the
 * start if a parent was given, and after destroy() it does not come back. What the constructor
 * counts as created is counted as deleted once, by destroy() or else by the destructor.
 */
#include "guikit/headless/HeadlessWindow.h"

#include "guikit/CFrame.h"
#include "guikit/KitCounters.h"

#include <algorithm>

namespace VSTGUI {

namespace backend {

FrameWindow* createFrameWindow(CFrame& frame, const CRect& size, void* parentWindow)
{
    return new headless::HeadlessWindow(frame, size, parentWindow != nullptr);
}

}  // namespace backend

namespace headless {

HeadlessWindow::HeadlessWindow(CFrame& f, const CRect& size, bool hasParent)
    : frame(f), alive(hasParent), width(std::max(0, size.getWidth())), height(std::max(0, size.getHeight()))
{
    if (!alive)
        return;
    countCreated(KitResource::window);
    pixels.assign(size_t(width) * size_t(height) * 4, 0);
    timer = true;
    countCreated(KitResource::timer);
    // A new window is painted whole.
    pending = CRect(0, 0, width, height);
}

HeadlessWindow::~HeadlessWindow()
{
    destroyChildren();
    if (alive) {
        // The frame is going: release what the window holds without
        // calling back into it.
        alive = false;
        if (timer) {
            timer = false;
            countDeleted(KitResource::timer);
        }
        countDeleted(KitResource::window);
    }
}

void HeadlessWindow::destroy()
{
    if (!alive)
        return;
    // Cleared first, so that a call back into this window from handleWindowDestroyed finds it gone
    // and a second destroy() returns at once.
    alive = false;
    captured = false;
    if (timer) {
        timer = false;
        countDeleted(KitResource::timer);
    }
    pixels.clear();
    pixels.shrink_to_fit();
    entries.clear();
    pending = CRect();
    countDeleted(KitResource::window);
    frame.handleWindowDestroyed();
    destroyChildren();
}

void HeadlessWindow::addChild(ChildWindow* child)
{
    if (alive && child != nullptr)
        children.push_back(child);
}

void HeadlessWindow::removeChild(ChildWindow* child)
{
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

void HeadlessWindow::destroyChildren()
{
    // Each child removes itself as it goes.
    while (!children.empty()) {
        ChildWindow* child = children.back();
        // Off the list before the call, so a removeChild made from parentDestroyed finds nothing
        // left to erase.
        children.pop_back();
        child->parentDestroyed();
    }
}

void HeadlessWindow::invalidate(const CRect& rect)
{
    if (!alive)
        return;
    CRect r = rect;
    // In a window of 100 x 50, a rect from (90, 40) to (120, 60) is cut to end at (100, 50).
    r.bound(CRect(0, 0, width, height));
    pending.unite(r);
}

void HeadlessWindow::paintNow()
{
    if (!alive)
        return;
    if (!pending.isEmpty())
        paintFrame();
    // The children's own paints, as the message loop would send them.
    const std::vector<ChildWindow*> now = children;
    // Walks a copy, as a child's paint may change the list; a child removed meanwhile is skipped,
    // since its pointer may no longer be valid.
    for (ChildWindow* child : now)
        if (std::find(children.begin(), children.end(), child) != children.end())
            child->paintIfAsked();
}

void HeadlessWindow::paintFrame()
{
    frame.prepareToPaint();
    // prepareToPaint runs the frame's code, which may have destroyed this window.
    if (!alive)
        return;
    const CRect area = pending;
    // Emptied before painting, so that what is invalidated during the paint waits for the next
    // one.
    pending = CRect();
    // Texts touching the area are about to be drawn again and would otherwise be listed twice.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const TextEntry& e) { return e.rect.rectOverlap(area); }),
                  entries.end());
    CDrawContext context(surface(), this, CPoint());
    context.setClipRect(area);
    frame.paint(&context, area);
    ++paintCount;
}

void HeadlessWindow::releaseMouse()
{
    captured = false;
}

// Unlike releaseMouse, this tells the frame, and only if the capture was held.
void HeadlessWindow::loseCapture()
{
    if (!captured)
        return;
    captured = false;
    frame.handleCaptureLost();
}

void HeadlessWindow::fireTimer()
{
    if (alive && timer)
        frame.handleTimer();
}

CDrawContext* HeadlessWindow::createDrawContext(const CPoint& offset)
{
    return new CDrawContext(surface(), this, offset);
}

Surface HeadlessWindow::surface() const
{
    Surface s;
    if (!alive || pixels.empty())
        return s;
    s.bits = const_cast<uint8_t*>(pixels.data());
    s.width = width;
    s.height = height;
    s.stride = long(width) * 4;
    s.bytesPerPixel = 4;
    return s;
}

void HeadlessWindow::drawString(const char* text, const CRect& rect, const CRect& clip, const CFontDesc& font,
                                const CColor& color, CHoriTxtAlign align)
{
    CRect visible = rect;
    visible.bound(clip);
    if (visible.isEmpty())
        return;
    // Keeps the full rect, not the visible part.
    entries.push_back(TextEntry{text, rect, color, align, font});
}

}  // namespace headless
}  // namespace VSTGUI
