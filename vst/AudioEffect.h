#pragma once
// Base of a VST 2.4 effect: owns the AEffect record that the host holds,
// routes the host's calls to virtual members and wraps the host callback.

#include "vst/VstAbi.h"

class AEffEditor;

class AudioEffect {
public:
    // Dispatcher thread.
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    // Dispatcher thread; deletes the editor.
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }

    // Host dispatcher entry; opcodes it does not know answer 0.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // Lifecycle, dispatcher thread.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }

    // Audio thread.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 frames) = 0;
    virtual void processDoubleReplacing(double**, double**, VstInt32) {}

    // Parameters: any thread the host or editor uses.
    virtual void setParameter(VstInt32, float) {}
    virtual float getParameter(VstInt32) { return 0.0f; }
    // Sets the value and tells the host, as an editor control change does.
    virtual void setParameterAutomated(VstInt32 index, float value);
    virtual void getParameterLabel(VstInt32, char* label) { *label = 0; }
    virtual void getParameterDisplay(VstInt32, char* text) { *text = 0; }
    virtual void getParameterName(VstInt32, char* text) { *text = 0; }

    // Programs, dispatcher thread.
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { *name = 0; }
    virtual VstInt32 getChunk(void**, bool) { return 0; }
    virtual VstInt32 setChunk(void*, VstInt32, bool) { return 0; }

    // Editor registration; an editor's constructor calls this.
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() { return editor; }

    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    // Effect properties, set at construction.
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 n) { cEffect.numInputs = n; }
    void setNumOutputs(VstInt32 n) { cEffect.numOutputs = n; }
    void canProcessReplacing(bool state = true) { setFlag(effFlags::canReplacing, state); }

    // Host callback helpers; harmless without a host.
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);

    // Value to text the way VST hosts have shown it: fits maxLen characters.
    static void float2string(float value, char* text, VstInt32 maxLen);
    static void int2string(VstInt32 value, char* text, VstInt32 maxLen);

protected:
    void setFlag(VstInt32 flag, bool state);
    VstIntPtr callHost(HostOp op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);

    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    AEffect cEffect{};

private:
    static VstIntPtr VST_CALL dispatchEntry(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
    static void VST_CALL processEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames);
    static void VST_CALL processReplacingEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames);
    static void VST_CALL processDoubleReplacingEntry(AEffect* e, double** inputs, double** outputs,
                                                     VstInt32 frames);
    static void VST_CALL setParameterEntry(AEffect* e, VstInt32 index, float value);
    static float VST_CALL getParameterEntry(AEffect* e, VstInt32 index);
};

// Copies at most maxLen characters and always terminates (dest holds maxLen + 1).
void vstStrncpy(char* dest, const char* source, VstInt32 maxLen);
