// Headless bitmaps: the table's files, their stand-ins while the art is not
// there, a test's substitute, and loading from several threads at once.

#include "TestHelpers.h"

#include "guikit/CBitmap.h"
#include "guikit/headless/HeadlessTesting.h"
#include "resources/BitmapIds.h"

#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

using namespace kittest;
namespace hl = VSTGUI::headless;

namespace {

// Stores v with the low byte first, as BMP headers need it: 54 becomes 36 00 00 00 in hex. The
// vector must already hold at + 4 bytes, since nothing here grows it.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A 24-bit BMP, rows bottom-up (or top-down), each padded to 4 bytes.
std::vector<uint8_t> bmp24(int w, int h, bool topDown, CColor (*colorAt)(int, int))
{
    // Rounds the row up to a multiple of 4: width 7 needs 21 bytes and gets 24, width 9 needs 27
    // and gets 28.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    // The zero fill also supplies the row padding and the header fields not set below, among them
    // compression, where 0 means plain pixels.
    std::vector<uint8_t> b(54 + stride * size_t(h), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(w));
    // A negative height is how a BMP says that its top row comes first. The cast keeps the bits,
    // so -4 is stored as FC FF FF FF.
    put32(b, 22, uint32_t(topDown ? -h : h));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y) {
        // In a bottom-up file picture row 0 is stored last: with height 5 and stride 24 it starts
        // at 54 + 24 * 4 = 150.
        const size_t row = 54 + stride * size_t(topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const CColor c = colorAt(x, y);
            b[row + 3 * size_t(x)] = c.blue;
            b[row + 3 * size_t(x) + 1] = c.green;
            b[row + 3 * size_t(x) + 2] = c.red;
        }
    }
    return b;
}

// The channels change differently with x and y, so flipped rows or swapped channels give other
// colours. Red would wrap from x = 26 and green from y = 13, beyond the sizes written here.
CColor gradient(int x, int y)
{
    return CColor{uint8_t(x * 10), uint8_t(y * 20), uint8_t(x + y), 255};
}

// resources/ of this checkout, found from this file's own path.
std::string repositoryResources()
{
    // Searching from the end picks the innermost match, even if the checkout itself lies below a
    // folder of the same name. The path must contain that marker, or it stays whole.
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/guikit/")) + "/resources";
}

class TempFolder {
public:
    TempFolder()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char name[] = "/tmp/guikit-bitmaps-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder()
    {
        // The files go first, since rmdir removes just an empty folder.
        for (const std::string& f : files)
            std::remove(f.c_str());
        rmdir(path.c_str());
    }
    void write(const char* file, const std::vector<uint8_t>& bytes)
    {
        const std::string full = path + "/" + file;
        FILE* f = std::fopen(full.c_str(), "wb");
        // A failed ASSERT leaves this function, not the calling test, and the file is then not
        // listed for removal.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files.push_back(full);
    }
    std::string path;
    std::vector<std::string> files;
};

class Bitmap : public FrameTest {
protected:
    void TearDown() override
    {
        // Folder and substitutes outlive the bitmaps of a test, so they are reset here, which also
        // happens when an ASSERT ended the test early.
        hl::setResourceFolder(nullptr);
        hl::clearBitmapSubstitutes();
        FrameTest::TearDown();
    }
};

}  // namespace

TEST_F(Bitmap, EveryIdOfTheTableHasItsSizeAndTheCommittedPicture)
{
    for (const resources::BitmapFile& entry : resources::kBitmapFiles) {
        SCOPED_TRACE(entry.file);
        CBitmap bitmap(entry.id);
        EXPECT_TRUE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), entry.width);
        EXPECT_EQ(bitmap.getHeight(), entry.height);
        // The committed art is what the bitmap shows, not the stand-in.
        FILE* f = std::fopen((repositoryResources() + "/" + entry.file).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        bool standIn = true;
        for (int y = 0; y < bitmap.getHeight() && standIn; ++y)
            for (int x = 0; x < bitmap.getWidth() && standIn; ++x)
                standIn = bitmap.getPixel(x, y).sameRgb(hl::kFallbackBitmapColor);
        EXPECT_FALSE(standIn);
    }
    EXPECT_EQ(hl::resourceFolder(), repositoryResources());
    CBitmap unknown(3);
    EXPECT_FALSE(unknown.isLoaded());
    EXPECT_EQ(unknown.getWidth(), 0);
    EXPECT_EQ(unknown.getPixel(0, 0), (CColor{0, 0, 0, 0}));
}

TEST_F(Bitmap, ReadsTheFilesOnceThereAndStandsInWhileMissing)
{
    TempFolder folder;
    // The handle as a file with an odd width (padded rows), bottom-up; the
    // background top-down; the switch file is broken.
    folder.write("knob_handle.bmp", bmp24(7, 5, false, gradient));
    folder.write("background.bmp", bmp24(9, 4, true, gradient));
    folder.write("switch.bmp", {'B', 'M', 0, 0});
    hl::setResourceFolder(folder.path.c_str());

    struct Case {
        int id;
        int width;
        int height;
        bool fromFile;
    };
    const Case cases[] = {
        {resources::kKnobHandleBitmap, 7, 5, true},
        {resources::kBackgroundBitmap, 9, 4, true},
        {resources::kSwitchBitmap, 25, 24, false},
        {resources::kAboutBitmap, 600, 362, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CBitmap bitmap(c.id);
        // The size is asserted before the pixels are read, because the loops below run over the
        // expected size.
        ASSERT_EQ(bitmap.getWidth(), c.width);
        ASSERT_EQ(bitmap.getHeight(), c.height);
        for (int y = 0; y < c.height; y += 3)
            for (int x = 0; x < c.width; x += 2) {
                const CColor expected = c.fromFile ? gradient(x, y) : hl::kFallbackBitmapColor;
                ASSERT_TRUE(bitmap.getPixel(x, y).sameRgb(expected)) << x << "," << y;
            }
    }

    // A test's substitute wins over the file.
    hl::setBitmapSubstitute(resources::kBackgroundBitmap, 800, 400);
    // The substitute applies to bitmaps made after it was set, hence a new object here and another
    // after the clearing.
    CBitmap substituted(resources::kBackgroundBitmap);
    EXPECT_EQ(substituted.getHeight(), 400);
    hl::clearBitmapSubstitutes();
    CBitmap again(resources::kBackgroundBitmap);
    EXPECT_EQ(again.getHeight(), 4);
}

TEST_F(Bitmap, FramesOnSeveralThreadsShareTheBitmapsSafely)
{
    // Frame and bitmap objects belong to one thread; what the threads share is the loading behind
    // them and the substitute table, which both write in their first round.
    auto work = [] {
        for (int round = 0; round < 20; ++round) {
            CFrame frame(CRect(0, 0, 100, 60), pretendParent(), nullptr);
            auto* background = new CBitmap(resources::kBackgroundBitmap);
            frame.setBackground(background);
            // Drops the creator's reference; the frame holds its own for as long as it shows the
            // background.
            background->forget();
            hl::idle(&frame);
            if (round == 0)
                hl::setBitmapSubstitute(9500, 2, 2);
        }
    };
    std::thread a(work), b(work);
    // Both threads must end before TearDown clears the substitutes, and destroying a thread that
    // was not joined would terminate the program.
    a.join();
    b.join();
}
