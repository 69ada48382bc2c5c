// The audio thread's cost of the status push to an editor that its own GUI
// thread opened: a call with nothing due, the four texts, the texts with
// all 16 controls resent, and a full push with the memory text and the
// four filters (everything handed to the GUI thread's mailbox).

#include "editor/Gui.h"
#include "platform/PlatformTesting.h"
#include "plugin/PluginHost.h"
#include "plugin/ZendrasilGuitar.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace {

constexpr uint32_t kNow = 1000000;

struct OpenEditor {
    OpenEditor()
    {
        platform::testing::holdTicks(kNow);
        fx = std::make_unique<ZendrasilGuitar>(testhost::callback);
        fx->resume();
        static int parent;
        std::thread([this] { fx->gui->open(&parent); }).join();
        // The plug-in's values move where the editor cannot show them yet:
        // every control differs at every control tier.
        for (VstInt32 i = 0; i < 16; ++i)
            fx->setParameter(i, 0.5f + float(i) / 64.0f);
    }
    ~OpenEditor()
    {
        fx->gui->close();
        fx.reset();
        platform::testing::releaseTicks();
    }
    std::unique_ptr<ZendrasilGuitar> fx;
};

void statusPush(benchmark::State& state)
{
    OpenEditor e;
    const uint32_t elapsed = uint32_t(state.range(0));
    for (auto _ : state) {
        e.fx->lastGuiRefreshTick = kNow - elapsed;
        e.fx->updateGUI(false);
    }
    static const char* const names[] = {"nothing due", "the four texts", "texts and 16 controls",
                                        "full: memory, 4 filters, texts, 16 controls"};
    state.SetLabel(names[elapsed >= 2000 ? 3 : elapsed >= 1000 ? 2 : elapsed >= 400 ? 1 : 0]);
}
BENCHMARK(statusPush)->Arg(0)->Arg(400)->Arg(1000)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
