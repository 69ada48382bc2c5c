/*
 * Plays the part of the window system for a test: it hands mouse, wheel and key input straight to
 * the frame's handlers and reads back what was painted. Such input is dropped unless the frame's
 * window still exists, which is checked again for each event, so a window destroyed in the middle
 * of a click or drag gets no more of it. Timer ticks and the parent's destruction go through
 * HeadlessWindow, which makes its own check.
 */
#include "guikit/headless/HeadlessTesting.h"

#include "guikit/CFrame.h"
#include "guikit/headless/HeadlessWindow.h"

namespace VSTGUI::headless {

namespace {

// The cast holds because this backend's createFrameWindow makes nothing but HeadlessWindow
// objects. The window returned may already be destroyed; liveWindow rules that out.
HeadlessWindow* windowOf(CFrame* frame)
{
    return frame != nullptr ? static_cast<HeadlessWindow*>(frame->getPlatformWindow()) : nullptr;
}

// Input reaches a frame only through a window that exists.
HeadlessWindow* liveWindow(CFrame* frame)
{
    HeadlessWindow* w = windowOf(frame);
    return w != nullptr && w->isAlive() ? w : nullptr;
}

}  // namespace

void press(CFrame* frame, CPoint where, long buttons)
{
    if (liveWindow(frame) != nullptr)
        frame->handleMouseDown(where, buttons);
}

void move(CFrame* frame, CPoint where, long buttons)
{
    if (liveWindow(frame) != nullptr)
        frame->handleMouseMoved(where, buttons);
}

void release(CFrame* frame, CPoint where, long buttons)
{
    if (liveWindow(frame) != nullptr)
        frame->handleMouseUp(where, buttons);
}

void click(CFrame* frame, CPoint where, long buttons)
{
    press(frame, where, buttons);
    release(frame, where, buttons);
}

void drag(CFrame* frame, CPoint from, CPoint to, long buttons, int steps)
{
    press(frame, from, buttons);
    // Multiplies before dividing, since i / steps alone is 0 in whole numbers until the last step.
    // From x = 0 to 8 in 4 steps the moves are at 2, 4, 6 and 8, so the last is at the release
    // point; steps = 0 gives no move.
    for (int i = 1; i <= steps; ++i)
        move(frame, CPoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps), buttons);
    release(frame, to, buttons);
}

void loseCapture(CFrame* frame)
{
    if (HeadlessWindow* w = liveWindow(frame))
        w->loseCapture();
}

bool isCaptured(CFrame* frame)
{
    HeadlessWindow* w = windowOf(frame);
    return w != nullptr && w->isCaptured();
}

void wheel(CFrame* frame, CPoint where, float notches, long modifiers)
{
    if (liveWindow(frame) != nullptr)
        frame->handleWheel(where, notches, modifiers);
}

namespace {

VstKeyCode makeKey(unsigned char virtualKey, unsigned char modifiers, int character)
{
    VstKeyCode key{};
    key.character = character;
    key.virt = virtualKey;
    key.modifier = modifiers;
    return key;
}

}  // namespace

long keyDown(CFrame* frame, unsigned char virtualKey, unsigned char modifiers, int character)
{
    if (liveWindow(frame) == nullptr)
        return -1;
    VstKeyCode key = makeKey(virtualKey, modifiers, character);
    return frame->handleKeyDown(key);
}

long keyUp(CFrame* frame, unsigned char virtualKey, unsigned char modifiers, int character)
{
    if (liveWindow(frame) == nullptr)
        return -1;
    VstKeyCode key = makeKey(virtualKey, modifiers, character);
    return frame->handleKeyUp(key);
}

void idle(CFrame* frame)
{
    if (frame != nullptr)
        frame->idle();
}

void fireTimer(CFrame* frame)
{
    if (HeadlessWindow* w = windowOf(frame))
        w->fireTimer();
}

bool hasTimer(CFrame* frame)
{
    HeadlessWindow* w = windowOf(frame);
    return w != nullptr && w->hasTimer();
}

void paintAll(CFrame* frame)
{
    if (HeadlessWindow* w = liveWindow(frame)) {
        // paintNow has the frame paint only the pending area, so the whole frame is marked first.
        frame->invalid();
        w->paintNow();
    }
}

int paintCount(CFrame* frame)
{
    HeadlessWindow* w = windowOf(frame);
    return w != nullptr ? w->paints() : 0;
}

void destroyParentWindow(CFrame* frame)
{
    if (HeadlessWindow* w = windowOf(frame))
        w->destroy();
}

Surface surface(CFrame* frame)
{
    HeadlessWindow* w = windowOf(frame);
    return w != nullptr ? w->surface() : Surface();
}

CColor pixel(CFrame* frame, int x, int y)
{
    const Surface s = surface(frame);
    // Alpha 0 tells a point outside the picture from a painted one, which has alpha 255.
    if (!s.valid() || x < 0 || y < 0 || x >= s.width || y >= s.height)
        return CColor{0, 0, 0, 0};
    return s.pixel(x, y);
}

const std::vector<TextEntry>& texts(CFrame* frame)
{
    static const std::vector<TextEntry> none;
    HeadlessWindow* w = windowOf(frame);
    return w != nullptr ? w->texts() : none;
}

// Entries are added in drawing order, so the search from the end finds the newest. The pointer
// goes into the window's own list: use it before the next paint or the window's destruction.
const TextEntry* findText(CFrame* frame, const char* text)
{
    const std::vector<TextEntry>& all = texts(frame);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->text == text)
            return &*it;
    return nullptr;
}

}  // namespace VSTGUI::headless
