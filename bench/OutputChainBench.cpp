// Cost of each output-chain stage over runs of 256 frames of a busy mix
// (drive 0.5, echo 0.4), per frame: what a block spends after its voices.

#include "plugin/OutputChain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kRun = 256;
constexpr double kPi = 3.14159265358979323846;

// A loud, bright mix of a few detuned sawtooths, in the voices' scale.
std::vector<double> mix(int frames)
{
    std::vector<double> q(size_t(frames), 0.0);
    for (int n = 0; n < frames; ++n)
        for (int k = 1; k <= 5; ++k)
            q[size_t(n)] += 6000.0 * (std::fmod(n * (0.011 * k + 0.0007), 2.0) - 1.0);
    return q;
}

struct Chain {
    Chain()
    {
        holder.eqState->lowFreq = 2.0 * std::sin(kPi * 1000.0 / 44100.0);
        holder.eqState->highFreq = 2.0 * std::sin(kPi * 2600.0 / 44100.0);
        for (float& s : line->buffer)
            s = 0.0f;
        line->writeIndex = 0;
    }
    EqHolder holder;
    std::unique_ptr<cwaveguide> line = std::make_unique<cwaveguide>();
};

// state.range(0): 0 equaliser, 1 drive, 2 echo, 3 the writes to both
// outputs, 4 all four in a row.
void outputChainStage(benchmark::State& state)
{
    const int stage = int(state.range(0));
    Chain chain;
    const std::vector<double> source = mix(kRun * 16);
    std::vector<double> q(kRun);
    std::vector<float> left(kRun), right(kRun);
    // Settle the drive first.
    q.assign(source.begin(), source.begin() + kRun);
    driveRun(chain.holder, 0.5, q.data(), kRun);
    int at = 0;
    for (auto _ : state) {
        // The copy costs a small fraction of a nanosecond per frame.
        q.assign(source.begin() + at * kRun, source.begin() + (at + 1) * kRun);
        at = (at + 1) % 16;
        if (stage == 0 || stage == 4)
            equaliseRun(chain.holder, q.data(), kRun);
        if (stage == 1 || stage == 4)
            driveRun(chain.holder, 0.5, q.data(), kRun);
        if (stage == 2 || stage == 4)
            echoRun(*chain.line, 0.4, q.data(), kRun);
        if (stage == 3 || stage == 4)
            writeOutputs(q.data(), kRun, left.data(), right.data());
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(q.data());
    }
    const double frames = double(state.iterations()) * kRun;
    state.counters["ns_per_frame"] =
        benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(outputChainStage)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
