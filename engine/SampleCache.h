#pragma once
// The process-wide cache of sample heads and tails shared by every engine,
// and the steps that fill and empty it. Everything here is guarded by
// sampleCacheLock, except the atomics, which are read without it.

#include "engine/EngineConfig.h"
#include "platform/Platform.h"

#include <atomic>
#include <cstdint>

class ZendrasilMaster;

struct CachedBuffer {
    int16_t* data = nullptr;
    int32_t length = 0;  // samples
};

extern CachedBuffer sampleHeads[kNumTakes][kNumRecordings];
extern CachedBuffer sampleTails[kNumTakes][kNumRecordings];
// Bytes held by all cached buffers and every engine's palm buffers.
extern std::atomic<int64_t> sampleBytesUsed;
extern std::atomic<int32_t> engineInstanceCount;
extern platform::Lock sampleCacheLock;
// File-name prefixes of the 48 recordings, 8 per string from low E.
extern const char* const mFiles[kNumRecordings];

// Engine constructor steps.
void readSamplesFolder(ZendrasilMaster& engine);
void loadPalmSamples(ZendrasilMaster& engine);
void loadSampleHeads(ZendrasilMaster& engine);

// Dispatcher thread, before the engine is freed: returns once every tail
// loader started for this engine has ended.
void waitForLoaders(ZendrasilMaster* engine);
// Dispatcher thread: gives back the engine's palm buffers and counts it out;
// the last engine also frees the shared heads and tails its slots hold.
void releaseEngineSamples(ZendrasilMaster* engine);
// Audio thread, when idle: frees this engine's tails unless the cache is busy.
void releaseIdleTails(ZendrasilMaster* engine);
