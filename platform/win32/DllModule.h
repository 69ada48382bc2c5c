#pragma once

#include <windows.h>

namespace platform::win32 {

// The module our code lives in: the plug-in DLL (stored at process attach),
// or the program itself when the code is linked into an executable (the
// Windows test programs). Bitmaps and window classes are looked up in it.
HINSTANCE moduleHandle();

// DllMain's note of the DLL's handle.
void setModuleHandle(HINSTANCE instance);

}  // namespace platform::win32
