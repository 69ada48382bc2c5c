#pragma once
// The bitmaps compiled into the kit's Windows test (make-test-bitmaps writes
// them, KitTest.rc.in names them): what every pixel is.

#include "guikit/CColor.h"

namespace kittest::bitmaps {

constexpr int kBackground = 101;  // 201 x 120, 24-bit (rows padded)
constexpr int kHandle = 102;      // 9 x 9, red with the key in its corners
constexpr int kSwitch = 103;      // 25 x 24, OFF over ON
constexpr int kPaletted = 104;    // 6 x 5, 8-bit with a palette

constexpr VSTGUI::CColor background(int x, int y)
{
    return VSTGUI::CColor{uint8_t(x % 256), uint8_t((2 * y) % 256), uint8_t((x + 3 * y) % 256), 255};
}
constexpr VSTGUI::CColor kHandleRed{220, 20, 30, 255};
constexpr VSTGUI::CColor kSwitchOff{40, 40, 40, 255};
constexpr VSTGUI::CColor kSwitchOn{250, 220, 0, 255};
constexpr VSTGUI::CColor paletted(int x, int y)
{
    constexpr VSTGUI::CColor colours[] = {{0, 0, 0, 255}, {10, 200, 30, 255}, {250, 250, 5, 255}};
    return colours[(x + y) % 3];
}

}  // namespace kittest::bitmaps
