#pragma once
// Base of an effect's editor window. Constructing one registers it as its
// effect's editor, which deletes it.

#include "vst/VstAbi.h"

class AudioEffect;

class AEffEditor {
public:
    // Dispatcher thread.
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // GUI thread, from the host's editor opcodes.
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* parentWindow)
    {
        systemWindow = parentWindow;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstInt32, VstInt32, float) { return false; }
    virtual bool onKeyUp(VstInt32, VstInt32, float) { return false; }
    // Wheel notches (positive away from the user) over the editor.
    virtual bool onWheel(float) { return false; }
    virtual bool setKnobMode(VstInt32) { return false; }
    // A parameter or status value the effect shows in its controls.
    virtual void setParameter(VstInt32, float) {}

    AudioEffect* getEffect() { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
