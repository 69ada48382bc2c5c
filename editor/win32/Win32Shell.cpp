// The Win32 shell: the file drag out of the editor through OLE's modal
// drag loop with our own data object and drop source, and the browser.

#include "editor/DropFilesBlock.h"
#include "editor/Shell.h"
#include "editor/win32/CDataObject.h"
#include "editor/win32/CDropSource.h"
#include "editor/win32/ShellTesting.h"

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

static_assert(editor::kOfferedDropEffects == DROPEFFECT_COPY, "the drag offers copying alone");

namespace editor {

namespace {

win32testing::BlockAllocator blockAllocator = GlobalAlloc;

// The file list in a new moveable, zeroed block; null when there is none.
HGLOBAL makeBlock(const char* path)
{
    HGLOBAL block = blockAllocator(GHND, dropFilesBlockSize(path));
    if (block == nullptr)
        return nullptr;
    void* bytes = GlobalLock(block);
    if (bytes == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    writeDropFilesBlock(bytes, path);
    GlobalUnlock(block);
    return block;
}

}  // namespace

namespace win32testing {

void setBlockAllocator(BlockAllocator allocator)
{
    blockAllocator = allocator != nullptr ? allocator : GlobalAlloc;
}

}  // namespace win32testing

DragOutcome dragFileOut(const char* path, VSTGUI::CFrame*)
{
    FORMATETC format{};
    format.cfFormat = CF_HDROP;
    format.ptd = nullptr;
    format.dwAspect = DVASPECT_CONTENT;
    format.lindex = -1;
    format.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.pUnkForRelease = nullptr;

    // The frame has held the mouse since the press; the drag loop needs it.
    ReleaseCapture();
    medium.hGlobal = makeBlock(path);
    if (medium.hGlobal == nullptr)
        return DragOutcome::skipped;

    IDropSource* source = nullptr;
    IDataObject* data = nullptr;
    if (CreateDropSource(&source) != S_OK || CreateDataObject(&format, &medium, 1, &data) != S_OK) {
        if (source != nullptr)
            source->Release();
        GlobalFree(medium.hGlobal);  // no data object took it
        return DragOutcome::skipped;
    }
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(data, source, kOfferedDropEffects, &effect);
    // The block goes with the data object, once the drop target lets go too.
    data->Release();
    source->Release();
    ReleaseCapture();
    return result == DRAGDROP_S_DROP ? DragOutcome::dropped : DragOutcome::cancelled;
}

void openWebPage(const char* address)
{
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace editor
