// The GUI thread's cost of painting the editor-sized window: the whole of it
// (opening, a host's redraw) and the part one moved knob dirties, with the
// 800 x 362 background, nine knobs, a slider, switches and text labels.

#include "guikit/CBitmap.h"
#include "guikit/CFrame.h"
#include "guikit/CHorizontalSlider.h"
#include "guikit/CKnob.h"
#include "guikit/COnOffButton.h"
#include "guikit/CTextLabel.h"
#include "guikit/headless/HeadlessTesting.h"
#include "resources/BitmapIds.h"

#include <benchmark/benchmark.h>

namespace {

using namespace VSTGUI;

// Builds the view tree outside the timed loops. The knob pointers are borrowed from the frame, so
// they are valid only as long as it is.
struct Window {
    Window()
    {
        // Only the address matters, as a non-null parent handle; static storage keeps it valid for
        // as long as any frame holds it.
        static int parent;
        frame = new CFrame(CRect(0, 0, 775, 362), &parent, nullptr);
        auto* background = new CBitmap(resources::kBackgroundBitmap);
        frame->setBackground(background);
        // The frame keeps its own reference to the bitmap, so the one from new is dropped here.
        background->forget();
        auto* handle = new CBitmap(resources::kKnobHandleBitmap);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                // Row 1, column 1 gives x = 229, y = 200 and index 4, the middle knob that
                // paintOneMovedKnob turns.
                const int x = 148 + 81 * column, y = 120 + 80 * row;
                knobs[row * 3 + column] = new CKnob(CRect(x, y, x + 50, y + 50), nullptr, row * 3 + column,
                                                    nullptr, handle, CPoint(1, 1));
                frame->addView(knobs[row * 3 + column]);
            }
        frame->addView(new CHorizontalSlider(CRect(50, 84, 360, 92), nullptr, 13, 50, 352, handle, nullptr,
                                             CPoint(), kLeft));
        // Nine knobs and the slider share this bitmap, so our reference goes only after the last
        // of them has taken its own.
        handle->forget();
        auto* switchArt = new CBitmap(resources::kSwitchBitmap);
        for (int i = 0; i < 3; ++i)
            frame->addView(new COnOffButton(CRect(101, 129 + 25 * i, 126, 141 + 25 * i), nullptr, 10 + i, switchArt));
        switchArt->forget();
        for (int i = 0; i < 5; ++i)
            frame->addView(new CTextLabel(CRect(304 + 50 * i, 1, 350 + 50 * i, 21), "String 6"));
        // One paint before timing keeps first-paint costs out of the measured loop.
        headless::paintAll(frame);
    }
    ~Window() { delete frame; }
    CFrame* frame;
    CKnob* knobs[9];
};

void paintWholeWindow(benchmark::State& state)
{
    Window w;
    for (auto _ : state)
        headless::paintAll(w.frame);
    state.SetLabel("775 x 362, full repaint");
}
BENCHMARK(paintWholeWindow)->Unit(benchmark::kMicrosecond);

void paintOneMovedKnob(benchmark::State& state)
{
    Window w;
    float value = 0.0f;
    for (auto _ : state) {
        // Each pass needs a value unlike the last, or the knob would have nothing new to show; it
        // climbs by 0.01 and restarts at 0.
        value = value < 1.0f ? value + 0.01f : 0.0f;
        w.knobs[4]->setValue(value);
        headless::idle(w.frame);
    }
    state.SetLabel("one 50 x 50 knob at idle");
}
BENCHMARK(paintOneMovedKnob)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
