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
