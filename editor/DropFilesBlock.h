#pragma once
// The block a file drag hands to the drop target: the Windows DROPFILES
// header (20 bytes: the offset of the file list, a point, whether the
// point is in the non-client area, whether the names are wide), then one
// 8-bit (ANSI) name, its zero and the zero that ends the list. An empty
// path makes a list of no files. Any thread.

#include <cstddef>
#include <cstdint>

namespace editor {

constexpr std::size_t kDropFilesHeaderBytes = 20;

// n + 22 bytes for a path of n bytes.
std::size_t dropFilesBlockSize(const char* path);
// Writes the whole block (dropFilesBlockSize(path) bytes) into block.
void writeDropFilesBlock(void* block, const char* path);

}  // namespace editor
