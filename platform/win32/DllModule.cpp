// The DLL's start-up: keeps the module handle for the editor's bitmaps and
// windows.

#include "platform/win32/DllModule.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        platform::win32::setModuleHandle(instance);
    return TRUE;
}
