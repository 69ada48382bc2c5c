// Windows build of the OS seam: GetTickCount, Win32 threads, a critical
// section, the registry and the C library's files.

#include "platform/PathMapping.h"
#include "platform/Platform.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace platform {

void toNativePath(const char* path, char* out)
{
    // strncpy adds no zero when path fills the space, so the next line ends the text; longer paths
    // are cut to kPathCapacity - 1 characters.
    std::strncpy(out, path, kPathCapacity - 1);
    out[kPathCapacity - 1] = 0;
}

uint32_t tickCount()
{
    // The count wraps to 0 after about 49.7 days; an unsigned difference of two readings, as
    // renderBlock takes, stays right across one wrap.
    return GetTickCount();
}

uintptr_t currentThreadId()
{
    return uintptr_t(GetCurrentThreadId());
}

void sleepMs(uint32_t ms)
{
    Sleep(ms);
}

// A Thread* is the Win32 thread handle itself.
namespace {

// CreateThread passes on a single pointer, so the procedure and its argument travel together in
// this heap block.
struct Start {
    ThreadProc proc;
    void* arg;
};

DWORD WINAPI trampoline(LPVOID p)
{
    // Copied and freed before the procedure runs, so the block is not held for the thread's
    // lifetime.
    const Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    return start.proc(start.arg);
}

HANDLE handleOf(Thread* t)
{
    return reinterpret_cast<HANDLE>(t);
}

}  // namespace

Thread* startThread(ThreadProc proc, void* arg)
{
    auto* start = new (std::nothrow) Start{proc, arg};
    if (start == nullptr)
        return nullptr;
    const HANDLE handle = CreateThread(nullptr, 0, trampoline, start, 0, nullptr);
    if (handle == nullptr) {
        // No thread started, so trampoline will never free the block; after a success it belongs
        // to trampoline alone.
        delete start;
        return nullptr;
    }
    return reinterpret_cast<Thread*>(handle);
}

// A null thread counts as finished; a timeout or a failed wait gives false. The handle stays open
// until closeThread.
bool waitThread(Thread* t, uint32_t timeoutMs)
{
    if (t == nullptr)
        return true;
    return WaitForSingleObject(handleOf(t), timeoutMs) == WAIT_OBJECT_0;
}

// Gives up the handle only: a thread still running carries on, but can no longer be waited for
// through t.
void closeThread(Thread* t)
{
    if (t != nullptr)
        CloseHandle(handleOf(t));
}

static_assert(sizeof(CRITICAL_SECTION) <= 64, "lock storage too small");

Lock::Lock()
{
    InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_));
}

Lock::~Lock()
{
    DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_));
}

void Lock::lock()
{
    EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_));
}

// Never waits. The thread already holding the lock gets true again, and owes one unlock for each
// success.
bool Lock::tryLock()
{
    return TryEnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)) != 0;
}

void Lock::unlock()
{
    LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_));
}

bool fileSize(const char* path, uint64_t& size)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    // Joins the two 32-bit halves: high 1 and low 5 give 4294967301. On every false return size is
    // left as it was.
    size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

FILE* openFile(const char* path, const char* mode)
{
    return std::fopen(path, mode);
}

namespace {

void widen(const char* in, wchar_t* out, std::size_t capacity)
{
    std::size_t i = 0;
    // Going through unsigned char keeps bytes above 127 from sign-extending: 0xE9 becomes 0x00E9,
    // not 0xFFE9.
    for (; in[i] != 0 && i + 1 < capacity; ++i)
        out[i] = wchar_t(static_cast<unsigned char>(in[i]));
    out[i] = 0;
}

}  // namespace

bool readSamplesFolder(char* folder)
{
    std::memset(folder, 0, kFolderCapacity);

    wchar_t key[256];
    wchar_t name[64];
    widen(kSettingsKey, key, 256);
    widen(kSamplesFolderValue, name, 64);

    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return false;

    // 256 units plus one so that a full-length value still ends in a zero.
    wchar_t wide[kFolderCapacity / 2 + 1] = {};
    DWORD type = 0;
    // Counted in bytes, leaving out the last unit of wide; a longer value makes the query fail
    // rather than arrive cut.
    DWORD bytes = kFolderCapacity;
    const LONG rc = RegQueryValueExW(hkey, name, nullptr, &type, reinterpret_cast<BYTE*>(wide), &bytes);
    RegCloseKey(hkey);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return false;
    wide[kFolderCapacity / 2] = 0;
    if (wide[0] == 0)
        return false;

    // A folder the ANSI code page cannot spell would open some other folder.
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, folder,
                                      int(kFolderCapacity), nullptr, &lossy);
    if (n <= 0 || lossy) {
        // A failed conversion may leave part of a path behind, so folder is cleared to stay empty
        // on every false return.
        std::memset(folder, 0, kFolderCapacity);
        return false;
    }
    return true;
}

}  // namespace platform
