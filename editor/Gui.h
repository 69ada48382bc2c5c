#pragma once
// The instrument's editor: a 775 x 362 window of knobs, a slider and
// switches over the painted background, five status texts, the pattern
// list, its genre filters and play switch, the drag box and the about
// picture.
//
// Threads. Only the GUI thread (the one that opened the window) ever
// touches a view or a window. The plug-in also reaches the editor from its
// audio thread (the status push, the echo of host automation and MIDI
// controllers): there setParameter leaves the value in a mailbox (latest
// value per tag wins) that the GUI thread applies from the frame (its idle,
// before each paint, its own ~30 ms timer), and getParameter, isOpen and
// statusLabelsBuilt answer from atomics that the GUI thread keeps. Called
// on the GUI thread, setParameter applies at once, so that a control change
// can nest: valueChanged -> setParameterAutomated -> the plug-in's
// setParameter -> setParameter for the same tag.

#include "editor/ControlMirror.h"
#include "editor/DragPathHandover.h"
#include "editor/ParameterMailbox.h"
#include "engine/Relaxed.h"
#include "guikit/AEffGUIEditor.h"
#include "guikit/CControlListener.h"
#include "platform/Platform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class StateClass;

namespace VSTGUI {
class CBitmap;
class CControl;
class CCustomTextLabel;
class CHorizontalSlider;
class CKnob;
class CListView;
class COnOffButton;
class CSplashScreen;
class CTextLabel;
}  // namespace VSTGUI

constexpr int kEditorWidth = 775;
constexpr int kEditorHeight = 362;

class Gui : public AEffGUIEditor, public VSTGUI::CControlListener {
public:
    // Dispatcher thread: the editor of effect (which then owns it), closed.
    explicit Gui(AudioEffect* effect);
    // Dispatcher thread: closes a window still open and releases the views.
    ~Gui() override;

    // GUI thread: builds the window as a child of parent and shows the
    // plug-in's 16 values; an editor already open is closed first.
    bool open(void* parent) override;
    // GUI thread: the pattern list goes, then the frame and its windows;
    // the other views stay until the next open or the destructor.
    void close() override;
    // GUI thread: the frame applies what other threads sent and redraws.
    void idle() override;
    // Any thread: the window's views stand and the plug-in's values reach them.
    bool isOpen() override { return mailbox.isOpen(); }
    // Any thread: the stamp of the current opening (odd while open), which
    // no other opening shares.
    uint32_t opening() const { return mailbox.opening(); }
    // Any thread: the five status labels have been built for this opening.
    bool statusLabelsBuilt() const { return labelsBuilt.load(std::memory_order_acquire); }

    // Any thread: moves a control (0..15), sets a status text (100..104) or
    // a genre filter switch (108..111); other tags mean nothing.
    void setParameter(VstInt32 tag, float value) override;
    // Any thread: the value of the control of tag (0..15, 106, 108..111),
    // 0 for every other tag and while no window is open.
    float getParameter(VstInt32 tag) const;
    // Dispatcher thread, once, before any opening: the plug-in's state.
    void setStateObject(StateClass* state) { stateObject = state; }

    // GUI thread, from the controls.
    void valueChanged(VSTGUI::CControl* control) override;
    long controlModifierClicked(VSTGUI::CControl* control, long buttons) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;
    // GUI thread, from the frame: what other threads sent, in the order of
    // the status push (memory, filters, the other texts, the controls).
    void applyPendingChanges() override;

    // GUI thread (or the destructor): gives up the editor's references to
    // the views and bitmaps of the last opening.
    void deleteAllGUI();

    // GUI thread, at the end of open: reads the samples folder once, arms
    // the pattern list, begins its edit and makes its window.
    void createList();
    // Dispatcher or GUI thread: the samples folder, converted as the engine
    // converts it, into buffer (capacity bytes, zeroed by the caller);
    // buffer as it was when none is set or the folder does not fit.
    char* GetSamplesFolderFromRegistry(char* buffer, std::size_t capacity = kSamplesFolderBuffer);

    // Audio thread (the riff player): the name published by the list when
    // it looks like a MIDI file's, else ""; never null, never waits. The
    // text stays valid and unchanged for the life of the process, and the
    // same text always comes at the same address.
    const char* getSelectedMIDIFileNameFromList();
    // GUI thread: what the list does after a click or key on an item: the
    // text (its first 254 characters) is stored once and published. Nothing
    // while the list has no window (the editor is closed).
    void publishSelection(const char* text);
    // Audio thread (the riff player, when it loads a pattern): the path a
    // drag out of the editor offers from now on, at most 2111 characters.
    // Never waits; one caller at a time. Nothing reaches a drag box of a
    // later opening.
    void setDragFile(const char* path);
    // GUI thread: the drag box's path as a drag would offer it now (the
    // newest whole path set for this opening), null without a drag box.
    const char* getDragFile();

    // The samples-folder buffer the list reads the registry into.
    static constexpr std::size_t kSamplesFolderBuffer = platform::kFolderCapacity;

    char samplesFolder[platform::kFolderCapacity] = {};
    // The selection last accepted by getSelectedMIDIFileNameFromList;
    // written and read by the audio thread.
    Relaxed<const char*> selectedFile{nullptr};
    // Written and read by the riff player on the audio thread; whole words.
    Relaxed<const char*> loadedName{nullptr};
    Relaxed<int32_t> playing{0};
    Relaxed<bool> synced{false};
    // True while the engine renders. The block renderer writes it on the
    // audio thread; a memory text carries the value it had when it was sent.
    Relaxed<bool> active{true};

    VSTGUI::CTextLabel* usageLabel = nullptr;
    VSTGUI::CCustomTextLabel* dragLabel = nullptr;
    VSTGUI::CTextLabel* stringLabel = nullptr;
    VSTGUI::CTextLabel* soloLabel = nullptr;
    VSTGUI::CTextLabel* articulationLabel = nullptr;
    VSTGUI::CTextLabel* fretLabel = nullptr;
    VSTGUI::CBitmap* backgroundBitmap = nullptr;
    VSTGUI::CBitmap* aboutBitmap = nullptr;
    VSTGUI::CBitmap* knobBackgroundBitmap = nullptr;
    VSTGUI::CBitmap* knobHandleBitmap = nullptr;
    VSTGUI::CBitmap* sliderHandleBitmap = nullptr;
    VSTGUI::CBitmap* switchBitmap = nullptr;
    VSTGUI::CBitmap* playBitmap = nullptr;
    VSTGUI::CBitmap* filterBitmap = nullptr;
    VSTGUI::CBitmap* portamentoHandleBitmap = nullptr;
    VSTGUI::CBitmap* smallHandleBitmap = nullptr;
    VSTGUI::CKnob* portamentoKnob = nullptr;
    VSTGUI::CKnob* releaseKnob = nullptr;
    VSTGUI::CKnob* strumKnob = nullptr;
    VSTGUI::CKnob* lowKnob = nullptr;
    VSTGUI::CKnob* midKnob = nullptr;
    VSTGUI::CKnob* highKnob = nullptr;
    VSTGUI::CKnob* gainKnob = nullptr;
    VSTGUI::CKnob* attackKnob = nullptr;
    VSTGUI::CKnob* loFqKnob = nullptr;
    VSTGUI::CKnob* hiFqKnob = nullptr;
    VSTGUI::CKnob* roomKnob = nullptr;
    VSTGUI::CKnob* dynamicsKnob = nullptr;
    VSTGUI::CSplashScreen* aboutSplash = nullptr;
    VSTGUI::COnOffButton* thirdsSwitch = nullptr;
    VSTGUI::COnOffButton* hammerSwitch = nullptr;
    VSTGUI::COnOffButton* portamentoSwitch = nullptr;
    VSTGUI::COnOffButton* playButton = nullptr;
    VSTGUI::CHorizontalSlider* humanSlider = nullptr;
    VSTGUI::CListView* listView = nullptr;
    VSTGUI::COnOffButton* rockFilter = nullptr;
    VSTGUI::COnOffButton* metalFilter = nullptr;
    VSTGUI::COnOffButton* popFilter = nullptr;
    VSTGUI::COnOffButton* melodyFilter = nullptr;
    StateClass* stateObject = nullptr;

private:
    // GUI thread: setParameter's work on the views; active is the value of
    // the flag when the value was sent.
    void apply(VstInt32 tag, float value, bool active);
    // The control of a parameter or filter tag, the label of a status tag.
    VSTGUI::CControl* controlOf(VstInt32 tag) const;
    VSTGUI::CTextLabel* labelOf(VstInt32 tag) const;
    // GUI thread: a filter switch took a value: the state and the list follow.
    void filterChanged(VSTGUI::CControl* control);
    // GUI thread: the list gets a new folder text ending in "init", the
    // mark of a refill to come.
    void armList();
    void buildViews(VSTGUI::CFrame* newFrame);
    // GUI thread: the list and its edit go while the frame still exists.
    void releaseList();
    bool onGuiThread() const
    {
        return guiThread.load(std::memory_order_relaxed) == platform::currentThreadId();
    }

    editor::ParameterMailbox mailbox;
    editor::ControlMirror mirror;
    // The thread that opened the window last; written by it, read by every
    // caller of setParameter to tell the GUI thread from the others.
    std::atomic<uintptr_t> guiThread{0};
    // Written by the GUI thread (release), read by the status push (acquire).
    std::atomic<bool> labelsBuilt{false};
    // The list's published selection, a stored text or null while the list
    // has no window: written by the GUI thread (release), read by the riff
    // player (acquire).
    std::atomic<const char*> publishedSelection{nullptr};
    // The riff player's path for the drag box.
    editor::DragPathHandover dragPath;
    bool applying = false;  // GUI thread: inside applyPendingChanges
};
