/*
 * Decides which mouse presses a label acts on and manages its heap text, where null means none and
 * replacing starts with the same free-and-null step as clearing.
 */
#include "editor/LabelHelpers.h"

#include "guikit/CFrame.h"
#include "guikit/CParamDisplay.h"

#include <cstdlib>
#include <cstring>

namespace editor {

bool labelTakesPress(const VSTGUI::CParamDisplay& label, long buttons)
{
    if ((buttons & VSTGUI::kLButton) == 0)
        return false;
    const VSTGUI::CFrame* frame = label.getFrame();
    if (frame != nullptr && frame->getFocusView() == &label)
        return false;
    return (label.getStyle() & VSTGUI::kDoubleClickStyle) == 0 || (buttons & VSTGUI::kDoubleClick) != 0;
}

bool replaceLabelText(char*& text, const char* t)
{
    if (t == nullptr ? text == nullptr : text != nullptr && std::strcmp(text, t) == 0)
        return false;
    // The old text goes before t is read, so t must not point inside it; if malloc fails the text
    // stays null and the result is still true.
    freeLabelText(text);
    if (t != nullptr) {
        const std::size_t n = std::strlen(t);
        text = static_cast<char*>(std::malloc(n + 1));
        if (text != nullptr)
            std::memcpy(text, t, n + 1);
    }
    return true;
}

void freeLabelText(char*& text)
{
    std::free(text);
    text = nullptr;
}

}  // namespace editor
