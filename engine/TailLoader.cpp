// Background loading of sample tails: a voice that will play past its head
// starts a short-lived thread that reads the rest of the recording into the
// shared cache, or links it when another voice or engine already read it.

#include "engine/GuitarNote.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/SampleCache.h"
#include "engine/SampleFiles.h"

#include <new>

namespace {

bool validRequest(int take, int sample, int voice)
{
    return take >= 0 && take < kNumTakes && sample >= 0 && sample < kNumRecordings && voice >= 0 &&
           voice < kNumVoices;
}

// Renderers read tailMissing, then the length, then the pointer, with
// acquire: publishing in the opposite order means a voice never sees a
// length without its whole buffer.
void publishTail(SampleSlot& slot, int16_t* data, int32_t length)
{
    slot.tail.store(data, std::memory_order_release);
    slot.tailLength.store(length, std::memory_order_release);
    slot.tailMissing.store(0, std::memory_order_release);
}

// Forgets loaders that have ended, without waiting for any.
void reapLoaders(PolyPhonyMaster& p)
{
    int kept = 0;
    for (int i = 0; i < p.tailLoaderCount; ++i) {
        platform::Thread* t = p.tailLoaders[i];
        if (platform::waitThread(t, 0))
            platform::closeThread(t);
        else
            p.tailLoaders[kept++] = t;
    }
    for (int i = kept; i < p.tailLoaderCount; ++i)
        p.tailLoaders[i] = nullptr;
    p.tailLoaderCount = kept;
}

}  // namespace

unsigned CreatePastBuff(void* param)
{
    if (param == nullptr)
        return 0;
    // The request travels with the thread: a later voice start may already
    // have stored another one in the engine's request fields.
    const TailRequest request = *static_cast<TailRequest*>(param);
    delete static_cast<TailRequest*>(param);
    if (request.engine == nullptr || !validRequest(request.take, request.sample, request.voice))
        return 0;
    std::atomic<uint8_t>& busy = request.engine->myMutex[request.take][request.sample][request.voice];
    if (busy.exchange(1, std::memory_order_acq_rel) != 0)
        return 0;
    request.engine->createPastBuffer(request.take, request.sample, request.voice);
    busy.store(0, std::memory_order_release);
    return 0;
}

void PolyPhonyMaster::createPastBuffer(int take, int sample, int voice)
{
    (void)voice;  // the busy flag is the caller's; the tail is the same for every voice
    if (slotTable == nullptr || !validRequest(take, sample, 0))
        return;
    // Held across the file read, so that a tail is read once and every later
    // request, from any engine, links it.
    platform::LockGuard guard(sampleCacheLock);
    SampleSlot& slot = slotTable[take][sample];
    CachedBuffer& entry = sampleTails[take][sample];
    if (entry.data != nullptr) {
        publishTail(slot, entry.data, entry.length);
        return;
    }
    char path[platform::kPathCapacity];
    recordingPath(path, samplesFolder, take, sample);
    uint64_t bytes = 0;
    if (!usableFileSize(path, bytes))
        return;
    const int64_t length = tailLengthFor(bytes);
    if (length < 0)
        return;  // the file shrank below a full head since: tail stays missing
    if (length == 0) {
        // A file of exactly two heads' worth: the tail is there and empty.
        publishTail(slot, nullptr, 0);
        return;
    }
    int16_t* buffer = readSamples(path, kTailByteOffset, int32_t(length));
    if (buffer == nullptr)
        return;
    entry.data = buffer;
    entry.length = int32_t(length);
    sampleBytesUsed.fetch_add(2 * length, std::memory_order_relaxed);
    publishTail(slot, buffer, int32_t(length));
}

void PolyPhonyMaster::startTailLoader(int v, uint32_t waitMs)
{
    if (v < 0 || v >= kNumVoices)
        return;
    const Voice& voice = voices[v];
    const int take = voice.roundRobin;
    if (voice.guitarNote == nullptr || take < 0 || take >= kNumTakes)
        return;
    const SampleSlot* slot = voice.guitarNote->slots[take];
    if (slot == nullptr || slot->headLength < kHeadLength || slot->tailMissing.load(std::memory_order_acquire) == 0)
        return;
    tailRequestRoundRobin = take;
    tailRequestSample = slot->sampleIndex;
    tailRequestVoice = v;

    reapLoaders(*this);
    // Every slot taken by loaders still at work: this voice plays its head
    // and the next start on the recording asks again.
    if (tailLoaderCount >= kMaxTailLoaders)
        return;
    auto* request = new (std::nothrow) TailRequest{this, take, slot->sampleIndex, v};
    if (request == nullptr)
        return;
    platform::Thread* thread = platform::startThread(CreatePastBuff, request);
    if (thread == nullptr) {
        delete request;  // the thread never ran, so the request is still ours
        return;
    }
    // The handle stays here until it is joined, so the teardown can wait for
    // the thread itself.
    tailLoaders[tailLoaderCount++] = thread;
    if (waitMs > 0)
        platform::waitThread(thread, waitMs);
}
