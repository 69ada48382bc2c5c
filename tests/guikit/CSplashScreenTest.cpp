// The about picture: shown over the window by a click, taken away by a
// click on it, with nothing reaching a listener or the host.

#include "TestHelpers.h"

#include "guikit/CBitmap.h"
#include "guikit/CKnob.h"
#include "guikit/CSplashScreen.h"
#include "guikit/headless/HeadlessTesting.h"

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

constexpr int kPicture = 9301;
constexpr CColor kBlue{10, 40, 200, 255};

class SplashScreen : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        hl::setBitmapSubstitute(kPicture, 600, 362, std::vector<CColor>(600 * 362, kBlue));
        makeFrame(775, 362);
        knob = add(new CKnob(CRect(148, 120, 198, 170), &log, 8, nullptr, nullptr, CPoint(1, 1)));
        picture = new CBitmap(kPicture);
        CRect display(0, 0, 775, 362);
        splash = add(new CSplashScreen(CRect(540, 302, 590, 352), nullptr, 200, picture, display, CPoint()));
        hl::idle(frame);
    }
    void TearDown() override
    {
        delete frame;
        frame = nullptr;
        picture->forget();  // the test's own reference, kept for the splash buttons it makes
        FrameTest::TearDown();
        hl::clearBitmapSubstitutes();
    }
    CKnob* knob = nullptr;
    CBitmap* picture = nullptr;
    CSplashScreen* splash = nullptr;
};

}  // namespace

TEST_F(SplashScreen, AClickShowsThePictureAndAClickOnItHidesIt)
{
    EXPECT_TRUE(hl::pixel(frame, 10, 10).sameRgb(kBlackCColor));
    hl::click(frame, CPoint(560, 320));
    EXPECT_TRUE(splash->isShown());
    EXPECT_EQ(frame->getModalView() != nullptr, true);
    hl::idle(frame);
    EXPECT_TRUE(hl::pixel(frame, 10, 10).sameRgb(kBlue));
    EXPECT_TRUE(hl::pixel(frame, 599, 361).sameRgb(kBlue));
    EXPECT_TRUE(hl::pixel(frame, 600, 10).sameRgb(kBlackCColor));  // the picture is 600 wide

    // The click that hides it lands on the knob's place: the knob hears
    // nothing of it.
    hl::drag(frame, CPoint(173, 145), CPoint(173, 100));
    EXPECT_FALSE(splash->isShown());
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.0f);
    hl::idle(frame);
    EXPECT_TRUE(hl::pixel(frame, 10, 10).sameRgb(kBlackCColor));
    EXPECT_TRUE(log.entries.empty());  // neither click reached a listener or the host

    // Once it is gone the knob works again.
    hl::drag(frame, CPoint(173, 145), CPoint(173, 135), kLButton, 1);
    EXPECT_EQ(log.take(), edit(8, {0.05f}));
}

TEST_F(SplashScreen, WithAListenerTheShowingAndHidingAreEdits)
{
    CRect display(0, 0, 300, 200);
    auto* reporting = add(new CSplashScreen(CRect(0, 300, 50, 350), &log, 201, picture, display, CPoint(100, 0)));
    hl::click(frame, CPoint(10, 310));
    EXPECT_TRUE(reporting->isShown());
    hl::idle(frame);
    EXPECT_TRUE(hl::pixel(frame, 299, 199).sameRgb(kBlue));
    EXPECT_TRUE(hl::pixel(frame, 300, 10).sameRgb(kBlackCColor));
    hl::click(frame, CPoint(10, 10));
    EXPECT_FALSE(reporting->isShown());
    std::vector<std::string> expected = edit(201, {1.0f});
    const std::vector<std::string> hide = edit(201, {0.0f});
    expected.insert(expected.end(), hide.begin(), hide.end());
    EXPECT_EQ(log.take(), expected);
}

TEST_F(SplashScreen, APictureStillShownGoesWithItsButtonOrItsFrame)
{
    hl::click(frame, CPoint(560, 320));
    ASSERT_TRUE(splash->isShown());
    EXPECT_TRUE(frame->removeView(splash));  // its last references: it dies and takes the picture away
    EXPECT_EQ(frame->getModalView(), nullptr);

    CRect display(0, 0, 775, 362);
    auto* again = add(new CSplashScreen(CRect(540, 302, 590, 352), nullptr, 200, picture, display, CPoint()));
    hl::click(frame, CPoint(560, 320));
    EXPECT_TRUE(again->isShown());
    // TearDown deletes the frame with the picture up; its counts must come back.
}
