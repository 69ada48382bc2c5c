#pragma once
// The backend's half of a bitmap: where its pixels come from and how they
// are given back. Win32 loads a DIB section from our module's resources;
// the headless backend reads the committed files (or a test's substitute).

#include "guikit/Surface.h"

namespace VSTGUI::backend {

struct BitmapStore;

// Null when the backend has no bitmap of that id. GUI thread (any thread in
// the headless backend).
BitmapStore* loadBitmap(int resourceId);
// The pixels; they stay put and unchanged while the store lives.
Surface bitmapSurface(const BitmapStore* store);
void releaseBitmap(BitmapStore* store);

}  // namespace VSTGUI::backend
