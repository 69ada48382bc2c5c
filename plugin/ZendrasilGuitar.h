#pragma once
// The instrument as the host sees it: owns the engine, the note queue and
// (through the base) the editor; embeds the echo line and the performance
// state.

#include "engine/RunBuffers.h"
#include "engine/StateClass.h"
#include "plugin/RenderGate.h"
#include "plugin/ZendrasilGuitarProgram.h"
#include "plugin/cwaveguide.h"
#include "platform/Platform.h"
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
// Tags 100..104 carry status texts to the editor (memory, solo mode, fret,
// articulation, string); they are no parameters.
constexpr VstInt32 kFirstStatusChannel = 100;
constexpr VstInt32 kLastStatusChannel = 104;
// A block this long after the last sound is silent; this long after it the
// sample tails go back too.
constexpr uint32_t kIdleAfterMs = 30000;
constexpr uint32_t kReleaseTailsAfterMs = 45000;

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

    // Any thread: host automation, the editor, the MIDI intake.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    // Dispatcher thread.
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    // Constructor only (the host sees no programs).
    void setProgram(VstInt32 program) override;
    void getProgramName(char* text) override;
    void setProgramName(char* text) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;

    // Dispatcher thread.
    VstInt32 startProcess() override;
    VstInt32 stopProcess() override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    // Audio thread: events for the coming block; notes wait in the queue.
    VstInt32 processEvents(VstEvents* events) override;

    // Renders like processReplacing; nothing calls it.
    virtual void process(float** inputs, float** outputs, long frames);

    // Audio thread, per frame while notes wait: plays the due queue entries.
    void processMIDI(long frame);
    // Audio thread: every voice released and the note queue emptied
    // (controllers 123 and 126, and the riff player's stop).
    void allNotesOff();
    // Audio thread, first in every block: the riff-pattern player.
    void processInternalMIDI(int sampleFrames);
    // Audio thread, after every block: the status push to an open editor.
    void updateGUI(bool force);

    // Constructor only: makes what is missing of editor, engine and queue.
    void initProcess();

    // Audio thread, after a block's frames: moves waiting queue entries on.
    void shiftNoteQueue(VstInt32 frames);

    cwaveguide echoLine;
    // Samples since the riff pattern started; the riff player's alone. 64
    // bits, so that no due time of a slow tempo or a long loop outruns it.
    uint64_t riffPlayhead;
    // The editor opening the riff player last brought in step (its filters
    // and drag box); a close and a reopen between two blocks is a new one.
    // Audio thread.
    uint32_t riffSyncedOpening = 0;
    uint32_t lastActivityTick;
    uint32_t lastGuiRefreshTick;
    ZendrasilMaster* engine;
    bool engineAbsent;
    Gui* gui;
    bool guiAbsent;
    ZendrasilGuitarProgram* programs;
    int32_t queueCapacity;
    VstMidiEvent* noteQueue;
    int32_t queueCount;
    StateClass state;
    Relaxed<bool> suspended;
    ParameterSlots currentValues;

private:
    // Audio thread, inside the gate.
    void renderBlock(float** outputs, VstInt32 frames);
    void queueNote(const VstMidiEvent* midi, uint8_t status, uint8_t key, uint8_t velocity);
    // Audio thread, or the dispatcher with the gate shut: frees every queue
    // entry due at frame dueFrom of the next block or later.
    void dropWaitingNotes(VstInt32 dueFrom);

    // Dispatcher thread, gate shut (or no block possible yet).
    void buildEngine(float rate);
    void teardownEngine();
    // Lets blocks in again, then pushes a parameter change that met the
    // shut gate and so missed the engine.
    void openGate();
    // Copies currentValues into the engine and its voices' shapers.
    void pushParameters();
    // Any thread: the push, unless a rebuild holds the engine.
    void pushParametersIfEngine();
    void forwardToEditor(VstInt32 index, float value);

    // Audio thread, the riff player's steps (RiffPlayer.cpp): a pattern
    // load, the events that have fallen due, one event to the intake.
    void loadRiffPattern(const char* selection);
    // samplesFolder\riff_patterns\name; false (and "") when it would not fit.
    bool riffPatternPath(char (&path)[platform::kPathCapacity], const char* name) const;
    void emitRiffEvents(VstInt32 frames);
    void sendRiffEvent(uint8_t status, uint8_t data1, uint8_t data2, double due, VstInt32 frames);

    RenderGate renderGate;
    // The voice mix of the run being rendered, then the chain's output.
    double runMix[kMaxRunFrames];
};

// The curve of controllers 1, 2 and 5: 0 at 0, about 1 at 127.
float controllerCurve(int value);
// Pitch bend from its two data bytes: -0.25 .. +0.25, 0 at the centre.
float pitchBendValue(uint8_t lsb, uint8_t msb);

// Any thread the host constructs on: the factory the entry point calls.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
