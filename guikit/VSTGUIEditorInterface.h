#pragma once
// The frame's view of the editor that owns it: where the controls' edits
// go, the host's knob mode, and the hook through which the editor applies
// what other threads left for it. The frame calls all of it on the GUI
// thread.

#include "guikit/KitConstants.h"
#include "vst/VstAbi.h"

class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;

    // A control's edit starts / ends: the host's begin-edit and end-edit.
    virtual void beginEdit(VstInt32 /*index*/) {}
    virtual void endEdit(VstInt32 /*index*/) {}
    // Keeps the host going while the GUI thread is busy with us.
    virtual void doIdleStuff() {}
    // One of the KnobMode values; the kit's knobs follow it.
    virtual VstInt32 getKnobMode() const { return VSTGUI::kLinearMode; }
    // GUI thread, from the frame's idle, before each paint and from the
    // frame's own timer (~30 ms) while its window exists: the moment to
    // apply values that other threads handed over.
    virtual void applyPendingChanges() {}
};
