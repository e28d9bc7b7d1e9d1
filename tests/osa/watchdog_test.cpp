// The watchdog: fed only when every watched loop has reported, written through /dev/watchdog.
#include "watchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "temp_root.h"

namespace {

class Watchdog : public testing::Test {
protected:
    void TearDown() override { CloseWatchDog(); }

    int Feeds() const {
        const std::string log = root.read("sim/watchdog");
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }

    TempRoot root;
};

TEST_F(Watchdog, MaskOf774WritesWhenItsLastBitIsReported) {
    ASSERT_EQ(StartWatchDogEx(WATCHDOG_MASK_DEFAULT), 1);
    struct Step {
        int bit;
        int result;
        int feeds;  // device writes so far
    };
    const Step steps[] = {
        {1, 0, 0}, {2, 0, 0},  {8, 0, 0},  {9, 1, 1},  // the set is complete: one write, then empty
        {9, 0, 1}, {9, 0, 1},  {2, 0, 1},  {1, 0, 1},
        {8, 1, 2}, {0, 0, 2},  {14, 0, 2}, {-1, 0, 2},  // not module bits
        {3, 0, 2}, {13, 0, 2},  // outside the mask: ignored, never starving the device
        {1, 0, 2}, {2, 0, 2},  {8, 0, 2},  {9, 1, 3},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(FeedWatchDogEx(s.bit), s.result) << s.bit;
        EXPECT_EQ(Feeds(), s.feeds) << s.bit;
    }
    const std::string log = root.read("sim/watchdog");
    EXPECT_EQ(log.substr(log.size() - 3), " 1\n") << log;
}

TEST_F(Watchdog, OpensOnceAndDirectFeedsCountAndReachTheDevice) {
    ASSERT_EQ(StartWatchDog(), 1);
    EXPECT_EQ(StartWatchDog(), 0);
    const int before = GetWatchDogFeedCount();
    for (int i = 0; i < 101; ++i) ASSERT_EQ(FeedWatchDog(), 1);
    EXPECT_EQ(GetWatchDogFeedCount(), (before + 101) % 100);
    EXPECT_EQ(Feeds(), 101);
    EXPECT_EQ(GetWatchDogVal(), 101);  // the device's own count of this descriptor's feeds
    EXPECT_EQ(CloseWatchDog(), 1);
    EXPECT_EQ(CloseWatchDog(), 0);
    EXPECT_EQ(FeedWatchDog(), 0);
    EXPECT_EQ(GetWatchDogVal(), 0);
}

TEST_F(Watchdog, MissingDeviceLeavesTheBoardUnwatched) {
    ASSERT_EQ(unlink(root.path("/dev/watchdog").c_str()), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(StartWatchDogEx(WATCHDOG_MASK_DEFAULT), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "open /dev/watchdog error\n");
    EXPECT_EQ(FeedWatchDog(), 0);
    for (int bit : {1, 2, 8}) EXPECT_EQ(FeedWatchDogEx(bit), 0);
    EXPECT_EQ(FeedWatchDogEx(9), 1);  // the mask was complete, whatever the write gave
    EXPECT_EQ(CloseWatchDog(), 0);
}

}  // namespace
