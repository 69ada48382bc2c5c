#pragma once
// Drawing into a pixel surface: filled and framed rectangles, lines,
// bitmaps (whole or a part, optionally with the transparent key colour) and
// text. Coordinates are view coordinates; the offset places them on the
// surface (pixel = point + offset). The kit writes rectangles and bitmaps
// itself; text goes to the backend's renderer (GDI, or the headless record).

#include "guikit/CBaseObject.h"
#include "guikit/CColor.h"
#include "guikit/CFontDesc.h"
#include "guikit/CRect.h"
#include "guikit/Surface.h"

namespace VSTGUI {

class CBitmap;

// The backend's text drawing. Rectangles are in surface pixels.
class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    virtual void drawString(const char* text, const CRect& rect, const CRect& clip, const CFontDesc& font,
                            const CColor& color, CHoriTxtAlign align) = 0;
    // Finishes text drawing still queued, before the kit writes pixels.
    virtual void sync() {}
};

class CDrawContext : public CBaseObject {
public:
    CDrawContext(const Surface& surface, TextRenderer* text, const CPoint& offset);

    const CPoint& getOffset() const { return offset; }
    void setOffset(const CPoint& o) { offset = o; }

    // The clip in view coordinates; drawing never leaves it or the surface.
    CRect getClipRect() const;
    void setClipRect(const CRect& clip);
    void resetClipRect();

    void setFillColor(const CColor& c) { fillColor = c; }
    const CColor& getFillColor() const { return fillColor; }
    void setFrameColor(const CColor& c) { frameColor = c; }
    const CColor& getFrameColor() const { return frameColor; }
    void setFontColor(const CColor& c) { fontColor = c; }
    const CColor& getFontColor() const { return fontColor; }
    void setFont(const CFontDesc& f) { font = f; }
    const CFontDesc& getFont() const { return font; }

    // In the fill colour.
    void fillRect(const CRect& rect);
    // A one-pixel border just inside rect, in the frame colour.
    void frameRect(const CRect& rect);
    // Both end points included, in the frame colour.
    void drawLine(const CPoint& from, const CPoint& to);
    // The part of bitmap that starts at source, into dest. With keyed, pixels
    // of kTransparentKeyColor are left out.
    void drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& source, bool keyed);
    // One line of text in the font and font colour, centred vertically.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText);

    const Surface& getSurface() const { return surface; }
    // Surface pixels drawn so far (for contexts that show them later).
    const CRect& getTouchedPixels() const { return touched; }

protected:
    // The surface is going away: from now on the context draws nothing.
    void detachSurface();

private:
    CRect toPixels(const CRect& r) const;
    CRect clippedPixels(const CRect& r) const;
    void beforePixels();

    Surface surface;
    TextRenderer* text;
    CPoint offset;
    CRect clipPixels;
    CRect touched;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kWhiteCColor;
    CFontDesc font = kNormalFont;
};

}  // namespace VSTGUI
