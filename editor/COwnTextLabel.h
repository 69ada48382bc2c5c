#pragma once
// What the editor's own labels (the drag box and the web link) share: a
// text of their own, a heap copy (malloc) or none, drawn alone on the back
// colour, and the presses they act on. GUI thread only.

#include "guikit/CParamDisplay.h"

namespace VSTGUI {

class COwnTextLabel : public CParamDisplay {
public:
    COwnTextLabel(const CRect& size, const char* text, CBitmap* background, long style);
    // The copy takes the text.
    COwnTextLabel(const COwnTextLabel& other);
    ~COwnTextLabel() override;
    COwnTextLabel& operator=(const COwnTextLabel&) = delete;

    void draw(CDrawContext* context) override;

    // Keeps a copy and marks the label dirty; an equal text (or null while
    // there is none) changes nothing, null removes the text.
    void setText(const char* t);
    void freeText();
    // May be null.
    const char* getText() const { return text; }

    char* text = nullptr;

protected:
    // A left press that does not find the label holding the frame's focus,
    // and a double-click if the label's style asks for one.
    bool takesPress(long buttons) const;
};

}  // namespace VSTGUI
