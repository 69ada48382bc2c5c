#pragma once
// What a control reports to: value changes, modifier clicks, and the start
// and end of each edit. Called on the GUI thread.

namespace VSTGUI {

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    // The user changed the control's value (drag, wheel, key, click, reset).
    virtual void valueChanged(CControl* control) = 0;
    // Asked before a press with the right button or a modifier key reaches
    // the control; non-zero takes the press.
    virtual long controlModifierClicked(CControl*, long /*buttons*/) { return 0; }
    // Before the host hears of the edit's start / after it hears of its end.
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

}  // namespace VSTGUI
