// Values, edits and redraws of every control.

#include "TestHelpers.h"

#include "guikit/CKnob.h"
#include "guikit/headless/HeadlessTesting.h"

#include <cmath>
#include <limits>

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

// Checks the behaviour a control has whatever its look, with a CKnob as the concrete control:
// storing a value, asking for a redraw, pairing the begin and end of an edit, and resetting on a
// control-click. The log receives both the listener's and the host's calls, so a test acts on the
// knob and then compares the entries. Taking the entries also empties the log, which keeps one
// check from seeing those of the check before.
class Control : public FrameTest {};

}  // namespace

TEST_F(Control, SetValueStoresTheValueAndNeverCallsTheListener)
{
    makeFrame();
    auto* knob = add(new CKnob(CRect(0, 0, 50, 50), &log, 3, nullptr, nullptr, CPoint()));
    const float values[] = {0.25f, 1.0f, 0.0f, -3.0f, 7.5f, std::numeric_limits<float>::quiet_NaN()};
    for (float v : values) {
        SCOPED_TRACE(v);
        knob->setValue(v);
        // NaN is unequal to itself, so EXPECT_EQ would fail even with the value stored correctly.
        if (std::isnan(v)) {
            EXPECT_TRUE(std::isnan(knob->getValue()));
        } else {
            EXPECT_EQ(knob->getValue(), v);  // no range test
        }
    }
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(Control, RedrawsWhenTheValueDiffersFromTheOneDrawnLast)
{
    makeFrame();
    auto* knob = add(new CKnob(CRect(0, 0, 50, 50), &log, 3, nullptr, nullptr, CPoint()));
    // A new window paints on its first idle, so that paint is spent before the count becomes the
    // baseline.
    hl::idle(frame);
    int paints = hl::paintCount(frame);
    struct Case {
        float value;
        bool redraw;
    };
    // The order of the rows matters, because a value is compared with the one drawn last: the
    // second 0.25 paints nothing, while the final 0.5 paints again since NaN was drawn in between.
    const Case cases[] = {{0.25f, true},
                          {0.25f, false},
                          {0.5f, true},
                          {std::numeric_limits<float>::quiet_NaN(), true},
                          {std::numeric_limits<float>::quiet_NaN(), false},  // the same bits: no endless redraw
                          {0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        knob->setValue(c.value);
        EXPECT_EQ(knob->isDirty(), c.redraw);
        hl::idle(frame);
        EXPECT_EQ(hl::paintCount(frame), paints + (c.redraw ? 1 : 0));
        EXPECT_FALSE(knob->isDirty());
        paints = hl::paintCount(frame);
    }
    // setDirty asks for a redraw whatever the value.
    knob->setDirty(true);
    hl::idle(frame);
    EXPECT_EQ(hl::paintCount(frame), paints + 1);
}

TEST_F(Control, EditsPairListenerFirstOnTheWayInAndHostFirstOnTheWayOut)
{
    makeFrame();
    auto* knob = add(new CKnob(CRect(0, 0, 50, 50), &log, 6, nullptr, nullptr, CPoint()));
    knob->beginEdit();
    EXPECT_EQ(frame->getFocusView(), knob);
    EXPECT_TRUE(knob->isEditing());
    knob->endEdit();
    knob->endEdit();  // an end without a begin is not passed on
    EXPECT_FALSE(knob->isEditing());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"lbegin 6", "hbegin 6", "hend 6", "lend 6"}));

    // Outside a frame only the listener hears of it.
    auto* alone = new CKnob(CRect(0, 0, 50, 50), &log, 7, nullptr, nullptr, CPoint());
    alone->beginEdit();
    alone->endEdit();
    // No frame took this knob, so the test gives up the reference itself.
    alone->forget();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"lbegin 7", "lend 7"}));
}

TEST_F(Control, ControlClickPutsBackTheKitsDefaultValue)
{
    makeFrame();
    auto* knob = add(new CKnob(CRect(0, 0, 50, 50), &log, 11, nullptr, nullptr, CPoint()));
    struct Case {
        long buttons;
        bool reset;
    };
    const Case cases[] = {
        {kLButton | kControl, true},
        {kLButton | kControl | kShift, true},
        {kLButton, false},
        {kRButton | kControl, false},
        {kLButton | kAlt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        // 0.9 lies away from the default of 0.5, so a reset cannot be mistaken for an unchanged
        // value.
        knob->setValue(0.9f);
        EXPECT_EQ(knob->checkDefaultValue(c.buttons), c.reset);
        EXPECT_FLOAT_EQ(knob->getValue(), c.reset ? CControl::kKitDefaultValue : 0.9f);
        if (c.reset) {
            EXPECT_EQ(log.take(), edit(11, {0.5f}));
        }
        // After a reset the edit has just been taken, so nothing may follow it; in the other rows
        // nothing may have been logged at all.
        EXPECT_TRUE(log.take().empty());
    }
}
