#pragma once
// The frame's Win32 window: a WS_CHILD window of the host's parent window,
// of a class registered once with our module (CS_DBLCLKS) and unregistered
// with the last frame. It paints through a back buffer made once per window
// (a 32-bit top-down DIB section in a memory DC): the kit writes rectangles
// and bitmaps into its pixels, GDI writes the text, and the changed part is
// copied to the screen. Mouse presses hold the capture until the release;
// a double-click arrives as a press with kDoubleClick. A thread's wheel
// turns over one of our windows are led to it by a message hook. A timer
// of ~30 ms drives the frame's idle. When the host destroys the parent
// window, WM_DESTROY releases everything that belonged to the window and
// the handle is never used again.

#include "guikit/CDrawContext.h"
#include "guikit/FrameWindow.h"

#include <vector>

#include <windows.h>

namespace VSTGUI::win32 {

class WindowContext;

class Win32Window : public backend::FrameWindow, public TextRenderer {
public:
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kTimerMs = 30;

    Win32Window(CFrame& frame, const CRect& size, HWND parent);
    ~Win32Window() override;

    void* systemWindow() const override { return window; }
    void invalidate(const CRect& rect) override;
    void paintNow() override;
    void captureMouse() override;
    void releaseMouse() override;
    CDrawContext* createDrawContext(const CPoint& offset) override;

    void drawString(const char* text, const CRect& rect, const CRect& clip, const CFontDesc& font,
                    const CColor& color, CHoriTxtAlign align) override;
    void sync() override;

    // The window that takes wheel turns over the point, if one of ours.
    static HWND wheelTarget(POINT screenPoint);
    static bool isFrameWindow(HWND window);

private:
    friend class WindowContext;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void onMouseDown(long button, WPARAM wParam, LPARAM lParam);
    void onMouseUp(long button, WPARAM wParam, LPARAM lParam);
    void paintInto(HDC target, const RECT& area);
    bool ensureBackBuffer();
    void releaseWindowResources();
    HFONT fontFor(const CFontDesc& font);
    void showContext(const CRect& pixels);

    CFrame& frame;
    HWND window = nullptr;
    int width;
    int height;
    bool frameGoing = false;
    bool timer = false;
    bool oleInitialized = false;
    bool hooked = false;
    long gestureButton = 0;  // the button whose press began the gesture
    HDC memoryDC = nullptr;
    HBITMAP backBuffer = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    Surface surface;
    bool gdiPending = false;
    struct Font {
        CFontDesc desc;
        HFONT handle;
    };
    std::vector<Font> fonts;
    std::vector<WindowContext*> contexts;
};

}  // namespace VSTGUI::win32
