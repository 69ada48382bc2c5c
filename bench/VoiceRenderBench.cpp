// Cost of one output frame of the engine's voices with 1 and with 13
// sounding voices at 44.1 kHz: frame by frame (getSampleMix, then
// stepStepper) and in runs of 128 frames (renderVoices), as the block
// renderer does now. The mixed set plays every other voice through the
// gliding filter and the bass boost, as strummed chords of the odd
// articulations do.

#include "BenchRig.h"

#include "engine/SampleCache.h"

#include <benchmark/benchmark.h>

namespace {

// Recordings long enough that no voice runs out within a wrap of the loop.
constexpr int64_t kRecordingSamples = 150000;
constexpr int kWrapFrames = 100000;

enum Filtering { kNoneFiltered, kOddFiltered, kAllFiltered };

struct Rig {
    ZendrasilMaster* engine;
    std::unique_ptr<benchrig::MemoryBank> bank;

    // voices sounding, and which of them play through the filter.
    Rig(int voices, Filtering filtering) : engine(new ZendrasilMaster(44100.0f, nullptr))
    {
        bank = std::make_unique<benchrig::MemoryBank>(*engine, kRecordingSamples);
        PolyPhonyMaster& p = engine->polyPhony;
        for (int i = 0; i < voices; ++i) {
            const bool filtered = filtering == kAllFiltered || (filtering == kOddFiltered && i % 2 == 1);
            const int articulation = filtered ? 1 : 0;
            p.addNote(24 + i, &engine->guitarNotes[0][2 * i], 110.0, 0.0, kNoSlide, 0.0, engine->sampleRate,
                      kKindChord, articulation, 24, 0.0f);
        }
    }
    ~Rig()
    {
        bank.reset();
        waitForLoaders(engine);
        releaseEngineSamples(engine);
        delete engine;
    }

    void rewind()
    {
        for (Voice& v : engine->polyPhony.voices)
            if (v.active != 0)
                v.position = 0.0;
    }
};

void renderFrames(benchmark::State& state, Filtering filtering)
{
    const int voices = int(state.range(0));
    Rig rig(voices, filtering);
    ZendrasilMaster& e = *rig.engine;
    if (benchrig::activeVoices(e) != voices) {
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
    state.counters["voices"] = double(benchrig::activeVoices(e));
}

// In runs: one iteration is one run of kRun frames.
constexpr int kRun = 128;

void renderRuns(benchmark::State& state, Filtering filtering)
{
    const int voices = int(state.range(0));
    Rig rig(voices, filtering);
    ZendrasilMaster& e = *rig.engine;
    if (benchrig::activeVoices(e) != voices) {
        state.SkipWithError("voices did not start");
        return;
    }
    double mix[kRun];
    int frame = 0;
    for (auto _ : state) {
        e.renderVoices(0, kRun, 0, 0, 0.5, mix);
        benchmark::DoNotOptimize(mix[0]);
        frame += kRun;
        if (frame >= kWrapFrames) {
            frame = 0;
            rig.rewind();
        }
    }
    const double frames = double(state.iterations()) * kRun;
    state.counters["voices"] = double(benchrig::activeVoices(e));
    state.counters["ns_per_frame"] =
        benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every other voice filtered (a single voice is a plain one).
void BM_RenderFrameMixed(benchmark::State& state)
{
    renderFrames(state, kOddFiltered);
}
BENCHMARK(BM_RenderFrameMixed)->Arg(0)->Arg(1)->Arg(13);

// Every voice filtered: the worst case.
void BM_RenderFrameFiltered(benchmark::State& state)
{
    renderFrames(state, kAllFiltered);
}
BENCHMARK(BM_RenderFrameFiltered)->Arg(1)->Arg(13);

void BM_RenderRunPlain(benchmark::State& state)
{
    renderRuns(state, kNoneFiltered);
}
BENCHMARK(BM_RenderRunPlain)->Arg(1)->Arg(13);

void BM_RenderRunMixed(benchmark::State& state)
{
    renderRuns(state, kOddFiltered);
}
BENCHMARK(BM_RenderRunMixed)->Arg(1)->Arg(13);

void BM_RenderRunFiltered(benchmark::State& state)
{
    renderRuns(state, kAllFiltered);
}
BENCHMARK(BM_RenderRunFiltered)->Arg(1)->Arg(13);

}  // namespace

BENCHMARK_MAIN();
