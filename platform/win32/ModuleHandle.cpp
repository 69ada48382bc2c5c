#include "platform/win32/DllModule.h"

#include <atomic>

namespace {
// Written once at process attach, read by the GUI thread.
std::atomic<HINSTANCE> storedModule{nullptr};
}  // namespace

namespace platform::win32 {

void setModuleHandle(HINSTANCE instance)
{
    storedModule.store(instance, std::memory_order_release);
}

HINSTANCE moduleHandle()
{
    if (HINSTANCE stored = storedModule.load(std::memory_order_acquire))
        return stored;
    // No DllMain ran for us: ask which module holds this very function.
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&moduleHandle), &module);
    return module;
}

}  // namespace platform::win32
