// The editor window as it is built: construction, the 29 rows of an
// opening with their rectangles and settings (also for other bitmap sizes),
// the plug-in's values in the controls, and openings that release what the
// one before made.

#include "editor/HeadlessEditor.h"

#include "editor/CCustomTextLabel.h"
#include "editor/CListView.h"
#include "engine/StateClass.h"
#include "guikit/CBitmap.h"
#include "guikit/CHorizontalSlider.h"
#include "guikit/CKnob.h"
#include "guikit/COnOffButton.h"
#include "guikit/CSplashScreen.h"
#include "guikit/CTextLabel.h"
#include "resources/BitmapIds.h"
#include "plugin/PluginHost.h"

#include <functional>

using namespace VSTGUI;
using namespace editortest;

namespace VSTGUI {
// GoogleTest finds PrintTo by the argument's namespace, so these two must stay in VSTGUI;
// elsewhere a failed comparison would not use them.
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
// The channels are bytes and would be printed as characters without the casts: 147 must read as a
// number.
inline void PrintTo(const CColor& c, std::ostream* os)
{
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ")";
}
}  // namespace VSTGUI

namespace {

// A row with this value expects getTag() to be 0.
constexpr long kNoTag = -1;  // "none used": the kit's own value stays
constexpr int kNoBitmap = -1;

// Null becomes -1, so a view without a bitmap is compared in the same way as one with an id.
int idOf(const CBitmap* b)
{
    return b != nullptr ? b->getResourceDescription().id : kNoBitmap;
}

// The bitmap a row names: the handle of a knob or the slider, else the
// background.
int rowBitmap(CView* v)
{
    // The handle has to be looked for first: knobs and the slider have no background, so the last
    // line would give -1 for them.
    if (auto* k = dynamic_cast<CKnob*>(v))
        return idOf(k->getHandleBitmap());
    if (auto* s = dynamic_cast<CHorizontalSlider*>(v))
        return idOf(s->getHandleBitmap());
    return idOf(v->getBackground());
}

// What is expected of one view. The field is a function because the views do not exist until the
// editor is opened. The common columns are checked first, then further runs what applies to that
// kind of view alone.
struct Row {
    int row;
    const char* type;
    std::function<CView*(Gui&)> field;
    CRect rect;
    long tag;
    int bitmap;
    bool editorListens;
    std::function<void(Gui&, CView*)> further;
};

// The frame colour is the editor's own choice; the back and font colours must stay at the kit's
// defaults.
void statusLabel(Gui&, CView* v)
{
    auto* label = static_cast<CTextLabel*>(v);
    EXPECT_STREQ(label->getText(), "");
    EXPECT_EQ(label->getStyle(), 0);
    EXPECT_EQ(label->getFrameColor(), (CColor{147, 106, 0, 254}));
    EXPECT_EQ(label->getBackColor(), CParamDisplay::kDefaultBackColor);
    EXPECT_EQ(label->getFontColor(), CParamDisplay::kDefaultFontColor);
    EXPECT_EQ(label->getHoriAlign(), kCenterText);
}

// These knobs draw nothing but their handle, moved by one pixel each way. The cap under it belongs
// to the window's background bitmap, so a knob has no background to show.
void knobOffset(Gui&, CView* v)
{
    auto* k = static_cast<CKnob*>(v);
    EXPECT_EQ(k->getOffset(), CPoint(1, 1));
    EXPECT_EQ(k->getBackground(), nullptr);
    EXPECT_FALSE(k->getTransparency());
}

// The bitmap holds two frames, one above the other, so the view is half its height: 25 by 24
// pixels give rectangles of 25 by 12, such as 101..126 by 129..141. Value 0 shows the upper, OFF
// frame.
void onOff(Gui&, CView* v)
{
    EXPECT_EQ(static_cast<COnOffButton*>(v)->getStyle(), 0);
    EXPECT_EQ(static_cast<COnOffButton*>(v)->getValue(), 0.0f);
}

// The expected views, in the order in which the frame must hold them. The columns are number,
// type, field, rectangle, tag, bitmap id, whether the editor listens, and further checks. Tags 0
// to 15 are the plug-in's parameter indices; 44, 106 to 111 and 200 lie outside that range and
// have no parameter. The status labels, the splash and the drag box have no listener.
std::vector<Row> rows()
{
    using R = CRect;
    constexpr int none = kNoBitmap;
    return {
        {1, "CTextLabel", [](Gui& g) { return g.usageLabel; }, R(374, 1, 550, 21), kNoTag, none, false, statusLabel},
        {2, "CTextLabel", [](Gui& g) { return g.stringLabel; }, R(304, 1, 373, 21), kNoTag, none, false, statusLabel},
        {3, "CTextLabel", [](Gui& g) { return g.articulationLabel; }, R(304, 25, 385, 46), kNoTag, none, false,
         statusLabel},
        {4, "CTextLabel", [](Gui& g) { return g.soloLabel; }, R(386, 25, 467, 46), kNoTag, none, false, statusLabel},
        {5, "CTextLabel", [](Gui& g) { return g.fretLabel; }, R(468, 25, 550, 46), kNoTag, none, false, statusLabel},
        {6, "CHorizontalSlider", [](Gui& g) { return g.humanSlider; }, R(50, 84, 360, 92), 13, 8, true,
         [](Gui&, CView* v) {
             auto* s = static_cast<CHorizontalSlider*>(v);
             EXPECT_EQ(s->getMinPos(), 50);
             // The right edge less the width of the handle: 360 - 8 = 352.
             EXPECT_EQ(s->getMaxPos(), 352);
             EXPECT_EQ(s->getStyle(), kLeft);
             EXPECT_EQ(s->getOffset(), CPoint(0, 0));
             EXPECT_EQ(s->getBackground(), nullptr);
         }},
        {7, "CKnob", [](Gui& g) { return g.roomKnob; }, R(434, 65, 458, 89), 14, 10, true, knobOffset},
        {8, "CKnob", [](Gui& g) { return g.dynamicsKnob; }, R(526, 65, 550, 89), 15, 10, true, knobOffset},
        {9, "CKnob", [](Gui& g) { return g.portamentoKnob; }, R(52, 246, 112, 306), 9, 5, true, knobOffset},
        {10, "CKnob", [](Gui& g) { return g.strumKnob; }, R(148, 120, 198, 170), 8, 4, true, knobOffset},
        {11, "CKnob", [](Gui& g) { return g.releaseKnob; }, R(230, 120, 280, 170), 0, 4, true,
         [](Gui&, CView* v) {
             // Unlike the other knobs, this one is transparent, and both its handle colours have
             // alpha 0.
             auto* k = static_cast<CKnob*>(v);
             EXPECT_EQ(k->getOffset(), CPoint(1, 1));
             EXPECT_TRUE(k->getTransparency());
             EXPECT_EQ(k->getColorHandle(), (CColor{255, 255, 255, 0}));
             EXPECT_EQ(k->getColorShadowHandle(), (CColor{255, 255, 255, 0}));
         }},
        {12, "CKnob", [](Gui& g) { return g.gainKnob; }, R(309, 119, 359, 169), 7, 4, true, knobOffset},
        {13, "CKnob", [](Gui& g) { return g.lowKnob; }, R(148, 200, 198, 250), 1, 4, true, knobOffset},
        {14, "CKnob", [](Gui& g) { return g.midKnob; }, R(230, 200, 280, 250), 2, 4, true, knobOffset},
        {15, "CKnob", [](Gui& g) { return g.highKnob; }, R(309, 200, 359, 250), 3, 4, true, knobOffset},
        {16, "CKnob", [](Gui& g) { return g.attackKnob; }, R(148, 281, 198, 331), 4, 4, true, knobOffset},
        {17, "CKnob", [](Gui& g) { return g.loFqKnob; }, R(230, 281, 280, 331), 5, 4, true, knobOffset},
        {18, "CKnob", [](Gui& g) { return g.hiFqKnob; }, R(309, 281, 359, 331), 6, 4, true, knobOffset},
        {19, "CSplashScreen", [](Gui& g) { return g.aboutSplash; }, R(540, 302, 590, 352), 200, 7, false,
         [](Gui&, CView* v) {
             auto* s = static_cast<CSplashScreen*>(v);
             // The view itself is only the 50 by 50 place to press; the picture is shown over the
             // whole window.
             EXPECT_EQ(s->getDisplayRect(), R(0, 0, 775, 362));
             EXPECT_EQ(s->getOffset(), CPoint(0, 0));
             EXPECT_FALSE(s->isShown());
         }},
        {20, "COnOffButton", [](Gui& g) { return g.thirdsSwitch; }, R(101, 129, 126, 141), 10, 6, true, onOff},
        {21, "COnOffButton", [](Gui& g) { return g.hammerSwitch; }, R(101, 154, 126, 166), 11, 6, true, onOff},
        {22, "COnOffButton", [](Gui& g) { return g.portamentoSwitch; }, R(101, 179, 126, 191), 12, 6, true, onOff},
        {23, "COnOffButton", [](Gui& g) { return g.playButton; }, R(610, 300, 635, 312), 106, 11, true, onOff},
        {24, "CCustomTextLabel", [](Gui& g) { return g.dragLabel; }, R(645, 297, 735, 317), 107, none, false,
         [](Gui&, CView* v) {
             auto* d = static_cast<CCustomTextLabel*>(v);
             EXPECT_STREQ(d->getText(), "DRAG - BOX");
             EXPECT_EQ(d->getStyle(), 0);
             EXPECT_EQ(d->getBackColor(), (CColor{50, 50, 50, 250}));
             EXPECT_STREQ(d->dragFile, "");
         }},
        {25, "CListView", [](Gui& g) { return g.listView; }, R(610, 47, 763, 240), 44, none, true,
         [](Gui&, CView* v) {
             auto* l = static_cast<CListView*>(v);
             EXPECT_EQ(l->getStyle(), 0);
             EXPECT_TRUE(l->wantsFocus());
             ASSERT_NE(l->patternFolder, nullptr);
             EXPECT_STREQ(l->patternFolder, "init");  // no samples folder is set
             EXPECT_EQ(l->getFrame()->getFocusView(), l);  // its edit began
         }},
        {26, "COnOffButton", [](Gui& g) { return g.rockFilter; }, R(610, 255, 635, 267), 108, 12, true, onOff},
        {27, "COnOffButton", [](Gui& g) { return g.metalFilter; }, R(610, 270, 635, 282), 109, 12, true, onOff},
        {28, "COnOffButton", [](Gui& g) { return g.popFilter; }, R(685, 255, 710, 267), 110, 12, true, onOff},
        {29, "COnOffButton", [](Gui& g) { return g.melodyFilter; }, R(685, 270, 710, 282), 111, 12, true, onOff},
    };
}

class GuiLayout : public EditorFixture {};

}  // namespace

// Construction makes no views or bitmaps, so the pointers checked here stay null until an opening.
// The host may still ask for the window's size, which therefore must not depend on a loaded
// bitmap.
TEST_F(GuiLayout, ConstructedClosedWithTheWindowSize)
{
    EXPECT_FALSE(fx->guiAbsent);
    EXPECT_EQ(fx->getEditor(), gui);
    // The editor points at the plug-in's own state and has no copy.
    EXPECT_EQ(gui->stateObject, &fx->state);
    EXPECT_FALSE(gui->isOpen());
    EXPECT_FALSE(gui->statusLabelsBuilt());
    EXPECT_EQ(gui->getFrame(), nullptr);
    EXPECT_EQ(gui->usageLabel, nullptr);
    EXPECT_EQ(gui->listView, nullptr);
    EXPECT_EQ(gui->backgroundBitmap, nullptr);
    EXPECT_TRUE(gui->active);
    EXPECT_EQ(gui->playing, 0);
    EXPECT_FALSE(gui->synced);
    EXPECT_EQ(gui->loadedName, nullptr);
    EXPECT_STREQ(gui->samplesFolder, "");

    // What the host sees: the editor flag and 775 x 362, before any opening.
    AEffect* e = fx->getAeffect();
    EXPECT_TRUE(e->flags & effFlags::hasEditor);
    // The call hands back the address of a rectangle that the plug-in side keeps, so nothing is
    // freed here.
    ERect* r = nullptr;
    EXPECT_EQ(testhost::call(e, EffOp::editGetRect, 0, 0, &r), 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->top, 0);
    EXPECT_EQ(r->left, 0);
    EXPECT_EQ(r->bottom, 362);
    EXPECT_EQ(r->right, 775);
}

// Walks the frame's views and the table side by side, then counts the references to the bitmaps. A
// control added to the editor needs a row at the same position, and the reference counts below
// change if it shares one of those bitmaps.
TEST_F(GuiLayout, OpeningBuildsTheTwentyNineRows)
{
    CFrame* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(gui->isOpen());
    EXPECT_TRUE(gui->statusLabelsBuilt());
    // The background bitmap is 800 wide, so its last 25 columns fall outside the window.
    EXPECT_EQ(f->getViewSize(), CRect(0, 0, 775, 362));
    EXPECT_EQ(idOf(f->getBackground()), resources::kBackgroundBitmap);
    EXPECT_EQ(f->getBackground(), gui->backgroundBitmap);
    EXPECT_TRUE(f->getTransparency());
    EXPECT_EQ(idOf(gui->aboutBitmap), resources::kAboutBitmap);
    // Agrees with the null background that knobOffset expects.
    EXPECT_EQ(gui->knobBackgroundBitmap, nullptr);

    const auto table = rows();
    // Must stop the test when it fails, because the loop uses the table's index for the frame's
    // views.
    ASSERT_EQ(f->getNbViews(), long(table.size()));
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        SCOPED_TRACE("row " + std::to_string(row.row) + " " + row.type);
        CView* v = row.field(*gui);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(f->getView(long(i)), v) << "built out of order";
        EXPECT_TRUE(v->isTypeOf(row.type));
        EXPECT_EQ(v->getViewSize(), row.rect);
        auto* control = dynamic_cast<CControl*>(v);
        ASSERT_NE(control, nullptr);
        // The release knob's real tag is 0 as well, so the tag alone does not tell it from an
        // untagged label; the type and the listener do.
        EXPECT_EQ(control->getTag(), row.tag == kNoTag ? 0 : row.tag);
        EXPECT_EQ(rowBitmap(v), row.bitmap);
        // The cast gives both branches of the conditional one pointer type.
        EXPECT_EQ(control->getListener(), row.editorListens ? static_cast<CControlListener*>(gui) : nullptr);
        // The editor's reference, the frame's two.
        EXPECT_EQ(v->getNbReference(), 3);
        // Calling an empty std::function throws, so a row may leave this column empty.
        if (row.further)
            row.further(*gui, v);
    }
    for (CBitmap* b : {gui->backgroundBitmap, gui->aboutBitmap, gui->knobHandleBitmap, gui->sliderHandleBitmap,
                       gui->switchBitmap, gui->playBitmap, gui->filterBitmap, gui->portamentoHandleBitmap,
                       gui->smallHandleBitmap}) {
        // idOf accepts null, so the trace can be made before the pointer is checked; a missing
        // bitmap is reported as -1.
        SCOPED_TRACE(idOf(b));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isLoaded());
    }
    // The frame's background and the splash's picture hold one more each.
    EXPECT_EQ(gui->backgroundBitmap->getNbReference(), 3);
    EXPECT_EQ(gui->aboutBitmap->getNbReference(), 3);
    // Two references as for any of these bitmaps, and one for each control that shows it: the nine
    // knobs of rows 10 to 18 share this handle, the four filter buttons the next one.
    EXPECT_EQ(gui->knobHandleBitmap->getNbReference(), 2 + 9);
    EXPECT_EQ(gui->filterBitmap->getNbReference(), 2 + 4);
}

// Opens the editor with other bitmap sizes to show which rectangles are computed from them. The
// first case has the real sizes, the second a taller background and a wider, flatter handle.
TEST_F(GuiLayout, ComputedRectanglesFollowTheBitmapSizes)
{
    struct Case {
        int backgroundHeight;
        int handleWidth, handleHeight;
        CRect slider;
        long maxPos;
        CRect about;
        CRect switches[3];
    };
    // The slider's bottom stays at 92 and its top is 92 less the handle's height: 92 - 8 = 84, 92
    // - 6 = 86. The last position is 360 less the handle's width: 352 and 350. The splash lies 60
    // above the background's lower edge: 362 - 60 = 302, 400 - 60 = 340. The switches stay 25
    // apart but move by only 11 when the background grows by 38.
    const Case cases[] = {
        {362, 8, 8, CRect(50, 84, 360, 92), 352, CRect(540, 302, 590, 352),
         {CRect(101, 129, 126, 141), CRect(101, 154, 126, 166), CRect(101, 179, 126, 191)}},
        {400, 10, 6, CRect(50, 86, 360, 92), 350, CRect(540, 340, 590, 390),
         {CRect(101, 140, 126, 152), CRect(101, 165, 126, 177), CRect(101, 190, 126, 202)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backgroundHeight);
        // Both must be set before the opening, which loads the bitmaps and computes the
        // rectangles.
        headless::setBitmapSubstitute(resources::kBackgroundBitmap, 800, c.backgroundHeight);
        headless::setBitmapSubstitute(resources::kSliderHandleBitmap, c.handleWidth, c.handleHeight);
        CFrame* f = open();
        // The window keeps its fixed size even with a background 400 high.
        EXPECT_EQ(f->getViewSize(), CRect(0, 0, 775, 362));
        EXPECT_EQ(gui->humanSlider->getViewSize(), c.slider);
        EXPECT_EQ(gui->humanSlider->getMinPos(), 50);
        EXPECT_EQ(gui->humanSlider->getMaxPos(), c.maxPos);
        EXPECT_EQ(gui->aboutSplash->getViewSize(), c.about);
        EXPECT_EQ(gui->thirdsSwitch->getViewSize(), c.switches[0]);
        EXPECT_EQ(gui->hammerSwitch->getViewSize(), c.switches[1]);
        EXPECT_EQ(gui->portamentoSwitch->getViewSize(), c.switches[2]);
        gui->close();
        // The substitutes would otherwise apply to later openings too. The checks in this loop are
        // EXPECTs, so a failed one still gets here.
        headless::clearBitmapSubstitutes();
    }
}

// Sets all 16 parameters while the editor is closed, then opens it and compares three readings:
// the control, the editor and the plug-in.
TEST_F(GuiLayout, TheControlsShowThePluginsValuesAndNothingElse)
{
    // Indices 10 to 12 are stored as integers, so they get whole values: 1.0 comes back as
    // float(int(1.0)) = 1.0, while 0.25 would come back as 0. The other thirteen values all
    // differ, so two knobs that changed places would be noticed.
    const float values[16] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f,
                              0.9f, 0.15f, 1.0f, 0.0f, 1.0f, 0.25f, 0.35f, 0.45f};
    for (VstInt32 i = 0; i < 16; ++i)
        fx->setParameter(i, values[i]);
    // Empties the log, so that whatever setParameter told the host does not count in the last
    // check.
    hostHeard();
    open();
    // In order of parameter index, which is also each control's tag: gainKnob is 7 and attackKnob
    // 4. The storage slots are ordered differently, with Gain in slot 4.
    CControl* controls[16] = {gui->releaseKnob, gui->lowKnob,        gui->midKnob,      gui->highKnob,
                              gui->attackKnob,  gui->loFqKnob,       gui->hiFqKnob,     gui->gainKnob,
                              gui->strumKnob,   gui->portamentoKnob, gui->thirdsSwitch, gui->hammerSwitch,
                              gui->portamentoSwitch, gui->humanSlider, gui->roomKnob,  gui->dynamicsKnob};
    for (VstInt32 i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls[i]->getValue(), fx->getParameter(i));
        EXPECT_EQ(gui->getParameter(i), fx->getParameter(i));
    }
    // These five have no parameter behind them, so they start at 0 whatever the plug-in holds. The
    // casts give the list a single element type.
    for (CControl* c : {static_cast<CControl*>(gui->playButton), static_cast<CControl*>(gui->rockFilter),
                        static_cast<CControl*>(gui->metalFilter), static_cast<CControl*>(gui->popFilter),
                        static_cast<CControl*>(gui->melodyFilter)})
        EXPECT_EQ(c->getValue(), 0.0f);
    for (CTextLabel* l : {gui->usageLabel, gui->soloLabel, gui->fretLabel, gui->articulationLabel, gui->stringLabel})
        EXPECT_STREQ(l->getText(), "");
    // Showing values tells neither the plug-in nor the host anything.
    for (VstInt32 i = 0; i < 16; ++i)
        EXPECT_EQ(fx->getParameter(i), i >= 10 && i <= 12 ? float(int(values[i])) : values[i]);
    EXPECT_TRUE(hostHeard().empty());
}

// Compares the numbers of living kit objects at three points: before any opening, while open, and
// after everything is released. Equal numbers for two openings mean that nothing of the first was
// left over.
TEST_F(GuiLayout, EachOpeningReleasesTheOneBefore)
{
    const std::vector<long> closed = liveKitCounts();
    open();
    const std::vector<long> opened = liveKitCounts();
    // Borrowed pointers without a reference of their own, kept to look at the same objects after
    // the close.
    CView* firstKnob = gui->strumKnob;
    CBitmap* firstHandle = gui->knobHandleBitmap;

    // Markers in the host's log, to show on which side of each opening the list's edits fall.
    HostLog::get().add("open 1");
    gui->close();
    // Only the editor's own reference keeps the views; the list has gone.
    EXPECT_EQ(firstKnob->getNbReference(), 1);
    // Unchanged by the close: the nine knobs still live through the editor's references, and each
    // still holds the handle.
    EXPECT_EQ(firstHandle->getNbReference(), 2 + 9);
    EXPECT_EQ(gui->listView, nullptr);
    EXPECT_FALSE(gui->isOpen());
    EXPECT_FALSE(gui->statusLabelsBuilt());

    // Called directly because the fixture's open() does not leave the list's beginEdit in the log,
    // and this test needs to see it. The first opening's views are released here, so firstKnob and
    // firstHandle must not be read from now on.
    gui->open(pretendParent());
    EXPECT_EQ(liveKitCounts(), opened) << "the second opening kept views of the first";
    HostLog::get().add("open 2");
    gui->close();
    gui->open(pretendParent());
    gui->close();
    // Every opening's list begins its edit and ends it when it goes.
    EXPECT_EQ(hostHeard(), (std::vector<std::string>{"open 1", "endEdit 44", "beginEdit 44", "open 2", "endEdit 44",
                                                     "beginEdit 44", "endEdit 44"}));
    // A close leaves the last views and bitmaps with the editor; this releases them and brings the
    // counts back to those before the first opening.
    gui->deleteAllGUI();
    EXPECT_EQ(liveKitCounts(), closed);
}

// With no frame and no list there is nothing to end, so neither the close nor the plug-in's end
// may reach the host.
TEST_F(GuiLayout, ANeverOpenedEditorClosesAndGoesQuietly)
{
    gui->close();
    EXPECT_FALSE(gui->isOpen());
    // The editor goes with the plug-in, so gui must not be used after this.
    fx.reset();
    EXPECT_TRUE(hostHeard().empty());
}

// No close comes first: destroying the plug-in has to take the open editor and its list down, and
// the host must still hear the edit end, or it would be left with one that began and never
// finished.
TEST_F(GuiLayout, AnEditorStillOpenWhenThePluginGoesEndsItsListsEdit)
{
    open();
    fx.reset();
    // The log outlives the plug-in and can be read after the reset. The matching beginEdit is
    // absent because open() does not leave it there.
    EXPECT_EQ(hostHeard(), (std::vector<std::string>{"endEdit 44"}));
}
