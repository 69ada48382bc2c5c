#pragma once
// The OS seam. Portable code reaches the tick counter, threads, the cache
// lock, files and the samples-folder setting only through here; the two
// implementations live in platform/win32 and platform/posix.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount.
// Any thread.
uint32_t tickCount();

// An id of the calling thread, never 0, unlike that of any other live
// thread. Any thread; allocates nothing, so the audio thread may ask.
uintptr_t currentThreadId();

// Gives the processor away for about ms milliseconds. Never on the audio
// thread.
void sleepMs(uint32_t ms);

// Short-lived worker threads (sample-tail loaders).
using ThreadProc = unsigned (*)(void* arg);
struct Thread;

// Starts proc(arg) on a new thread; null when the OS refuses, in which case
// proc never runs.
Thread* startThread(ThreadProc proc, void* arg);
// True once the thread has ended (and will run none of our code any more);
// false when timeoutMs passed first.
bool waitThread(Thread* thread, uint32_t timeoutMs);
// Gives the handle back; the thread itself runs on to its end.
void closeThread(Thread* thread);

// A plain non-recursive lock. The audio thread may only use tryLock.
class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void lock();
    bool tryLock();
    void unlock();

private:
    alignas(8) unsigned char storage_[64];
};

class LockGuard {
public:
    explicit LockGuard(Lock& lock) : lock_(lock) { lock_.lock(); }
    ~LockGuard() { lock_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& lock_;
};

// Paths are built with '\' as on Windows; these map them for the OS.
// Size of the file in bytes; false when it does not exist or is no file.
bool fileSize(const char* path, uint64_t& size);
FILE* openFile(const char* path, const char* mode);

// The C library's directory listing (opendir, readdir, closedir) for a
// path written with '\'. Entries come in the order the OS gives them, "."
// and ".." among them, files and folders alike. GUI thread (the pattern
// list's refill).
struct Folder;
// Null when the folder cannot be opened.
Folder* openFolder(const char* path);
// The next entry's name, valid until the next call; null at the end.
const char* nextFolderEntry(Folder* folder);
void closeFolder(Folder* folder);

// Longest path we build: a 256-character folder plus our own names.
constexpr std::size_t kPathCapacity = 2112;
// Capacity of the samples-folder text, terminator included.
constexpr std::size_t kFolderCapacity = 512;

// Reads the "samples_folder" setting into folder (kFolderCapacity bytes,
// ANSI). A missing, non-string or unrepresentable value gives "" and false.
// Dispatcher or GUI thread.
bool readSamplesFolder(char* folder);

// The registry key that holds the setting (as shown to users in the README).
extern const char* const kSettingsKey;
extern const char* const kSamplesFolderValue;

}  // namespace platform
