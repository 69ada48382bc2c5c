// Cost of one 512-frame block with 13 sounding voices and the whole output
// chain on, as a real-time factor (how many times faster than the audio).

#include "engine/TestHelpers.h"
#include "platform/PlatformTesting.h"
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

// state.range(0): 0 plain chords, 1 the filtered articulation.
void processBlock13Voices(benchmark::State& state)
{
    enginetest::TempBank bank;
    bank.writeFullBank(180000, 2000);  // long heads, no tails to wait for
    ZendrasilGuitar fx(testhost::callback);
    fx.resume();
    fx.setParameter(7, 0.5f);   // drive
    fx.setParameter(14, 0.4f);  // echo
    fx.setParameter(5, 0.0f);
    // Four chords (12 voices) and a solo note.
    sendNotes(fx, {state.range(0) != 0 ? 13 : 12});
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    fx.processReplacing(nullptr, outputs, kBlock);
    sendNotes(fx, {28, 31, 35, 38, 76});
    for (int i = 0; i < 8; ++i)
        fx.processReplacing(nullptr, outputs, kBlock);
    int sounding = 0;
    for (const Voice& v : fx.engine->polyPhony.voices)
        sounding += v.active;

    for (auto _ : state) {
        fx.processReplacing(nullptr, outputs, kBlock);
        benchmark::DoNotOptimize(left.data());
        // Keep the clock moving so the instrument never goes idle.
        platform::testing::advanceTicks(0);
    }
    const double seconds = double(state.iterations()) * kBlock / kRate;
    state.counters["voices"] = sounding;
    state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(processBlock13Voices)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
