#pragma once
// The riff-pattern list under RIFF PATTERNS (tag 44). It takes part in the
// frame's view tree as a display; the list itself is a native list window
// laid over the view's rectangle, filled from the samples folder's
// riff_patterns under the four genre filters.
//
// This is the list's frame without the native window yet: its fields, the
// arming that the editor's opening and its filter switches do, its edit
// (the host hears begin-edit 44 when the editor opens and end-edit 44 when
// the list goes) and its destructor's steps. listWindow stays null until the
// native window comes; the window forgets itself (onWindowDestroyed) when a
// host destroys it with its parent, so that nothing uses a dead handle.
// GUI thread only.

#include "guikit/CParamDisplay.h"

#include <atomic>
#include <cstdint>

namespace VSTGUI {

class CListView : public CParamDisplay {
public:
    // Folder text capacity: a folder of at most 511 characters, "init" and
    // the terminator fit.
    static constexpr int kFolderTextCapacity = 2112;
    static constexpr int kTextCapacity = 256;

    CListView(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style);
    // A copy has no window, no folder text and every filter on.
    CListView(const CListView& other);
    // Ends the list's edit while its frame still passes it on, then gives
    // up the window and the folder text.
    ~CListView() override;

    // Draws nothing: the native window shows the list.
    void draw(CDrawContext* context) override;
    // 3 for a left press (2 for one while it has the focus, or, with the
    // double-click style, for a press that is no double-click); 2 otherwise.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    void parentSizeChanged() override {}
    void looseFocus() override {}
    // Makes the native window, once.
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
    // list until the refill has run. Nothing without a window.
    void markArmed();
    // The native window is being destroyed (by us or with its parent): the
    // selection is withdrawn with it.
    void onWindowDestroyed();

    // Where the list publishes the text of the item last pointed at (a
    // stored text, or null while there is none); set by the editor.
    void setSelectionTarget(std::atomic<const char*>* target) { selectionTarget = target; }
    // After a click or key on an item: text is stored once and published.
    void publishSelection(const char* text);

    char* patternFolder = nullptr;
    int32_t showRock = 1;
    int32_t showMetal = 1;
    int32_t showPop = 1;
    int32_t showMelody = 1;
    void* listWindow = nullptr;  // native window
    void* listFont = nullptr;    // its font
    char text[kTextCapacity] = {};

private:
    std::atomic<const char*>* selectionTarget = nullptr;
};

}  // namespace VSTGUI
