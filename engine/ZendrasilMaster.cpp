#include "engine/ZendrasilMaster.h"

#include "engine/SampleCache.h"

// Placeholder construction until the cache and tables land.
ZendrasilMaster::ZendrasilMaster(float rate, StateClass* state)
    : sampleRate(rate),
      sampleRateRatio(44100.0f / rate),
      release(0.0),
      strum(double(0.12f)),
      portamento(double(0.4f)),
      gain(0.0f),
      stateObject(state),
      eqHolder(new EqHolder),
      pitchBend(0.0f),
      modWheel(1.0f)
{
    platform::readSamplesFolder(polyPhony.samplesFolder);
}

ZendrasilMaster::~ZendrasilMaster()
{
    delete eqHolder;
}

PolyPhonyMaster::PolyPhonyMaster() : swellTable(), attackTable(), fadeInTable(), releaseTable(), fastReleaseTable()
{
    for (auto& take : myMutex)
        for (auto& sample : take)
            for (auto& flag : sample)
                flag.store(0, std::memory_order_relaxed);
}

void waitForLoaders(ZendrasilMaster*)
{
}

void releaseEngineSamples(ZendrasilMaster*)
{
}
