#pragma once
// The numbers views and windows agree on: mouse buttons and modifier keys,
// the answers of a mouse handler, view messages and knob modes.

namespace VSTGUI {

// Bits of the `buttons` a mouse handler receives.
enum CButton : long {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    // The second press of a double-click; it is a press like any other.
    kDoubleClick = 1 << 10,
};
constexpr long kModifierButtons = kShift | kControl | kAlt;

// What a mouse-down handler answers.
enum CMouseEventResult {
    // Handled; the view wants the moves and the release that follow.
    kMouseEventHandled = 1,
    // Not for this view: the press goes on to the view below.
    kMouseEventNotHandled = 2,
    // Handled; no moves and no release wanted.
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

// View messages (CView::notify). A view container answers the first with 1;
// the second travels up from a view that gives up the keyboard focus.
extern const char* const kMsgCheckIfViewContainer;
extern const char* const kMsgLooseFocus;

// How a knob follows the mouse; the host chooses (effEditSetKnobMode).
enum KnobMode : long {
    kCircularMode = 0,          // the handle points at the mouse
    kRelativCircularMode = 1,   // turning around the centre turns the knob
    kLinearMode = 2,            // vertical drag
};

}  // namespace VSTGUI
