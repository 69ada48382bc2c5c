// Labels keep their own copy of the text and redraw only for a new one.

#include "TestHelpers.h"

#include "guikit/CTextLabel.h"
#include "guikit/headless/HeadlessTesting.h"

#include <cstring>

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

// Checks what a label stores, when it asks for a repaint and what it draws. The first test feeds a
// label a run of texts and compares its dirty flag and the frame's paint count after each. The
// second reads the drawn text entries and pixels back from the headless frame. Both rely on idle
// to do the painting, so it runs before each look at the result.
class TextLabel : public FrameTest {};

}  // namespace

TEST_F(TextLabel, KeepsItsOwnCopyAndIsDirtyOnlyWhenTheTextChanges)
{
    makeFrame(600, 60);
    auto* label = add(new CTextLabel(CRect(374, 1, 550, 21), nullptr, nullptr, 0));
    EXPECT_STREQ(label->getText(), "");
    hl::idle(frame);

    char buffer[32];
    std::strcpy(buffer, "Fret: E(0)");
    label->setText(buffer);
    // Reusing the buffer would change the label's text too if it had kept the pointer.
    std::strcpy(buffer, "overwritten");
    EXPECT_STREQ(label->getText(), "Fret: E(0)");

    struct Case {
        const char* text;
        bool dirty;
        const char* shown;
    };
    // Each row is judged against the text left by the row before, the first against the one set
    // above. Null counts as empty text, so after "" it changes nothing.
    const Case cases[] = {
        {"Fret: E(0)", false, "Fret: E(0)"},
        {"Fret: F(1)", true, "Fret: F(1)"},
        {"Fret: F(1)", false, "Fret: F(1)"},
        {"", true, ""},
        {nullptr, false, ""},
        {"DDM Used: 2 MB", true, "DDM Used: 2 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "null");
        // Paints what is still pending, so that the flag and the paint count below answer for this
        // row's setText alone.
        hl::idle(frame);
        const int paints = hl::paintCount(frame);
        label->setText(c.text);
        EXPECT_EQ(label->isDirty(), c.dirty);
        EXPECT_STREQ(label->getText(), c.shown);
        hl::idle(frame);
        EXPECT_EQ(hl::paintCount(frame), paints + (c.dirty ? 1 : 0));
    }
}

TEST_F(TextLabel, DrawsBackFrameAndTextInItsColours)
{
    makeFrame(600, 60);
    auto* label = add(new CTextLabel(CRect(374, 1, 550, 21), "CPU Used: 0 %", nullptr, 0));
    label->setFrameColor(CColor{147, 106, 0, 254});
    auto* left = add(new CTextLabel(CRect(10, 30, 100, 50), "left", nullptr, 0));
    left->setHoriAlign(kLeftText);
    left->setBackColor(CColor{50, 50, 50, 250});
    left->setFontColor(CColor{255, 200, 0, 255});
    left->setFont(kNormalFontBig);
    hl::idle(frame);

    const hl::TextEntry* shown = hl::findText(frame, "CPU Used: 0 %");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rect, CRect(374, 1, 550, 21));
    EXPECT_EQ(shown->color, CParamDisplay::kDefaultFontColor);
    EXPECT_EQ(shown->align, kCenterText);  // the kit's default
    EXPECT_EQ(shown->font, kNormalFont);
    EXPECT_TRUE(hl::pixel(frame, 374, 1).sameRgb(CColor{147, 106, 0}));    // frame
    // Right and bottom are exclusive: with the rectangle ending at 550 and 21, this is the frame's
    // last corner pixel.
    EXPECT_TRUE(hl::pixel(frame, 549, 20).sameRgb(CColor{147, 106, 0}));
    EXPECT_TRUE(hl::pixel(frame, 380, 10).sameRgb(CParamDisplay::kDefaultBackColor));

    const hl::TextEntry* other = hl::findText(frame, "left");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->align, kLeftText);
    EXPECT_EQ(other->color, (CColor{255, 200, 0, 255}));
    EXPECT_EQ(other->font.size, 14);
    EXPECT_TRUE(hl::pixel(frame, 50, 40).sameRgb(CColor{50, 50, 50}));

    // A new text replaces the old entry at the next idle.
    label->setText("DDM Used: 2 MB");
    hl::idle(frame);
    EXPECT_EQ(hl::findText(frame, "CPU Used: 0 %"), nullptr);
    EXPECT_NE(hl::findText(frame, "DDM Used: 2 MB"), nullptr);
    // One entry for each label: the changed text has not been added beside its old one.
    EXPECT_EQ(hl::texts(frame).size(), 2u);
}
