// The committed bitmaps have the sizes and the format the table promises:
// what the resource compiler puts into the DLL and the kit draws.

#include "resources/BitmapIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Holds the channels in red, green, blue order, whereas the file stores blue first. The equality
// operator also lets whole pixel vectors be compared.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr Rgb kKey{255, 0, 255};

// Reads a little-endian value: bytes 36 00 00 00 in hex give 54. Each byte is widened before
// shifting so the top one cannot run into a sign bit. The caller makes sure that four bytes exist
// at the offset.
uint32_t u32(const std::vector<uint8_t>& d, size_t at)
{
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& d, size_t at)
{
    return uint16_t(d[at] | d[at + 1] << 8);
}

// A 24-bit uncompressed bottom-up BMP, read into top-down rows; fails the
// test for any other layout.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    // Rows are stored one after another from the top; there is no range check, so callers first
    // make sure the picture is not empty.
    Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Returns an empty picture when the layout is wrong. The checks are EXPECT because ASSERT cannot
// be used in a function that returns a value.
Picture readBmp(const resources::BitmapFile& entry)
{
    Picture p;
    const std::string path = std::string(ZEN_RESOURCES_DIR) + "/" + entry.file;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields no bytes and fails the size check below.
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GE(d.size(), 54u) << path;
    // The header fields are read by fixed offset, so a shorter file has to leave here.
    if (d.size() < 54)
        return p;
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(u32(d, 2), d.size()) << "file size field";
    EXPECT_EQ(u32(d, 10), 54u) << "pixels follow the two headers";
    EXPECT_EQ(u32(d, 14), 40u) << "BITMAPINFOHEADER";
    const int32_t width = int32_t(u32(d, 18));
    const int32_t height = int32_t(u32(d, 22));
    EXPECT_EQ(width, entry.width);
    EXPECT_EQ(height, entry.height) << "positive: bottom-up rows";
    EXPECT_EQ(u16(d, 26), 1) << "planes";
    EXPECT_EQ(u16(d, 28), 24) << "bits per pixel";
    EXPECT_EQ(u32(d, 30), 0u) << "BI_RGB, uncompressed";
    EXPECT_EQ(u32(d, 46), 0u) << "no palette";
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    EXPECT_EQ(d.size(), 54 + stride * size_t(height > 0 ? height : 0));
    // The loop below indexes without checks; it relies on the file size matching the dimensions
    // exactly.
    if (width != entry.width || height != entry.height || d.size() != 54 + stride * size_t(height))
        return p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y) {
        // The bottom row comes first in the file, so with a height of 10 the top row y = 0 is read
        // from stored row 9.
        const size_t row = 54 + stride * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x)
            p.pixels.push_back({d[row + 3 * x + 2], d[row + 3 * x + 1], d[row + 3 * x]});
    }
    return p;
}

bool isHandle(int id)
{
    return id == resources::kKnobHandleBitmap || id == resources::kPortamentoHandleBitmap ||
           id == resources::kSliderHandleBitmap || id == resources::kSmallHandleBitmap;
}

bool isOnOff(int id)
{
    return id == resources::kSwitchBitmap || id == resources::kPlayBitmap || id == resources::kFilterBitmap;
}

TEST(BitmapFiles, EachHasTheSizeAndFormatOfTheTable)
{
    for (const auto& entry : resources::kBitmapFiles) {
        SCOPED_TRACE(entry.file);
        const Picture p = readBmp(entry);
        // Stops the test before at() is used on an empty picture.
        ASSERT_EQ(p.pixels.size(), size_t(entry.width) * size_t(entry.height));
        int keyed = 0;
        for (const Rgb& px : p.pixels)
            keyed += px == kKey;
        if (isHandle(entry.id)) {
            // The kit leaves the key colour out: the corners show the knob,
            // the middle is the dot.
            EXPECT_TRUE(p.at(0, 0) == kKey);
            EXPECT_TRUE(p.at(p.width - 1, p.height - 1) == kKey);
            EXPECT_FALSE(p.at(p.width / 2, p.height / 2) == kKey);
        }
        else {
            EXPECT_EQ(keyed, 0) << "only handles may use the transparent colour";
        }
        if (isOnOff(entry.id)) {
            // OFF over ON, two frames of the control's height that differ.
            ASSERT_EQ(p.height % 2, 0);
            const int half = p.height / 2;
            int differing = 0;
            for (int y = 0; y < half; ++y)
                for (int x = 0; x < p.width; ++x)
                    differing += !(p.at(x, y) == p.at(x, y + half));
            // More than a tenth of one frame must change: for a 20 by 10 frame, at least 21
            // pixels.
            EXPECT_GT(differing, p.width * half / 10) << "the two states must look different";
        }
    }
}

TEST(BitmapFiles, SliderHandleIsTheKnobDot)
{
    const Picture knob = readBmp(resources::kBitmapFiles[0]);
    for (const auto& entry : resources::kBitmapFiles)
        if (entry.id == resources::kSliderHandleBitmap) {
            const Picture slider = readBmp(entry);
            // The knob was taken by position, so this makes sure the table's first entry really is
            // the knob handle.
            ASSERT_EQ(resources::kBitmapFiles[0].id, resources::kKnobHandleBitmap);
            EXPECT_TRUE(slider.pixels == knob.pixels);
        }
}

}  // namespace
