#include "guikit/CDrawContext.h"

#include "guikit/CBitmap.h"

#include <cstdlib>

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
    CRect c = clipPixels;
    c.offset(-offset.x, -offset.y);
    return c;
}

void CDrawContext::setClipRect(const CRect& clip)
{
    clipPixels = toPixels(clip);
    clipPixels.bound(CRect(0, 0, surface.width, surface.height));
}

void CDrawContext::resetClipRect()
{
    clipPixels = surface.valid() ? CRect(0, 0, surface.width, surface.height) : CRect();
}

void CDrawContext::detachSurface()
{
    surface = Surface();
    text = nullptr;
    clipPixels = CRect();
}

void CDrawContext::beforePixels()
{
    if (text != nullptr)
        text->sync();
}

void CDrawContext::fillRect(const CRect& rect)
{
    const CRect p = clippedPixels(rect);
    if (p.isEmpty() || fillColor.alpha == 0 || !surface.valid())
        return;
    beforePixels();
    for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x)
            surface.setPixel(x, y, fillColor);
    touched.unite(p);
}

void CDrawContext::frameRect(const CRect& rect)
{
    if (rect.isEmpty())
        return;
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
    // The part of the bitmap that exists, placed at dest.
    CRect part = toPixels(CRect(dest.left, dest.top, dest.left + from.width - source.x,
                                dest.top + from.height - source.y));
    part.bound(toPixels(dest));
    part.bound(clipPixels);
    if (part.isEmpty())
        return;
    beforePixels();
    // Bitmap pixel of a surface pixel: source + (pixel - dest's pixel corner).
    const int shiftX = source.x - (dest.left + offset.x);
    const int shiftY = source.y - (dest.top + offset.y);
    for (int y = part.top; y < part.bottom; ++y) {
        const int by = y + shiftY;
        if (by < 0)
            continue;
        for (int x = part.left; x < part.right; ++x) {
            const int bx = x + shiftX;
            if (bx < 0)
                continue;
            const uint8_t* p = from.at(bx, by);
            if (keyed && p[2] == 255 && p[1] == 0 && p[0] == 255)
                continue;
            uint8_t* q = surface.at(x, y);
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
    text->drawString(string, p, clipPixels, font, fontColor, align);
    touched.unite(visible);
}

}  // namespace VSTGUI
