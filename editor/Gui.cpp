// The editor window: construction, the views of an opening, closing and
// releasing them, the pattern list's arming at opening.

#include "editor/Gui.h"

#include "editor/CCustomTextLabel.h"
#include "editor/CListView.h"
#include "editor/EditorTags.h"
#include "editor/PatternNames.h"
#include "guikit/CBitmap.h"
#include "guikit/CFrame.h"
#include "guikit/CHorizontalSlider.h"
#include "guikit/CKnob.h"
#include "guikit/COnOffButton.h"
#include "guikit/CSplashScreen.h"
#include "guikit/CTextLabel.h"
#include "resources/BitmapIds.h"
#include "vst/AudioEffect.h"

#include <cstring>

using namespace VSTGUI;
using namespace editor;

namespace {

constexpr CColor kStatusFrameColor{147, 106, 0, 254};
constexpr CColor kDragBoxBackColor{50, 50, 50, 250};
constexpr CColor kNoHandleColor{255, 255, 255, 0};
// The three parameter switches sit this far below 0.28 of the background's
// height.
constexpr int kSwitchRowOffsets[3] = {28, 53, 78};
constexpr double kSwitchRowsAt = 0.28;

// The editor keeps one reference of its own on everything an opening makes.
template <class Object>
Object* kept(Object* object)
{
    object->remember();
    return object;
}

CBitmap* bitmap(int id)
{
    return kept(new CBitmap(CResourceDescription(id)));
}

template <class View>
void forgetView(View*& view)
{
    if (view != nullptr)
        view->forget();
    view = nullptr;
}

// A bitmap from bitmap() carries two references of the editor's, one from new and one from kept,
// so both are given up. A view needs one forget in forgetView, because its other references go
// with the frame.
void forgetBitmap(CBitmap*& b)
{
    if (b != nullptr) {
        b->forget();
        b->forget();
    }
    b = nullptr;
}

}  // namespace

Gui::Gui(AudioEffect* effect) : AEffGUIEditor(effect)
{
    rect.top = 0;
    rect.left = 0;
    rect.bottom = kEditorHeight;
    rect.right = kEditorWidth;
}

// close gives up the list but leaves the editor's references to the other views and the bitmaps,
// which deleteAllGUI then releases.
Gui::~Gui()
{
    if (frame != nullptr)
        close();
    deleteAllGUI();
}

bool Gui::open(void* parent)
{
    // An opening that was never closed is ended first. deleteAllGUI must then run before
    // buildViews, which overwrites the member pointers without releasing what they held.
    if (frame != nullptr)
        close();
    deleteAllGUI();
    rect.top = 0;
    rect.left = 0;
    rect.bottom = kEditorHeight;
    rect.right = kEditorWidth;
    guiThread.store(platform::currentThreadId(), std::memory_order_relaxed);

    CFrame* newFrame = new CFrame(CRect(0, 0, kEditorWidth, kEditorHeight), parent, this);
    buildViews(newFrame);
    // buildViews works on the local pointer; the member is set once the views exist.
    frame = newFrame;
    systemWindow = parent;
    if (parent != nullptr) {
        // From here on other threads' values reach this opening.
        labelsBuilt.store(true, std::memory_order_release);
        mailbox.beginOpening();
        // Paths the riff player sends from now on are this drag box's.
        dragLabel->setPathSource(&dragPath, mailbox.opening());
    }

    // The controls are new at each opening, so their values are fetched from the effect again, or
    // set to 0 without one.
    for (VstInt32 tag = kTagParameter; tag <= kTagLastParameter; ++tag)
        setParameter(tag, effect != nullptr ? effect->getParameter(tag) : 0.0f);
    // Comes after the frame and its views are in place, because takeFocus makes the native list
    // window inside the frame's window.
    createList();
    return true;
}

// Loads the bitmaps before the controls that need them, since handle and switch sizes come from
// the bitmaps. Each view is stored in a member with a reference of the editor's own and added to
// the frame; only the drag box's path source and the list's window are left for open to set up.
void Gui::buildViews(CFrame* f)
{
    backgroundBitmap = bitmap(resources::kBackgroundBitmap);
    f->setBackground(backgroundBitmap);
    aboutBitmap = bitmap(resources::kAboutBitmap);

    auto statusLabel = [f](const CRect& r) {
        CTextLabel* label = kept(new CTextLabel(r, nullptr, nullptr, 0));
        label->setFrameColor(kStatusFrameColor);
        f->addView(label);
        return label;
    };
    usageLabel = statusLabel(CRect(374, 1, 550, 21));
    stringLabel = statusLabel(CRect(304, 1, 373, 21));
    articulationLabel = statusLabel(CRect(304, 25, 385, 46));
    soloLabel = statusLabel(CRect(386, 25, 467, 46));
    fretLabel = statusLabel(CRect(468, 25, 550, 46));

    // Stays null, so the slider and the knobs below are made without a background bitmap;
    // forgetBitmap accepts null.
    knobBackgroundBitmap = nullptr;
    knobHandleBitmap = bitmap(resources::kKnobHandleBitmap);
    switchBitmap = bitmap(resources::kSwitchBitmap);
    playBitmap = bitmap(resources::kPlayBitmap);
    filterBitmap = bitmap(resources::kFilterBitmap);
    portamentoHandleBitmap = bitmap(resources::kPortamentoHandleBitmap);
    f->setTransparency(true);
    sliderHandleBitmap = bitmap(resources::kSliderHandleBitmap);
    smallHandleBitmap = bitmap(resources::kSmallHandleBitmap);

    const int backgroundHeight = backgroundBitmap->getHeight();
    const CPoint knobOffset(1, 1);

    // The track runs from x 50 to 360, the handle sits on its bottom line.
    const int handleWidth = sliderHandleBitmap->getWidth();
    const int handleHeight = sliderHandleBitmap->getHeight();
    // The last handle position is 360 less the handle's width, so that its right edge stops at the
    // end of the track: a handle 20 wide moves between 50 and 340.
    humanSlider = kept(new CHorizontalSlider(CRect(50, 92 - handleHeight, 360, 92), this, 13, 50,
                                             360 - handleWidth, sliderHandleBitmap, knobBackgroundBitmap,
                                             CPoint(0, 0), kLeft));
    f->addView(humanSlider);

    // field refers to the member pointer itself, so the loop can store the new knob through the
    // row. tag is the parameter index and does not follow the order of the rows.
    struct KnobRow {
        CKnob*& field;
        CRect size;
        long tag;
        CBitmap* handle;
    };
    const KnobRow knobs[] = {
        {roomKnob, CRect(434, 65, 458, 89), 14, smallHandleBitmap},
        {dynamicsKnob, CRect(526, 65, 550, 89), 15, smallHandleBitmap},
        {portamentoKnob, CRect(52, 246, 112, 306), 9, portamentoHandleBitmap},
        {strumKnob, CRect(148, 120, 198, 170), 8, knobHandleBitmap},
        {releaseKnob, CRect(230, 120, 280, 170), 0, knobHandleBitmap},
        {gainKnob, CRect(309, 119, 359, 169), 7, knobHandleBitmap},
        {lowKnob, CRect(148, 200, 198, 250), 1, knobHandleBitmap},
        {midKnob, CRect(230, 200, 280, 250), 2, knobHandleBitmap},
        {highKnob, CRect(309, 200, 359, 250), 3, knobHandleBitmap},
        {attackKnob, CRect(148, 281, 198, 331), 4, knobHandleBitmap},
        {loFqKnob, CRect(230, 281, 280, 331), 5, knobHandleBitmap},
        {hiFqKnob, CRect(309, 281, 359, 331), 6, knobHandleBitmap},
    };
    for (const KnobRow& row : knobs) {
        CKnob* k = kept(new CKnob(row.size, this, row.tag, knobBackgroundBitmap, row.handle, knobOffset));
        // Compares which member the row refers to, not the pointers held there. Those are null
        // until a knob is made, so comparing them would not tell the rows apart.
        if (&row.field == &releaseKnob) {
            k->setTransparency(true);
            k->setColorHandle(kNoHandleColor);
            k->setColorShadowHandle(kNoHandleColor);
        }
        row.field = k;
        f->addView(k);
    }

    CRect display(0, 0, kEditorWidth, kEditorHeight);
    // The listener is null, so the editor is not told of clicks on the splash. The picture covers
    // the whole editor, while the clickable area keeps its distance from the background's bottom
    // edge.
    aboutSplash = kept(new CSplashScreen(CRect(540, backgroundHeight - 60, 590, backgroundHeight - 10), nullptr,
                                         kTagAbout, aboutBitmap, display, CPoint(0, 0)));
    f->addView(aboutSplash);

    auto parameterSwitch = [&](int row, long tag) {
        const double rowsAt = kSwitchRowsAt * double(backgroundHeight);
        // The bitmap stacks the off and on pictures, so the button is half as high as the bitmap:
        // 24 gives 12.
        const int halfHeight = switchBitmap->getHeight() / 2;
        // The fraction is dropped after adding the offset. With a background 410 high the rows
        // start at 114.8, and the three tops are 142, 167 and 192.
        const int top = int(rowsAt + kSwitchRowOffsets[row]);
        const int bottom = int(rowsAt + halfHeight + kSwitchRowOffsets[row]);
        COnOffButton* b =
            kept(new COnOffButton(CRect(101, top, 101 + switchBitmap->getWidth(), bottom), this, tag, switchBitmap, 0));
        f->addView(b);
        return b;
    };
    thirdsSwitch = parameterSwitch(0, 10);
    hammerSwitch = parameterSwitch(1, 11);
    portamentoSwitch = parameterSwitch(2, 12);

    auto onOff = [&](const CRect& r, long tag, CBitmap* b) {
        COnOffButton* button = kept(new COnOffButton(r, this, tag, b, 0));
        f->addView(button);
        return button;
    };
    playButton = onOff(CRect(610, 300, 635, 312), kTagPlay, playBitmap);

    dragLabel = kept(new CCustomTextLabel(CRect(645, 297, 735, 317), nullptr, nullptr, 0));
    dragLabel->setTag(kTagDragBox);
    dragLabel->setBackColor(kDragBoxBackColor);
    dragLabel->setText("DRAG - BOX");
    f->addView(dragLabel);

    listView = kept(new CListView(CRect(610, 47, 763, 240), this, kTagPatternList, nullptr, 0));
    // The list writes to this member up to and including its destructor, so the Gui must outlive
    // the list.
    listView->setSelectionTarget(&publishedSelection);
    f->addView(listView);

    rockFilter = onOff(CRect(610, 255, 635, 267), kTagFilterRock, filterBitmap);
    metalFilter = onOff(CRect(610, 270, 635, 282), kTagFilterMetal, filterBitmap);
    popFilter = onOff(CRect(685, 255, 710, 267), kTagFilterPop, filterBitmap);
    melodyFilter = onOff(CRect(685, 270, 710, 282), kTagFilterMelody, filterBitmap);
}

void Gui::close()
{
    // Other threads stop reaching the views before anything goes.
    mailbox.endOpening();
    labelsBuilt.store(false, std::memory_order_release);
    mirror.clear();
    // From here getSelectedMIDIFileNameFromList finds no published text, even before the list
    // itself is gone.
    publishedSelection.store(nullptr, std::memory_order_release);
    // The list must go before the base class closes the frame, since its final end-edit needs the
    // frame.
    if (frame != nullptr)
        releaseList();
    AEffGUIEditor::close();
}

void Gui::releaseList()
{
    if (listView == nullptr)
        return;
    CListView* list = listView;
    // Cleared before the list is destroyed, so that publishSelection or a second releaseList finds
    // no list instead of one half gone.
    listView = nullptr;
    // With the frame's two references given up too, it goes while still
    // attached: its end-edit reaches the host through the frame.
    list->forget();
    if (frame != nullptr && frame->isChild(list))
        frame->removeView(list, true);
}

void Gui::idle()
{
    AEffGUIEditor::idle();
}

// Releases the editor's own references and nulls each pointer, so a repeated call does nothing.
// The list is not among them: releaseList handles it during close, while the frame still stands.
void Gui::deleteAllGUI()
{
    forgetView(usageLabel);
    forgetView(stringLabel);
    forgetView(articulationLabel);
    forgetView(soloLabel);
    forgetView(fretLabel);
    forgetView(dragLabel);
    for (CKnob** k : {&portamentoKnob, &releaseKnob, &strumKnob, &lowKnob, &midKnob, &highKnob, &gainKnob,
                      &attackKnob, &loFqKnob, &hiFqKnob, &roomKnob, &dynamicsKnob})
        forgetView(*k);
    forgetView(humanSlider);
    forgetView(aboutSplash);
    for (COnOffButton** b : {&thirdsSwitch, &hammerSwitch, &portamentoSwitch, &playButton, &rockFilter,
                             &metalFilter, &popFilter, &melodyFilter})
        forgetView(*b);
    for (CBitmap** b : {&backgroundBitmap, &aboutBitmap, &knobBackgroundBitmap, &knobHandleBitmap,
                        &sliderHandleBitmap, &switchBitmap, &playBitmap, &filterBitmap, &portamentoHandleBitmap,
                        &smallHandleBitmap})
        forgetBitmap(*b);
}

void Gui::createList()
{
    if (listView == nullptr)
        return;
    // A folder once found is kept for later openings; while it is still empty, each opening tries
    // again.
    if (samplesFolder[0] == 0) {
        char folder[kSamplesFolderBuffer] = {};
        GetSamplesFolderFromRegistry(folder, sizeof folder);
        // Copies the full size of samplesFolder, so the local buffer must never be the smaller of
        // the two.
        std::memcpy(samplesFolder, folder, sizeof samplesFolder);
        samplesFolder[sizeof samplesFolder - 1] = 0;
    }
    // Armed before takeFocus, so that the folder text is ready when the native window is made and
    // first paints.
    armList();
    // Its matching endEdit is in the list's destructor, and is sent even if takeFocus makes no
    // window.
    listView->beginEdit();
    listView->takeFocus();
}

char* Gui::GetSamplesFolderFromRegistry(char* buffer, std::size_t capacity)
{
    // The engine's reading exactly (the ANSI code page, nothing that it
    // cannot spell), so that the list shows the folder the player loads
    // from. A folder that does not fit is not cut: a cut path names some
    // other folder.
    char folder[platform::kFolderCapacity] = {};
    if (buffer != nullptr && platform::readSamplesFolder(folder)) {
        const std::size_t n = strnlen(folder, sizeof folder);
        // Strictly less, to leave room for the terminator: 511 characters need a capacity of 512.
        // Otherwise the buffer is left untouched, so callers clear it beforehand.
        if (n < capacity)
            std::memcpy(buffer, folder, n + 1);
    }
    return buffer;
}

// Returns the published text if it looks like a pattern file and an empty string otherwise, never
// null. The pointer stays usable after the selection changes, because SelectionStore keeps its
// texts for the life of the process.
const char* Gui::getSelectedMIDIFileNameFromList()
{
    static const char none[1] = {0};
    // Acquire pairs with the release store in CListView::publishSelection, so the characters are
    // visible along with the pointer.
    const char* published = publishedSelection.load(std::memory_order_acquire);
    if (!looksLikePatternFile(published))
        return none;
    selectedFile = published;
    return published;
}

void Gui::publishSelection(const char* text)
{
    // A selection is tied to the native window and withdrawn with it, so without a window the text
    // is dropped.
    if (listView != nullptr && listView->listWindow != nullptr)
        listView->publishSelection(text);
}

const char* Gui::getDragFile()
{
    if (dragLabel == nullptr)
        return nullptr;
    // Takes the newest path for this opening first. The returned pointer is the label's own
    // buffer: a later refresh may overwrite it, and it goes with the label.
    dragLabel->refreshDragFile();
    return dragLabel->dragFile;
}

void Gui::setDragFile(const char* path)
{
    // Stamped with the opening current at the time of writing: a path sent during opening 3 is
    // ignored by the drag box of opening 4. The handover allows one writer at a time, so calls
    // must not overlap.
    dragPath.write(path, mailbox.opening());
}
