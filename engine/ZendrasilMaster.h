#pragma once
// The sound engine of one plug-in instance.
//
// The parameter fields (release, strum, portamento, gain) are written by
// parameter changes on any thread and read by the audio thread.

#include "engine/EqHolder.h"
#include "engine/GuitarNote.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/Relaxed.h"
#include "engine/SampleSlot.h"
#include "engine/StateClass.h"

class ZendrasilMaster {
public:
    // Dispatcher thread (or the audio thread when an event list finds no
    // engine). Reads the samples folder and loads what the cache lacks.
    ZendrasilMaster(float sampleRate, StateClass* state);
    // Dispatcher thread, after releaseEngineSamples.
    ~ZendrasilMaster();

    ZendrasilMaster(const ZendrasilMaster&) = delete;
    ZendrasilMaster& operator=(const ZendrasilMaster&) = delete;

    // Audio thread: a due note-on (key switch, chord or single note).
    void add(int key, int velocity, int delta, int thirds, int hammer, int portamento, float human);
    // Audio thread: chord keys 24..47.
    void addChord(int key, int velocity, int delta, int thirds, float human);
    // Audio thread: palm noises, string hold, single notes and pinch harmonics.
    int addNote(int key, int velocity, int delta, int hammer, int portamento, float human);
    // Audio thread: a note-off; kAllNotes releases everything.
    void remove(int key);
    // Audio thread: steps the slides and sums the voices for one frame.
    double getSampleMix(int sample, int hammer, int portamento, float human, double dynamics);
    // Audio thread: counts down start delays and moves every voice one frame.
    int stepStepper(int sample);
    // Audio thread: what getSampleMix and stepStepper give for frames
    // [sample, sample + frames) of the block, into mix; no queue entry may
    // fall due inside. Renders in runs, frame by frame only where a slide
    // steps.
    void renderVoices(int sample, int frames, int hammer, int portamento, double dynamics, double* mix);
    // Audio thread: every voice runs from frame 0 of the block.
    void resetDeltas();

    float sampleRate;
    float sampleRateRatio;  // source frames (44.1 kHz) per output frame
    Relaxed<double> release;
    Relaxed<double> strum;
    Relaxed<double> portamento;
    Relaxed<float> gain;
    StateClass* stateObject;
    SampleSlot sampleSlots[kNumTakes][kNumRecordings];
    SampleSlot palmDownSlot;
    SampleSlot palmUpSlot;
    GuitarNote guitarNotes[kNoteTableRows][kNoteTableSize];
    GuitarNote palmDownNote;
    GuitarNote palmUpNote;
    EqHolder* eqHolder;
    float pitchBend;  // -0.25 .. +0.25, audio thread
    float modWheel;   // last controller-1 value after its curve
    PolyPhonyMaster polyPhony;
};
