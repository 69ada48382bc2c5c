#pragma once
// The voices of one engine, with its fingering state, loader bookkeeping and
// envelope tables. Audio thread, except where a member says otherwise.

#include "engine/EngineConfig.h"
#include "engine/RunBuffers.h"
#include "engine/SampleSlot.h"
#include "engine/Voice.h"
#include "platform/Platform.h"

#include <atomic>
#include <cstdint>

class MIDISong;
class MIDITrack;
struct GuitarNote;

// Loader threads one engine may have in flight at once.
constexpr int kMaxTailLoaders = 64;

class PolyPhonyMaster {
public:
    MIDISong* riffSong = nullptr;    // owned; the plug-in's teardown deletes it
    MIDITrack* riffTrack = nullptr;  // the played track of riffSong
    char samplesFolder[platform::kFolderCapacity] = {};
    int32_t handPosition = 5;
    int32_t handHome = 5;
    int32_t soloString = 0;
    uint8_t stringHold = 0;
    int32_t lastNoteTick = -1;  // tick of the last humanised start; -1 before the first
    int32_t tailRequestRoundRobin = 0;
    int32_t tailRequestSample = 0;
    int32_t tailRequestVoice = 0;
    SampleSlot (*slotTable)[kNumRecordings] = nullptr;  // the engine's sampleSlots
    Voice voices[kNumVoices];
    double swellTable[kSwellTableSize];
    double attackTable[kAttackTableSize];
    double fadeInTable[kFadeInTableSize];
    double releaseTable[kReleaseTableSize];
    double fastReleaseTable[kFastReleaseTableSize];
    // The sample renderer's constants for the rate it was last called with,
    // worked out again when that rate changes. Audio thread only.
    float renderRate = 0.0f;
    double renderStep = 0.0;  // source frames per output frame
    double renderWarp = 0.0;  // 0.5 pi / rate: the filter's frequency scale
    RunBuffers run;

    // Busy flags of this engine's loaders, [take][recording][voice]: set while
    // a loader for that request runs.
    std::atomic<uint8_t> myMutex[kNumTakes][kNumRecordings][kNumVoices];
    // Every loader thread this engine started and has not yet joined.
    // Written by the audio thread (starts) and the dispatcher thread
    // (teardown), which never run at once for one engine.
    platform::Thread* tailLoaders[kMaxTailLoaders] = {};
    int tailLoaderCount = 0;

    PolyPhonyMaster();

    // Voice starts.
    int findFreeVoice() const;
    // The part of every sample-voice start that chords and solo notes share:
    // draws the take, fills the lowest free voice, prepares its shaper and
    // makes it active. Returns the voice, or -1 (nothing changed) when none is free.
    int beginVoice(int key, GuitarNote* guitarNote, double level, double blockOffset, int slideFlag,
                   double startDelay, float sampleRate, int kind, int chordArticulation, int baseKey);
    int addNote(int key, GuitarNote* guitarNote, double level, double blockOffset, int slideFlag,
                double startDelay, float sampleRate, int kind, int chordArticulation, int baseKey, float human);
    int addNoteSoloAlgorithm(int key, GuitarNote* guitarNote, double level, double blockOffset, int slideFlag,
                             double startDelay, float sampleRate, int kind, int chordArticulation, int baseKey,
                             int hammer, int portamento, float human);
    // Adds the humanised delay to voice v's start and stamps lastNoteTick.
    void humanise(int v, float human);
    // Starts a loader for voice v's tail when its slot needs one; waits up to
    // waitMs for it (0: does not wait).
    void startTailLoader(int v, uint32_t waitMs);

    // Rendering, once per output frame.
    double getSample(int voice, float sampleRate, double releaseScale, double dynamics);
    double getSamplePinch(int voice, float sampleRate, double releaseScale, double pitchBend);
    double getSamplePalmCutOff(int voice, float sampleRate, double releaseScale);

    // Rendering in runs: frames [at, at + count) of every voice, summed in
    // voice order into mix, each voice moved on as stepStepper would. No
    // voice may start, take a slide step or reach its block offset inside
    // the run; count is at most kMaxRunFrames.
    void renderRun(int at, int count, const RunConstants& k, double* mix);

    // Release.
    void removeNote(int note, float sampleRate, double unused, double pitchBend, bool noCascade);
    void startRelease(int voice, double start);
    // Frees the voice, or parks it while it is in its fast release.
    void resetVoice(int voice);

    // Loader thread: links or loads one tail into slot [take][sample].
    void createPastBuffer(int take, int sample, int voice);
};

// A loader thread's own copy of its request.
struct TailRequest {
    PolyPhonyMaster* engine;
    int32_t take;
    int32_t sample;
    int32_t voice;
};

// Loader thread procedure; its argument is a TailRequest it frees.
unsigned CreatePastBuff(void* param);
