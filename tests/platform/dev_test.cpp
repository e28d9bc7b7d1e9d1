// The simulated-driver registry and the RTC.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/rtc.h>
#include <sys/select.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "pf_clock.h"
#include "pf_dev.h"
#include "refused_reads.h"
#include "temp_root.h"

TEST(SimDevices, RtcSetsAndReadsTheVirtualClock) {
    TempRoot root;
    const int fd = PF_DevOpen("/dev/rtc", O_RDWR);
    ASSERT_GE(fd, 0);
    rtc_time t{};
    t.tm_year = 111;  // 2011
    t.tm_mon = 4;
    t.tm_mday = 1;
    t.tm_hour = 10;
    const auto set = std::chrono::steady_clock::now();
    ASSERT_EQ(PF_DevIoctl(fd, RTC_SET_TIME, &t), 0);
    const std::time_t read = PF_Time();
    // The clock runs on from when it was set, however long writing it down took on a busy disk.
    const auto ran = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - set);
    EXPECT_GE(read, 1304244000 - 1);
    EXPECT_LE(read, 1304244000 + ran.count() + 1);
    rtc_time back{};
    ASSERT_EQ(PF_DevIoctl(fd, RTC_RD_TIME, &back), 0);
    EXPECT_EQ(back.tm_year, 111);
    EXPECT_EQ(back.tm_mday, 1);
    EXPECT_EQ(PF_DevIoctl(fd, 0x1234, &back), -1);
    EXPECT_EQ(PF_DevClose(fd), 0);
}

// A stopped clock whose file is there but cannot be read refuses the read with the reader's
// error, for now or for good: it is not taken for a running clock.
TEST(SimDevices, AStoppedClockThatCannotBeReadRefusesTheRead) {
    TempRoot root;
    root.write("sim/rtc.stopped", "1765000000");
    const int fd = PF_DevOpen("/dev/rtc", O_RDWR);
    ASSERT_GE(fd, 0);
    testing::internal::CaptureStdout();  // the reader's lines about the refusals
    for (const StateReadRefusal& r : kStateReadRefusals) {
        SCOPED_TRACE(r.what);
        rtc_time t{};
        const auto [rc, error] = UnderRefusal(r, [&] { return PF_DevIoctl(fd, RTC_RD_TIME, &t); });
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(error, r.error);
    }
    testing::internal::GetCapturedStdout();
    rtc_time t{};
    ASSERT_EQ(PF_DevIoctl(fd, RTC_RD_TIME, &t), 0);
    const std::time_t stopped = 1765000000;
    std::tm held{};
    gmtime_r(&stopped, &held);
    EXPECT_EQ(t.tm_year, held.tm_year);
    EXPECT_EQ(t.tm_yday, held.tm_yday);
    EXPECT_EQ(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec, held.tm_hour * 3600 + held.tm_min * 60 + held.tm_sec);
    EXPECT_EQ(PF_DevClose(fd), 0);
}

TEST(SimDevices, AMissingNodeMeansNoDevice) {
    TempRoot root;
    ASSERT_EQ(unlink(root.path("/dev/rtc").c_str()), 0);
    EXPECT_EQ(PF_DevOpen("/dev/rtc", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(PF_DevExists("/dev/rtc"), 0);
    EXPECT_EQ(PF_DevExists("/dev/watchdog"), 1);
}

TEST(SimDevices, UnregisteredNodesAreTheRootsFiles) {
    TempRoot root;
    root.write("/dev/plainfile", "abc");
    const int fd = PF_DevOpen("/dev/plainfile", O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[4] = {};
    EXPECT_EQ(PF_DevRead(fd, buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    PF_DevClose(fd);
}
