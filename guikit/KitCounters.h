#pragma once
// What the kit has made and given back, for tests: live kit objects and,
// per backend, native windows and GDI objects. Windows' own count of a
// process's GDI objects (GetGuiResources) is a stub under Wine that answers
// 0, so the kit keeps its own.

#include <atomic>

namespace VSTGUI {

enum class KitResource {
    object,        // CBaseObject (views, bitmaps, draw contexts)
    window,        // native frame windows
    windowClass,   // registrations of the frame's window class
    bitmap,        // native bitmaps: DIB sections, or the headless pixel stores
    deviceContext, // memory and window device contexts
    font,
    brush,
    pen,
    timer,         // the frame's redraw timer
    hook,          // the wheel hook of a GUI thread
    ole,           // successful OleInitialize calls
    count
};

struct KitCount {
    long created = 0;
    long deleted = 0;
    long live() const { return created - deleted; }
};

struct KitCounts {
    KitCount of[int(KitResource::count)];
    const KitCount& operator[](KitResource r) const { return of[int(r)]; }
};

// Any thread.
KitCounts kitCounts();
void countCreated(KitResource r);
void countDeleted(KitResource r);

// Names for test messages.
const char* kitResourceName(KitResource r);

}  // namespace VSTGUI
