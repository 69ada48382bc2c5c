// Cost of one output frame of the engine (getSampleMix, then stepStepper)
// with 1 and with 13 sounding voices at 44.1 kHz. The mixed set plays every
// other voice through the gliding filter and the bass boost, as strummed
// chords of the odd articulations do.

#include "engine/TestHelpers.h"

#include <benchmark/benchmark.h>

namespace {

using namespace enginetest;

// Recordings long enough that no voice runs out within a wrap of the loop.
constexpr int64_t kRecordingSamples = 150000;
constexpr int kWrapFrames = 100000;

struct Rig {
    TempBank bank;
    StateClass state;
    EnginePtr engine;

    // voices sounding; a voice is filtered when its index is odd (mixed) or
    // always (allFiltered).
    Rig(int voices, bool allFiltered)
    {
        for (int t = 0; t < kNumTakes; ++t)
            for (int k = 0; k < kNumVoices; ++k)
                bank.writeRecording(t, k, kRecordingSamples);
        engine = makeEngine(44100.0f, &state);
        PolyPhonyMaster& p = engine->polyPhony;
        for (int i = 0; i < voices; ++i) {
            const int articulation = allFiltered || i % 2 == 1 ? 1 : 0;
            p.addNote(24 + i, &engine->guitarNotes[0][2 * i], 110.0, 0.0, kNoSlide, 0.0, engine->sampleRate,
                      kKindChord, articulation, 24, 0.0f);
        }
    }

    void rewind()
    {
        for (Voice& v : engine->polyPhony.voices)
            if (v.active != 0)
                v.position = 0.0;
    }
};

void renderFrames(benchmark::State& state, bool allFiltered)
{
    const int voices = int(state.range(0));
    Rig rig(voices, allFiltered);
    ZendrasilMaster& e = *rig.engine;
    if (activeVoiceCount(e.polyPhony) != voices) {
        state.SkipWithError("voices did not start");
        return;
    }
    double sum = 0.0;
    int frame = 0;
    for (auto _ : state) {
        sum += e.getSampleMix(0, 0, 0, 0.0f, 0.5);
        e.stepStepper(0);
        if (++frame == kWrapFrames) {
            frame = 0;
            rig.rewind();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    state.counters["voices"] = double(activeVoiceCount(e.polyPhony));
}

// Every other voice filtered (a single voice is a plain one).
void BM_RenderFrameMixed(benchmark::State& state)
{
    renderFrames(state, false);
}
BENCHMARK(BM_RenderFrameMixed)->Arg(0)->Arg(1)->Arg(13);

// Every voice filtered: the worst case.
void BM_RenderFrameFiltered(benchmark::State& state)
{
    renderFrames(state, true);
}
BENCHMARK(BM_RenderFrameFiltered)->Arg(1)->Arg(13);

}  // namespace

BENCHMARK_MAIN();
