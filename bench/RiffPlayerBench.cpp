// The riff player's cost on the audio thread: a block while a pattern
// plays (its due events found and queued), and a block in which a newly
// chosen pattern loads (the file read whole and parsed), on a library
// pattern of make-riff-patterns' size.

#include "editor/Gui.h"
#include "engine/TestHelpers.h"
#include "guikit/CFrame.h"
#include "guikit/COnOffButton.h"
#include "guikit/headless/HeadlessTesting.h"
#include "platform/PlatformTesting.h"
#include "plugin/ZendrasilGuitar.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

VstTimeInfo hostTime = [] {
    VstTimeInfo t{};
    t.tempo = 120.0;
    t.flags = timeFlags::tempoValid;
    return t;
}();

// A host that answers the time question and nothing else.
VstIntPtr VST_CALL quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (HostOp(opcode) == HostOp::version)
        return kVstVersion;
    return HostOp(opcode) == HostOp::getTime ? reinterpret_cast<VstIntPtr>(&hostTime) : 0;
}

// Two bars of eighth-note chords with key switches: about 250 bytes, as
// the library's patterns are.
std::vector<unsigned char> eighths()
{
    std::vector<unsigned char> track = {0x00, 0x90, 12, 100, 0x1E, 0x80, 12, 64};
    for (int i = 0; i < 16; ++i) {
        const unsigned char key = static_cast<unsigned char>(28 + (i / 2) % 5);
        track.insert(track.end(), {static_cast<unsigned char>(i == 0 ? 0x00 : 0x14), 0x90, key, 100, 0x83, 0x4C,
                                   0x80, key, 64});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<unsigned char> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k',
                                       0, 0, static_cast<unsigned char>(track.size() >> 8),
                                       static_cast<unsigned char>(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

struct PlayingEditor {
    PlayingEditor()
    {
        platform::testing::holdTicks(1000000);
        bank = std::make_unique<enginetest::TempBank>();
        bank->writeFullBank(2000, 500);
        std::filesystem::create_directories(bank->folder() + "/riff_patterns");
        for (const char* name : {"rock_a.mid", "rock_b.mid"}) {
            const auto bytes = eighths();
            FILE* f = std::fopen((bank->folder() + "/riff_patterns/" + name).c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        fx = std::make_unique<ZendrasilGuitar>(quietHost);
        fx->resume();
        static int parent;
        fx->gui->open(&parent);
        fx->gui->publishSelection("rock_a.mid");
        const VSTGUI::CRect& r = fx->gui->playButton->getViewSize();
        VSTGUI::headless::click(fx->gui->getFrame(), VSTGUI::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        fx->processInternalMIDI(512);
    }
    ~PlayingEditor()
    {
        fx->gui->close();
        fx.reset();
        bank.reset();
        platform::testing::releaseTicks();
    }
    std::unique_ptr<enginetest::TempBank> bank;
    std::unique_ptr<ZendrasilGuitar> fx;
};

void playingBlock(benchmark::State& state)
{
    PlayingEditor e;
    // Blocks of the pattern passing by, its chords handed to the queue as
    // they fall due (once the queue is full they are dropped there, which
    // costs the same).
    for (auto _ : state)
        e.fx->processInternalMIDI(512);
    state.SetLabel("pattern playing, 512 frames");
}
BENCHMARK(playingBlock);

void loadingBlock(benchmark::State& state)
{
    PlayingEditor e;
    bool other = false;
    for (auto _ : state) {
        state.PauseTiming();
        e.fx->gui->publishSelection(other ? "rock_b.mid" : "rock_a.mid");
        other = !other;
        state.ResumeTiming();
        e.fx->processInternalMIDI(512);
    }
    state.SetLabel("a newly chosen pattern loads");
}
BENCHMARK(loadingBlock);

}  // namespace

BENCHMARK_MAIN();
