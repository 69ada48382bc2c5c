// Reference counts, the container's order and press dispatch, messages and
// the type names of every class.

#include "TestHelpers.h"

#include "guikit/CBitmap.h"
#include "guikit/CHorizontalSlider.h"
#include "guikit/CKnob.h"
#include "guikit/COnOffButton.h"
#include "guikit/CSplashScreen.h"
#include "guikit/CTextLabel.h"
#include "guikit/headless/HeadlessTesting.h"
#include "resources/BitmapIds.h"

#include <memory>

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

// Records the presses it gets and answers as told.
class ProbeView : public CView {
public:
    ProbeView(const CRect& r, std::vector<std::string>* journal, const char* name,
              CMouseEventResult answer = kMouseEventHandled)
        : CView(r), log(journal), id(name), result(answer)
    {
    }
    // Tells whether the view can still reach its frame while it dies, which separates a removal
    // that drops the last reference from a release after the view was detached.
    ~ProbeView() override
    {
        if (log != nullptr)
            log->push_back(std::string(id) + (getFrame() != nullptr ? " dies attached" : " dies alone"));
    }
    // Only the press gives the configured answer. With kMouseEventNotHandled the view notes the
    // press but lets the search go on to the views below.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        note("down", where, buttons);
        return result;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override
    {
        note("moved", where, buttons);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override
    {
        note("up", where, buttons);
        return kMouseEventHandled;
    }
    void onMouseCancel() override { log->push_back(std::string(id) + " cancel"); }

    // Writes the point as the view received it, so a journal line also shows which coordinates the
    // caller used: "inner down 10,10 2" is name, event, point and button mask.
    void note(const char* what, const CPoint& where, long buttons)
    {
        log->push_back(std::string(id) + " " + what + " " + std::to_string(where.x) + "," +
                       std::to_string(where.y) + " " + std::to_string(buttons));
    }
    std::vector<std::string>* log;
    const char* id;
    CMouseEventResult result;
};

class ViewTree : public FrameTest {
protected:
    // Outlives the frame, which TearDown deletes.
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(ViewTree, ReferenceCountsFollowTheEditorsProtocol)
{
    // As the editor opens: it remembers every object it makes; the frame
    // takes over a view's first reference and adds one; views remember the
    // bitmaps they show.
    const long before = liveObjects();
    makeFrame(775, 362);
    auto* background = new CBitmap(resources::kBackgroundBitmap);
    background->remember();
    auto* handle = new CBitmap(resources::kKnobHandleBitmap);
    handle->remember();
    frame->setBackground(background);
    auto* knobA = new CKnob(CRect(148, 120, 198, 170), &log, 8, nullptr, handle, CPoint(1, 1));
    knobA->remember();
    auto* knobB = new CKnob(CRect(230, 120, 280, 170), &log, 0, nullptr, handle, CPoint(1, 1));
    knobB->remember();
    auto* label = new CTextLabel(CRect(374, 1, 550, 21), nullptr, nullptr, 0);
    label->remember();
    frame->addView(knobA);
    frame->addView(knobB);
    frame->addView(label);

    // One reference from creation, one from remember and one from addView.
    EXPECT_EQ(knobA->getNbReference(), 3);
    EXPECT_EQ(label->getNbReference(), 3);
    EXPECT_EQ(background->getNbReference(), 3);  // editor's two, the frame's
    EXPECT_EQ(handle->getNbReference(), 4);      // editor's two, one per knob
    EXPECT_EQ(knobA->getFrame(), frame);
    EXPECT_EQ(knobA->getParentView(), frame);

    // Closing deletes the frame: the editor's reference is the last one.
    delete frame;
    frame = nullptr;
    // The frame gave up two of the three references, the one it took over and the one it added.
    EXPECT_EQ(knobA->getNbReference(), 1);
    EXPECT_EQ(label->getNbReference(), 1);
    EXPECT_EQ(knobA->getFrame(), nullptr);
    EXPECT_EQ(background->getNbReference(), 2);
    // Still four, because the knobs outlive the frame on the editor's reference and go on holding
    // their handle.
    EXPECT_EQ(handle->getNbReference(), 4);

    // Releasing: the views go, and with the last view a bitmap goes.
    knobA->forget();
    knobB->forget();
    label->forget();
    // Each dying knob gave back one reference, 4 - 2 = 2; what is left is the editor's pair, which
    // takes two calls of forget.
    EXPECT_EQ(handle->getNbReference(), 2);
    background->forget();
    background->forget();
    handle->forget();
    handle->forget();
    EXPECT_EQ(liveObjects(), before);
}

TEST_F(ViewTree, RemovingAViewGivesUpBothReferencesAndALastOneDiesAttached)
{
    makeFrame();
    auto* kept = add(new ProbeView(CRect(0, 0, 10, 10), &journal, "kept"));
    kept->remember();  // someone else holds it too
    auto* last = add(new ProbeView(CRect(10, 0, 20, 10), &journal, "last"));

    // Three references before the call, two given up by it, so the one from remember keeps the
    // view alive but detached.
    EXPECT_TRUE(frame->removeView(kept));
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_EQ(kept->getFrame(), nullptr);
    EXPECT_FALSE(frame->isChild(kept));
    EXPECT_TRUE(frame->removeView(last));  // nobody else: its destructor still finds the frame
    // Only the second view has died so far; an entry for the first one here would mean that a
    // reference too many was dropped.
    EXPECT_EQ(journal, (std::vector<std::string>{"last dies attached"}));
    EXPECT_FALSE(frame->removeView(last));
    kept->forget();
    EXPECT_EQ(journal.back(), "kept dies alone");

    // Without forget the references pass to the caller.
    auto* handed = add(new ProbeView(CRect(0, 0, 10, 10), &journal, "handed"));
    EXPECT_TRUE(frame->removeView(handed, false));
    // Creation's reference and the frame's are both the caller's now, so both must be forgotten or
    // TearDown finds a live object.
    EXPECT_EQ(handed->getNbReference(), 2);
    handed->forget();
    handed->forget();
}

TEST_F(ViewTree, PressesGoToTheTopmostViewThatTakesThem)
{
    makeFrame();
    // Views added later lie above earlier ones, so a press at 60,60 meets the disabled view first,
    // then the middle one, then the bottom one.
    add(new ProbeView(CRect(0, 0, 100, 100), &journal, "bottom"));
    add(new ProbeView(CRect(50, 50, 150, 100), &journal, "middle", kMouseEventNotHandled));
    auto* disabled = add(new ProbeView(CRect(50, 50, 150, 100), &journal, "disabled"));
    disabled->setMouseEnabled(false);

    hl::press(frame, CPoint(60, 60));
    hl::move(frame, CPoint(70, 61));
    hl::release(frame, CPoint(71, 62));
    hl::press(frame, CPoint(120, 60));  // only the middle one lies there: nobody takes it
    hl::release(frame, CPoint(120, 60));
    // The disabled view leaves no entry and the middle one refuses, so the bottom one takes the
    // press. The move and the release then go straight to it without asking the middle one again.
    // After the refused press at 120,60 the release reaches nobody.
    EXPECT_EQ(journal, (std::vector<std::string>{"middle down 60,60 2", "bottom down 60,60 2",
                                                  "bottom moved 70,61 2", "bottom up 71,62 2",
                                                  "middle down 120,60 2"}));
}

TEST_F(ViewTree, NestedContainersSpeakInTheirOwnCoordinates)
{
    makeFrame();
    auto* box = add(new CViewContainer(CRect(20, 30, 120, 90)));
    auto* inner = new ProbeView(CRect(5, 5, 25, 25), &journal, "inner");
    // The box already hangs in the frame, so the new child must learn its frame at once.
    box->addView(inner);
    EXPECT_EQ(inner->getFrame(), frame);
    EXPECT_EQ(inner->getParentView(), box);
    // The child's own rectangle shifted by the box's origin: 5 + 20 = 25 and 5 + 30 = 35, and
    // likewise 45 and 55.
    EXPECT_EQ(inner->getWindowRect(), CRect(25, 35, 45, 55));
    // The message is how a view is asked whether it is a container: the box and the frame answer
    // 1, a plain view 0.
    EXPECT_EQ(box->notify(inner, kMsgCheckIfViewContainer), 1);
    EXPECT_EQ(frame->notify(inner, kMsgCheckIfViewContainer), 1);
    EXPECT_EQ(inner->notify(nullptr, kMsgCheckIfViewContainer), 0);

    hl::press(frame, CPoint(30, 40));
    hl::release(frame, CPoint(31, 41));
    // The window point 30,40 less the box's origin 20,30 is 10,10. The child's own corner at 5,5
    // is not subtracted.
    EXPECT_EQ(journal, (std::vector<std::string>{"inner down 10,10 2", "inner up 11,11 2"}));
}

TEST_F(ViewTree, AModifierPressAsksTheListenerFirst)
{
    makeFrame();
    auto* knob = add(new CKnob(CRect(0, 0, 40, 40), &log, 5, nullptr, nullptr, CPoint()));
    knob->setValue(0.3f);

    // Answer 0: the press goes on (a Ctrl-click resets the knob).
    hl::click(frame, CPoint(20, 20), kLButton | kControl);
    // The mask 34 is the left button, 2, plus Ctrl, 32. The question stands before the edit
    // begins, and the reset brings 0.3 to the default 0.5.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"modifier 5 34", "lbegin 5", "hbegin 5", "value 5 0.5000",
                                                     "hend 5", "lend 5"}));
    // A right press asks too; a plain left press does not.
    hl::click(frame, CPoint(20, 20), kRButton);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"modifier 5 8"}));
    // Non-zero takes the press.
    log.modifierAnswer = 1;
    // Moves the value off the default that the reset left, so that the check below would notice
    // another reset.
    knob->setValue(0.3f);
    hl::click(frame, CPoint(20, 20), kLButton | kShift);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"modifier 5 18"}));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.3f);
}

TEST_F(ViewTree, EveryClassKnowsItsNamesAndCopiesItself)
{
    CRect display(0, 0, 775, 362);
    struct Case {
        // Views are counted objects, so the pointer's deleter calls forget instead of delete.
        std::unique_ptr<CView, void (*)(CView*)> view;
        std::vector<const char*> names;
    };
    auto forget = [](CView* v) { v->forget(); };
    // A Case owns a unique_ptr and cannot be copied, which rules out an initializer list; the
    // cases are pushed one by one. Each list of names starts with the class itself, which the loop
    // below relies on through front.
    std::vector<Case> cases;
    cases.push_back({{new CView(CRect()), forget}, {"CView"}});
    cases.push_back({{new CViewContainer(CRect()), forget}, {"CViewContainer", "CView"}});
    cases.push_back({{new CParamDisplay(CRect()), forget}, {"CParamDisplay", "CControl", "CView"}});
    cases.push_back({{new CTextLabel(CRect(), "x"), forget}, {"CTextLabel", "CParamDisplay", "CControl", "CView"}});
    cases.push_back({{new CKnob(CRect(), &log, 1, nullptr, nullptr, CPoint()), forget}, {"CKnob", "CControl", "CView"}});
    cases.push_back({{new CHorizontalSlider(CRect(), &log, 1, 0, 10, nullptr, nullptr, CPoint()), forget},
                     {"CHorizontalSlider", "CControl", "CView"}});
    cases.push_back({{new COnOffButton(CRect(), &log, 1, nullptr), forget}, {"COnOffButton", "CControl", "CView"}});
    cases.push_back({{new CSplashScreen(CRect(), nullptr, 200, nullptr, display, CPoint()), forget},
                     {"CSplashScreen", "CControl", "CView"}});
    // Every name is tried on every view, so a class that claims a name outside its own line of
    // bases fails too. CFrame and CListView belong to none of the cases.
    const char* all[] = {"CView", "CViewContainer", "CParamDisplay", "CTextLabel", "CKnob", "CHorizontalSlider",
                         "COnOffButton", "CSplashScreen", "CControl", "CFrame", "CListView"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        for (const char* name : all) {
            bool expected = false;
            // Compares the characters, as two equal literals need not share an address.
            for (const char* n : c.names)
                expected = expected || std::string(n) == name;
            EXPECT_EQ(c.view->isTypeOf(name), expected) << name;
        }
        EXPECT_FALSE(c.view->isTypeOf(nullptr));
        CView* copy = c.view->newCopy();
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->isTypeOf(c.names.front()));
        // A copy starts with a single reference that belongs to the caller, whatever the
        // original's count is.
        EXPECT_EQ(copy->getNbReference(), 1);
        copy->forget();
    }
    // The frame is checked apart from the table, since it needs a parent window, and it is not
    // copied here.
    makeFrame();
    EXPECT_TRUE(frame->isTypeOf("CFrame"));
    EXPECT_TRUE(frame->isTypeOf("CViewContainer"));
}

TEST_F(ViewTree, ACopyShowsTheSameBitmapsAndHoldsThemItself)
{
    auto* handle = new CBitmap(resources::kKnobHandleBitmap);
    auto* knob = new CKnob(CRect(0, 0, 50, 50), &log, 3, nullptr, handle, CPoint(1, 1));
    knob->setValue(0.25f);
    EXPECT_EQ(handle->getNbReference(), 2);
    auto* copy = static_cast<CKnob*>(knob->newCopy());
    // Creation, the knob and its copy hold one reference each.
    EXPECT_EQ(handle->getNbReference(), 3);
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_FLOAT_EQ(copy->getValue(), 0.25f);
    EXPECT_EQ(copy->getHandleBitmap(), handle);
    EXPECT_EQ(copy->getListener(), &log);
    // The original goes first, so the copy must live on its own hold of the bitmap; after both are
    // gone only creation's reference remains.
    knob->forget();
    copy->forget();
    EXPECT_EQ(handle->getNbReference(), 1);
    handle->forget();
}
