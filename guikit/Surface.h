#pragma once
// A view of pixel memory in the device-independent layout: blue, green, red
// (and one unused byte at 4 bytes per pixel). Row 0 is the top row; a
// bottom-up bitmap is seen through a negative stride. The kit draws
// rectangles and bitmaps into surfaces itself, so that every pixel of a
// bitmap reaches the screen unchanged.

#include "guikit/CColor.h"

#include <cstdint>

namespace VSTGUI {

struct Surface {
    uint8_t* bits = nullptr;  // first byte of the top row
    int width = 0;
    int height = 0;
    long stride = 0;          // bytes from one row to the one below it
    int bytesPerPixel = 4;    // 3 or 4

    bool valid() const { return bits != nullptr && width > 0 && height > 0; }
    uint8_t* at(int x, int y) const { return bits + long(y) * stride + long(x) * bytesPerPixel; }
    CColor pixel(int x, int y) const
    {
        const uint8_t* p = at(x, y);
        return CColor{p[2], p[1], p[0], 255};
    }
    void setPixel(int x, int y, const CColor& c) const
    {
        uint8_t* p = at(x, y);
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
    }
};

}  // namespace VSTGUI
