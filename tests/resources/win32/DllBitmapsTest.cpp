// The DLL carries the nine bitmaps of the table, byte for byte the committed
// files, in US English, and Windows loads each at its size: what the
// editor's kit asks for by integer id.

#include "resources/BitmapIds.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string windowsPath(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

class DllBitmaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryA(windowsPath(ZEN_DLL_PATH).c_str());
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override
    {
        if (module != nullptr)
            FreeLibrary(module);
    }
    HMODULE module = nullptr;
};

constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

TEST_F(DllBitmaps, EveryIdHoldsItsFileAndLoadsAtItsSize)
{
    static_assert(kUsEnglish == 1033, "language of the resources");
    for (const auto& entry : resources::kBitmapFiles) {
        SCOPED_TRACE(entry.file);
        HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(2) /* RT_BITMAP */, MAKEINTRESOURCEA(entry.id),
                                      kUsEnglish);
        ASSERT_NE(found, nullptr);
        const DWORD size = SizeofResource(module, found);
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
        ASSERT_NE(bytes, nullptr);

        // A bitmap resource is the file without its 14-byte file header.
        std::ifstream in(windowsPath(std::string(ZEN_RESOURCES_DIR) + "/" + entry.file), std::ios::binary);
        std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(file.size(), 14u);
        ASSERT_EQ(size, file.size() - 14);
        EXPECT_EQ(std::memcmp(bytes, file.data() + 14, size), 0);

        HANDLE image = LoadImageA(module, MAKEINTRESOURCEA(entry.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        ASSERT_NE(image, nullptr);
        DIBSECTION dib{};
        ASSERT_EQ(GetObjectA(image, sizeof dib, &dib), int(sizeof dib));
        EXPECT_EQ(dib.dsBm.bmWidth, entry.width);
        EXPECT_EQ(dib.dsBm.bmHeight, entry.height);
        EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
        EXPECT_EQ(dib.dsBmih.biCompression, DWORD(BI_RGB));
        DeleteObject(image);
    }
}

TEST_F(DllBitmaps, IdsOutsideTheTableAreAbsent)
{
    // Shows that the loader can say no here, so the answers above mean something.
    for (int id : {1, 3, 13, 200}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2)), nullptr);
        EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    }
}

}  // namespace
