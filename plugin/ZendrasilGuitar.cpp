/*
 * Builds, rebuilds and tears down the instrument, and answers the host's questions about it. The
 * constructor loads program 0, has initProcess make the editor, engine and note queue, and leaves
 * the plug-in suspended until resume. A new sample rate shuts the render gate, replaces the engine
 * and opens the gate again. currentValues and state outlive the engine, so a new one starts with
 * the same settings.
 */
#include "plugin/ZendrasilGuitar.h"

#include "editor/Gui.h"
#include "engine/SampleCache.h"
#include "engine/ZendrasilMaster.h"
#include "midifile/MIDISong.h"
#include "platform/Platform.h"

#include <cmath>
#include <cstring>
#include <new>

const char* const kEffectName = "Zendrasil R Z112";
const char* const kVendorName = "Valdrecht Software";
const char* const kProductName = "ZEZu Zezadove Rezudi Vozir";

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new ZendrasilGuitar(audioMaster);
}

ZendrasilGuitar::ZendrasilGuitar(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams),
      riffPlayhead(0),
      lastActivityTick(platform::tickCount()),
      lastGuiRefreshTick(platform::tickCount()),
      engine(nullptr),
      engineAbsent(true),
      gui(nullptr),
      guiAbsent(true),
      programs(nullptr),
      queueCapacity(kNoteQueueCapacity),
      noteQueue(nullptr),
      queueCount(0)
{
    state.rootString = 0;
    state.soloMode = 0;
    state.articulation = 0;
    state.chordVariant = 0;
    state.fret = 5;
    state.chordAlternate = 1;
    state.showRock = 1;
    state.showMetal = 1;
    state.showPop = 1;
    state.showMelody = 1;
    state.fingeringMode = 0;
    // Cleared just for construction, because setProgram returns early while suspended. Its push
    // finds no engine yet; buildEngine pushes the loaded values later.
    suspended = false;
    programs = new ZendrasilGuitarProgram[kNumProgramsInBank];
    setProgram(0);

    if (audioMaster != nullptr) {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing(true);
        isSynth(true);
        setUniqueID(kUniqueId);
    }
    initProcess();
    suspended = true;
}

ZendrasilGuitar::~ZendrasilGuitar()
{
    // Waits until no user of the engine is inside, and the gate then stays shut while the engine
    // and queue are freed.
    renderGate.shut();
    teardownEngine();
    delete[] noteQueue;
    noteQueue = nullptr;
    delete[] programs;
    programs = nullptr;
}

void ZendrasilGuitar::initProcess()
{
    if (gui == nullptr && guiAbsent) {
        // Registers itself as the editor, which the host then sees.
        gui = new Gui(this);
        guiAbsent = false;
        gui->setStateObject(&state);
    }
    if (engine == nullptr && engineAbsent && getSampleRate() > 0.0f) {
        buildEngine(getSampleRate());
        noteQueue = new VstMidiEvent[queueCapacity]();
        // A zeroed entry would read as due at frame 0, so each slot is marked free with
        // kFreeQueueSlot.
        for (int32_t i = 0; i < queueCapacity; ++i)
            noteQueue[i].deltaFrames = kFreeQueueSlot;
        queueCount = 0;
    }
    canProcessReplacing(true);
}

void ZendrasilGuitar::buildEngine(float rate)
{
    engine = new ZendrasilMaster(rate, &state);
    // The push that follows calls pushParameters directly: during setSampleRate the gate is shut,
    // and pushParametersIfEngine would be refused.
    engineAbsent = false;
    // A new engine plays with the values the host and the editor show.
    pushParameters();
}

void ZendrasilGuitar::teardownEngine()
{
    if (engine == nullptr || engineAbsent)
        return;
    PolyPhonyMaster& voices = engine->polyPhony;
    // riffTrack points into the song's tracks, so both pointers are dropped together.
    if (voices.riffSong != nullptr) {
        voices.riffSong->Clear();
        delete voices.riffSong;
        voices.riffSong = nullptr;
        voices.riffTrack = nullptr;
    }
    // Both calls take the engine, so it is deleted only after them.
    waitForLoaders(engine);
    releaseEngineSamples(engine);
    delete engine;
    engineAbsent = true;
    engine = nullptr;
}

void ZendrasilGuitar::setSampleRate(float rate)
{
    // A rate the engine cannot run at leaves everything as it is.
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    renderGate.shut();
    if (engine != nullptr && !engineAbsent)
        teardownEngine();
    if (engine == nullptr && engineAbsent)
        buildEngine(rate);
    // The base class learns the rate only now, which is why buildEngine gets it as an argument.
    AudioEffectX::setSampleRate(rate);
    openGate();
}

void ZendrasilGuitar::openGate()
{
    // The gate opens first, or the push would itself be refused.
    renderGate.open();
    pushParametersIfEngine();
}

void ZendrasilGuitar::setBlockSize(VstInt32 size)
{
    AudioEffectX::setBlockSize(size);
}

void ZendrasilGuitar::suspend()
{
    suspended = true;
}

void ZendrasilGuitar::resume()
{
    // Notes still waiting beyond the first block belong to a timeline the
    // host has left (a stop, a new rate); notes sent for that first block
    // still play in it.
    renderGate.shut();
    // With a block size of 512, notes due at frames 0 to 511 stay and those from 512 on are freed.
    dropWaitingNotes(getBlockSize());
    suspended = false;
    openGate();
}

VstInt32 ZendrasilGuitar::startProcess()
{
    return 0;
}

VstInt32 ZendrasilGuitar::stopProcess()
{
    return 0;
}

bool ZendrasilGuitar::getEffectName(char* text)
{
    vstStrncpy(text, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool ZendrasilGuitar::getVendorString(char* text)
{
    vstStrncpy(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool ZendrasilGuitar::getProductString(char* text)
{
    vstStrncpy(text, kProductName, kVstMaxProductStrLen);
    return true;
}

VstInt32 ZendrasilGuitar::getVendorVersion()
{
    return kVendorVersion;
}

VstInt32 ZendrasilGuitar::canDo(char* text)
{
    static const char* const yes[] = {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames"};
    for (const char* capability : yes)
        if (std::strcmp(text, capability) == 0)
            return 1;
    // Anything outside the list gets a definite no, not the 0 that stands for "don't know" in VST
    // 2.
    return -1;
}
