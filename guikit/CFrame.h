#pragma once
// The editor window's root view: a native window on the host's parent
// window (see FrameWindow.h), the views in it, the keyboard focus, a modal
// view, and the way from the controls' edits to the editor.
//
// GUI thread only: the frame records the thread that made it. From its
// idle, before each paint and from a timer of its own (~30 ms) while its
// window exists, it calls the editor's applyPendingChanges.
//
// The host may destroy the parent window, and with it the frame's window,
// before it deletes the frame; the frame then forgets the window and every
// later call stays safe.

#include "guikit/CViewContainer.h"

#include <thread>

class VSTGUIEditorInterface;

namespace VSTGUI {

namespace backend {
class FrameWindow;
}

class CFrame : public CViewContainer {
public:
    // Makes the window (Win32: a child of parentWindow) and, on Windows,
    // initialises OLE on this thread for the drags that views may start.
    CFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor);
    // Ends a running gesture, gives up the views (their edits end while the
    // frame still exists), destroys the window.
    ~CFrame() override;

    // The frame's own native window (an HWND on Windows); null once gone.
    void* getSystemWindow() const;
    bool hasWindow() const { return getSystemWindow() != nullptr; }
    // A context on the window whose offset places frame coordinates in it
    // (coordinates + offset = window pixels). The caller forgets it. Never
    // null; with no window it draws nothing.
    CDrawContext* createDrawContext();

    // The old focus view gets looseFocus; the new one is only recorded.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    // One modal view at a time: it takes every press and is drawn on top.
    // The frame holds a reference while it is set. Null removes it.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView; }

    // Applies pending changes and redraws what is dirty.
    void idle();
    // Asks for a redraw of a rectangle of the window (window pixels).
    void invalidRect(const CRect& rect);
    void invalid() override;

    // A control's edit, passed to the editor (and from it to the host).
    void beginEdit(long index);
    void endEdit(long index);
    VSTGUIEditorInterface* getEditor() const { return editor; }
    long getKnobMode() const;
    bool isGuiThread() const { return std::this_thread::get_id() == guiThread; }

    // Keys go to the focus view.
    long onKeyDown(VstKeyCode& key) override;
    long onKeyUp(VstKeyCode& key) override;
    // A wheel turn from the host, which does not say where: at the last
    // mouse position, or else to the focus view.
    bool onWheelAtMouse(float distance, long buttons);
    const CPoint& getLastMousePosition() const { return lastMouse; }

    // Mouse entry points in the frame's parent coordinates (those of its
    // size). Before a press goes on, the frame drops its focus view.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    // Background, views, then the modal view on top.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return nullptr; }
    long notify(CView* sender, const char* message) override;

    // From the window backend, in window pixels.
    void handleMouseDown(const CPoint& windowPoint, long buttons);
    void handleMouseMoved(const CPoint& windowPoint, long buttons);
    void handleMouseUp(const CPoint& windowPoint, long buttons);
    void handleWheel(const CPoint& windowPoint, float distance, long buttons);
    long handleKeyDown(VstKeyCode& key) { return onKeyDown(key); }
    long handleKeyUp(VstKeyCode& key) { return onKeyUp(key); }
    // The mouse went elsewhere before the release: the gesture ends.
    void handleCaptureLost();
    void handleTimer() { idle(); }
    // Before the backend starts a paint: pending changes, dirty views.
    void prepareToPaint();
    // Draws the window's rectangle updateRect (window pixels) into context.
    void paint(CDrawContext* context, const CRect& updateRect);
    // The native window is gone (destroyed with the host's parent window).
    void handleWindowDestroyed();
    backend::FrameWindow* getPlatformWindow() const { return window; }

    // A view is being deleted: no pointer to it is kept.
    void viewGoes(const CView* view);

private:
    CPoint fromWindow(const CPoint& p) const { return CPoint(p.x + size.left, p.y + size.top); }
    void cancelGesture();

    VSTGUIEditorInterface* editor;
    backend::FrameWindow* window = nullptr;
    std::thread::id guiThread;
    CView* focusView = nullptr;
    CView* modalView = nullptr;
    bool modalGesture = false;  // the modal view holds the current gesture
    bool mousePressed = false;
    bool inIdle = false;
    CPoint lastMouse;
};

}  // namespace VSTGUI
