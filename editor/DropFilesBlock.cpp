/*
 * Builds the memory block that describes one dragged file; the caller allocates dropFilesBlockSize
 * bytes, then has writeDropFilesBlock fill them.
 */
#include "editor/DropFilesBlock.h"

#include <cstring>

namespace editor {

namespace {

void put32(uint8_t* at, uint32_t v)
{
    // Lowest byte first, whatever the machine's own order: 20 is stored as 20, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::size_t dropFilesBlockSize(const char* path)
{
    return kDropFilesHeaderBytes + (path != nullptr ? std::strlen(path) : 0) + 2;
}

void writeDropFilesBlock(void* block, const char* path)
{
    auto* b = static_cast<uint8_t*>(block);
    const std::size_t n = path != nullptr ? std::strlen(path) : 0;
    // This also sets the two closing zeros, so the name is copied without its terminator.
    std::memset(b, 0, kDropFilesHeaderBytes + n + 2);
    put32(b + 0, uint32_t(kDropFilesHeaderBytes));  // pFiles
    put32(b + 12, 1);                                // fNC
    put32(b + 16, 0);                                // fWide: 8-bit names
    if (n > 0)
        std::memcpy(b + kDropFilesHeaderBytes, path, n);
}

}  // namespace editor
