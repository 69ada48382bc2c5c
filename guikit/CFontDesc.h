#pragma once
// A text font: pixel height and weight. The Win32 backend draws it in a
// plain sans-serif face.

namespace VSTGUI {

struct CFontDesc {
    int size = 12;       // pixels from the top of capitals to the bottom of descenders
    bool bold = false;

    constexpr bool operator==(const CFontDesc& o) const { return size == o.size && bold == o.bold; }
};

constexpr CFontDesc kNormalFont{12, false};
constexpr CFontDesc kNormalFontSmall{11, false};
constexpr CFontDesc kNormalFontBig{14, false};
constexpr CFontDesc kNormalFontVeryBig{18, false};
constexpr CFontDesc kSystemFont{12, true};

// Horizontal placement of a text in its rectangle; centred is the default.
enum CHoriTxtAlign : long {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

}  // namespace VSTGUI
