#include "engine/ZendrasilMaster.h"

ZendrasilMaster::ZendrasilMaster(float rate, StateClass* state)
    : sampleRate(rate), sampleRateRatio(44100.0f / rate), stateObject(state)
{
    platform::readSamplesFolder(polyPhony.samplesFolder);
}

ZendrasilMaster::~ZendrasilMaster() = default;

void waitForLoaders(ZendrasilMaster*)
{
}

void releaseEngineSamples(ZendrasilMaster*)
{
}
