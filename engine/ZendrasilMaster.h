#pragma once
// The sound engine of one plug-in instance.

#include "engine/PolyPhonyMaster.h"
#include "engine/StateClass.h"

class ZendrasilMaster {
public:
    // Dispatcher thread (or the audio thread when an event list finds no
    // engine). Reads the samples folder and loads what the cache lacks.
    ZendrasilMaster(float sampleRate, StateClass* state);
    ~ZendrasilMaster();

    ZendrasilMaster(const ZendrasilMaster&) = delete;
    ZendrasilMaster& operator=(const ZendrasilMaster&) = delete;

    float sampleRate;
    float sampleRateRatio;  // source frames (44.1 kHz) per output frame
    StateClass* stateObject;
    PolyPhonyMaster polyPhony;
};

// Dispatcher thread, before the engine is freed: returns once every tail
// loader started for this engine has ended.
void waitForLoaders(ZendrasilMaster* engine);
// Dispatcher thread: gives back the engine's palm buffers and counts it out;
// the last engine also frees the shared heads and tails its slots hold.
void releaseEngineSamples(ZendrasilMaster* engine);
