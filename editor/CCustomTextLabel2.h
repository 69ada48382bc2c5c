#pragma once
// A label that opens the maker's web page when clicked. The editor makes
// none; it is here for a window that wants a link. GUI thread only.

#include "editor/COwnTextLabel.h"

namespace VSTGUI {

class CCustomTextLabel2 : public COwnTextLabel {
public:
    static const char* const kWebPage;

    CCustomTextLabel2(const CRect& size, const char* text, CBitmap* background, long style);
    CCustomTextLabel2(const CCustomTextLabel2& other);

    // A left press (with the double-click style: a double-click) that does
    // not find the label holding the focus opens the page (3); else 2.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
};

}  // namespace VSTGUI
