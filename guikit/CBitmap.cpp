/*
 * Loads pixels through the backend's store, keeps a surface on them until the store is released,
 * and leaves the drawing to the context.
 */
#include "guikit/CBitmap.h"

#include "guikit/BitmapStore.h"
#include "guikit/CDrawContext.h"

namespace VSTGUI {

CBitmap::CBitmap(const CResourceDescription& desc) : description(desc), store(backend::loadBitmap(desc.id))
{
    // Without a store the surface keeps its default state and the destructor releases nothing.
    if (store != nullptr)
        pixels = backend::bitmapSurface(store);
}

CBitmap::~CBitmap()
{
    if (store != nullptr)
        backend::releaseBitmap(store);
}

CColor CBitmap::getPixel(int x, int y) const
{
    // Width and height are exclusive bounds: at width 10 the last readable x is 9.
    if (!pixels.valid() || x < 0 || y < 0 || x >= pixels.width || y >= pixels.height)
        return CColor{0, 0, 0, 0};
    return pixels.pixel(x, y);
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    if (context != nullptr)
        context->drawBitmap(*this, dest, offset, false);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    if (context != nullptr)
        context->drawBitmap(*this, dest, offset, true);
}

}  // namespace VSTGUI
