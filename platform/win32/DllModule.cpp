// The DLL's start-up: keeps the module handle for the editor's bitmaps and
// windows.

#include "platform/win32/DllModule.h"

namespace {
HINSTANCE moduleInstance = nullptr;
}

namespace platform::win32 {

HINSTANCE moduleHandle()
{
    return moduleInstance;
}

}  // namespace platform::win32

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        moduleInstance = instance;
    return TRUE;
}
