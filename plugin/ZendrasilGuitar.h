#pragma once
// The instrument as the host sees it: owns the engine, the note queue and
// (through the base) the editor; embeds the echo line and the performance
// state.

#include "engine/StateClass.h"
#include "plugin/RenderGate.h"
#include "plugin/cwaveguide.h"
#include "vst/AudioEffectX.h"

#include <cstdint>

class ZendrasilMaster;
class Gui;

constexpr VstInt32 kNumParams = 16;
constexpr VstInt32 kNumPrograms = 0;
constexpr VstInt32 kNoteQueueCapacity = 16;
constexpr VstInt32 kFreeQueueSlot = -99;
constexpr VstInt32 kVendorVersion = 112;
constexpr VstInt32 kUniqueId = 0x5A6E6472;  // 'Zndr'
constexpr float kDefaultSampleRate = 44100.0f;

extern const char* const kEffectName;
extern const char* const kVendorName;
extern const char* const kProductName;

class ZendrasilGuitar : public AudioEffectX {
public:
    // Dispatcher thread. Leaves the plug-in suspended with its engine built.
    explicit ZendrasilGuitar(audioMasterCallback audioMaster);
    // Dispatcher thread, through the host's close.
    ~ZendrasilGuitar() override;

    // Dispatcher thread.
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 size) override;

    // Audio thread.
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;

    // Dispatcher thread.
    VstInt32 startProcess() override;
    VstInt32 stopProcess() override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    // Renders like processReplacing; nothing calls it.
    virtual void process(float** inputs, float** outputs, long frames);

    // Constructor only: makes what is missing of editor, engine and queue.
    void initProcess();

    cwaveguide echoLine;
    int32_t riffPlayhead;
    uint32_t lastActivityTick;
    uint32_t lastGuiRefreshTick;
    ZendrasilMaster* engine;
    bool engineAbsent;
    Gui* gui;
    bool guiAbsent;
    int32_t queueCapacity;
    VstMidiEvent* noteQueue;
    int32_t queueCount;
    StateClass state;
    Relaxed<bool> suspended;

private:
    // Dispatcher thread, gate shut (or no block possible yet).
    void buildEngine(float rate);
    void teardownEngine();

    RenderGate renderGate;
};

// Any thread the host constructs on: the factory the entry point calls.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
