#pragma once
// The test side of the headless backend: input delivered to a frame as the
// Win32 window delivers it (window pixels, the kit's button bits), the
// frame's idle and timer, the parent window's destruction, and the painted
// picture and texts. Bitmaps: a test may substitute any id; otherwise the
// files named in resources/BitmapIds.h are read from the resources folder,
// and an id of the table whose file is missing gives a plain picture of the
// table's size in kFallbackBitmapColor.

#include "guikit/CColor.h"
#include "guikit/CFontDesc.h"
#include "guikit/CRect.h"
#include "guikit/Surface.h"
#include "guikit/KitConstants.h"

#include <string>
#include <vector>

namespace VSTGUI {

class CFrame;

namespace headless {

// One drawn text; rect and colour as drawn (window pixels).
struct TextEntry {
    std::string text;
    CRect rect;
    CColor color;
    CHoriTxtAlign align;
    CFontDesc font;
};

constexpr CColor kFallbackBitmapColor{128, 128, 128, 255};

// Mouse: press (with kDoubleClick for a double-click's second press),
// moves, release; the frame holds the capture from press to release.
void press(CFrame* frame, CPoint where, long buttons = kLButton);
void move(CFrame* frame, CPoint where, long buttons = kLButton);
void release(CFrame* frame, CPoint where, long buttons = kLButton);
void click(CFrame* frame, CPoint where, long buttons = kLButton);
// Press at from, moves in steps to to, release there.
void drag(CFrame* frame, CPoint from, CPoint to, long buttons = kLButton, int steps = 4);
// The mouse went to another window before the release.
void loseCapture(CFrame* frame);
bool isCaptured(CFrame* frame);
// Wheel notches over a point (positive away from the user), with modifier bits.
void wheel(CFrame* frame, CPoint where, float notches, long modifiers = 0);
// A key in the frame's window; returns the frame's answer (1 used, -1 not).
long keyDown(CFrame* frame, unsigned char virtualKey, unsigned char modifiers = 0, int character = 0);
long keyUp(CFrame* frame, unsigned char virtualKey, unsigned char modifiers = 0, int character = 0);

// The frame's idle (pending changes, then what is dirty is painted).
void idle(CFrame* frame);
// One tick of the frame's own timer; nothing once its window is gone.
void fireTimer(CFrame* frame);
bool hasTimer(CFrame* frame);
// Repaints the whole window now.
void paintAll(CFrame* frame);
int paintCount(CFrame* frame);
// The host destroyed the parent window: the frame's window goes with it.
void destroyParentWindow(CFrame* frame);

// The painted picture (empty once the window is gone).
Surface surface(CFrame* frame);
CColor pixel(CFrame* frame, int x, int y);
const std::vector<TextEntry>& texts(CFrame* frame);
// The last entry showing text, or null.
const TextEntry* findText(CFrame* frame, const char* text);

// Bitmaps. pixels run row by row from the top; an empty list gives a plain
// picture of the size. Any thread.
void setBitmapSubstitute(int id, int width, int height, const std::vector<CColor>& pixels = {});
void clearBitmapSubstitutes();
// Where the bitmap files are read from; null restores the repository's
// resources folder.
void setResourceFolder(const char* folder);
std::string resourceFolder();

}  // namespace headless
}  // namespace VSTGUI
