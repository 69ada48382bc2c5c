#pragma once
// The frame's window without an OS: a 24-bit picture in memory (4 bytes a
// pixel) that paints draw into, a record of the texts drawn, a flag for the
// mouse capture and one for its timer. Tests drive it through
// HeadlessTesting.h as the Win32 window is driven by its messages.

#include "guikit/CDrawContext.h"
#include "guikit/FrameWindow.h"
#include "guikit/headless/HeadlessTesting.h"

#include <vector>

namespace VSTGUI::headless {

// A native child window that a view lays over the frame (the editor's
// pattern list): it paints when the frame's window paints, as Windows
// sends each window its own paint, and goes when the frame's window goes.
class ChildWindow {
public:
    virtual ~ChildWindow() = default;
    // Paints, if something asked it to.
    virtual void paintIfAsked() = 0;
    // Destroyed with its parent; the child frees itself.
    virtual void parentDestroyed() = 0;
};

class HeadlessWindow : public backend::FrameWindow, public TextRenderer {
public:
    HeadlessWindow(CFrame& frame, const CRect& size, bool hasParent);
    ~HeadlessWindow() override;

    void* systemWindow() const override { return alive ? const_cast<HeadlessWindow*>(this) : nullptr; }
    void invalidate(const CRect& rect) override;
    void paintNow() override;
    void captureMouse() override { captured = alive; }
    void releaseMouse() override;
    CDrawContext* createDrawContext(const CPoint& offset) override;

    void drawString(const char* text, const CRect& rect, const CRect& clip, const CFontDesc& font,
                    const CColor& color, CHoriTxtAlign align) override;

    // As Windows does it for a window whose parent is destroyed.
    void destroy();
    // Child windows, destroyed with this one.
    void addChild(ChildWindow* child);
    void removeChild(ChildWindow* child);
    void loseCapture();
    void fireTimer();

    CFrame& owner() { return frame; }
    bool isAlive() const { return alive; }
    bool isCaptured() const { return captured; }
    bool hasTimer() const { return timer; }
    Surface surface() const;
    const std::vector<TextEntry>& texts() const { return entries; }
    const CRect& pendingRect() const { return pending; }
    int paints() const { return paintCount; }

private:
    void paintFrame();
    void destroyChildren();

    CFrame& frame;
    bool alive;
    bool captured = false;
    bool timer = false;
    int width;
    int height;
    std::vector<uint8_t> pixels;
    CRect pending;
    std::vector<TextEntry> entries;
    std::vector<ChildWindow*> children;
    int paintCount = 0;
};

}  // namespace VSTGUI::headless
