// The editor glue as a host drives it: the rectangle at any time, edits
// reaching the host through the effect, idle that never runs twice at once,
// keys, wheel and knob mode through the host's opcodes.

#include "TestHelpers.h"

#include "guikit/AEffGUIEditor.h"
#include "guikit/CKnob.h"
#include "guikit/headless/HeadlessTesting.h"
#include "vst/AudioEffectX.h"

#include <cmath>

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

std::vector<std::string> hostLog;

VstIntPtr VST_CALL host(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %.3f", int(opcode), int(index), double(opt));
    if (opcode != VstInt32(HostOp::version))
        hostLog.emplace_back(text);
    return opcode == VstInt32(HostOp::version) ? kVstVersion : 0;
}

class Effect : public AudioEffectX {
public:
    Effect() : AudioEffectX(host, 1, 16) {}
    void processReplacing(float**, float**, VstInt32) override {}
    void setParameter(VstInt32 index, float value) override
    {
        if (index >= 0 && index < 16)
            values[index] = value;
    }
    float values[16] = {};
};

// A small editor in the way the instrument's editor is built.
class Editor : public AEffGUIEditor, public CControlListener {
public:
    explicit Editor(AudioEffect* fx) : AEffGUIEditor(fx) { rect = ERect{0, 0, 362, 775}; }
    ~Editor() override
    {
        if (knob != nullptr)
            knob->forget();
    }
    bool open(void* parent) override
    {
        if (knob != nullptr)
            knob->forget();
        auto* f = new CFrame(CRect(0, 0, 775, 362), parent, this);
        knob = new CKnob(CRect(10, 10, 60, 60), this, 3, nullptr, nullptr, CPoint(1, 1));
        knob->remember();
        f->addView(knob);
        frame = f;
        systemWindow = parent;
        return true;
    }
    void valueChanged(CControl* control) override
    {
        effect->setParameterAutomated(VstInt32(control->getTag()), control->getValue());
    }
    void applyPendingChanges() override
    {
        ++hooks;
        idle();  // nested: must not run the frame's idle again
        doIdleStuff();
    }
    CKnob* knob = nullptr;
    int hooks = 0;
};

VstIntPtr dispatch(Effect& fx, EffOp op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return fx.getAeffect()->dispatcher(fx.getAeffect(), VstInt32(op), index, value, ptr, opt);
}

class GuiEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = liveCounts();
        hostLog.clear();
    }
    void TearDown() override
    {
        delete fx;  // deletes the editor, and a frame still open with it
        EXPECT_EQ(liveCounts(), baseline);
    }
    Effect* fx = new Effect;
    Editor* editor = new Editor(fx);
    std::vector<long> baseline;
};

}  // namespace

TEST_F(GuiEditor, GivesItsRectangleWhetherOrNotItIsOpen)
{
    ERect* r = nullptr;
    EXPECT_EQ(dispatch(*fx, EffOp::editGetRect, 0, 0, &r), 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->bottom, 362);
    EXPECT_EQ(r->right, 775);
    // Some hosts open first and ask afterwards.
    EXPECT_EQ(dispatch(*fx, EffOp::editOpen, 0, 0, pretendParent()), 1);
    EXPECT_TRUE(editor->isOpen());
    r = nullptr;
    EXPECT_EQ(dispatch(*fx, EffOp::editGetRect, 0, 0, &r), 1);
    EXPECT_EQ(r->right, 775);
    dispatch(*fx, EffOp::editClose);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getFrame(), nullptr);
    dispatch(*fx, EffOp::editClose);  // twice is harmless
    dispatch(*fx, EffOp::editIdle);   // and so is idle without a frame
}

TEST_F(GuiEditor, AGestureReachesTheHostAsBeginAutomateEnd)
{
    dispatch(*fx, EffOp::editOpen, 0, 0, pretendParent());
    hl::drag(editor->getFrame(), CPoint(35, 35), CPoint(35, 25), kLButton, 1);
    EXPECT_EQ(hostLog, (std::vector<std::string>{"43 3 0.000", "0 3 0.050", "44 3 0.000"}));
    EXPECT_FLOAT_EQ(fx->values[3], 0.05f);

    // Keys go to the focus view (the knob, since its edit), through the
    // host's key opcodes; the wheel goes to where the mouse was.
    hostLog.clear();
    EXPECT_EQ(dispatch(*fx, EffOp::editKeyDown, 0, vstKeys::up, nullptr, 0.0f), 1);
    EXPECT_EQ(dispatch(*fx, EffOp::editKeyUp, 0, vstKeys::up, nullptr, 0.0f), 0);
    EXPECT_EQ(dispatch(*fx, EffOp::editKeyDown, 'q', 0, nullptr, 0.0f), 0);
    // Hostile numbers are no keys and no modifiers.
    EXPECT_EQ(dispatch(*fx, EffOp::editKeyDown, 0, 300 + vstKeys::up, nullptr, 0.0f), 0);
    EXPECT_EQ(dispatch(*fx, EffOp::editKeyDown, 0, vstKeys::down, nullptr, std::nanf("")), 1);
    EXPECT_EQ(dispatch(*fx, EffOp::editKeyDown, 0, vstKeys::up, nullptr, 1e30f), 1);
    EXPECT_TRUE(editor->onWheel(1.0f));
    EXPECT_EQ(hostLog, (std::vector<std::string>{"43 3 0.000", "0 3 0.100", "44 3 0.000",  // up
                                                  "43 3 0.000", "0 3 0.050", "44 3 0.000",  // down
                                                  "43 3 0.000", "0 3 0.100", "44 3 0.000",  // up
                                                  "43 3 0.000", "0 3 0.150", "44 3 0.000"}));  // wheel
}

TEST_F(GuiEditor, IdleNeverRunsInsideItself)
{
    editor->idle();
    EXPECT_EQ(editor->hooks, 0);  // no frame yet
    dispatch(*fx, EffOp::editOpen, 0, 0, pretendParent());
    dispatch(*fx, EffOp::editIdle);
    // The hook ran once for the idle and once before its paint; the idle
    // it started from inside did nothing.
    EXPECT_EQ(editor->hooks, 2);
    editor->hooks = 0;
    dispatch(*fx, EffOp::editIdle);  // nothing to paint
    EXPECT_EQ(editor->hooks, 1);
}

TEST_F(GuiEditor, KnobsFollowTheHostsKnobMode)
{
    EXPECT_EQ(editor->getKnobMode(), kLinearMode);
    EXPECT_EQ(dispatch(*fx, EffOp::setEditKnobMode, 0, kCircularMode), 1);
    EXPECT_EQ(dispatch(*fx, EffOp::setEditKnobMode, 0, 7), 0);
    EXPECT_EQ(editor->getKnobMode(), kCircularMode);
    dispatch(*fx, EffOp::editOpen, 0, 0, pretendParent());
    hl::click(editor->getFrame(), CPoint(35, 12));  // the top: half way
    EXPECT_FLOAT_EQ(fx->values[3], 0.5f);
    // Left open: deleting the effect deletes the editor and its frame.
}
