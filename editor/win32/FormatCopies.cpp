/*
 * Makes copies that share no memory with their source, so each side can free its own.
 */
#include "editor/win32/FormatCopies.h"

#include <cstring>

HGLOBAL DupMem(HGLOBAL block)
{
    const SIZE_T size = GlobalSize(block);
    const void* source = GlobalLock(block);
    if (source == nullptr)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
    if (copy != nullptr)
        std::memcpy(copy, source, size);  // a fixed block's handle is its address
    GlobalUnlock(block);
    return copy;
}

void CopyFormatEtc(FORMATETC* to, const FORMATETC* from)
{
    *to = *from;
    if (from->ptd == nullptr)
        return;
    // The assignment copied only the pointer; replacing it, with null if need be, keeps two owners
    // from freeing one device.
    to->ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(from->ptd->tdSize));
    if (to->ptd != nullptr)
        std::memcpy(to->ptd, from->ptd, from->ptd->tdSize);
}
