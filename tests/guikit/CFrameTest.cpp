// The frame: focus, capture, the hook for pending changes, idle and timer,
// modal views, keys and wheel, and a parent window that dies first.

#include "TestHelpers.h"

#include "guikit/CDrawContext.h"
#include "guikit/CKnob.h"
#include "guikit/headless/HeadlessTesting.h"

#include <thread>

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

// A view that wants focus and keeps it after its press, as a drag source
// does; it notes what the frame's focus was when a press reached it.
class FocusProbe : public CControl {
public:
    using CControl::CControl;
    CMouseEventResult onMouseDown(CPoint&, const long&) override
    {
        focusAtPress.push_back(getFrame()->getFocusView());
        beginEdit();
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    void looseFocus() override { ++lostFocus; }
    long onKeyDown(VstKeyCode& key) override
    {
        keys.push_back(key.virt);
        return 1;
    }
    std::vector<CView*> focusAtPress;
    std::vector<int> keys;
    int lostFocus = 0;
};

class Frame : public FrameTest {};

}  // namespace

TEST_F(Frame, DropsItsFocusViewBeforeEveryPressSoTwoPressesBothStart)
{
    makeFrame();
    auto* probe = add(new FocusProbe(CRect(10, 10, 60, 40), nullptr, 107));
    probe->setWantsFocus(true);
    EXPECT_TRUE(probe->wantsFocus());

    hl::click(frame, CPoint(20, 20));
    EXPECT_EQ(frame->getFocusView(), probe);  // beginEdit made it the focus view
    hl::click(frame, CPoint(20, 20));
    EXPECT_EQ(probe->focusAtPress, (std::vector<CView*>{nullptr, nullptr}));
    EXPECT_EQ(probe->lostFocus, 1);
    // No listener: only the host hears of the edits.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"hbegin 107", "hend 107", "hbegin 107", "hend 107"}));

    // The focus view takes the keys; without one nobody does.
    EXPECT_EQ(hl::keyDown(frame, vstKeys::up), 1);
    EXPECT_EQ(probe->keys, std::vector<int>{vstKeys::up});
    frame->setFocusView(nullptr);
    EXPECT_EQ(probe->lostFocus, 2);
    EXPECT_EQ(hl::keyDown(frame, vstKeys::up), -1);

    // A view that leaves sends the loose-focus message up; the frame
    // answers it and forgets the view as its focus.
    frame->setFocusView(probe);
    EXPECT_EQ(frame->notify(probe, kMsgLooseFocus), 1);
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(Frame, HoldsTheMouseFromPressToReleaseAndEndsAGestureCutShort)
{
    makeFrame();
    auto* knob = add(new CKnob(CRect(0, 0, 50, 50), &log, 4, nullptr, nullptr, CPoint()));
    knob->setValue(0.5f);

    hl::press(frame, CPoint(25, 25));
    EXPECT_TRUE(hl::isCaptured(frame));
    hl::move(frame, CPoint(25, 15));
    hl::release(frame, CPoint(25, 15));
    EXPECT_FALSE(hl::isCaptured(frame));
    EXPECT_EQ(log.take(), edit(4, {0.55f}));

    struct Case {
        const char* name;
        void (*cut)(CFrame*);
    };
    const Case cases[] = {
        {"capture lost", [](CFrame* f) { hl::loseCapture(f); }},
        {"parent window destroyed", [](CFrame* f) { hl::destroyParentWindow(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::press(frame, CPoint(25, 25));
        hl::move(frame, CPoint(25, 20));
        c.cut(frame);
        hl::move(frame, CPoint(25, 0));      // nobody follows any more
        hl::release(frame, CPoint(25, 0));
        EXPECT_EQ(log.take(), edit(4, {0.575f}));
        knob->setValue(0.55f);
    }
}

TEST_F(Frame, DeletingTheFrameEndsARunningGestureWhileTheEditorIsThere)
{
    makeFrame();
    add(new CKnob(CRect(0, 0, 50, 50), &log, 9, nullptr, nullptr, CPoint()));
    hl::press(frame, CPoint(25, 25));
    hl::move(frame, CPoint(25, 15));
    delete frame;
    frame = nullptr;
    EXPECT_EQ(log.take(), edit(9, {0.05f}));
}

TEST_F(Frame, CallsTheHookFromIdleBeforePaintsAndFromItsTimer)
{
    makeFrame();
    auto* knob = add(new CKnob(CRect(0, 0, 50, 50), &log, 1, nullptr, nullptr, CPoint()));
    // What another thread left is applied at the hook, on this thread.
    float pending = -1.0f;
    log.onApply = [&] {
        if (pending >= 0.0f)
            knob->setValue(pending);
        pending = -1.0f;
    };

    hl::idle(frame);  // the first paint of a new window
    const int paints = hl::paintCount(frame);
    EXPECT_EQ(paints, 1);
    EXPECT_GE(log.hooks, 1);

    log.hooks = 0;
    hl::idle(frame);  // nothing dirty: the hook, no paint
    EXPECT_EQ(log.hooks, 1);
    EXPECT_EQ(hl::paintCount(frame), paints);

    pending = 0.8f;
    log.hooks = 0;
    hl::fireTimer(frame);  // for hosts that idle rarely
    EXPECT_FLOAT_EQ(knob->getValue(), 0.8f);
    EXPECT_EQ(hl::paintCount(frame), paints + 1);
    EXPECT_FALSE(knob->isDirty());
    EXPECT_GE(log.hooks, 1);

    // A paint the window asks for itself runs the hook first.
    pending = 0.2f;
    log.hooks = 0;
    hl::paintAll(frame);
    EXPECT_EQ(log.hooks, 1);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.2f);
    EXPECT_FALSE(knob->isDirty());
}

TEST_F(Frame, ParentWindowDestroyedFirstLeavesEveryCallSafe)
{
    const std::vector<long> before = liveCounts();
    makeFrame();
    add(new CKnob(CRect(0, 0, 50, 50), &log, 1, nullptr, nullptr, CPoint()));
    EXPECT_NE(frame->getSystemWindow(), nullptr);
    EXPECT_TRUE(hl::hasTimer(frame));
    EXPECT_EQ(kitCounts()[KitResource::window].live(), before[int(KitResource::window)] + 1);

    hl::destroyParentWindow(frame);
    EXPECT_EQ(frame->getSystemWindow(), nullptr);
    EXPECT_FALSE(hl::hasTimer(frame));
    EXPECT_EQ(kitCounts()[KitResource::window].live(), before[int(KitResource::window)]);
    EXPECT_EQ(kitCounts()[KitResource::timer].live(), before[int(KitResource::timer)]);

    log.hooks = 0;
    hl::fireTimer(frame);  // the timer died with the window
    EXPECT_EQ(log.hooks, 0);
    frame->idle();
    frame->invalid();
    frame->getView(0)->invalid();
    hl::destroyParentWindow(frame);  // a second WM_DESTROY cannot come, but it is harmless
    CDrawContext* context = frame->createDrawContext();
    ASSERT_NE(context, nullptr);
    context->fillRect(CRect(0, 0, 10, 10));
    context->forget();
}

TEST_F(Frame, DrawContextOffsetPlacesFrameCoordinatesInTheWindow)
{
    struct Case {
        CRect size;
        CPoint offset;
    };
    const Case cases[] = {{CRect(0, 0, 775, 362), CPoint(0, 0)}, {CRect(10, 20, 110, 70), CPoint(-10, -20)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.left);
        CFrame f(c.size, pretendParent(), &log);
        CDrawContext* context = f.createDrawContext();
        EXPECT_EQ(context->getOffset(), c.offset);
        context->forget();
        // A view's rectangle, shifted by its parents' corners and then by the
        // context's offset, is where it lies in the frame's window.
        auto* view = new CView(CRect(5, 6, 15, 16));
        f.addView(view);
        CRect r = view->getViewSize();
        for (CView* p = view->getParentView(); p != nullptr; p = p->getParentView())
            if (p->notify(view, kMsgCheckIfViewContainer) == 1)
                r.offset(p->getViewSize().left, p->getViewSize().top);
        r.offset(c.offset.x, c.offset.y);
        EXPECT_EQ(r, view->getWindowRect());
        EXPECT_EQ(r, CRect(5, 6, 15, 16));
    }
}

TEST_F(Frame, KnowsTheThreadThatMadeIt)
{
    makeFrame();
    EXPECT_TRUE(frame->isGuiThread());
    bool elsewhere = true;
    std::thread other([&] { elsewhere = frame->isGuiThread(); });
    other.join();
    EXPECT_FALSE(elsewhere);
}

TEST_F(Frame, AModalViewTakesEveryPressAndIsDrawnOnTop)
{
    makeFrame();
    auto* knob = add(new CKnob(CRect(0, 0, 50, 50), &log, 2, nullptr, nullptr, CPoint()));
    auto* modal = new CView(CRect(0, 0, 100, 100));
    EXPECT_TRUE(frame->setModalView(modal));
    EXPECT_EQ(modal->getNbReference(), 2);
    auto* second = new CView(CRect(0, 0, 10, 10));
    EXPECT_FALSE(frame->setModalView(second));  // one at a time
    second->forget();

    hl::drag(frame, CPoint(25, 25), CPoint(25, 5));   // on the modal view
    hl::drag(frame, CPoint(150, 25), CPoint(150, 5)); // outside it: swallowed
    hl::wheel(frame, CPoint(25, 25), 1.0f);
    EXPECT_EQ(hl::keyDown(frame, vstKeys::up), -1);
    EXPECT_TRUE(log.take().empty());
    EXPECT_FLOAT_EQ(knob->getValue(), 0.0f);

    EXPECT_TRUE(frame->setModalView(nullptr));
    EXPECT_EQ(modal->getNbReference(), 1);
    modal->forget();
    hl::wheel(frame, CPoint(25, 25), 1.0f);
    EXPECT_EQ(log.take(), edit(2, {0.05f}));
}

TEST_F(Frame, HostWheelGoesToTheViewUnderTheLastMousePosition)
{
    makeFrame();
    auto* left = add(new CKnob(CRect(0, 0, 50, 50), &log, 1, nullptr, nullptr, CPoint()));
    add(new CKnob(CRect(100, 0, 150, 50), &log, 2, nullptr, nullptr, CPoint()));
    hl::move(frame, CPoint(120, 20), 0);  // hovering, no button
    EXPECT_TRUE(frame->onWheelAtMouse(2.0f, 0));
    EXPECT_EQ(log.take(), edit(2, {0.1f}));

    // Away from every view: the focus view (which a wheel edit makes of
    // its knob), if any.
    EXPECT_EQ(frame->getFocusView(), frame->getView(1));
    frame->setFocusView(nullptr);
    hl::move(frame, CPoint(75, 80), 0);
    EXPECT_FALSE(frame->onWheelAtMouse(1.0f, 0));
    frame->setFocusView(left);
    EXPECT_TRUE(frame->onWheelAtMouse(1.0f, 0));
    EXPECT_EQ(log.take(), edit(1, {0.05f}));
}
