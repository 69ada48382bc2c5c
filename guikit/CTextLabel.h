#pragma once
// A display that shows a text of its own. setText keeps a copy and marks the
// label dirty only when the text changes, so a status text sent again
// costs no redraw.

#include "guikit/CParamDisplay.h"

#include <string>

namespace VSTGUI {

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, long style = 0);
    CTextLabel(const CTextLabel& other) = default;

    // Null counts as the empty text.
    virtual void setText(const char* text);
    // Never null.
    const char* getText() const { return text.c_str(); }

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

private:
    std::string text;
};

}  // namespace VSTGUI
