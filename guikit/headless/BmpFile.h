#pragma once
// Reads an uncompressed 24- or 32-bit BMP file into top-down pixels, 4 bytes
// each (blue, green, red, unused): the format the art generator writes and
// windres compiles into the DLL.

#include <cstdint>
#include <vector>

namespace VSTGUI::headless {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4
};

// False (and image untouched) for a missing, short or unsupported file.
bool readBmpFile(const char* path, Image& image);

}  // namespace VSTGUI::headless
