#pragma once
// The riff-pattern list under RIFF PATTERNS (tag 44). It takes part in the
// frame's view tree as a display that draws nothing; the list itself is a
// native list window (ListWindow.h) laid over the view's rectangle.
//
// Arming: a new folder text ending in "init" and the window's user-data
// word naming the list mark a refill to come; the window's next paint lists
// the samples folder's riff_patterns under the four genre filters and
// clears both marks. The editor arms the list when it opens and when a
// filter switch takes a value, both on the GUI thread.
//
// Selection: a click or key on an item publishes its text, stored once per
// distinct text for the life of the process (SelectionStore), as the
// window property "TestProp" and through the editor's atomic pointer that
// the riff player reads. It is withdrawn when the window goes.
//
// Edit: the host hears begin-edit 44 when the editor opens and end-edit 44
// when the list goes, window or not. GUI thread only.

#include "editor/PatternNames.h"
#include "guikit/CParamDisplay.h"

#include <atomic>
#include <cstdint>

namespace VSTGUI {

class CListView : public CParamDisplay {
public:
    // Folder text capacity: a folder of at most 511 characters, "init" and
    // the terminator fit, and so does the folder with "\riff_patterns\".
    static constexpr int kFolderTextCapacity = 2112;
    static constexpr int kTextCapacity = 256;

    CListView(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style);
    // A copy has no window, no folder text and every filter on.
    CListView(const CListView& other);
    // Ends the list's edit while its frame still passes it on, then gives
    // up the window, its font and the folder text.
    ~CListView() override;

    // Draws nothing: the native window shows the list.
    void draw(CDrawContext* context) override;
    // 3 for a left press (2 for one while it has the focus, or, with the
    // double-click style, for a press that is no double-click); 2 otherwise.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    // The native window stays where it was made.
    void setViewSize(CRect& rect, bool invalid = true) override { CParamDisplay::setViewSize(rect, invalid); }
    void parentSizeChanged() override {}
    void looseFocus() override {}
    // Makes the native window over the view, once, while the list is in a
    // frame that has a window.
    void takeFocus() override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    void setText(const char* t);
    void getText(char* out) const;
    const char* getText() const { return text; }

    // A new folder text (heap, kFolderTextCapacity bytes) for the next
    // refill; the list owns it and frees the one it held.
    void setPatternFolder(char* folderText);
    // The other arming mark: the native window's user-data word names the
    // list until the refill has run, and the window is asked to paint.
    // Nothing without a window (the window takes the mark when it is made).
    void markArmed();

    // From the native window's paint: the refill, when the window is armed
    // (its user-data word names a list whose folder text ends in "init").
    static void refillWindow(void* window);
    // From the native window: the text of the focused item after a click or
    // a key (at most 254 characters are kept).
    void publishSelection(const char* text);
    // The native window is being destroyed (by us or with its parent): the
    // selection is withdrawn with it.
    void onWindowDestroyed();
    // Where the list publishes the text of the item last pointed at (a
    // stored text, or null while there is none); set by the editor.
    void setSelectionTarget(std::atomic<const char*>* target) { selectionTarget = target; }
    editor::GenreFilters filters() const { return {showRock, showMetal, showPop, showMelody}; }

    char* patternFolder = nullptr;
    int32_t showRock = 1;
    int32_t showMetal = 1;
    int32_t showPop = 1;
    int32_t showMelody = 1;
    void* listWindow = nullptr;  // native window
    void* listFont = nullptr;    // its font
    char text[kTextCapacity] = {};

private:
    void refill(void* window);

    std::atomic<const char*>* selectionTarget = nullptr;
};

}  // namespace VSTGUI
