// Cost of building an engine on the demo bank with a cold cache (the first
// engine of a process reads every head), against a plain read of the same
// bytes, and of building one while another engine holds the heads.
//
// The bank folder is $ZEN_BENCH_BANK, or out/sample-bank in the source tree;
// a missing bank is rendered there first with tools/make-sample-bank.

#include "engine/SampleCache.h"
#include "engine/TestHelpers.h"
#include "platform/PlatformTesting.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path();

std::string bankFolder()
{
    const char* chosen = std::getenv("ZEN_BENCH_BANK");
    return chosen != nullptr && chosen[0] != 0 ? std::string(chosen) : (kSourceRoot / "out" / "sample-bank").string();
}

std::vector<std::string> bankFiles(const std::string& folder)
{
    std::vector<std::string> files;
    for (int t = 0; t < kNumTakes; ++t)
        for (int k = 0; k < kNumRecordings; ++k)
            files.push_back(folder + "/so_samp/" + enginetest::TempBank::recordingName(t, k));
    return files;
}

// Renders the bank when any file is missing; false when that fails.
bool ensureBank(const std::string& folder)
{
    bool complete = fs::exists(folder + "/so_samp/palm_down.wav") && fs::exists(folder + "/so_samp/palm_up.wav");
    for (const std::string& file : bankFiles(folder))
        complete = complete && fs::exists(file);
    if (complete)
        return true;
    const std::string command = "\"" + (kSourceRoot / "tools" / "make-sample-bank").string() + "\" \"" + folder + "\"";
    std::fprintf(stderr, "making the demo bank: %s\n", command.c_str());
    return std::system(command.c_str()) == 0;
}

struct Bank {
    Bank()
    {
        folder = bankFolder();
        ready = ensureBank(folder);
        platform::testing::setSamplesFolder(folder.c_str());
    }
    std::string folder;
    bool ready = false;
};

const Bank& bank()
{
    static const Bank b;
    return b;
}

bool skipWithoutBank(benchmark::State& state)
{
    if (bank().ready)
        return false;
    state.SkipWithError("no demo bank (see tools/make-sample-bank)");
    return true;
}

void engineConstructionColdCache(benchmark::State& state)
{
    if (skipWithoutBank(state))
        return;
    for (auto _ : state) {
        auto* engine = new ZendrasilMaster(44100.0f, nullptr);
        benchmark::DoNotOptimize(engine);
        state.PauseTiming();
        const int64_t loaded = sampleBytesUsed.load();
        // The last engine gives every head back, so the next build is cold.
        enginetest::destroyEngine(engine);
        if (loaded == 0 || sampleBytesUsed.load() != 0) {
            state.SkipWithError("the bank did not load, or the cache did not empty");
            break;
        }
        state.counters["MB"] = double(loaded) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
}

// What the engine's disk work amounts to at best: the same heads and palm
// files read into fresh buffers, nothing else.
void plainReadOfTheSameFiles(benchmark::State& state)
{
    if (skipWithoutBank(state))
        return;
    struct Region {
        std::string path;
        size_t bytes;
    };
    std::vector<Region> regions;
    for (const std::string& file : bankFiles(bank().folder)) {
        const uint64_t size = fs::file_size(file);
        regions.push_back({file, size_t(std::min<uint64_t>(size / 2, uint64_t(kHeadLength))) * 2});
    }
    for (const char* palm : {"palm_down.wav", "palm_up.wav"}) {
        const std::string file = bank().folder + "/so_samp/" + palm;
        regions.push_back({file, size_t(fs::file_size(file) / 2) * 2});
    }
    std::vector<std::unique_ptr<int16_t[]>> buffers(regions.size());
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (size_t i = 0; i < regions.size(); ++i) {
            buffers[i].reset(new int16_t[regions[i].bytes / 2]);
            FILE* f = std::fopen(regions[i].path.c_str(), "rb");
            if (f == nullptr)
                continue;
            std::fseek(f, kWavHeaderBytes, SEEK_SET);
            total += std::fread(buffers[i].get(), 1, regions[i].bytes, f);
            std::fclose(f);
        }
        benchmark::DoNotOptimize(buffers.data());
        state.PauseTiming();
        for (auto& b : buffers)
            b.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(total) / (1024.0 * 1024.0);
}

// A second instance in the same process: heads linked, only palms read.
void engineConstructionWarmCache(benchmark::State& state)
{
    if (skipWithoutBank(state))
        return;
    enginetest::EnginePtr holder = enginetest::makeEngine();
    for (auto _ : state) {
        auto* engine = new ZendrasilMaster(44100.0f, nullptr);
        benchmark::DoNotOptimize(engine);
        state.PauseTiming();
        enginetest::destroyEngine(engine);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(engineConstructionColdCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainReadOfTheSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(engineConstructionWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
