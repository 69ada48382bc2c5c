/*
 * Holds a label's text as its own heap copy, draws it, and decides which mouse presses a derived
 * label should act on.
 */
#include "editor/COwnTextLabel.h"

#include "guikit/CFrame.h"

#include <cstdlib>
#include <cstring>

namespace VSTGUI {

COwnTextLabel::COwnTextLabel(const CRect& r, const char* t, CBitmap* bitmap, long s) : CParamDisplay(r, bitmap, s)
{
    setText(t);
}

COwnTextLabel::COwnTextLabel(const COwnTextLabel& other) : CParamDisplay(other)
{
    setText(other.getText());
}

COwnTextLabel::~COwnTextLabel()
{
    freeText();
}

void COwnTextLabel::draw(CDrawContext* context)
{
    drawText(context, text);
    setDirty(false);
}

void COwnTextLabel::setText(const char* t)
{
    if (t == nullptr ? text == nullptr : text != nullptr && std::strcmp(text, t) == 0)
        return;
    // The old copy is freed before the new one is made, so t must not point into the label's
    // current text.
    freeText();
    if (t != nullptr) {
        const std::size_t n = std::strlen(t);
        text = static_cast<char*>(std::malloc(n + 1));
        // If the allocation fails the label is left without a text, and is still marked dirty.
        if (text != nullptr)
            std::memcpy(text, t, n + 1);
    }
    setDirty(true);
}

void COwnTextLabel::freeText()
{
    std::free(text);
    text = nullptr;
}

bool COwnTextLabel::takesPress(long buttons) const
{
    if ((buttons & kLButton) == 0)
        return false;
    const CFrame* frame = getFrame();
    if (frame != nullptr && frame->getFocusView() == this)
        return false;
    // By here it is a left press without focus; only the double-click style asks for more.
    return (getStyle() & kDoubleClickStyle) == 0 || (buttons & kDoubleClick) != 0;
}

}  // namespace VSTGUI
