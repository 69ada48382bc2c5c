#pragma once
// The glue between the host's editor opcodes and the kit: holds the frame
// and the editor rectangle, lets the frame redraw at the host's idle, and
// passes the controls' edits on to the host through the effect
// (AudioEffect::beginEdit/endEdit, host opcodes 43 and 44).
//
// A derived editor builds its frame in open (storing it in `frame`, then
// the parent window in `systemWindow`) and may rely on the base close to
// delete it. The host may ask for the rectangle before or after the first
// open; nothing here depends on the order.

#include "guikit/VSTGUIEditorInterface.h"
#include "vst/AEffEditor.h"

namespace VSTGUI {
class CFrame;
}

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
public:
    // Dispatcher thread: makes this the effect's editor.
    explicit AEffGUIEditor(AudioEffect* effect);
    // Dispatcher thread: deletes a frame that is still there.
    ~AEffGUIEditor() override;

    // GUI thread: the editor rectangle, whether or not a window is open.
    bool getRect(ERect** rect) override;
    // GUI thread: records the parent window; a derived editor builds the frame.
    bool open(void* parentWindow) override;
    // GUI thread: deletes the frame and forgets the parent window.
    void close() override;
    // GUI thread: the frame redraws what is dirty. Does nothing without a
    // frame or while this editor's idle is already running.
    void idle() override;
    // GUI thread: keys for the frame's focus view (true when used).
    bool onKeyDown(VstInt32 character, VstInt32 virtualKey, float modifiers) override;
    bool onKeyUp(VstInt32 character, VstInt32 virtualKey, float modifiers) override;
    // GUI thread: wheel notches at the mouse position.
    bool onWheel(float distance) override;
    // GUI thread: the host's knob mode (kCircularMode, kRelativCircularMode,
    // kLinearMode); the kit's knobs follow it.
    bool setKnobMode(VstInt32 mode) override;
    VstInt32 getKnobMode() const override { return knobMode; }
    // GUI thread: redraws the whole window.
    virtual void draw(ERect* rect);

    // GUI thread, from the frame.
    void doIdleStuff() override;
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;

    VSTGUI::CFrame* getFrame() const { return frame; }

protected:
    VSTGUI::CFrame* frame = nullptr;
    ERect rect{};

private:
    bool inIdle = false;
    VstInt32 knobMode;
};
