// Bitmaps of the Win32 backend: loaded by integer id from our own module's
// resources as DIB sections, whose pixels the kit copies to the screen
// unchanged. 24- and 32-bit pictures are used as they are; any other depth
// is converted once to 32 bits.

#include "guikit/BitmapStore.h"
#include "guikit/KitCounters.h"
#include "platform/win32/DllModule.h"

#include <windows.h>

namespace VSTGUI {

namespace backend {
struct BitmapStore {
    HBITMAP handle;
    Surface pixels;
};
}  // namespace backend

namespace {

// The pixels of a DIB section as a surface (bottom-up rows seen through a
// negative stride).
bool surfaceOf(HBITMAP handle, Surface& out)
{
    DIBSECTION section{};
    if (GetObjectA(handle, sizeof section, &section) != sizeof section || section.dsBm.bmBits == nullptr)
        return false;
    const int bits = section.dsBm.bmBitsPixel;
    if (bits != 24 && bits != 32)
        return false;
    const int w = section.dsBm.bmWidth;
    const int h = section.dsBm.bmHeight;
    // Rows of a DIB are padded to 4 bytes (bmWidthBytes may say 2).
    const long rowBytes = ((long(w) * bits + 31) / 32) * 4;
    auto* base = static_cast<uint8_t*>(section.dsBm.bmBits);
    const bool bottomUp = section.dsBmih.biHeight > 0;
    out.width = w;
    out.height = h;
    out.bytesPerPixel = bits / 8;
    out.stride = bottomUp ? -rowBytes : rowBytes;
    out.bits = bottomUp ? base + rowBytes * (h - 1) : base;
    return w > 0 && h > 0;
}

// A 32-bit copy of a bitmap of another depth.
HBITMAP convertTo32(HBITMAP source)
{
    BITMAP plain{};
    if (GetObjectA(source, sizeof plain, &plain) == 0 || plain.bmWidth <= 0 || plain.bmHeight <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = plain.bmWidth;
    info.bmiHeader.biHeight = plain.bmHeight;  // bottom-up, as GetDIBits reads most plainly
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (copy == nullptr)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = dc != nullptr ? GetDIBits(dc, source, 0, UINT(plain.bmHeight), bits, &info, DIB_RGB_COLORS) : 0;
    if (dc != nullptr)
        DeleteDC(dc);
    if (rows != plain.bmHeight) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

namespace backend {

BitmapStore* loadBitmap(int resourceId)
{
    HBITMAP handle = static_cast<HBITMAP>(LoadImageA(platform::win32::moduleHandle(),
                                                     MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP, 0, 0,
                                                     LR_CREATEDIBSECTION));
    if (handle == nullptr)
        return nullptr;
    Surface pixels;
    if (!surfaceOf(handle, pixels)) {
        HBITMAP converted = convertTo32(handle);
        DeleteObject(handle);
        handle = converted;
        if (handle == nullptr || !surfaceOf(handle, pixels)) {
            if (handle != nullptr)
                DeleteObject(handle);
            return nullptr;
        }
    }
    countCreated(KitResource::bitmap);
    return new BitmapStore{handle, pixels};
}

Surface bitmapSurface(const BitmapStore* store)
{
    return store->pixels;
}

void releaseBitmap(BitmapStore* store)
{
    DeleteObject(store->handle);
    countDeleted(KitResource::bitmap);
    delete store;
}

}  // namespace backend
}  // namespace VSTGUI
