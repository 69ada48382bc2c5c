// Drawing into surfaces of every layout: rectangles, lines, bitmap parts
// with and without the transparent key, the clip, the offset and text.

#include "TestHelpers.h"

#include "guikit/CBitmap.h"
#include "guikit/CDrawContext.h"
#include "guikit/headless/HeadlessTesting.h"

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

// A surface over memory of its own: 3 or 4 bytes a pixel, top-down or
// bottom-up (negative stride), rows padded to 4 bytes.
struct Picture {
    Picture(int w, int h, int bytesPerPixel, bool bottomUp)
    {
        const long rowBytes = (long(w) * bytesPerPixel + 3) & ~3L;
        memory.assign(size_t(rowBytes * h), 0);
        surface.width = w;
        surface.height = h;
        surface.bytesPerPixel = bytesPerPixel;
        surface.stride = bottomUp ? -rowBytes : rowBytes;
        surface.bits = bottomUp ? memory.data() + rowBytes * (h - 1) : memory.data();
    }
    std::vector<uint8_t> memory;
    Surface surface;
};

// Notes texts as the headless window does.
class TextNotes : public TextRenderer {
public:
    void drawString(const char* text, const CRect& rect, const CRect& clip, const CFontDesc&, const CColor&,
                    CHoriTxtAlign align) override
    {
        notes.push_back(std::string(text) + " " + std::to_string(rect.left) + "," + std::to_string(rect.top) +
                        " clip " + std::to_string(clip.left) + "," + std::to_string(clip.right) + " align " +
                        std::to_string(int(align)));
    }
    void sync() override { ++syncs; }
    std::vector<std::string> notes;
    int syncs = 0;
};

constexpr int kPattern = 9401;
constexpr CColor kA{10, 20, 30, 255};
constexpr CColor kB{200, 100, 50, 255};

// 4 x 3: columns alternate A and B, with the key at (1, 1).
void registerPattern()
{
    std::vector<CColor> pixels;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(x == 1 && y == 1 ? kTransparentKeyColor : (x % 2 == 0 ? kA : kB));
    hl::setBitmapSubstitute(kPattern, 4, 3, pixels);
}

}  // namespace

TEST(CDrawContext, DrawsRectanglesLinesAndBitmapPartsExactly)
{
    registerPattern();
    auto* bitmap = new CBitmap(kPattern);
    struct Layout {
        int bytesPerPixel;
        bool bottomUp;
    };
    for (const Layout layout : {Layout{4, false}, Layout{3, false}, Layout{3, true}, Layout{4, true}}) {
        SCOPED_TRACE(std::to_string(layout.bytesPerPixel) + (layout.bottomUp ? " bottom-up" : " top-down"));
        Picture picture(13, 9, layout.bytesPerPixel, layout.bottomUp);
        const Surface& s = picture.surface;
        TextNotes text;
        CDrawContext context(s, &text, CPoint(2, 1));  // point (0, 0) is pixel (2, 1)

        context.setFillColor(CColor{1, 2, 3, 255});
        context.fillRect(CRect(-10, -10, 30, 30));  // bounded by the surface
        EXPECT_EQ(s.pixel(0, 0), (CColor{1, 2, 3, 255}));
        EXPECT_EQ(s.pixel(12, 8), (CColor{1, 2, 3, 255}));
        EXPECT_GE(text.syncs, 1);  // queued text is finished before pixels are written

        context.setFrameColor(kB);
        context.frameRect(CRect(0, 0, 5, 4));  // pixels (2..6, 1..4)
        EXPECT_EQ(s.pixel(2, 1), kB);
        EXPECT_EQ(s.pixel(6, 4), kB);
        EXPECT_EQ(s.pixel(3, 2), (CColor{1, 2, 3, 255}));

        context.drawLine(CPoint(0, 6), CPoint(3, 6));
        EXPECT_EQ(s.pixel(2, 7), kB);
        EXPECT_EQ(s.pixel(5, 7), kB);
        EXPECT_NE(s.pixel(6, 7), kB);

        // The right part of the bitmap (source x 1) at point (6, 0), keyed.
        context.drawBitmap(*bitmap, CRect(6, 0, 9, 3), CPoint(1, 0), true);
        EXPECT_EQ(s.pixel(8, 1), kB);                       // bitmap (1, 0)
        EXPECT_EQ(s.pixel(9, 1), kA);                       // bitmap (2, 0)
        EXPECT_EQ(s.pixel(8, 2), (CColor{1, 2, 3, 255}));   // (1, 1) is the key: left out
        EXPECT_EQ(s.pixel(10, 3), kB);                      // bitmap (3, 2)
        EXPECT_EQ(s.pixel(11, 1), (CColor{1, 2, 3, 255}));  // dest is 3 wide
        // Unkeyed, the key colour is drawn like any other.
        context.drawBitmap(*bitmap, CRect(6, 0, 9, 3), CPoint(1, 0), false);
        EXPECT_EQ(s.pixel(8, 2), kTransparentKeyColor);

        // The clip bounds everything, text included.
        context.setClipRect(CRect(0, 5, 4, 7));
        EXPECT_EQ(context.getClipRect(), CRect(0, 5, 4, 7));
        context.setFillColor(kA);
        context.fillRect(CRect(0, 0, 20, 20));
        EXPECT_EQ(s.pixel(2, 6), kA);
        EXPECT_EQ(s.pixel(5, 7), kA);
        EXPECT_NE(s.pixel(6, 7), kA);
        EXPECT_NE(s.pixel(2, 5), kA);
        context.drawString("in", CRect(1, 5, 3, 6), kRightText);
        context.drawString("out", CRect(8, 0, 10, 2));
        context.drawString("", CRect(1, 5, 3, 6));
        EXPECT_EQ(text.notes, (std::vector<std::string>{"in 3,6 clip 2,6 align 2"}));

        // A colour with alpha 0 is not drawn.
        context.resetClipRect();
        context.setFillColor(kTransparentCColor);
        context.fillRect(CRect(0, 0, 20, 20));
        EXPECT_EQ(s.pixel(2, 6), kA);
    }
    bitmap->forget();
    hl::clearBitmapSubstitutes();
}
