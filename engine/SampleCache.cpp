#include "engine/SampleCache.h"

#include "engine/SampleFiles.h"
#include "engine/ZendrasilMaster.h"


const char* const mFiles[kNumRecordings] = {
    // low E string (6)
    "O_E06_", "O_FS6_", "O_GS6_", "O_AS6_", "O_C6_", "O_D6_", "O_EE6_", "O_FSS6_",
    // A string (5)
    "O_A05_", "O_B5_", "O_CS5_", "O_DS5_", "O_F5_", "O_G5_", "O_AA5_", "O_BBB5_",
    // D string (4)
    "O_D04_", "O_E4_", "O_FS4_", "O_GS4_", "O_AS4_", "O_C4_", "O_DD4_", "O_EE4_",
    // G string (3)
    "O_G03_", "O_A3_", "O_B3_", "O_CS3_", "O_DS3_", "O_F3_", "O_G3_", "O_AA3_",
    // B string (2)
    "O_B02_", "O_CS2_", "O_DS2_", "O_F2_", "O_G2_", "O_A2_", "O_B2_", "O_CSS2_",
    // high E string (1)
    "O_E01_", "O_FS1_", "O_GS1_", "O_AS1_", "O_C1_", "O_D1_", "O_E1_", "O_FSS1_",
};

CachedBuffer sampleHeads[kNumTakes][kNumRecordings];
CachedBuffer sampleTails[kNumTakes][kNumRecordings];
std::atomic<int64_t> sampleBytesUsed{0};
std::atomic<int32_t> engineInstanceCount{0};
platform::Lock sampleCacheLock;

namespace {

// Changes of the byte counter happen under sampleCacheLock; the status
// display reads it without the lock, so relaxed order is enough.
void countBytes(int64_t samples)
{
    sampleBytesUsed.fetch_add(2 * samples, std::memory_order_relaxed);
}

void freeCached(CachedBuffer& entry)
{
    countBytes(-int64_t(entry.length));
    delete[] entry.data;
    entry = CachedBuffer{};
}

void clearHead(SampleSlot& slot)
{
    slot.headMissing = 1;
    slot.head = nullptr;
    slot.headLength = 0;
}

// Once a tail is marked missing the renderer no longer reads it; the slot
// belongs to the audio thread here, so the order only matters for loaders,
// which are kept out by the cache lock.
void clearTail(SampleSlot& slot)
{
    slot.tailMissing.store(1, std::memory_order_release);
    slot.tailLength.store(0, std::memory_order_release);
    slot.tail.store(nullptr, std::memory_order_release);
}

void linkHead(SampleSlot& slot, const CachedBuffer& entry)
{
    slot.head = entry.data;
    slot.headLength = entry.length;
    slot.headMissing = 0;
}

// The palm noises are read whole by every engine for itself.
void loadPalm(const char* folder, const char* name, SampleSlot& slot, int32_t index)
{
    slot.roundRobin = 0;
    slot.sampleIndex = index;
    char path[platform::kPathCapacity];
    sampleFilePath(path, folder, name);
    uint64_t bytes = 0;
    if (!usableFileSize(path, bytes))
        return;
    const int32_t length = int32_t(bytes / 2);
    int16_t* buffer = readSamples(path, kWavHeaderBytes, length);
    if (buffer == nullptr)
        return;
    {
        platform::LockGuard guard(sampleCacheLock);
        countBytes(length);
    }
    slot.head = buffer;
    slot.headLength = length;
    slot.headMissing = 0;
}

// Frees a palm buffer of this engine.
void releasePalm(SampleSlot& slot)
{
    if (slot.headMissing != 0 || slot.head == nullptr)
        return;
    countBytes(-int64_t(slot.headLength));
    delete[] slot.head;
    clearHead(slot);
}

}  // namespace

void readSamplesFolder(ZendrasilMaster& engine)
{
    platform::readSamplesFolder(engine.polyPhony.samplesFolder);
}

void loadPalmSamples(ZendrasilMaster& engine)
{
    const char* folder = engine.polyPhony.samplesFolder;
    loadPalm(folder, "palm_down.wav", engine.palmDownSlot, 0);
    loadPalm(folder, "palm_up.wav", engine.palmUpSlot, 1);
}

void loadSampleHeads(ZendrasilMaster& engine)
{
    platform::LockGuard guard(sampleCacheLock);
    for (int k = 0; k < kNumRecordings; ++k) {
        for (int t = 0; t < kNumTakes; ++t) {
            SampleSlot& slot = engine.sampleSlots[t][k];
            slot.roundRobin = t;
            slot.sampleIndex = k;
            CachedBuffer& entry = sampleHeads[t][k];
            // Another engine already holds this head: share it, touch no file.
            if (entry.data != nullptr) {
                linkHead(slot, entry);
                continue;
            }
            char path[platform::kPathCapacity];
            recordingPath(path, engine.polyPhony.samplesFolder, t, k);
            uint64_t bytes = 0;
            if (!usableFileSize(path, bytes))
                continue;
            const int32_t length = headLengthFor(bytes);
            if (length == 0)
                continue;
            int16_t* buffer = readSamples(path, kWavHeaderBytes, length);
            if (buffer == nullptr)
                continue;
            entry.data = buffer;
            entry.length = length;
            countBytes(length);
            linkHead(slot, entry);
        }
    }
}

void waitForLoaders(ZendrasilMaster* engine)
{
    if (engine == nullptr)
        return;
    PolyPhonyMaster& p = engine->polyPhony;
    // A loader may be queued on the cache lock behind another engine's head
    // loading, so we wait without holding it and without a time limit.
    for (int i = 0; i < p.tailLoaderCount; ++i) {
        while (!platform::waitThread(p.tailLoaders[i], 1000)) {
        }
        platform::closeThread(p.tailLoaders[i]);
        p.tailLoaders[i] = nullptr;
    }
    p.tailLoaderCount = 0;
}

void releaseEngineSamples(ZendrasilMaster* engine)
{
    if (engine == nullptr)
        return;
    platform::LockGuard guard(sampleCacheLock);
    releasePalm(engine->palmDownSlot);
    releasePalm(engine->palmUpSlot);
    if (engineInstanceCount.load(std::memory_order_relaxed) > 0)
        engineInstanceCount.fetch_sub(1, std::memory_order_relaxed);
    if (engineInstanceCount.load(std::memory_order_relaxed) != 0)
        return;
    // The last engine gives back what its own slots hold; a tail that only an
    // engine torn down earlier had linked stays cached for the next one.
    for (int k = 0; k < kNumRecordings; ++k) {
        for (int t = 0; t < kNumTakes; ++t) {
            SampleSlot& slot = engine->sampleSlots[t][k];
            if (slot.headMissing == 0 && slot.head != nullptr) {
                if (sampleHeads[t][k].data == slot.head)
                    freeCached(sampleHeads[t][k]);
                clearHead(slot);
            }
            int16_t* tail = slot.tail.load(std::memory_order_acquire);
            if (slot.tailMissing.load(std::memory_order_acquire) == 0 && tail != nullptr) {
                if (sampleTails[t][k].data == tail)
                    freeCached(sampleTails[t][k]);
                clearTail(slot);
            }
        }
    }
}

void releaseIdleTails(ZendrasilMaster* engine)
{
    if (engine == nullptr || !sampleCacheLock.tryLock())
        return;
    // The caller saw one engine, but another may have been built since; its
    // slots could hold the very tails we would free.
    if (engineInstanceCount.load(std::memory_order_relaxed) == 1) {
        for (int k = 0; k < kNumRecordings; ++k) {
            for (int t = 0; t < kNumTakes; ++t) {
                SampleSlot& slot = engine->sampleSlots[t][k];
                int16_t* tail = slot.tail.load(std::memory_order_acquire);
                if (slot.tailMissing.load(std::memory_order_acquire) != 0 || tail == nullptr)
                    continue;
                clearTail(slot);
                if (sampleTails[t][k].data == tail)
                    freeCached(sampleTails[t][k]);
            }
        }
    }
    sampleCacheLock.unlock();
}
