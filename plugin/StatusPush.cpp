// The status push: keeps an open editor in step with the plug-in, throttled
// on the tick counter in three tiers that restart with every full push.
//   from 400 ms:  the solo-mode, fret, articulation and string texts;
//   from 1000 ms: also every control that shows another value than the
//                 plug-in holds;
//   from 2000 ms (or forced): first the memory text and the genre filters
//                 that differ from the performance state, then the above,
//                 then the clock restarts.

#include "plugin/ZendrasilGuitar.h"

#include "editor/EditorTags.h"
#include "editor/Gui.h"
#include "engine/SampleCache.h"
#include "platform/Platform.h"

namespace {

constexpr uint32_t kTextsAfterMs = 400;
constexpr uint32_t kControlsAfterMs = 1000;
constexpr uint32_t kFullPushAfterMs = 2000;
constexpr double kBytesPerMegabyte = 1000000.0;

}  // namespace

void ZendrasilGuitar::updateGUI(bool force)
{
    using namespace editor;
    const uint32_t now = platform::tickCount();
    if (engine == nullptr || engineAbsent || gui == nullptr || guiAbsent)
        return;
    if (!gui->isOpen() || !gui->statusLabelsBuilt())
        return;
    // Unsigned: a wrap of the tick counter still gives the small difference.
    const uint32_t elapsed = now - lastGuiRefreshTick;
    const bool full = force || elapsed >= kFullPushAfterMs;

    if (full) {
        setParameter(kTagStatusMemory, float(double(sampleBytesUsed.load()) / kBytesPerMegabyte));
        const int32_t shown[4] = {state.showRock, state.showMetal, state.showPop, state.showMelody};
        for (int32_t i = 0; i < 4; ++i) {
            const float value = float(shown[i]);
            if (gui->getParameter(kTagFilterRock + i) != value)
                gui->setParameter(kTagFilterRock + i, value);
        }
    }
    if (!force && elapsed < kTextsAfterMs)
        return;

    const int32_t fret = state.fret;
    setParameter(kTagStatusSoloMode, float(int32_t(state.soloMode)));
    setParameter(kTagStatusFret, float(state.fingeringMode == 0 ? fret + 1 : fret));
    setParameter(kTagStatusArticulation, float(int32_t(state.articulation)));
    setParameter(kTagStatusString, float(int32_t(state.rootString)));

    if (force || elapsed >= kControlsAfterMs) {
        for (VstInt32 i = kTagParameter; i <= kTagLastParameter; ++i) {
            const float value = getParameter(i);
            // A NaN on either side counts as a difference.
            if (!(value == gui->getParameter(i)))
                gui->setParameter(i, value);
        }
    }
    if (full)
        lastGuiRefreshTick = platform::tickCount();
}
