#pragma once

#include <windows.h>

namespace platform::win32 {

// The plug-in DLL's own module handle, stored at process attach.
HINSTANCE moduleHandle();

}  // namespace platform::win32
