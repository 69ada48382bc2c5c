// Cost of one 512-frame block with 13 sounding voices and the whole output
// chain on (drive 0.5, echo 0.4), per output frame and as a real-time
// factor (how many times faster than the audio).

#include "BenchRig.h"

#include "plugin/PluginHost.h"
#include "plugin/ZendrasilGuitar.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;

void sendNotes(ZendrasilGuitar& fx, const std::vector<int>& keys)
{
    std::vector<VstMidiEvent> events;
    for (int key : keys) {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        e.midiData[0] = char(0x90);
        e.midiData[1] = char(key);
        e.midiData[2] = char(110);
        events.push_back(e);
    }
    std::vector<unsigned char> storage(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = VstInt32(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    fx.processEvents(list);
}

// state.range(0): 0 plain chords, 1 the filtered articulation, 2 the
// filtered articulation after 100 s of its voices running past the end of
// their recordings (where filters left alone decay towards denormals).
void processBlock13Voices(benchmark::State& state)
{
    const bool filtered = state.range(0) != 0;
    const bool pastTheirData = state.range(0) == 2;
    ZendrasilGuitar fx(testhost::callback);
    benchrig::MemoryBank bank(*fx.engine, pastTheirData ? 20000 : 180000);
    fx.resume();
    fx.setParameter(7, 0.5f);   // drive
    fx.setParameter(14, 0.4f);  // echo
    fx.setParameter(5, 0.0f);
    // Four chords (12 voices) and a solo note.
    sendNotes(fx, {filtered ? 13 : 12});
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    fx.processReplacing(nullptr, outputs, kBlock);
    sendNotes(fx, {28, 31, 35, 38, 76});
    const int warmBlocks = pastTheirData ? int(100.0 * kRate / kBlock) : 8;
    for (int i = 0; i < warmBlocks; ++i)
        fx.processReplacing(nullptr, outputs, kBlock);
    const int sounding = benchrig::activeVoices(*fx.engine);

    int blocks = 0;
    for (auto _ : state) {
        fx.processReplacing(nullptr, outputs, kBlock);
        benchmark::DoNotOptimize(left.data());
        if (!pastTheirData && ++blocks == 200) {
            // Back to the start of the recordings: the voices keep sounding.
            blocks = 0;
            for (Voice& v : fx.engine->polyPhony.voices)
                if (v.active != 0)
                    v.position = 1000.0;
        }
    }
    const double frames = double(state.iterations()) * kBlock;
    state.counters["voices"] = sounding;
    state.counters["ns_per_frame"] =
        benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(processBlock13Voices)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
