// The knob: handle on its arc, drag (coarse, fine, each knob mode), wheel,
// keys and the control-click default, each as one edit.

#include "TestHelpers.h"

#include "guikit/CBitmap.h"
#include "guikit/CKnob.h"
#include "guikit/headless/HeadlessTesting.h"

#include <functional>

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

// Checks a knob's drawing and its gestures. The fixture builds a 50 x 50 knob centred on (173,
// 145) with a red 8 x 8 handle, registering the handle's pixels before the bitmap that names them
// is made. One test sets values and reads back painted pixels; the other runs a table of mouse,
// wheel and key gestures and compares the log with the edit each should give.
constexpr int kRedDot = 9001;
constexpr CColor kRed{220, 20, 30, 255};

// 8 x 8 red with the transparent key in the corners.
void registerRedDot()
{
    std::vector<CColor> pixels(64, kRed);
    // These are the four corners of an 8 x 8 picture stored row by row.
    for (int i : {0, 7, 56, 63})
        pixels[size_t(i)] = kTransparentKeyColor;
    hl::setBitmapSubstitute(kRedDot, 8, 8, pixels);
}

class Knob : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        registerRedDot();
        makeFrame(400, 200);
        handle = new CBitmap(kRedDot);
        knob = add(new CKnob(CRect(148, 120, 198, 170), &log, 8, nullptr, handle, CPoint(1, 1)));
        handle->forget();  // the knob holds it
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        hl::clearBitmapSubstitutes();
    }
    CBitmap* handle = nullptr;
    CKnob* knob = nullptr;
};

}  // namespace

TEST_F(Knob, DrawsItsHandleOnTheArcWithTheKeyLeftOut)
{
    struct Case {
        float value;
        CPoint topLeft;
    };
    // The handle's middle runs clockwise over 270 degrees, 18 pixels from the knob's centre,
    // starting at the lower left. At 0.5 it is straight up at (173, 127), so the top left corner
    // is 4 less each way: (169, 123). At 0 it is 13 pixels left of and below the centre, which
    // gives (156, 154).
    const Case cases[] = {{0.0f, {156, 154}}, {0.25f, {152, 134}}, {0.5f, {169, 123}}, {1.0f, {182, 154}}};
    // A negative x marks that no handle has been drawn yet, so the first row skips the check of
    // the old place.
    CPoint previous(-1, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        knob->setValue(c.value);
        EXPECT_EQ(knob->handlePosition(c.value), c.topLeft);
        hl::idle(frame);
        const CPoint p = c.topLeft;
        EXPECT_TRUE(hl::pixel(frame, p.x + 3, p.y + 3).sameRgb(kRed));
        EXPECT_TRUE(hl::pixel(frame, p.x + 1, p.y).sameRgb(kRed));
        EXPECT_TRUE(hl::pixel(frame, p.x, p.y).sameRgb(kBlackCColor));          // keyed corner
        EXPECT_TRUE(hl::pixel(frame, p.x + 7, p.y + 7).sameRgb(kBlackCColor));
        if (previous.x >= 0) {  // the old place is background again
            EXPECT_TRUE(hl::pixel(frame, previous.x + 3, previous.y + 3).sameRgb(kBlackCColor));
        }
        previous = p;
    }
    // The small knob of the editor with its 4 x 4 handle.
    hl::setBitmapSubstitute(kRedDot + 1, 4, 4);
    auto* small = new CBitmap(kRedDot + 1);
    CKnob room(CRect(434, 65, 458, 89), &log, 14, nullptr, small, CPoint(1, 1));
    small->forget();
    // The centre is (446, 77) and the handle's middle lies 7 above it, less 2 each way for half of
    // the handle.
    EXPECT_EQ(room.handlePosition(0.5f), CPoint(444, 68));
}

TEST_F(Knob, EveryGestureIsOneEditWithItsValues)
{
    const CPoint centre(173, 145);
    struct Case {
        const char* name;
        float start;
        std::function<void(CFrame*)> gesture;
        std::vector<float> values;
        VstInt32 mode = kLinearMode;
        const char* asked = nullptr;  // a press with a modifier asks the listener first
    };
    // The inner lambda copies its captures because it runs after dragBy has returned, when
    // references to dy, buttons and steps would dangle. The 3 pixels sideways must not affect a
    // linear drag.
    auto dragBy = [centre](int dy, long buttons, int steps) {
        return [=](CFrame* f) {
            hl::drag(f, centre, CPoint(centre.x + 3, centre.y + dy), buttons, steps);
        };
    };
    // In linear mode 200 pixels, four times the height of 50, cover the range, so 20 up in 4 steps
    // adds 0.025 a step, and Shift makes that 0.0025. From 0.9 the end is reached after two steps
    // of 0.05, and the remaining two add no entry. In circular mode a press straight above the
    // centre gives 0.5, and a quarter turn adds 90 / 270, about 0.3333; the relative mode adds
    // only that turn to the start value of 0.2.
    const Case cases[] = {
        {"drag up, a height times four for the range", 0.5f, dragBy(-20, kLButton, 4), {0.525f, 0.55f, 0.575f, 0.6f}},
        {"drag down", 0.5f, dragBy(10, kLButton, 2), {0.475f, 0.45f}},
        {"fine drag with Shift",
         0.5f,
         dragBy(-20, kLButton | kShift, 4),
         {0.5025f, 0.505f, 0.5075f, 0.51f},
         kLinearMode,
         "modifier 8 18"},
        {"drag stops at the end", 0.9f, dragBy(-40, kLButton, 4), {0.95f, 1.0f}},
        {"a press alone", 0.3f, dragBy(0, kLButton, 0), {}},
        {"wheel notch", 0.5f, [&](CFrame* f) { hl::wheel(f, centre, 1.0f); }, {0.55f}},
        {"two notches back", 0.5f, [&](CFrame* f) { hl::wheel(f, centre, -2.0f); }, {0.4f}},
        {"fine notch", 0.5f, [&](CFrame* f) { hl::wheel(f, centre, 1.0f, kShift); }, {0.505f}},
        {"wheel at the end", 1.0f, [&](CFrame* f) { hl::wheel(f, centre, 1.0f); }, {}},
        {"arrow up", 0.5f, [&](CFrame* f) { f->setFocusView(knob); hl::keyDown(f, vstKeys::up); }, {0.55f}},
        {"fine arrow left",
         0.5f,
         [&](CFrame* f) {
             // Keys go to the frame's focus view, so the knob must hold the focus before the key
             // is sent.
             f->setFocusView(knob);
             hl::keyDown(f, vstKeys::left, vstModifiers::shift);
         },
         {0.495f}},
        {"home", 0.5f, [&](CFrame* f) { f->setFocusView(knob); hl::keyDown(f, vstKeys::home); }, {0.0f}},
        {"control-click",
         0.9f,
         [&](CFrame* f) { hl::click(f, centre, kLButton | kControl); },
         {0.5f},
         kLinearMode,
         "modifier 8 34"},
        {"circular: a press points the handle",
         0.2f,
         [&](CFrame* f) { hl::drag(f, CPoint(173, 125), CPoint(193, 145), kLButton, 1); },
         {0.5f, 0.8333f},
         kCircularMode},
        {"relative circular: a quarter turn clockwise",
         0.2f,
         [&](CFrame* f) { hl::drag(f, CPoint(173, 125), CPoint(193, 145), kLButton, 1); },
         {0.5333f},
         kRelativCircularMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.knobMode = c.mode;
        // Setting the value logs nothing, so the entries taken below come from the gesture alone.
        knob->setValue(c.start);
        c.gesture(frame);
        std::vector<std::string> expected = edit(8, c.values);
        if (c.asked != nullptr)
            expected.insert(expected.begin(), c.asked);
        EXPECT_EQ(log.take(), expected);
    }
    // A press with the right button alone is not the knob's.
    hl::click(frame, centre, kRButton);
    // The listener is still asked about the press, with button mask 8, but no edit follows.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"modifier 8 8"}));
}
