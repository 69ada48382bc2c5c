/*
 * Puts up a window registered with OLE as a drop target and logs what a drag offers and delivers.
 * create() initializes OLE, makes the window and registers a Target for it; from then on OLE calls
 * the Target while messages are dispatched on that thread. The destructor undoes these steps in
 * reverse and also cleans up after a create() that failed halfway.
 */
#include "host/win32/DropTarget.h"

#include "host/HostEffect.h"
#include "platform/win32/ComObject.h"

#include <ole2.h>
#include <shlobj.h>

#include <string>

namespace {

constexpr char kClass[] = "zhostDropTarget";
constexpr char kTitle[] = "zhost drop";

std::string hex(const unsigned char* bytes, SIZE_T n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (SIZE_T i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Reduces the offered effects to copy or nothing: copy and move together (3) give copy (1), move
// alone (2) gives none.
DWORD answer(DWORD offered)
{
    return (offered & DROPEFFECT_COPY) != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// Every format the source offers, as its enumerator gives them.
void logFormats(IDataObject* data)
{
    IEnumFORMATETC* formats = nullptr;
    if (data->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || formats == nullptr) {
        hostlog::line("drop: no formats");
        return;
    }
    FORMATETC f{};
    while (formats->Next(1, &f, nullptr) == S_OK) {
        hostlog::line("drop: format %u aspect %lu index %ld tymed %lu", unsigned(f.cfFormat), f.dwAspect, f.lindex,
                      f.tymed);
        // The enumerator allocates the device description and the caller must free it; a null
        // pointer is fine here.
        CoTaskMemFree(f.ptd);
    }
    formats->Release();
}

// Asks for the dropped files as a global memory block and logs its header and first path. The path
// is logged as hex, so its exact bytes show whatever the encoding.
void logFileList(IDataObject* data)
{
    FORMATETC wanted{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    const HRESULT got = data->GetData(&wanted, &medium);
    if (got != S_OK || medium.tymed != TYMED_HGLOBAL) {
        hostlog::line("drop: no file list (0x%08lx)", static_cast<unsigned long>(got));
        return;
    }
    const SIZE_T size = GlobalSize(medium.hGlobal);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(medium.hGlobal));
    hostlog::line("drop: block %lu bytes", static_cast<unsigned long>(size));
    // The header is read only when the lock succeeded and the block is large enough to hold it.
    if (bytes != nullptr && size >= sizeof(DROPFILES)) {
        const auto* header = reinterpret_cast<const DROPFILES*>(bytes);
        hostlog::line("drop: header pFiles %lu pt %ld %ld fNC %d fWide %d", header->pFiles, header->pt.x,
                      header->pt.y, int(header->fNC), int(header->fWide));
        // pFiles is the offset of the first path from the start of the block. With pFiles 20 and a
        // path of 10 bytes, end stops at 30, or at the block's size if no zero comes first.
        SIZE_T end = header->pFiles;
        while (end < size && bytes[end] != 0)
            ++end;
        if (header->pFiles <= size) {
            hostlog::line("drop: path %lu bytes %s", static_cast<unsigned long>(end - header->pFiles),
                          hex(bytes + header->pFiles, end - header->pFiles).c_str());
            // Two bytes, or fewer when the block ends sooner.
            hostlog::line("drop: after the path %s", hex(bytes + end, end + 2 <= size ? 2 : size - end).c_str());
        }
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
}

}  // namespace

// The callbacks OLE makes during a drag. Each one that gets an effect replaces the source's offer
// with the answer; DragOver does not log, since it is called over and over as the drag goes on.
class DropTargetWindow::Target final : public ComObject<IDropTarget, &IID_IDropTarget> {
public:
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        hostlog::line("drop: enter offered %lu", *effect);
        logFormats(data);
        *effect = answer(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect = answer(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        hostlog::line("drop: leave");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        hostlog::line("drop: offered %lu", *effect);
        logFileList(data);
        *effect = answer(*effect);
        hostlog::line("drop: effect %lu", *effect);
        return S_OK;
    }
};

std::unique_ptr<DropTargetWindow> DropTargetWindow::create(HINSTANCE instance)
{
    std::unique_ptr<DropTargetWindow> self(new DropTargetWindow);
    // Success includes the case where OLE was already initialized on this thread; that too needs a
    // matching OleUninitialize.
    self->oleInitialized_ = SUCCEEDED(OleInitialize(nullptr));
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
    self->window_ = CreateWindowExA(0, kClass, kTitle, WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight, nullptr,
                                    nullptr, instance, nullptr);
    if (self->window_ == nullptr) {
        hostlog::line("edit: error: no drop target window (error %lu)", GetLastError());
        return nullptr;
    }
    self->target_ = new Target;
    const HRESULT registered = RegisterDragDrop(self->window_, self->target_);
    if (registered != S_OK) {
        hostlog::line("edit: error: the drop target was not registered (0x%08lx)",
                      static_cast<unsigned long>(registered));
        // Dropping self here runs the destructor, which destroys the window and releases the
        // target.
        return nullptr;
    }
    hostlog::line("drop: window %d %d %d %d", kLeft, kTop, kWidth, kHeight);
    return self;
}

// Registration comes off while the window still exists, and OLE's own reference to the target goes
// with it. Our reference is released next, and OLE is shut down last.
DropTargetWindow::~DropTargetWindow()
{
    if (window_ != nullptr) {
        if (target_ != nullptr)
            RevokeDragDrop(window_);
        DestroyWindow(window_);
    }
    if (target_ != nullptr)
        target_->Release();
    if (oleInitialized_)
        OleUninitialize();
}
