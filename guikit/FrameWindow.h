#pragma once
// The frame's native window, as the portable kit sees it. One backend
// implements it: Win32 (a child window of the host's parent window, GDI
// double-buffered) or headless (a pixel buffer that tests read). The window
// calls back into its CFrame for paints, mouse, wheel, keys, its timer and
// its destruction.

#include "guikit/CRect.h"

namespace VSTGUI {

class CDrawContext;
class CFrame;

namespace backend {

class FrameWindow {
public:
    virtual ~FrameWindow() = default;  // destroys the native window if it is still there

    // The native window, or null once it is gone (never made, or destroyed
    // with its parent).
    virtual void* systemWindow() const = 0;
    // Asks for a repaint of a part of the window (window pixels).
    virtual void invalidate(const CRect& rect) = 0;
    // Paints what is invalid, now.
    virtual void paintNow() = 0;
    // The mouse goes to this window from a press to its release.
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    // A context drawing into the window; coordinates + offset = window pixels.
    virtual CDrawContext* createDrawContext(const CPoint& offset) = 0;
};

// GUI thread. parentWindow may be null (the window then never exists).
FrameWindow* createFrameWindow(CFrame& frame, const CRect& size, void* parentWindow);

}  // namespace backend
}  // namespace VSTGUI
