#pragma once
// A bitmap resource, loaded by integer id (from our own module on Windows,
// from the resources folder in the headless backend). An id the backend does
// not know gives an empty bitmap that draws nothing. Every view that shows a
// bitmap remembers it for its own life.

#include "guikit/CBaseObject.h"
#include "guikit/CRect.h"
#include "guikit/CResourceDescription.h"
#include "guikit/Surface.h"

namespace VSTGUI {

class CDrawContext;

namespace backend {
struct BitmapStore;
}

class CBitmap : public CBaseObject {
public:
    explicit CBitmap(const CResourceDescription& description);
    ~CBitmap() override;

    int getWidth() const { return pixels.width; }
    int getHeight() const { return pixels.height; }
    bool isLoaded() const { return pixels.valid(); }
    const CResourceDescription& getResourceDescription() const { return description; }
    const Surface& getPixels() const { return pixels; }
    // (0, 0, 0, 0) outside the bitmap.
    CColor getPixel(int x, int y) const;

    // The part from offset on, into dest.
    void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());
    // The same, leaving out pixels of kTransparentKeyColor (for handles).
    void drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());

private:
    CResourceDescription description;
    backend::BitmapStore* store;
    Surface pixels;
};

}  // namespace VSTGUI
