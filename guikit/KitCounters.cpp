/*
 * Keeps a pair of running totals for each kind of resource, raised by countCreated and
 * countDeleted and copied out by kitCounts, so that tests can find what was not given back.
 */
#include "guikit/KitCounters.h"

namespace VSTGUI {

namespace {
// Written by whichever thread makes or frees an object, read by tests.
std::atomic<long> created[int(KitResource::count)];
std::atomic<long> deleted[int(KitResource::count)];
}  // namespace

KitCounts kitCounts()
{
    KitCounts counts;
    // The loads are separate, so the copy is exact only while no other thread counts: with 5
    // created and 5 deleted, an object made and freed between the two loads gives live() = 5 - 6 =
    // -1.
    for (int i = 0; i < int(KitResource::count); ++i) {
        counts.of[i].created = created[i].load(std::memory_order_relaxed);
        counts.of[i].deleted = deleted[i].load(std::memory_order_relaxed);
    }
    return counts;
}

void countCreated(KitResource r)
{
    created[int(r)].fetch_add(1, std::memory_order_relaxed);
}

void countDeleted(KitResource r)
{
    deleted[int(r)].fetch_add(1, std::memory_order_relaxed);
}

const char* kitResourceName(KitResource r)
{
    switch (r) {
    case KitResource::object: return "kit objects";
    case KitResource::window: return "windows";
    case KitResource::windowClass: return "window classes";
    case KitResource::bitmap: return "bitmaps";
    case KitResource::deviceContext: return "device contexts";
    case KitResource::font: return "fonts";
    case KitResource::brush: return "brushes";
    case KitResource::pen: return "pens";
    case KitResource::timer: return "timers";
    case KitResource::hook: return "hooks";
    case KitResource::ole: return "OLE initialisations";
    case KitResource::count: break;
    }
    return "?";
}

}  // namespace VSTGUI
