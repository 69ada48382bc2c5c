#pragma once
// A colour of red, green, blue and alpha bytes. The kit draws every colour
// opaque except one with alpha 0, which it does not draw at all.

#include <cstdint>

namespace VSTGUI {

struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    constexpr bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }
    constexpr bool sameRgb(const CColor& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};
constexpr CColor kGreyCColor{127, 127, 127, 255};
constexpr CColor kTransparentCColor{255, 255, 255, 0};
// Pixels of exactly this colour in a handle bitmap let the picture below
// show through.
constexpr CColor kTransparentKeyColor{255, 0, 255, 255};

}  // namespace VSTGUI
