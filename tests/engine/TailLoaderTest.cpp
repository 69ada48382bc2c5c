#include "engine/PolyPhonyMaster.h"

#include "engine/SampleCache.h"
#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace enginetest;

namespace {

constexpr uint64_t kLongFile = 1000000;
constexpr int32_t kLongTail = 310000;
constexpr int64_t kLongBytes = 2 * int64_t(kHeadLength + kLongTail);

void writeSized(const TempBank& bank, int take, int sample, uint64_t bytes)
{
    bank.writeFile(TempBank::recordingName(take, sample), bytes,
                   [=](int64_t n) { return TempBank::fingerprint(take, sample, n); });
}

// Voice v plays recording `sample` (its open-fret note) in take `take`, as a
// voice start leaves it just before it asks for the tail.
void aim(ZendrasilMaster& e, int v, int sample, int take)
{
    e.polyPhony.voices[v].guitarNote = &e.guitarNotes[0][2 * sample];
    e.polyPhony.voices[v].roundRobin = take;
}

// Holds the cache lock as a busy loader or another engine's build would,
// and lets it go even when a check ends the test early.
class CacheHold {
public:
    CacheHold() { sampleCacheLock.lock(); }
    ~CacheHold() { release(); }
    CacheHold(const CacheHold&) = delete;
    CacheHold& operator=(const CacheHold&) = delete;
    void release()
    {
        if (held_)
            sampleCacheLock.unlock();
        held_ = false;
    }

private:
    bool held_ = true;
};

bool hasTail(const SampleSlot& slot)
{
    return slot.tailMissing.load(std::memory_order_acquire) == 0;
}

// Index of the first of the engine's loaders to end within timeoutMs, or -1.
int firstToEnd(PolyPhonyMaster& p, uint32_t timeoutMs)
{
    for (uint32_t waited = 0; waited < timeoutMs; waited += 5) {
        for (int i = 0; i < p.tailLoaderCount; ++i)
            if (platform::waitThread(p.tailLoaders[i], 0))
                return i;
        platform::sleepMs(5);
    }
    return -1;
}

}  // namespace

TEST(TailLoader, StartsOnlyForAFullHeadWhoseTailIsMissing)
{
    TempBank bank;
    writeSized(bank, 0, 0, kLongFile);
    writeSized(bank, 0, 1, 100000);  // head of 50000 samples: nothing after it
    EnginePtr engine = makeEngine();
    PolyPhonyMaster& p = engine->polyPhony;
    struct Case {
        const char* name;
        int sample;
        int take;
        bool pinch;
        bool starts;
    };
    const Case cases[] = {
        {"tail needed", 0, 0, false, true},
        {"tail already linked", 0, 0, false, false},
        {"short recording", 1, 0, false, false},
        {"missing recording", 0, 1, false, false},
        {"pinch voice", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aim(*engine, 4, c.sample, c.take);
        if (c.pinch) {
            p.voices[4].guitarNote = nullptr;
            p.voices[4].roundRobin = -1;
        }
        p.tailRequestVoice = -1;
        // A chord start's wait: the tail is there when the start goes on.
        p.startTailLoader(4, kChordTailWaitMs);
        EXPECT_EQ(p.tailLoaderCount, c.starts ? 1 : 0);
        if (c.starts) {
            EXPECT_TRUE(hasTail(engine->sampleSlots[c.take][c.sample]));
            EXPECT_EQ(p.tailRequestRoundRobin, c.take);
            EXPECT_EQ(p.tailRequestSample, c.sample);
            EXPECT_EQ(p.tailRequestVoice, 4);
        } else {
            EXPECT_EQ(p.tailRequestVoice, -1);
        }
        waitForLoaders(engine.get());
    }
    EXPECT_EQ(sampleBytesUsed.load(), kLongBytes + 2 * 50000);
}

TEST(TailLoader, WaitIsBoundedAndTheHandleStaysUntilJoined)
{
    TempBank bank;
    writeSized(bank, 1, 9, kLongFile);
    EnginePtr engine = makeEngine();
    PolyPhonyMaster& p = engine->polyPhony;
    aim(*engine, 0, 9, 1);

    CacheHold hold;  // the loader queues behind, say, another engine's heads
    p.startTailLoader(0, 50);
    EXPECT_FALSE(hasTail(engine->sampleSlots[1][9]));
    EXPECT_EQ(p.tailLoaderCount, 1);
    hold.release();

    waitForLoaders(engine.get());
    EXPECT_EQ(p.tailLoaderCount, 0);
    EXPECT_TRUE(hasTail(engine->sampleSlots[1][9]));
    EXPECT_EQ(p.myMutex[1][9][0].load(), 0);
}

TEST(TailLoader, TheSameRequestTwiceReadsOnce)
{
    TempBank bank;
    writeSized(bank, 0, 30, kLongFile);
    EnginePtr engine = makeEngine();
    PolyPhonyMaster& p = engine->polyPhony;
    aim(*engine, 7, 30, 0);

    CacheHold hold;
    p.startTailLoader(7, 0);
    p.startTailLoader(7, 0);
    ASSERT_EQ(p.tailLoaderCount, 2);
    // One of them holds the busy flag and waits for the cache; the other
    // finds the flag set and ends without reading.
    const int ended = firstToEnd(p, 5000);
    EXPECT_NE(ended, -1);
    EXPECT_FALSE(platform::waitThread(p.tailLoaders[ended == 0 ? 1 : 0], 100));
    EXPECT_EQ(p.myMutex[0][30][7].load(), 1);
    hold.release();

    waitForLoaders(engine.get());
    EXPECT_EQ(p.myMutex[0][30][7].load(), 0);
    EXPECT_EQ(engine->sampleSlots[0][30].tailLength.load(), kLongTail);
    EXPECT_EQ(sampleBytesUsed.load(), kLongBytes);
}

TEST(TailLoader, ConcurrentRequestsForOneRecordingShareOneRead)
{
    struct Case {
        const char* name;
        bool secondEngine;  // same voice index in another engine: flags are per engine
        int secondVoice;
    };
    const Case cases[] = {{"two voices of one engine", false, 1}, {"two engines", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBank bank;
        writeSized(bank, 1, 45, kLongFile);
        EnginePtr a = makeEngine();
        EnginePtr b = c.secondEngine ? makeEngine() : nullptr;
        ZendrasilMaster& other = c.secondEngine ? *b : *a;
        aim(*a, 0, 45, 1);
        aim(other, c.secondVoice, 45, 1);

        // Both loaders are in flight before either can read.
        CacheHold hold;
        a->polyPhony.startTailLoader(0, 0);
        other.polyPhony.startTailLoader(c.secondVoice, 0);
        hold.release();
        waitForLoaders(a.get());
        waitForLoaders(b.get());

        int16_t* tail = a->sampleSlots[1][45].tail.load();
        ASSERT_NE(tail, nullptr);
        EXPECT_EQ(other.sampleSlots[1][45].tail.load(), tail);
        EXPECT_EQ(other.sampleSlots[1][45].tailLength.load(), kLongTail);
        EXPECT_EQ(sampleBytesUsed.load(), kLongBytes);
    }
}

TEST(TailLoader, EachLoaderKeepsItsOwnRequest)
{
    TempBank bank;
    writeSized(bank, 0, 10, kLongFile);
    writeSized(bank, 0, 11, kLongFile);
    EnginePtr engine = makeEngine();
    PolyPhonyMaster& p = engine->polyPhony;

    // The second start overwrites the request fields before the first
    // loader can have acted on them.
    CacheHold hold;
    aim(*engine, 2, 10, 0);
    p.startTailLoader(2, 0);
    aim(*engine, 2, 11, 0);
    p.startTailLoader(2, 0);
    EXPECT_EQ(p.tailRequestSample, 11);
    hold.release();

    waitForLoaders(engine.get());
    EXPECT_TRUE(hasTail(engine->sampleSlots[0][10]));
    EXPECT_TRUE(hasTail(engine->sampleSlots[0][11]));
    EXPECT_EQ(sampleBytesUsed.load(), 2 * kLongBytes);
}

TEST(TailLoader, AFullTableStartsNothingUntilLoadersEnd)
{
    TempBank bank;
    constexpr int kRecordings = 5;  // 5 x 13 voices: more requests than the table holds
    for (int s = 0; s < kRecordings; ++s)
        writeSized(bank, 0, s, 380000);  // tails of length 0: nothing to read
    writeSized(bank, 1, 0, 380000);
    EnginePtr engine = makeEngine();
    PolyPhonyMaster& p = engine->polyPhony;

    CacheHold hold;
    for (int i = 0; i <= kMaxTailLoaders; ++i) {
        aim(*engine, i % kNumVoices, i / kNumVoices, 0);
        p.startTailLoader(i % kNumVoices, 0);
    }
    EXPECT_EQ(p.tailLoaderCount, kMaxTailLoaders);
    hold.release();

    // Ended loaders are reaped by the next start, which then finds room.
    for (int i = 0; i < p.tailLoaderCount; ++i)
        ASSERT_TRUE(platform::waitThread(p.tailLoaders[i], 5000));
    aim(*engine, 0, 0, 1);
    p.startTailLoader(0, kChordTailWaitMs);
    EXPECT_EQ(p.tailLoaderCount, 1);
    waitForLoaders(engine.get());
    for (int s = 0; s < kRecordings; ++s) {
        EXPECT_TRUE(hasTail(engine->sampleSlots[0][s])) << s;
        EXPECT_EQ(engine->sampleSlots[0][s].tailLength.load(), 0);
    }
    EXPECT_TRUE(hasTail(engine->sampleSlots[1][0]));
}

TEST(TailLoader, TeardownWaitsForASlowLoader)
{
    TempBank bank;
    writeSized(bank, 0, 47, kLongFile);
    EnginePtr engine = makeEngine();
    aim(*engine, 12, 47, 0);

    // The wait is on the loader itself, not on the cache lock.
    CacheHold hold;
    engine->polyPhony.startTailLoader(12, 0);
    std::atomic<bool> waited{false};
    std::thread joiner([&] {
        waitForLoaders(engine.get());
        waited = true;
    });
    platform::sleepMs(100);
    EXPECT_FALSE(waited.load());
    hold.release();
    joiner.join();
    EXPECT_TRUE(hasTail(engine->sampleSlots[0][47]));
    EXPECT_EQ(engine->polyPhony.myMutex[0][47][12].load(), 0);

    // The whole teardown on the dispatcher thread while a loader still
    // queues: the loader finishes before the engine and its samples go.
    releaseIdleTails(engine.get());
    ASSERT_FALSE(hasTail(engine->sampleSlots[0][47]));
    CacheHold again;
    engine->polyPhony.startTailLoader(12, 0);
    std::thread teardown([e = engine.release()] { destroyEngine(e); });
    platform::sleepMs(50);
    again.release();
    teardown.join();
    EXPECT_EQ(engineInstanceCount.load(), 0);
    EXPECT_EQ(sampleBytesUsed.load(), 0);
    EXPECT_EQ(sampleTails[0][47].data, nullptr);
}
