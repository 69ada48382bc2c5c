#pragma once
// Helpers for engine tests: a sample bank made on the spot in a temporary
// folder, and ways to look inside an engine.

#include "engine/EngineConfig.h"
#include "engine/SampleCache.h"
#include "engine/ZendrasilMaster.h"
#include "platform/PlatformTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace enginetest {

// A samples folder of our own; the engine finds it through the test
// controls of the platform. Removed with the object.
class TempBank {
public:
    TempBank()
    {
        char name[] = "/tmp/zen_bank_XXXXXX";
        folder_ = mkdtemp(name);
        std::filesystem::create_directories(folder_ + "/so_samp");
        platform::testing::setSamplesFolder(folder_.c_str());
    }
    ~TempBank()
    {
        platform::testing::setSamplesFolder(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TempBank(const TempBank&) = delete;
    TempBank& operator=(const TempBank&) = delete;

    const std::string& folder() const { return folder_; }
    std::string path(const std::string& name) const { return folder_ + "/so_samp/" + name; }
    static std::string recordingName(int take, int sample)
    {
        return std::string(mFiles[sample]) + std::to_string(take + 1) + ".wav";
    }

    // A file of exactly `bytes` bytes: 46 header bytes, then PCM sample n
    // holding pcm(n) (16 bits, little-endian).
    void writeFile(const std::string& name, uint64_t bytes, const std::function<int16_t(int64_t)>& pcm) const
    {
        std::vector<uint8_t> data(bytes, 0);
        for (uint64_t i = 0; i < bytes && i < uint64_t(kWavHeaderBytes); ++i)
            data[i] = uint8_t("RIFF....WAVEfmt "[i % 16]);
        for (uint64_t at = kWavHeaderBytes; at + 1 < bytes; at += 2) {
            const int16_t v = pcm(int64_t(at - kWavHeaderBytes) / 2);
            data[at] = uint8_t(uint16_t(v));
            data[at + 1] = uint8_t(uint16_t(v) >> 8);
        }
        FILE* f = std::fopen(path(name).c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(data.data(), 1, data.size(), f);
            std::fclose(f);
        }
    }

    // Recording (take, sample) with the given number of PCM samples; by
    // default sample n holds a value that tells file, take and position apart.
    void writeRecording(int take, int sample, int64_t samples) const
    {
        writeFile(recordingName(take, sample), uint64_t(kWavHeaderBytes + 2 * samples),
                  [=](int64_t n) { return fingerprint(take, sample, n); });
    }
    static int16_t fingerprint(int take, int sample, int64_t n)
    {
        return int16_t(((n * 7 + sample * 131 + take * 4099) % 20000) - 10000);
    }

    // Every recording of both takes and both palm files.
    void writeFullBank(int64_t samplesPerRecording = 1000, int64_t palmSamples = 500) const
    {
        for (int t = 0; t < kNumTakes; ++t)
            for (int s = 0; s < kNumRecordings; ++s)
                writeRecording(t, s, samplesPerRecording);
        writePalms(palmSamples);
    }
    void writePalms(int64_t samples) const
    {
        writeFile("palm_down.wav", uint64_t(kWavHeaderBytes + 2 * samples), [](int64_t n) { return int16_t(n % 3000); });
        writeFile("palm_up.wav", uint64_t(kWavHeaderBytes + 2 * samples), [](int64_t n) { return int16_t(-(n % 2000)); });
    }

private:
    std::string folder_;
};

inline int freeVoiceCount(const PolyPhonyMaster& p)
{
    int n = 0;
    for (const Voice& v : p.voices)
        n += v.active == 0 && v.slideHeld == kNoSlide && v.legato == 0 && v.envState == kEnvAttack &&
             v.blockOffset == 0.0 && v.attackGain == 0.0 && v.slideTimer == 0.0;
    return n;
}

inline int activeVoiceCount(const PolyPhonyMaster& p)
{
    int n = 0;
    for (const Voice& v : p.voices)
        n += v.active != 0;
    return n;
}

// Voices sounding in their attack or sustain: not yet let go.
inline int heldVoiceCount(const PolyPhonyMaster& p)
{
    int n = 0;
    for (const Voice& v : p.voices)
        n += v.active != 0 && v.envState != kEnvRelease && v.envState != kEnvFastRelease;
    return n;
}

}  // namespace enginetest

#include <memory>

namespace enginetest {

// Tears an engine down as the plug-in does: loaders joined, samples given
// back, record freed.
inline void destroyEngine(ZendrasilMaster* engine)
{
    waitForLoaders(engine);
    releaseEngineSamples(engine);
    delete engine;
}

struct EngineDeleter {
    void operator()(ZendrasilMaster* engine) const { destroyEngine(engine); }
};
using EnginePtr = std::unique_ptr<ZendrasilMaster, EngineDeleter>;

inline EnginePtr makeEngine(float rate = 44100.0f, StateClass* state = nullptr)
{
    return EnginePtr(new ZendrasilMaster(rate, state));
}

}  // namespace enginetest

#include "engine/MemorySlot.h"

namespace enginetest {

// Voice v set up as a start leaves it, on take 0, sounding from the top
// without a start delay (the humanising and the take draw left out).
inline Voice& placeSampleVoice(ZendrasilMaster& e, int v, int note, GuitarNote* guitarNote, double level,
                               int kind = kKindSolo, int articulation = kNoArticulation)
{
    Voice& voice = e.polyPhony.voices[v];
    voice.guitarNote = guitarNote;
    voice.note = note;
    voice.level = level;
    voice.velocity = level;
    voice.kind = kind;
    voice.chordArticulation = articulation;
    voice.slideHeld = kNoSlide;
    voice.envState = kEnvAttack;
    voice.position = 0.0;
    voice.startDelay = 0.0;
    voice.swellPos = voice.attackPos = voice.releasePos = voice.fastReleasePos = 0.0;
    voice.attackGain = 0.0;
    voice.tailEntered = 0.0;
    voice.slideTimer = 0.0;
    voice.legato = 0;
    voice.hammerReleased = 0;
    voice.roundRobin = 0;
    voice.rate = 1.0;
    voice.shaper.initNoteShaper(e.sampleRate, 0.0, 0.0, true);
    voice.active = 1;
    return voice;
}

// One output frame as the block renderer runs it.
inline double renderFrame(ZendrasilMaster& e, int sample = 0, double dynamics = 0.5)
{
    const double out = e.getSampleMix(sample, 0, 0, 0.0f, dynamics);
    e.stepStepper(sample);
    return out;
}

}  // namespace enginetest

namespace enginetest {

// The performance state a freshly made plug-in holds.
inline void setFreshState(StateClass& s)
{
    s.rootString = 0;
    s.soloMode = 0;
    s.articulation = 0;
    s.chordVariant = 0;
    s.fret = 5;
    s.chordAlternate = 1;
    s.showRock = 1;
    s.showMetal = 1;
    s.showPop = 1;
    s.showMelody = 1;
    s.fingeringMode = 0;
}

// Holds the tick counter at ms for as long as it lives.
class HeldClock {
public:
    explicit HeldClock(uint32_t ms) { platform::testing::holdTicks(ms); }
    ~HeldClock() { platform::testing::releaseTicks(); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    void set(uint32_t ms) { platform::testing::holdTicks(ms); }
    void advance(uint32_t ms) { platform::testing::advanceTicks(ms); }
};

// Where on the neck a fretted note lies: string and fret from its place in
// guitarNotes (either row); -1, -1 for a note outside the table.
struct NeckPlace {
    int string;
    int fret;
    int row;
};
inline NeckPlace neckPlace(const ZendrasilMaster& e, const GuitarNote* note)
{
    for (int row = 0; row < kNoteTableRows; ++row) {
        const GuitarNote* first = &e.guitarNotes[row][0];
        if (note >= first && note < first + kFrettedNotes) {
            const int i = int(note - first);
            return NeckPlace{i / 16, i % 16, row};
        }
    }
    return NeckPlace{-1, -1, -1};
}

// Frames rendered as the block renderer runs them, in blocks of 512.
inline void renderFrames(ZendrasilMaster& e, int frames, int hammer = 0, int portamento = 0, double dynamics = 0.5)
{
    for (int i = 0; i < frames; ++i) {
        const int sample = i % 512;
        e.getSampleMix(sample, hammer, portamento, 0.0f, dynamics);
        e.stepStepper(sample);
    }
}

// An engine on a small full bank with a fresh performance state, on a held
// clock: the common ground of the voice-start tests.
class EngineOnBank : public ::testing::Test {
protected:
    explicit EngineOnBank(uint32_t tick) : clock(tick)
    {
        bank.writeFullBank(1000, 500);
        setFreshState(state);
        engine = makeEngine(44100.0f, &state);
    }

    PolyPhonyMaster& pool() { return engine->polyPhony; }
    void clearVoices()
    {
        for (Voice& v : pool().voices)
            v = Voice{};
    }

    HeldClock clock;
    TempBank bank;
    StateClass state;
    EnginePtr engine;
};

}  // namespace enginetest
