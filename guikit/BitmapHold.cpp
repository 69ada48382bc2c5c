/*
 * Swaps one counted bitmap reference for another, storing the new pointer before forget can delete
 * the old bitmap.
 */
#include "guikit/BitmapHold.h"

#include "guikit/CBitmap.h"

namespace VSTGUI {

bool BitmapHold::set(CBitmap* newBitmap)
{
    if (newBitmap == bitmap)
        return false;
    if (newBitmap != nullptr)
        newBitmap->remember();
    CBitmap* old = bitmap;
    bitmap = newBitmap;
    if (old != nullptr)
        old->forget();
    return true;
}

}  // namespace VSTGUI
