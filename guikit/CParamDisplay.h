#pragma once
// A control that shows text: back colour (or a background bitmap), a
// one-pixel frame, and one line of text in its font, font colour and
// horizontal alignment (centred unless told otherwise). By itself it shows
// its value with two decimals; labels show a text of their own.

#include "guikit/CColor.h"
#include "guikit/CControl.h"
#include "guikit/CFontDesc.h"

namespace VSTGUI {

class CDrawContext;

// Bits of a display's style.
enum CParamDisplayStyle : long {
    kNoFrame = 1 << 0,
    kNoTextStyle = 1 << 1,
    kNoDrawStyle = 1 << 2,
    // A view with this bit acts on double-clicks only (kDoubleClick).
    kDoubleClickStyle = 0x2000,
};

class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);
    CParamDisplay(const CParamDisplay& other) = default;

    void setFont(const CFontDesc& f);
    const CFontDesc& getFont() const { return font; }
    void setFontColor(const CColor& c);
    const CColor& getFontColor() const { return fontColor; }
    void setBackColor(const CColor& c);
    const CColor& getBackColor() const { return backColor; }
    void setFrameColor(const CColor& c);
    const CColor& getFrameColor() const { return frameColor; }
    void setHoriAlign(CHoriTxtAlign a);
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setStyle(long s);
    long getStyle() const { return style; }

    void draw(CDrawContext* context) override;
    // Back colour or bitmap (none when transparent), frame, then the text.
    virtual void drawText(CDrawContext* context, const char* string, CBitmap* newBack = nullptr);
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // Default looks: white text on black with a black frame.
    static constexpr CColor kDefaultFontColor = kWhiteCColor;
    static constexpr CColor kDefaultBackColor = kBlackCColor;
    static constexpr CColor kDefaultFrameColor = kBlackCColor;

private:
    CFontDesc font = kNormalFont;
    CColor fontColor = kDefaultFontColor;
    CColor backColor = kDefaultBackColor;
    CColor frameColor = kDefaultFrameColor;
    CHoriTxtAlign horiAlign = kCenterText;
    long style;
};

}  // namespace VSTGUI
