#pragma once
// A point in view coordinates (x to the right, y down).

namespace VSTGUI {

struct CPoint {
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}

    CPoint& offset(int dx, int dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const CPoint& o) const { return !(*this == o); }

    int x = 0;
    int y = 0;
};

}  // namespace VSTGUI
