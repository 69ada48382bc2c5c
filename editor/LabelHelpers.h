#pragma once
// What the editor's own labels (the drag box and the web link) share: a
// text of their own, a heap copy (malloc) or none, and which presses they
// act on. GUI thread.

namespace VSTGUI {
class CParamDisplay;
}

namespace editor {

// A left press, that does not find the label holding the frame's focus,
// and a double-click if the label's style asks for one.
bool labelTakesPress(const VSTGUI::CParamDisplay& label, long buttons);

// text := a copy of t, or none for a null t. False, with nothing changed,
// when the text already is t (or there is none and t is null).
bool replaceLabelText(char*& text, const char* t);
void freeLabelText(char*& text);

}  // namespace editor
