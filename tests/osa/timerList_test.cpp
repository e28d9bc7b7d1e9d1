// The timer list: one-shot timers in 100 ms ticks on one thread.
#include "timerList.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"

namespace {

using namespace std::chrono_literals;

// Runs the timer list against the real clock: a test arms timers with add_timer, callbacks leave
// their results in shared state, and the test polls that state with Eventually. Record is the
// usual callback; it appends the id and a copy of the data to gFired under gGuard, since firings
// come from a thread other than the test's. SetUp empties gFired and calls init_timer with the
// full limit, so a test starts from an empty list. Tests that expect silence arm Never instead,
// which fails the test if it runs.
struct Fired {
    int id;
    std::vector<char> data;
};
std::mutex gGuard;
std::vector<Fired> gFired;

// For a timer armed with no data len is 0, so the range is empty and nothing is read through the
// pointer.
int Record(int id, void* data, int len) {
    std::lock_guard lock(gGuard);
    const char* bytes = static_cast<const char*>(data);
    gFired.push_back({id, std::vector<char>(bytes, bytes + len)});
    return 0;
}
// Also serves timers with a count of 1000, which is 100 s and so far beyond the end of a test.
int Never(int, void*, int) {
    ADD_FAILURE() << "a disarmed timer fired";
    return 0;
}

// Takes gGuard itself, and std::mutex is not recursive, so a thread that already holds it must not
// call this. The tests first wait with it and only then lock gGuard to look at the entries.
std::size_t FiredCount() {
    std::lock_guard lock(gGuard);
    return gFired.size();
}

class TimerList : public testing::Test {
protected:
    void SetUp() override {
        gFired.clear();
        ASSERT_EQ(init_timer(TIMER_LIST_MAX), 0);
    }
};

TEST_F(TimerList, RefusesBadArguments) {
    for (int max : {0, -1, 21}) EXPECT_EQ(init_timer(max), -1) << max;
    EXPECT_EQ(add_timer(0, Record, nullptr, 0), -1);
    EXPECT_EQ(add_timer(-3, Record, nullptr, 0), -1);
    EXPECT_EQ(add_timer(1, nullptr, nullptr, 0), -1);
    // Nothing is armed at this point, so an id is refused whether or not it has a plausible value.
    for (int id : {-1, 0, 21, 6001, 1 << 30}) EXPECT_EQ(del_timer(id), -1) << id;
}

TEST_F(TimerList, FiresOnceWithItsOwnCopyOfTheData) {
    char data[] = "door";
    // Length 4 leaves out the terminating zero, which is why the result is compared through a
    // string built from the byte range.
    const int id = add_timer(1, Record, data, 4);
    ASSERT_GT(id, 0);
    std::memcpy(data, "XXXX", 4);  // the list copied it: callers pass stack data
    ASSERT_TRUE(Eventually([] { return FiredCount() == 1; }));
    // Three more ticks, in which a timer of count 1 that repeated would fire again.
    std::this_thread::sleep_for(300ms);
    std::lock_guard lock(gGuard);
    ASSERT_EQ(gFired.size(), 1u);
    EXPECT_EQ(gFired[0].id, id);
    EXPECT_EQ(std::string(gFired[0].data.begin(), gFired[0].data.end()), "door");
}

TEST_F(TimerList, CountIsInTicksOfAHundredMilliseconds) {
    // Taken before arming, so the measured time can only come out longer than the timer's wait.
    // Armed just before a tick's turn, count 5 uses up its first tick at once and leaves four
    // whole ones, 4 * 100 = 400 ms. There is no upper bound, because a loaded machine may be late.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_GT(add_timer(5, Record, nullptr, 0), 0);
    ASSERT_TRUE(Eventually([] { return FiredCount() == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);  // (count - 1) ticks at least
}

TEST_F(TimerList, TimersFireInTheOrderOfTheirTicksAndSlots) {
    // Counts far enough apart that arming across a tick's turn cannot reorder them.
    std::vector<int> ids;
    // The two timers of count 1 fall due first, the earlier slot ahead of the later one, then
    // count 4, then count 7: positions 1, 3, 2, 0 in ids.
    for (int count : {7, 1, 4, 1}) ids.push_back(add_timer(count, Record, nullptr, 0));
    ASSERT_TRUE(Eventually([] { return FiredCount() == 4; }));
    std::lock_guard lock(gGuard);
    std::vector<int> order;
    for (const Fired& f : gFired) order.push_back(f.id);
    EXPECT_EQ(order, (std::vector<int>{ids[1], ids[3], ids[2], ids[0]}));
}

TEST_F(TimerList, LimitIsTheGivenMaximum) {
    for (int max : {3, TIMER_LIST_MAX}) {
        // The second round begins with three timers of the first still armed. Unless init_timer
        // dropped them, fewer than TIMER_LIST_MAX adds would succeed.
        ASSERT_EQ(init_timer(max), 0);
        for (int i = 0; i < max; ++i) EXPECT_GT(add_timer(1000, Never, nullptr, 0), 0);
        EXPECT_EQ(add_timer(1000, Never, nullptr, 0), -1) << max;
    }
    ASSERT_EQ(init_timer(2), 0);  // clears the list
    // With a limit of 2, this timer and the next fill the list. Once the short one has fired there
    // is room for exactly one more, and the add after that is refused.
    const int a = add_timer(1000, Never, nullptr, 0);
    ASSERT_GT(add_timer(1, Record, nullptr, 0), 0);
    ASSERT_TRUE(Eventually([] { return FiredCount() == 1; }));
    EXPECT_GT(add_timer(1000, Never, nullptr, 0), 0);  // the fired one's slot is free
    EXPECT_EQ(add_timer(1000, Never, nullptr, 0), -1);
    EXPECT_EQ(del_timer(a), 0);
    ASSERT_EQ(init_timer(TIMER_LIST_MAX), 0);
}

TEST_F(TimerList, DeletedTimerNeverFiresAndItsIdDiesWithIt) {
    const int id = add_timer(2, Never, "x", 1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(del_timer(id), 0);
    EXPECT_EQ(del_timer(id), -1);
    // Four ticks, twice the deleted timer's count, so a firing that still came would fall inside
    // the test.
    std::this_thread::sleep_for(400ms);
}

TEST_F(TimerList, StaleIdCanNeitherKillNorFireForTheSlotsNewOwner) {
    const int old = add_timer(1, Record, nullptr, 0);
    ASSERT_TRUE(Eventually([] { return FiredCount() == 1; }));
    EXPECT_EQ(del_timer(old), -1);                       // already fired
    const int fresh = add_timer(2, Record, nullptr, 0);  // takes the same, lowest slot
    ASSERT_GT(fresh, 0);
    // The slot is the same but the id is not, so an id kept from an earlier timer cannot reach the
    // slot's present one.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(del_timer(old), -1);
    ASSERT_TRUE(Eventually([] { return FiredCount() == 2; }));
    std::lock_guard lock(gGuard);
    EXPECT_EQ(gFired[1].id, fresh);
}

std::atomic<int> gOwnDelete{0};
std::atomic<int> gRearmedId{0};
// Calls back into the list from inside a firing, which would hang if the list held a non-recursive
// lock while it runs callbacks.
int DeleteOwnAndRearm(int id, void*, int) {
    gOwnDelete = del_timer(id);
    gRearmedId = add_timer(2, Record, "again", 5);
    return 0;
}

TEST_F(TimerList, CallbackMayDeleteItsOwnIdAndArmAgain) {
    gOwnDelete = 0;
    gRearmedId = 0;
    const int id = add_timer(1, DeleteOwnAndRearm, nullptr, 0);
    ASSERT_GT(id, 0);
    // The first callback does not touch gFired, so a count of 1 means the re-armed timer has
    // fired. One thread runs both, so the first callback had returned by then and both atomics are
    // set.
    ASSERT_TRUE(Eventually([] { return FiredCount() == 1; }));
    EXPECT_EQ(gOwnDelete, -1);  // it fired: the id is gone
    EXPECT_GT(gRearmedId, 0);
    EXPECT_NE(gRearmedId, id);
    std::lock_guard lock(gGuard);
    EXPECT_EQ(gFired[0].id, gRearmedId);
    EXPECT_EQ(std::string(gFired[0].data.begin(), gFired[0].data.end()), "again");
}

// Callbacks read their data copy while another thread deletes timers as they come due.
std::atomic<int> gIntact{0};
std::atomic<int> gBroken{0};
// Expects byte i to hold i * 7 modulo 256, so byte 40 is 280 - 256 = 24. A wrong length skips the
// loop, so no byte is read beyond what was handed over.
int CheckPattern(int, void* data, int len) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    bool ok = len == 64;
    for (int i = 0; ok && i < len; ++i) ok = bytes[i] == static_cast<unsigned char>(i * 7);
    ++(ok ? gIntact : gBroken);
    return 0;
}

TEST_F(TimerList, ConcurrentDeleteNeverFreesDataUnderAFiringCallback) {
    std::array<unsigned char, 64> pattern{};
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<unsigned char>(i * 7);
    gIntact = gBroken = 0;
    int deleted = 0;
    for (int round = 0; round < 6; ++round) {
        std::vector<int> ids;
        for (int i = 0; i < TIMER_LIST_MAX; ++i)
            ids.push_back(add_timer(1, CheckPattern, pattern.data(), 64));
        // Waits of 60, 77, 94, 111, 128 and 145 ms move the deletes from before the 100 ms tick to
        // after it, so some rounds come close to the firing itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + 17 * round));
        for (int id : ids) deleted += del_timer(id) == 0 ? 1 : 0;
        // Each timer must end in exactly one way, fired or deleted. One that did both, or neither,
        // would throw the sum off. Waiting here also leaves the list empty for the next round.
        ASSERT_TRUE(Eventually([&] { return gIntact + gBroken + deleted == (round + 1) * TIMER_LIST_MAX; }));
    }
    EXPECT_EQ(gBroken, 0);
}

}  // namespace
