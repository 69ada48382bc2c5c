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
    CFrame& frame;
    bool alive;
    bool captured = false;
    bool timer = false;
    int width;
    int height;
    std::vector<uint8_t> pixels;
    CRect pending;
    std::vector<TextEntry> entries;
    int paintCount = 0;
};

}  // namespace VSTGUI::headless
