/*
 * Turns a BMP file into top-down pixels of 4 bytes. The whole file is read into memory first, then
 * the header is checked against the file's real length, and only then are rows copied, so the copy
 * loop needs no checks of its own. The result is built aside and moved to the caller at the end,
 * which leaves the caller's image untouched on failure.
 */
#include "guikit/headless/BmpFile.h"

#include <cstdio>
#include <cstdlib>

namespace VSTGUI::headless {

namespace {

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

constexpr long kMaxFileBytes = 64L << 20;

}  // namespace

bool readBmpFile(const char* path, Image& image)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        if (length > 0 && length <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes.resize(size_t(length));
            // A short read leaves nothing behind, so the size check below rejects it like an empty
            // file.
            if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
                bytes.clear();
        }
    }
    std::fclose(file);

    // The header fields read below end before byte 54, so this one check covers them.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint32_t dataOffset = le32(&bytes[10]);
    const uint32_t headerSize = le32(&bytes[14]);
    if (headerSize < 40)
        return false;
    const int32_t width = int32_t(le32(&bytes[18]));
    const int32_t rawHeight = int32_t(le32(&bytes[22]));
    const uint16_t planes = le16(&bytes[26]);
    const uint16_t bitCount = le16(&bytes[28]);
    const uint32_t compression = le32(&bytes[30]);
    if (planes != 1 || (bitCount != 24 && bitCount != 32) || compression != 0)
        return false;
    if (width <= 0 || width > 16384 || rawHeight == 0 || rawHeight < -16384 || rawHeight > 16384)
        return false;
    const bool topDown = rawHeight < 0;
    const int height = std::abs(rawHeight);
    const int bytesPerPixel = bitCount / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) &
    // ~3 gives 16.
    const size_t stride = (size_t(width) * bytesPerPixel + 3) & ~size_t(3);
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (dataOffset > bytes.size() || (bytes.size() - dataOffset) / stride < size_t(height))
        return false;

    Image result;
    result.width = width;
    result.height = height;
    result.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &bytes[dataOffset + stride * size_t(topDown ? y : height - 1 - y)];
        uint8_t* out = &result.pixels[size_t(y) * size_t(width) * 4];
        for (int x = 0; x < width; ++x) {
            out[4 * x + 0] = row[bytesPerPixel * x + 0];
            out[4 * x + 1] = row[bytesPerPixel * x + 1];
            out[4 * x + 2] = row[bytesPerPixel * x + 2];
        }
    }
    image = std::move(result);
    return true;
}

}  // namespace VSTGUI::headless
