/*
 * Draws into a pixel surface by shifting view rectangles by the offset, cutting them to clipPixels
 * and then writing the pixels row by row. The clip is stored in surface pixels, so a later
 * setOffset moves what is drawn but leaves the clip where it is on the surface. Fills, lines and
 * bitmaps call beforePixels ahead of their first write, and what is drawn is added to touched.
 */
#include "guikit/CDrawContext.h"

#include "guikit/CBitmap.h"

#include <cstdlib>
#include <cstring>

namespace VSTGUI {

CDrawContext::CDrawContext(const Surface& s, TextRenderer* renderer, const CPoint& o)
    : surface(s), text(renderer), offset(o)
{
    resetClipRect();
}

CRect CDrawContext::toPixels(const CRect& r) const
{
    CRect p = r;
    p.offset(offset.x, offset.y);
    return p;
}

CRect CDrawContext::clippedPixels(const CRect& r) const
{
    CRect p = toPixels(r);
    p.bound(clipPixels);
    return p;
}

CRect CDrawContext::getClipRect() const
{
    // The result depends on the offset at the time of the call: after setOffset the same
    // clipPixels read back as a different view rectangle.
    CRect c = clipPixels;
    c.offset(-offset.x, -offset.y);
    return c;
}

void CDrawContext::setClipRect(const CRect& clip)
{
    // With offset -10, a clip from x 10 to 30 is stored as 0 to 20. The bound to the surface
    // matters to drawLine, which tests its points against clipPixels alone.
    clipPixels = toPixels(clip);
    clipPixels.bound(CRect(0, 0, surface.width, surface.height));
}

void CDrawContext::resetClipRect()
{
    clipPixels = surface.valid() ? CRect(0, 0, surface.width, surface.height) : CRect();
}

void CDrawContext::detachSurface()
{
    // The renderer goes as well as the surface, because drawString looks at text and the clip but
    // not at the surface.
    surface = Surface();
    text = nullptr;
    clipPixels = CRect();
}

void CDrawContext::beforePixels()
{
    // Text queued earlier must reach the surface first, or it could land on top of pixels written
    // after it.
    if (text != nullptr)
        text->sync();
}

void CDrawContext::fillRect(const CRect& rect)
{
    const CRect p = clippedPixels(rect);
    if (p.isEmpty() || fillColor.alpha == 0 || !surface.valid())
        return;
    beforePixels();
    // One row by pixels, the others copied from it.
    for (int x = p.left; x < p.right; ++x)
        surface.setPixel(x, p.top, fillColor);
    const size_t rowBytes = size_t(p.getWidth()) * size_t(surface.bytesPerPixel);
    for (int y = p.top + 1; y < p.bottom; ++y)
        std::memcpy(surface.at(p.left, y), surface.at(p.left, p.top), rowBytes);
    touched.unite(p);
}

void CDrawContext::frameRect(const CRect& rect)
{
    if (rect.isEmpty())
        return;
    // fillRect reads fillColor, so the frame colour is lent to it and the caller's colour put back
    // at the end.
    const CColor keep = fillColor;
    fillColor = frameColor;
    fillRect(CRect(rect.left, rect.top, rect.right, rect.top + 1));
    fillRect(CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom));
    fillRect(CRect(rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1));
    fillRect(CRect(rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1));
    fillColor = keep;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    if (frameColor.alpha == 0 || !surface.valid())
        return;
    beforePixels();
    int x = from.x + offset.x, y = from.y + offset.y;
    const int x1 = to.x + offset.x, y1 = to.y + offset.y;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    // Bresenham's line with dy kept negative, so one error term serves every direction. From (0,0)
    // to (4,2) err starts at 2 and the points are (0,0), (1,1), (2,1), (3,2), (4,2). Points
    // outside the clip are walked but not set, so clipping does not change the line's course.
    int err = dx + dy;
    for (;;) {
        if (clipPixels.pointInside(CPoint(x, y))) {
            surface.setPixel(x, y, frameColor);
            touched.unite(CRect(x, y, x + 1, y + 1));
        }
        if (x == x1 && y == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& source, bool keyed)
{
    const Surface& from = bitmap.getPixels();
    if (!from.valid() || !surface.valid())
        return;
    // Surface pixel p shows bitmap pixel p + shift.
    const int shiftX = source.x - (dest.left + offset.x);
    // With source.x 5, dest.left 20 and offset.x -10 the shift is -5: surface column 10 shows
    // bitmap column 5.
    const int shiftY = source.y - (dest.top + offset.y);
    // Where the bitmap has pixels, inside dest and the clip.
    CRect part(-shiftX, -shiftY, from.width - shiftX, from.height - shiftY);
    part.bound(toPixels(dest));
    part.bound(clipPixels);
    if (part.isEmpty())
        return;
    beforePixels();
    const int n = part.getWidth();
    const bool sameLayout = from.bytesPerPixel == surface.bytesPerPixel;
    for (int y = part.top; y < part.bottom; ++y) {
        const uint8_t* p = from.at(part.left + shiftX, y + shiftY);
        uint8_t* q = surface.at(part.left, y);
        if (!keyed && sameLayout) {
            std::memcpy(q, p, size_t(n) * size_t(surface.bytesPerPixel));
            continue;
        }
        for (int i = 0; i < n; ++i, p += from.bytesPerPixel, q += surface.bytesPerPixel) {
            if (keyed && p[2] == 255 && p[1] == 0 && p[0] == 255)
                continue;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }
    touched.unite(part);
}

void CDrawContext::drawString(const char* string, const CRect& rect, CHoriTxtAlign align)
{
    if (string == nullptr || *string == 0 || text == nullptr || fontColor.alpha == 0)
        return;
    const CRect p = toPixels(rect);
    CRect visible = p;
    visible.bound(clipPixels);
    if (visible.isEmpty())
        return;
    // The renderer gets the uncut rectangle, so a partly hidden text keeps its alignment; visible
    // only serves the early return and touched.
    text->drawString(string, p, clipPixels, font, fontColor, align);
    touched.unite(visible);
}

}  // namespace VSTGUI
