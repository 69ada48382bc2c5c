#include "engine/ZendrasilMaster.h"

#include "engine/EngineTables.h"
#include "engine/SampleCache.h"

// Slots, notes and voices start at rest through their own initialisers, the
// tables zero-filled by PolyPhonyMaster; what follows are the steps of the
// build that depend on the rate and the disk.
ZendrasilMaster::ZendrasilMaster(float rate, StateClass* state)
    : sampleRate(0.0f),
      sampleRateRatio(0.0f),
      release(0.0),
      strum(double(0.12f)),
      portamento(double(0.4f)),
      gain(0.0f),
      stateObject(nullptr),
      eqHolder(nullptr),
      pitchBend(0.0f),
      modWheel(1.0f)
{
    // Counted in before any sample is touched, so that a teardown elsewhere
    // never frees heads this engine is about to link.
    {
        platform::LockGuard guard(sampleCacheLock);
        engineInstanceCount.fetch_add(1, std::memory_order_relaxed);
    }
    fillEnvelopeTables(polyPhony);

    stateObject = state;
    sampleRate = rate;
    sampleRateRatio = float(kSourceRate) / rate;

    readSamplesFolder(*this);
    eqHolder = new EqHolder;
    initEqState(*eqHolder->eqState, rate);

    loadPalmSamples(*this);
    setPalmNote(palmDownNote, palmDownSlot);
    setPalmNote(palmUpNote, palmUpSlot);
    loadSampleHeads(*this);

    buildGuitarNotes(*this);
    polyPhony.slotTable = sampleSlots;
}

ZendrasilMaster::~ZendrasilMaster()
{
    // The plug-in has normally joined the loaders already; a loader left
    // running would write into this record after it is gone.
    waitForLoaders(this);
    delete eqHolder;
}

PolyPhonyMaster::PolyPhonyMaster() : swellTable(), attackTable(), fadeInTable(), releaseTable(), fastReleaseTable()
{
    for (auto& take : myMutex)
        for (auto& sample : take)
            for (auto& flag : sample)
                flag.store(0, std::memory_order_relaxed);
}
