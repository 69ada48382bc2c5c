#pragma once
// A test's hold on the editor's Win32 parts: the allocator of the file
// drag's block, so that a test can make the block impossible, and the
// common controls' initialisation that comes before the list's window.

#include <windows.h>

#include <commctrl.h>

namespace editor::win32testing {

using BlockAllocator = HGLOBAL(WINAPI*)(UINT flags, SIZE_T bytes);

// Null puts GlobalAlloc back. GUI thread.
void setBlockAllocator(BlockAllocator allocator);

using ClassInitialiser = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX* classes);
// Null puts InitCommonControlsEx back. GUI thread.
void setClassInitialiser(ClassInitialiser initialiser);

}  // namespace editor::win32testing
