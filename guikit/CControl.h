#pragma once
// A view with a value, a tag and a listener. setValue only stores the value
// (the frame redraws the control at its next idle when the value differs
// from the one drawn last); the user's gestures change it through the
// listener, inside an edit that the host hears of:
//   beginEdit: listener's controlBeginEdit, the control becomes the frame's
//              focus view, the host's begin-edit;
//   endEdit:   the host's end-edit, then the listener's controlEndEdit.

#include "guikit/CView.h"

namespace VSTGUI {

class CControlListener;

class CControl : public CView {
public:
    // The value a control-click (Ctrl, kControl) puts back: the middle.
    static constexpr float kKitDefaultValue = 0.5f;
    // What one wheel notch or arrow key moves, and the fine factor (Shift).
    static constexpr float kStep = 0.05f;
    static constexpr float kFineFactor = 0.1f;

    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override;

    void setTag(long t) { tag = t; }
    long getTag() const { return tag; }
    void setListener(CControlListener* l) { listener = l; }
    CControlListener* getListener() const { return listener; }

    // Stores the value as given (no range test, no listener call).
    virtual void setValue(float v) { value = v; }
    float getValue() const { return value; }
    void setMin(float v) { vmin = v; }
    float getMin() const { return vmin; }
    void setMax(float v) { vmax = v; }
    float getMax() const { return vmax; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    void setWheelInc(float v) { wheelInc = v; }
    float getWheelInc() const { return wheelInc; }
    // The value as a fraction of the range, 0 for one that is not a number.
    float getNormalizedValue() const;
    // Brings the value into [min, max] (not a number goes to min).
    void bounceValue();

    virtual void beginEdit();
    // Only ends an edit that began; begin and end always pair.
    virtual void endEdit();
    bool isEditing() const { return editDepth > 0; }

    // A control-click (left button with kControl): the kit's default value,
    // inside an edit, with valueChanged. True when it was such a click.
    virtual bool checkDefaultValue(long buttons);

    bool isDirty() const override;
    void setDirty(bool state = true) override;
    void onMouseCancel() override;
    bool isTypeOf(const char* name) const override;

protected:
    // A gesture's edit: begun once at its start, ended once at its end or
    // when it is cut short.
    void beginGesture();
    void endGesture();
    bool inGesture() const { return gesture; }
    // A new value from the user: bounded, stored, reported when it changed.
    void changeValue(float v);
    // One step of the wheel or the keys, as a whole edit.
    void stepValue(float delta);
    // The wheel: wheelInc of the range per notch (a tenth with Shift).
    bool stepByWheel(float notches, long buttons);
    // Arrow keys step like a notch (up and right up, unless reversed), Home
    // and End go to the ends; 1 when the key was one of these, else -1.
    long stepByKey(const VstKeyCode& key, bool reversed);
    static float fineFactor(long buttons) { return (buttons & kShift) != 0 ? kFineFactor : 1.0f; }

    CControlListener* listener;
    long tag;
    float value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = kKitDefaultValue;
    float wheelInc = kStep;

private:
    float lastDrawnValue = 0.0f;
    int editDepth = 0;
    bool gesture = false;
};

}  // namespace VSTGUI
