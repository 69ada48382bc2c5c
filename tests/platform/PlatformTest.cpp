// The OS seam as the engine uses it: loader threads, the cache lock and
// files named with '\'.

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<int> runs{0};

unsigned countRun(void*)
{
    runs.fetch_add(1);
    return 0;
}

// Lives on the test's stack while the thread uses it, so the thread must be done before the test
// returns. The members are atomic because two threads touch them.
struct Gate {
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
};

unsigned waitForRelease(void* arg)
{
    auto* gate = static_cast<Gate*>(arg);
    gate->started = true;
    while (!gate->release)
        platform::sleepMs(1);
    return 0;
}

// result stays -1 until the thread has answered, then holds 1 if it got the lock and 0 if not.
struct LockProbe {
    platform::Lock* lock;
    std::atomic<int> result{-1};
};

unsigned tryTheLock(void* arg)
{
    auto* probe = static_cast<LockProbe*>(arg);
    const bool got = probe->lock->tryLock();
    // A lock that was taken is given back on the same thread, before the result is published, so
    // the probe leaves it free.
    if (got)
        probe->lock->unlock();
    probe->result = got ? 1 : 0;
    return 0;
}

std::string tempFolder()
{
#ifdef _WIN32
    return "C:\\windows\\temp";
#else
    return "/tmp";
#endif
}

}  // namespace

TEST(PlatformThreads, StartWaitClose)
{
    // The counter is shared by the whole file, so it starts from zero here.
    runs = 0;
    for (int i = 0; i < 20; ++i) {
        platform::Thread* t = platform::startThread(countRun, nullptr);
        ASSERT_NE(t, nullptr);
        // Even rounds wait before closing; odd rounds close the handle at once, which must not
        // stop the thread from counting.
        if (i % 2 == 0) {
            EXPECT_TRUE(platform::waitThread(t, 5000));
            EXPECT_TRUE(platform::waitThread(t, 0));  // asking again is fine
        }
        platform::closeThread(t);  // the odd ones run on by themselves
    }
    // Closed threads can no longer be waited for, so the count is polled, for about a second at
    // most (500 sleeps of 2 ms).
    for (int i = 0; i < 500 && runs.load() < 20; ++i)
        platform::sleepMs(2);
    EXPECT_EQ(runs.load(), 20);
}

TEST(PlatformThreads, WaitTimesOutWhileTheThreadRuns)
{
    Gate gate;
    platform::Thread* t = platform::startThread(waitForRelease, &gate);
    ASSERT_NE(t, nullptr);
    const uint32_t before = platform::tickCount();
    EXPECT_FALSE(platform::waitThread(t, 50));
    // The unsigned difference stays right if the tick counter wraps in between. Asking for 40 of
    // the 50 ms leaves room for a coarse clock.
    EXPECT_GE(uint32_t(platform::tickCount() - before), 40u);
    // Without this the thread would loop on, reading a gate that is gone once the test returns.
    gate.release = true;
    EXPECT_TRUE(platform::waitThread(t, 5000));
    platform::closeThread(t);
}

TEST(PlatformLock, TryLockFailsWhileAnotherThreadHoldsIt)
{
    platform::Lock lock;
    LockProbe probe{&lock};
    lock.lock();
    // The attempt comes from a second thread because a lock that its owner may take again would
    // let the holder succeed.
    platform::Thread* t = platform::startThread(tryTheLock, &probe);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(platform::waitThread(t, 5000));
    platform::closeThread(t);
    EXPECT_EQ(probe.result.load(), 0);
    lock.unlock();

    // Back to -1, so the final check can only pass on a fresh answer.
    probe.result = -1;
    t = platform::startThread(tryTheLock, &probe);
    ASSERT_TRUE(platform::waitThread(t, 5000));
    platform::closeThread(t);
    EXPECT_EQ(probe.result.load(), 1);
}

TEST(PlatformFiles, BackslashPathsReachTheFile)
{
    const std::string folder = tempFolder();
    // The file is created under the platform's own separator, then looked up with a backslash:
    // /tmp/zen_platform_probe.bin against /tmp\zen_platform_probe.bin.
    const std::string native = folder + (folder[0] == '/' ? "/" : "\\") + "zen_platform_probe.bin";
    FILE* f = std::fopen(native.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("0123456789", 1, 10, f);
    std::fclose(f);

    const std::string written = folder + "\\zen_platform_probe.bin";
    uint64_t size = 0;
    ASSERT_TRUE(platform::fileSize(written.c_str(), size));
    EXPECT_EQ(size, 10u);
    FILE* g = platform::openFile(written.c_str(), "rb");
    ASSERT_NE(g, nullptr);
    char c = 0;
    // Each byte is the digit of its own offset, so reading '3' at offset 3 shows that the seek
    // worked on the right file.
    std::fseek(g, 3, SEEK_SET);
    EXPECT_EQ(std::fread(&c, 1, 1, g), 1u);
    EXPECT_EQ(c, '3');
    std::fclose(g);
    std::remove(native.c_str());

    EXPECT_FALSE(platform::fileSize((folder + "\\no_such_file.wav").c_str(), size));
    EXPECT_FALSE(platform::fileSize(folder.c_str(), size));  // a folder is no file
    EXPECT_EQ(platform::openFile((folder + "\\no_such_file.wav").c_str(), "rb"), nullptr);
}
