// Native build of the OS seam: steady clock, pthreads, and a samples folder
// that tests set. Paths written with '\' are mapped to '/'.

#include "platform/PathMapping.h"
#include "platform/Platform.h"
#include "platform/PlatformTesting.h"

#include <pthread.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

namespace {

std::atomic<bool> ticksHeld{false};
std::atomic<uint32_t> heldTicks{0};

uint32_t steadyMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    // Keeping the low 32 bits makes the count wrap after about 49.7 days.
    return uint32_t(ms);
}

}  // namespace

void toNativePath(const char* path, char* out)
{
    std::size_t i = 0;
    // Stops one byte short of the capacity to leave room for the terminator; a longer path is cut.
    for (; path[i] != 0 && i + 1 < kPathCapacity; ++i)
        out[i] = path[i] == '\\' ? '/' : path[i];
    out[i] = 0;
}

uint32_t tickCount()
{
    return ticksHeld.load(std::memory_order_acquire) ? heldTicks.load(std::memory_order_acquire)
                                                      : steadyMs();
}

uintptr_t currentThreadId()
{
    return uintptr_t(pthread_self());
}

void sleepMs(uint32_t ms)
{
    // 1500 ms becomes 1 second and 500000000 nanoseconds.
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // nanosleep writes the time still left back into ts, so a sleep broken by a signal resumes for
    // the remainder only.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// A thread record is shared by the thread and its handle; the last of the
// two to let go frees it.
struct Thread {
    pthread_t id{};
    ThreadProc proc = nullptr;
    void* arg = nullptr;
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t ended = PTHREAD_COND_INITIALIZER;
    bool done = false;
    // Set under the mutex once the thread is claimed for joining or detaching, since a pthread may
    // be given up only once.
    bool joined = false;
    // One share for the running thread, one for the handle.
    int owners = 2;
};

namespace {

void release(Thread* t)
{
    pthread_mutex_lock(&t->mutex);
    // The count is judged under the lock, but the destruction waits until after the unlock,
    // because a locked mutex must not be destroyed.
    const bool last = --t->owners == 0;
    pthread_mutex_unlock(&t->mutex);
    if (last) {
        pthread_cond_destroy(&t->ended);
        pthread_mutex_destroy(&t->mutex);
        delete t;
    }
}

void* trampoline(void* p)
{
    auto* t = static_cast<Thread*>(p);
    t->proc(t->arg);
    // Setting done under the mutex keeps the broadcast from falling between a waiter's check of
    // done and its wait.
    pthread_mutex_lock(&t->mutex);
    t->done = true;
    pthread_cond_broadcast(&t->ended);
    pthread_mutex_unlock(&t->mutex);
    // Must come last: the record may be gone once this share is released.
    release(t);
    return nullptr;
}

}  // namespace

Thread* startThread(ThreadProc proc, void* arg)
{
    auto* t = new (std::nothrow) Thread;
    if (t == nullptr)
        return nullptr;
    t->proc = proc;
    t->arg = arg;
    if (pthread_create(&t->id, nullptr, trampoline, t) != 0) {
        // No thread exists to hold the second share, so the record is deleted directly instead of
        // through release.
        delete t;
        return nullptr;
    }
    return t;
}

bool waitThread(Thread* t, uint32_t timeoutMs)
{
    if (t == nullptr)
        return true;
    timespec deadline{};
    // A condition variable with default attributes measures its deadline against the realtime
    // clock, not the monotonic one.
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    // tv_nsec must stay below one second. At 700 ms past the second, a 500 ms timeout gives
    // 1200000000, which becomes one more second and 200000000. One carry is enough, as both parts
    // are below a second.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&t->mutex);
    // Loops because a wait may wake without a broadcast. A timeout of 0 still reports a thread
    // that has already ended, since done is tested first.
    while (!t->done) {
        if (pthread_cond_timedwait(&t->ended, &t->mutex, &deadline) == ETIMEDOUT)
            break;
    }
    const bool done = t->done;
    const bool mustJoin = done && !t->joined;
    t->joined = t->joined || done;
    pthread_mutex_unlock(&t->mutex);
    // Joining makes "ended" mean the thread has left our code entirely.
    if (mustJoin)
        pthread_join(t->id, nullptr);
    return done;
}

void closeThread(Thread* t)
{
    if (t == nullptr)
        return;
    pthread_mutex_lock(&t->mutex);
    const bool joined = t->joined;
    t->joined = true;
    pthread_mutex_unlock(&t->mutex);
    // A thread nobody joined is detached, so that the system reclaims it when it ends.
    if (!joined)
        pthread_detach(t->id);
    release(t);
}

static_assert(sizeof(pthread_mutex_t) <= 64, "lock storage too small");

Lock::Lock()
{
    // Builds the mutex inside the raw bytes, which lets the header declare Lock without pthread
    // types.
    new (storage_) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER);
}

Lock::~Lock()
{
    pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t*>(storage_));
}

void Lock::lock()
{
    pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(storage_));
}

bool Lock::tryLock()
{
    return pthread_mutex_trylock(reinterpret_cast<pthread_mutex_t*>(storage_)) == 0;
}

void Lock::unlock()
{
    pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(storage_));
}

bool fileSize(const char* path, uint64_t& size)
{
    char native[kPathCapacity];
    toNativePath(path, native);
    struct stat st {};
    // A folder fails the regular-file test, and size is left untouched on failure.
    if (stat(native, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = uint64_t(st.st_size);
    return true;
}

FILE* openFile(const char* path, const char* mode)
{
    char native[kPathCapacity];
    toNativePath(path, native);
    return std::fopen(native, mode);
}

namespace {

// Guards testFolder and testFolderSet together, so a reader gets a flag and text that match.
pthread_mutex_t folderMutex = PTHREAD_MUTEX_INITIALIZER;
char testFolder[kFolderCapacity];
bool testFolderSet = false;

}  // namespace

// Natively the setting is the environment variable ZEN_SAMPLES_FOLDER,
// unless a test has chosen a folder.
bool readSamplesFolder(char* folder)
{
    pthread_mutex_lock(&folderMutex);
    bool set = testFolderSet;
    std::memcpy(folder, testFolder, kFolderCapacity);
    pthread_mutex_unlock(&folderMutex);
    if (!set) {
        // Zeroing first and copying one byte less than the capacity guarantees a terminator. An
        // empty variable counts as no setting.
        std::memset(folder, 0, kFolderCapacity);
        if (const char* env = std::getenv("ZEN_SAMPLES_FOLDER")) {
            std::strncpy(folder, env, kFolderCapacity - 1);
            set = folder[0] != 0;
        }
    }
    return set;
}

namespace testing {

void holdTicks(uint32_t ms)
{
    // The value is stored before the flag, so a tickCount that sees the flag also sees this value
    // or a later one.
    heldTicks.store(ms, std::memory_order_release);
    ticksHeld.store(true, std::memory_order_release);
}

void advanceTicks(uint32_t ms)
{
    // Unsigned, so the held clock wraps at 2^32 as the real one does.
    heldTicks.fetch_add(ms, std::memory_order_acq_rel);
}

void releaseTicks()
{
    ticksHeld.store(false, std::memory_order_release);
}

void setSamplesFolder(const char* folder)
{
    pthread_mutex_lock(&folderMutex);
    testFolderSet = folder != nullptr;
    std::memset(testFolder, 0, sizeof testFolder);
    if (folder != nullptr)
        std::strncpy(testFolder, folder, kFolderCapacity - 1);
    pthread_mutex_unlock(&folderMutex);
}

}  // namespace testing

}  // namespace platform
