// The slider: handle places from the handle positions and the bitmap size,
// following the mouse along the track, fine drag, wheel and keys.

#include "TestHelpers.h"

#include "guikit/CBitmap.h"
#include "guikit/CHorizontalSlider.h"
#include "guikit/headless/HeadlessTesting.h"

#include <functional>

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

// Checks a horizontal slider from both ends: where a value puts the handle, and which values a
// gesture reports. The fixture registers pixel data under bitmap ids, builds a slider with such a
// handle, and the tests compare rectangles, painted pixels and log entries. The geometry is the
// same throughout: an 8 pixel handle whose left edge runs from 50 to 352, so a travel of 302
// pixels covers the values 0 to 1.
constexpr int kHandle = 9101;
constexpr int kWideHandle = 9102;
constexpr CColor kGold{200, 160, 40, 255};

class Slider : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The pixels go row by row, so index 0 is the top left corner, the only keyed pixel; the
        // drawing test looks for background there.
        std::vector<CColor> pixels(64, kGold);
        pixels[0] = kTransparentKeyColor;
        hl::setBitmapSubstitute(kHandle, 8, 8, pixels);
        hl::setBitmapSubstitute(kWideHandle, 10, 6, std::vector<CColor>(60, kGold));
        makeFrame(400, 120);
        handle = new CBitmap(kHandle);
        // At value 1 the handle covers 352 to 360 and ends flush with the slider's right edge.
        slider = add(new CHorizontalSlider(CRect(50, 84, 360, 92), &log, 13, 50, 352, handle, nullptr, CPoint(), kLeft));
        handle->forget();
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        hl::clearBitmapSubstitutes();
    }
    CBitmap* handle = nullptr;
    CHorizontalSlider* slider = nullptr;
};

}  // namespace

TEST_F(Slider, HandleTravelsBetweenItsPositionsAndIsDrawnThere)
{
    struct Case {
        float value;
        CRect rect;
    };
    // The left edge is 50 + value * 302, so 0.5 gives 50 + 151 = 201, and the right edge is 8
    // further on.
    const Case cases[] = {{0.0f, {50, 84, 58, 92}}, {0.5f, {201, 84, 209, 92}}, {1.0f, {352, 84, 360, 92}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        EXPECT_EQ(slider->handleRect(c.value), c.rect);
        hl::idle(frame);
        EXPECT_TRUE(hl::pixel(frame, c.rect.left + 1, c.rect.top).sameRgb(kGold));
        EXPECT_TRUE(hl::pixel(frame, c.rect.right - 1, c.rect.bottom - 1).sameRgb(kGold));
        EXPECT_TRUE(hl::pixel(frame, c.rect.left, c.rect.top).sameRgb(kBlackCColor));  // keyed
        EXPECT_TRUE(hl::pixel(frame, c.rect.left - 1, c.rect.top + 2).sameRgb(kBlackCColor));
    }
    // A 10 x 6 handle in a rectangle made for it, with value 0 at the right.
    auto* wide = new CBitmap(kWideHandle);
    // The travel is 300 here and runs backwards from 350, so 0.5 still gives 200 while 0 and 1
    // change places.
    CHorizontalSlider reversed(CRect(50, 86, 360, 92), &log, 13, 50, 350, wide, nullptr, CPoint(), kRight);
    wide->forget();
    EXPECT_EQ(reversed.handleRect(0.5f), CRect(200, 86, 210, 92));
    EXPECT_EQ(reversed.handleRect(0.0f), CRect(350, 86, 360, 92));
    EXPECT_EQ(reversed.handleRect(1.0f), CRect(50, 86, 60, 92));
}

TEST_F(Slider, FollowsTheMouseAlongItsTrackAsOneEdit)
{
    struct Case {
        const char* name;
        float start;
        std::function<void(CFrame*)> gesture;
        std::vector<float> values;
        // The entry expected ahead of the edit when the press carries a modifier: the control's
        // tag, then the button mask.
        const char* asked = nullptr;
    };
    // Pressing at 100 centres the 8 pixel handle, so its left edge is 96 and the value (96 - 50) /
    // 302. Pressing at 203 hits the handle at 201 and keeps the grip of 2 pixels, so 50 pixels of
    // travel end at 251, or 201 / 302. With Shift those 50 pixels count as 5. In the drag past the
    // end, the second step leaves the value at 1 and adds no entry.
    const Case cases[] = {
        {"a press on the track brings the handle's middle there",
         0.0f,
         [](CFrame* f) { hl::drag(f, CPoint(100, 88), CPoint(200, 88), kLButton, 1); },
         {46.0f / 302.0f, 146.0f / 302.0f}},
        {"a press on the handle keeps the grip",
         0.5f,
         [](CFrame* f) { hl::drag(f, CPoint(203, 88), CPoint(253, 90), kLButton, 1); },
         {201.0f / 302.0f}},
        {"Shift moves it a tenth as far",
         0.5f,
         [](CFrame* f) { hl::drag(f, CPoint(203, 88), CPoint(253, 88), kLButton | kShift, 1); },
         {0.5f + 5.0f / 302.0f},
         "modifier 13 18"},
        {"it stops at the ends, wherever the mouse goes",
         0.5f,
         [](CFrame* f) { hl::drag(f, CPoint(355, 88), CPoint(500, 150), kLButton, 2); },
         {301.0f / 302.0f, 1.0f}},
        {"wheel", 0.5f, [](CFrame* f) { hl::wheel(f, CPoint(100, 88), 1.0f); }, {0.55f}},
        {"control-click", 0.1f, [](CFrame* f) { hl::click(f, CPoint(100, 88), kLButton | kControl); }, {0.5f},
         "modifier 13 34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider->setValue(c.start);
        c.gesture(frame);
        std::vector<std::string> expected = edit(13, c.values);
        if (c.asked != nullptr)
            expected.insert(expected.begin(), c.asked);
        EXPECT_EQ(log.take(), expected);
    }
    frame->setFocusView(slider);
    slider->setValue(0.5f);
    EXPECT_EQ(hl::keyDown(frame, vstKeys::right), 1);
    EXPECT_EQ(hl::keyDown(frame, vstKeys::left, vstModifiers::shift), 1);
    EXPECT_EQ(hl::keyDown(frame, vstKeys::escape), -1);
    // Each key press is an edit of its own, so the two lists are joined: 0.5 + 0.05, then a fine
    // step of 0.005 back. Escape is not handled and adds nothing.
    std::vector<std::string> expected = edit(13, {0.55f});
    const std::vector<std::string> fine = edit(13, {0.545f});
    expected.insert(expected.end(), fine.begin(), fine.end());
    EXPECT_EQ(log.take(), expected);
}
