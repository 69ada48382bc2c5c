#pragma once
// The copies the drag's COM objects hand out: of a global memory block (a
// drop target owns the block it gets) and of a format description with a
// target device of its own (the COM task allocator's).

#include <windows.h>

#include <objidl.h>

// A new fixed block holding the bytes of block; null when none can be had.
HGLOBAL DupMem(HGLOBAL block);
// The five fields of from into to; a target device is copied whole
// (tdSize bytes) into memory of CoTaskMemAlloc, null when it cannot be.
void CopyFormatEtc(FORMATETC* to, const FORMATETC* from);
