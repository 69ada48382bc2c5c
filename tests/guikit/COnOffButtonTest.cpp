// The switch: its two stacked frames and the toggle on a click.

#include "TestHelpers.h"

#include "guikit/CBitmap.h"
#include "guikit/COnOffButton.h"
#include "guikit/headless/HeadlessTesting.h"

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

// Checks the switch from end to end: clicks go in through a headless frame, the edits they cause
// are read from the shared log, and the picture is read back pixel by pixel. The fixture gives
// each half of the bitmap its own plain colour, so one pixel tells which half is drawn. The test
// calls idle before it reads pixels, so that pending changes are painted.
constexpr int kSwitch = 9201;
constexpr CColor kOff{40, 40, 40, 255};
constexpr CColor kOn{250, 220, 0, 255};

class OnOffButton : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        std::vector<CColor> pixels(25 * 24, kOff);
        // Rows are 25 pixels wide, so index 300 is the first pixel of row 12, the top of the lower
        // half.
        for (size_t i = 25 * 12; i < pixels.size(); ++i)
            pixels[i] = kOn;
        hl::setBitmapSubstitute(kSwitch, 25, 24, pixels);
        makeFrame(300, 100);
        auto* bitmap = new CBitmap(kSwitch);
        button = add(new COnOffButton(CRect(101, 29, 126, 41), &log, 10, bitmap, 0));
        bitmap->forget();
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        hl::clearBitmapSubstitutes();
    }
    COnOffButton* button = nullptr;
};

}  // namespace

TEST_F(OnOffButton, AClickTogglesItAndShowsTheOtherHalf)
{
    hl::idle(frame);
    EXPECT_TRUE(hl::pixel(frame, 110, 35).sameRgb(kOff));
    struct Case {
        long buttons;
        std::vector<std::string> heard;
        CColor shown;
    };
    const Case cases[] = {
        {kLButton, edit(10, {1.0f}), kOn},
        {kLButton | kDoubleClick, edit(10, {0.0f}), kOff},  // a double-click's second press counts
        {kLButton, edit(10, {1.0f}), kOn},
        {kRButton, {"modifier 10 8"}, kOn},
    };
    // The cases share one button, so their order matters: the right click expects kOn because the
    // click before it left the value at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        hl::click(frame, CPoint(110, 35), c.buttons);
        EXPECT_EQ(log.take(), c.heard);
        hl::idle(frame);
        // The rectangle excludes its right and bottom edges, so (101, 29) and (125, 40) are its
        // first and last pixels.
        EXPECT_TRUE(hl::pixel(frame, 101, 29).sameRgb(c.shown));
        EXPECT_TRUE(hl::pixel(frame, 125, 40).sameRgb(c.shown));
    }
    // Only the maximum shows on; a value between shows off and clicks to on.
    button->setValue(0.7f);
    hl::idle(frame);
    EXPECT_FALSE(button->isOn());
    EXPECT_TRUE(hl::pixel(frame, 110, 35).sameRgb(kOff));
    hl::click(frame, CPoint(110, 35));
    EXPECT_EQ(log.take(), edit(10, {1.0f}));
}
