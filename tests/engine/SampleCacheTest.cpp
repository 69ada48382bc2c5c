/*
 * Checks how sample recordings get from disk into the process-wide cache and from there into the
 * slots of each engine. Building an engine loads or links the heads, createPastBuffer adds the
 * tail of one recording on request, and destroying the last engine frees what its own slots link.
 * sampleHeads, sampleTails and sampleBytesUsed are shared by all engines in the process, so each
 * test resets its engines and then expects an empty cache; leftover bytes would upset the exact
 * counts of the next test. Each bank is declared before its engines, so its files outlast them.
 */
#include "engine/SampleCache.h"

#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

using namespace enginetest;

namespace {

// Lengths count the header as samples too: 1000000 / 2 = 500000, less the 190000 of the head,
// leaves 310000 for the tail.
constexpr uint64_t kLongFile = 1000000;  // head plus a tail of 310000 samples
constexpr int32_t kLongTail = 310000;

// Samples a buffer holds that differ from the file's PCM sample first + i
// (0 where the file has none).
int64_t mismatches(const int16_t* buffer, int32_t length, int64_t first, uint64_t fileBytes, int take, int sample)
{
    // The guard keeps the unsigned subtraction from wrapping for a file shorter than its header. A
    // file of 100000 bytes has (100000 - 46) / 2 = 49977 samples, so the last 23 elements of its
    // 50000 element head must be 0.
    const int64_t pcmSamples = fileBytes >= uint64_t(kWavHeaderBytes) ? int64_t(fileBytes - kWavHeaderBytes) / 2 : 0;
    int64_t bad = 0;
    for (int32_t i = 0; i < length; ++i) {
        const int64_t n = first + i;
        const int16_t expected = n < pcmSamples ? TempBank::fingerprint(take, sample, n) : int16_t(0);
        bad += buffer[i] != expected;
    }
    return bad;
}

// Looks at both tables and at the byte counter, so a buffer that was freed but not uncounted, or
// uncounted but left in a table, shows up either way.
bool cacheIsEmpty()
{
    for (int t = 0; t < kNumTakes; ++t)
        for (int k = 0; k < kNumRecordings; ++k)
            if (sampleHeads[t][k].data != nullptr || sampleTails[t][k].data != nullptr)
                return false;
    return sampleBytesUsed.load() == 0;
}

void writeSized(const TempBank& bank, int take, int sample, uint64_t bytes)
{
    // Size 0 leaves a file that exists and holds no bytes, which is a different case from a
    // removed file.
    if (bytes == 0) {
        std::ofstream(bank.path(TempBank::recordingName(take, sample)), std::ios::binary | std::ios::trunc);
        return;
    }
    bank.writeFile(TempBank::recordingName(take, sample), bytes,
                   [=](int64_t n) { return TempBank::fingerprint(take, sample, n); });
}

// A file larger than the cap, without writing it: a sparse file.
void writeOversized(const TempBank& bank, int take, int sample)
{
    // Real samples come first and the growth to one byte past the cap adds only zeros, so nothing
    // but the size can be the reason to turn the file down.
    writeSized(bank, take, sample, kLongFile);
    std::filesystem::resize_file(bank.path(TempBank::recordingName(take, sample)), kMaxSampleFileBytes + 1);
}

}  // namespace

TEST(SampleCache, HeadAndTailFollowTheFileSize)
{
    struct Case {
        uint64_t bytes;
        bool headPresent;
        int32_t headLength;
        bool tailPresent;
        int32_t tailLength;
    };
    // The tail length is bytes / 2 - 190000, and a tail is present from 380000 bytes on: 380001 /
    // 2 = 190000 leaves 0 samples, while 379999 / 2 = 189999 does not even fill the head.
    const Case cases[] = {
        {kLongFile, true, kHeadLength, true, kLongTail},
        {380001, true, kHeadLength, true, 0},  // a tail that is there and empty
        {380000, true, kHeadLength, true, 0},
        {379999, true, 189999, false, 0},
        {100000, true, 50000, false, 0},
        {46, true, 23, false, 0},  // header only: 23 silent samples
        {1, false, 0, false, 0},
        {0, false, 0, false, 0},
        {kMaxSampleFileBytes + 1, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TempBank bank;
        if (c.bytes > kMaxSampleFileBytes)
            writeOversized(bank, 0, 0);
        else
            writeSized(bank, 0, 0, c.bytes);
        EnginePtr engine = makeEngine();
        SampleSlot& slot = engine->sampleSlots[0][0];
        EXPECT_EQ(slot.headMissing, c.headPresent ? 0 : 1);
        EXPECT_EQ(slot.headLength, c.headLength);
        EXPECT_EQ(slot.head != nullptr, c.headPresent);
        if (slot.head != nullptr) {
            EXPECT_EQ(mismatches(slot.head, slot.headLength, 0, c.bytes, 0, 0), 0);
        }
        // Only the head is counted so far; the tail is not read before createPastBuffer asks for
        // it.
        EXPECT_EQ(sampleBytesUsed.load(), 2 * int64_t(c.headLength));

        engine->polyPhony.createPastBuffer(0, 0, 0);
        EXPECT_EQ(slot.tailMissing.load(), c.tailPresent ? 0 : 1);
        EXPECT_EQ(slot.tailLength.load(), c.tailLength);
        int16_t* tail = slot.tail.load();
        // An empty tail counts as present (tailMissing 0) yet has no buffer, so a null pointer
        // alone does not mean that the tail is missing.
        EXPECT_EQ(tail != nullptr, c.tailLength > 0);
        if (tail != nullptr) {
            // Tail element j is PCM sample 95000 + j: source position 200000
            // is element 105000.
            EXPECT_EQ(mismatches(tail, slot.tailLength, kTailStartSample, c.bytes, 0, 0), 0);
            EXPECT_EQ(tail[200000 - kTailStartSample], TempBank::fingerprint(0, 0, 200000));
            EXPECT_EQ(sampleTails[0][0].data, tail);
        }
        EXPECT_EQ(sampleBytesUsed.load(), 2 * int64_t(c.headLength + c.tailLength));
        // slot refers into the engine, so nothing may read it after this reset.
        engine.reset();
        EXPECT_TRUE(cacheIsEmpty());
    }
}

TEST(SampleCache, TailOfAFileChangedSinceTheHeadStaysMissing)
{
    struct Case {
        const char* change;
        uint64_t bytes;  // 0: removed
    };
    // The last case carries 0 as well; the branches below tell it from the first by its text, so
    // rewording "vanished" would turn that case into the oversized one.
    const Case cases[] = {{"vanished", 0}, {"shrunk below two heads", 379999}, {"grown past the cap", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        TempBank bank;
        writeSized(bank, 1, 7, kLongFile);
        EnginePtr engine = makeEngine();
        const std::string path = bank.path(TempBank::recordingName(1, 7));
        if (c.bytes != 0)
            writeSized(bank, 1, 7, c.bytes);
        else if (std::string(c.change) == "vanished")
            std::filesystem::remove(path);
        else
            writeOversized(bank, 1, 7);
        // The head was read from the full file when the engine was built. The file is looked at
        // again only now, so its size has to pass the checks a second time.
        engine->polyPhony.createPastBuffer(1, 7, 3);
        const SampleSlot& slot = engine->sampleSlots[1][7];
        EXPECT_EQ(slot.tailMissing.load(), 1);
        EXPECT_EQ(slot.tailLength.load(), 0);
        EXPECT_EQ(slot.tail.load(), nullptr);
        // A failed tail costs nothing else: the head stays usable and the count stays at 2 *
        // 190000 = 380000 bytes.
        EXPECT_EQ(slot.headLength, kHeadLength);
        EXPECT_EQ(sampleBytesUsed.load(), 2 * int64_t(kHeadLength));
        engine.reset();
        EXPECT_TRUE(cacheIsEmpty());
    }
}

TEST(SampleCache, EnginesShareHeadsAndKeepTheirOwnPalms)
{
    TempBank bank;
    bank.writeFullBank(1000, 500);
    // Each recording takes (46 + 2000) / 2 = 1023 samples of 2 bytes, and each of the two palm
    // files (46 + 1000) / 2 = 523.
    const int64_t headBytes = int64_t(kNumTakes) * kNumRecordings * 2 * ((kWavHeaderBytes + 2000) / 2);
    const int64_t palmBytes = 2 * 2 * ((kWavHeaderBytes + 1000) / 2);

    EnginePtr first = makeEngine();
    EXPECT_EQ(sampleBytesUsed.load(), headBytes + palmBytes);
    EXPECT_EQ(first->palmDownSlot.headLength, 523);
    EXPECT_EQ(first->palmDownSlot.head[522], 0);  // the file ends 23 samples early
    EXPECT_EQ(first->palmUpSlot.head[1], -1);

    // Without the recordings on disk a second engine can only have linked.
    for (int t = 0; t < kNumTakes; ++t)
        for (int k = 0; k < kNumRecordings; ++k)
            std::filesystem::remove(bank.path(TempBank::recordingName(t, k)));
    // The different output rate shows that heads are shared whatever the rate. The count grows by
    // the palms alone, since each engine reads its own pair.
    EnginePtr second = makeEngine(48000.0f);
    EXPECT_EQ(sampleBytesUsed.load(), headBytes + 2 * palmBytes);
    for (int t = 0; t < kNumTakes; ++t) {
        for (int k = 0; k < kNumRecordings; ++k) {
            ASSERT_EQ(second->sampleSlots[t][k].head, first->sampleSlots[t][k].head);
            ASSERT_EQ(second->sampleSlots[t][k].headLength, 1023);
            ASSERT_EQ(second->sampleSlots[t][k].head, sampleHeads[t][k].data);
        }
    }
    EXPECT_NE(second->palmDownSlot.head, first->palmDownSlot.head);
    EXPECT_NE(second->eqHolder, first->eqHolder);

    // The first engine leaves: the heads stay for the second.
    first.reset();
    EXPECT_EQ(sampleBytesUsed.load(), headBytes + palmBytes);
    // Comparing the content, and not just the pointer, can catch a head that was freed along with
    // the first engine.
    EXPECT_EQ(mismatches(second->sampleSlots[1][47].head, 1023, 0, kWavHeaderBytes + 2000, 1, 47), 0);

    second.reset();
    EXPECT_TRUE(cacheIsEmpty());
    EXPECT_EQ(engineInstanceCount.load(), 0);

    // A rebuild after the last engine reads the files anew.
    bank.writeRecording(0, 12, 3000);
    // Only recording 12 of take 0 is back on disk, so the same recording of take 1 is missing. The
    // palm files were not removed, hence 2 * 3023 = 6046 bytes plus palmBytes.
    EnginePtr rebuilt = makeEngine();
    EXPECT_EQ(rebuilt->sampleSlots[0][12].headLength, 3023);
    EXPECT_EQ(rebuilt->sampleSlots[1][12].headMissing, 1);
    EXPECT_EQ(sampleBytesUsed.load(), 2 * 3023 + palmBytes);
    rebuilt.reset();
    EXPECT_TRUE(cacheIsEmpty());
}

TEST(SampleCache, TailLinkedOnlyByAnEarlierEngineStaysCached)
{
    TempBank bank;
    writeSized(bank, 0, 20, kLongFile);
    EnginePtr a = makeEngine();
    EnginePtr b = makeEngine();
    a->polyPhony.createPastBuffer(0, 20, 0);
    int16_t* tail = a->sampleSlots[0][20].tail.load();
    ASSERT_NE(tail, nullptr);

    // The order matters: a goes while b still lives, so the tail must stay. Then b goes as the
    // last engine, but its slot holds no link to that tail, so 2 * 310000 = 620000 bytes remain.
    a.reset();
    b.reset();  // the last engine never linked the tail
    EXPECT_EQ(sampleBytesUsed.load(), 2 * int64_t(kLongTail));
    EXPECT_EQ(sampleTails[0][20].data, tail);
    EXPECT_EQ(sampleHeads[0][20].data, nullptr);

    // A later engine links it; the file is gone, so it cannot have re-read.
    std::filesystem::remove(bank.path(TempBank::recordingName(0, 20)));
    EnginePtr c = makeEngine();
    // The cached tail is found although this engine has no head for the recording. Linking it also
    // makes c the engine that frees it at the end.
    c->polyPhony.createPastBuffer(0, 20, 5);
    EXPECT_EQ(c->sampleSlots[0][20].tail.load(), tail);
    EXPECT_EQ(c->sampleSlots[0][20].tailLength.load(), kLongTail);
    EXPECT_EQ(sampleBytesUsed.load(), 2 * int64_t(kLongTail));
    c.reset();
    EXPECT_TRUE(cacheIsEmpty());
}

TEST(SampleCache, IdleReleaseFreesTailsOnlyWithOneEngineAlive)
{
    TempBank bank;
    writeSized(bank, 0, 3, kLongFile);
    writeSized(bank, 1, 40, kLongFile);
    EnginePtr a = makeEngine();
    EnginePtr b = makeEngine();
    a->polyPhony.createPastBuffer(0, 3, 0);
    a->polyPhony.createPastBuffer(1, 40, 0);
    b->polyPhony.createPastBuffer(0, 3, 0);
    // Two heads take 760000 bytes and two tails 1240000, together 2000000. The tail that both
    // engines link is counted once.
    const int64_t heads = 2 * 2 * int64_t(kHeadLength);
    const int64_t withTails = heads + 2 * 2 * int64_t(kLongTail);
    ASSERT_EQ(sampleBytesUsed.load(), withTails);

    // Two engines: the other one may be playing these tails.
    releaseIdleTails(a.get());
    EXPECT_EQ(sampleBytesUsed.load(), withTails);
    EXPECT_EQ(a->sampleSlots[0][3].tailMissing.load(), 0);

    b.reset();
    // A busy cache (a loader at work) is left alone this time.
    sampleCacheLock.lock();
    // This thread holds the lock itself, so the release has to try the lock and give up; one that
    // waited would hang here.
    releaseIdleTails(a.get());
    sampleCacheLock.unlock();
    EXPECT_EQ(sampleBytesUsed.load(), withTails);

    releaseIdleTails(a.get());
    EXPECT_EQ(sampleBytesUsed.load(), heads);
    // The slots go back to the state they had before the first load, which lets a later
    // createPastBuffer bring the tail in again.
    for (const SampleSlot* slot : {&a->sampleSlots[0][3], &a->sampleSlots[1][40]}) {
        EXPECT_EQ(slot->tailMissing.load(), 1);
        EXPECT_EQ(slot->tail.load(), nullptr);
        EXPECT_EQ(slot->tailLength.load(), 0);
        EXPECT_EQ(slot->headLength, kHeadLength);
    }
    EXPECT_EQ(sampleTails[0][3].data, nullptr);
    releaseIdleTails(a.get());  // nothing left to do
    EXPECT_EQ(sampleBytesUsed.load(), heads);

    // The next note that needs the tail reads it again.
    a->polyPhony.createPastBuffer(0, 3, 2);
    EXPECT_EQ(a->sampleSlots[0][3].tailLength.load(), kLongTail);
    a.reset();
    EXPECT_TRUE(cacheIsEmpty());
}

TEST(SampleCache, MissingFolderBuildsASilentEngine)
{
    struct Case {
        const char* name;
        bool folderSet;
    };
    for (const Case& c : {Case{"no setting", false}, Case{"empty folder", true}}) {
        SCOPED_TRACE(c.name);
        // The bank points the samples folder at its own directory, which holds no files here.
        // Clearing the setting must therefore come after this and before the engine is built.
        TempBank bank;
        if (!c.folderSet)
            platform::testing::setSamplesFolder(nullptr);
        EnginePtr engine = makeEngine();
        EXPECT_EQ(std::string(engine->polyPhony.samplesFolder), c.folderSet ? bank.folder() : "");
        for (const auto& take : engine->sampleSlots) {
            for (const SampleSlot& slot : take) {
                ASSERT_EQ(slot.headMissing, 1);
                ASSERT_EQ(slot.head, nullptr);
                ASSERT_EQ(slot.headLength, 0);
            }
        }
        EXPECT_EQ(engine->palmDownSlot.headMissing + engine->palmUpSlot.headMissing, 2);

        // A chord, a single note and a palm noise: silence, and every voice
        // comes back after the notes end.
        StateClass state;
        state.fret = 5;
        state.chordAlternate = 1;
        engine->stateObject = &state;
        for (int key : {30, 70, 19})
            engine->add(key, 100, 0, 0, 0, 0, 0.0f);
        double loudness = 0.0;
        for (int i = 0; i < 44100; ++i) {
            // Absolute values are summed so that opposite samples cannot cancel out. Each frame is
            // mixed first and stepped afterwards, with the same index in a block of 512.
            loudness += std::fabs(engine->getSampleMix(i % 512, 0, 0, 0.0f, 0.5));
            engine->stepStepper(i % 512);
        }
        EXPECT_EQ(loudness, 0.0);
        engine->remove(kAllNotes);
        renderFrames(*engine, 2 * 44100);
        // Voices without sample data must still run through their release, or silent notes would
        // fill the pool for good.
        EXPECT_EQ(freeVoiceCount(engine->polyPhony), kNumVoices);

        engine->polyPhony.createPastBuffer(0, 0, 0);
        EXPECT_EQ(engine->sampleSlots[0][0].tailMissing.load(), 1);
        releaseIdleTails(engine.get());
        EXPECT_EQ(sampleBytesUsed.load(), 0);
        EXPECT_EQ(engineInstanceCount.load(), 1);
        // state was declared after the engine and would be destroyed before it, so this reset also
        // ends the engine while its stateObject still points to a live object.
        engine.reset();
        EXPECT_EQ(engineInstanceCount.load(), 0);
        EXPECT_TRUE(cacheIsEmpty());
    }
}
