// The native build's test controls: a clock held by hand and a chosen
// samples folder.

#include "platform/Platform.h"
#include "platform/PlatformTesting.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlatformTestControls, HeldClockMovesOnlyByHandAndWraps)
{
    // 0x100 ticks short of the wrap, so advancing by 0x200 lands on 0x100, while the unsigned
    // difference from the start is still 0x200.
    platform::testing::holdTicks(0xFFFFFF00u);
    EXPECT_EQ(platform::tickCount(), 0xFFFFFF00u);
    platform::sleepMs(5);
    EXPECT_EQ(platform::tickCount(), 0xFFFFFF00u);
    platform::testing::advanceTicks(0x200);
    EXPECT_EQ(platform::tickCount(), 0x100u);
    EXPECT_EQ(uint32_t(platform::tickCount() - 0xFFFFFF00u), 0x200u);
    // Lets the real clock run again, for the check below and for later tests.
    platform::testing::releaseTicks();

    const uint32_t a = platform::tickCount();
    platform::sleepMs(20);
    // Slightly less than the 20 ms slept, to allow for clock granularity.
    EXPECT_GE(uint32_t(platform::tickCount() - a), 15u);
}

TEST(PlatformTestControls, SamplesFolderIsWhatTheTestSet)
{
    char folder[platform::kFolderCapacity];
    // Null stands for no setting: the read fails and leaves an empty string.
    platform::testing::setSamplesFolder(nullptr);
    EXPECT_FALSE(platform::readSamplesFolder(folder));
    EXPECT_STREQ(folder, "");

    platform::testing::setSamplesFolder("/tmp/bank");
    EXPECT_TRUE(platform::readSamplesFolder(folder));
    EXPECT_STREQ(folder, "/tmp/bank");

    // Longer than the setting can be: kept to capacity, always terminated.
    const std::string longName(700, 'a');
    // 700 characters are cut to kFolderCapacity - 1, the last place going to the terminator.
    platform::testing::setSamplesFolder(longName.c_str());
    EXPECT_TRUE(platform::readSamplesFolder(folder));
    EXPECT_EQ(std::string(folder).size(), platform::kFolderCapacity - 1);
    // The setting outlives the test, so it is cleared.
    platform::testing::setSamplesFolder(nullptr);
}
