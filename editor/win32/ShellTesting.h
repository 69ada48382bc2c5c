#pragma once
// A test's hold on the Win32 file drag: the allocator of its file-list
// block, so that a test can make the block impossible.

#include <windows.h>

namespace editor::win32testing {

using BlockAllocator = HGLOBAL(WINAPI*)(UINT flags, SIZE_T bytes);

// Null puts GlobalAlloc back. GUI thread.
void setBlockAllocator(BlockAllocator allocator);

}  // namespace editor::win32testing
