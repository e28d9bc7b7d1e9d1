// The OSA timer service: sixteen timers, each on a thread of its own.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "eventually.h"
#include "osa_Time.h"

namespace {

using namespace std::chrono_literals;

// Exercises a timer service with a fixed number of slots, using real threads and real time. SetUp
// zeroes the counters and starts the service; a test then arms timers whose callbacks report
// through atomics, which Eventually polls because the firings happen on other threads. TearDown
// stops the service, so callbacks of one test do not count in the next. An id is a slot number and
// is handed out again once its timer is killed or a one-shot has ended. The later tests check that
// no callback is still at work when a kill or a deinit returns.
constexpr int kTimers = 16;
constexpr std::uint32_t kLong = 60000;  // never fires within a test

// Indexed by the argument given to the callback, not by the timer's id.
std::array<std::atomic<int>, kTimers + 1> gTimerCalls;
void Count(int arg) {
    ++gTimerCalls[static_cast<std::size_t>(arg)];
}
void Never(int) {
    ADD_FAILURE() << "a timer fired that should not";
}

class OsaTimer : public testing::Test {
protected:
    void SetUp() override {
        for (auto& f : gTimerCalls) f = 0;
        ASSERT_EQ(OSA_InitTimer(), 1);
    }
    void TearDown() override { OSA_DeinitTimer(); }
};

TEST_F(OsaTimer, SecondInitialisationChangesNothing) {
    // A timer armed before the second call shows that its slot survived: the kill still finds it
    // and returns 1.
    const int id = OSA_SetTimer(kLong, 1, Count, 0, 0);
    ASSERT_GE(id, 0);
    EXPECT_EQ(OSA_InitTimer(), 0);
    EXPECT_EQ(OSA_KillTimer(id), 1);
}

TEST_F(OsaTimer, RefusesBadArguments) {
    struct Case {
        std::uint32_t interval;
        int periodic;
        OSA_TIMER_CALLBACK cb;
        int mode;
    };
    // Each case breaks one rule only: an interval from 1 to 9 (0 and 10 are accepted elsewhere in
    // these tests), a periodic flag other than 0 or 1, a null callback, or a mode outside 0 to 2.
    const Case cases[] = {
        {5, 0, Count, 0},    {1, 0, Count, 0},     {9, 1, Count, 0},   {100, 2, Count, 0},
        {100, -1, Count, 0}, {100, 0, nullptr, 0}, {100, 0, Count, 3}, {100, 0, Count, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSA_SetTimer(c.interval, c.periodic, c.cb, 0, c.mode), -1)
            << c.interval << " " << c.periodic << " " << c.mode;
}

TEST_F(OsaTimer, RefusedWhenTheServiceIsNotRunning) {
    OSA_DeinitTimer();
    EXPECT_EQ(OSA_SetTimer(10, 0, Never, 0, 0), -1);
    // Started again so that TearDown finds the service as SetUp left it.
    ASSERT_EQ(OSA_InitTimer(), 1);
}

TEST_F(OsaTimer, OneShotOfIntervalZeroFiresOnceAtOnceAndFreesItsSlot) {
    const int id = OSA_SetTimer(0, 0, Count, 1, 0);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(Eventually([] { return gTimerCalls[1] == 1; }));
    // The count goes up inside the callback, before the slot is released, so the release needs a
    // wait of its own. The call serves as a probe: it returns 0 once no timer holds the id.
    ASSERT_TRUE(Eventually([&] { return OSA_SetTimerElapse(id, 10) == 0; }));  // slot free again
    EXPECT_EQ(OSA_KillTimer(id), 0);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(gTimerCalls[1], 1);
}

TEST_F(OsaTimer, EveryPriorityModeRuns) {
    // The mode doubles as the callback argument, so each mode counts in its own cell.
    for (int mode = 0; mode <= 2; ++mode) ASSERT_GE(OSA_SetTimer(10, 0, Count, mode, mode), 0);
    EXPECT_TRUE(Eventually([] { return gTimerCalls[0] == 1 && gTimerCalls[1] == 1 && gTimerCalls[2] == 1; }));
}

TEST_F(OsaTimer, SeventeenthIsRefusedAndAFreedIdIsHandedOutAgain) {
    std::array<int, kTimers> ids{};
    for (int i = 0; i < kTimers; ++i) {
        ids[static_cast<std::size_t>(i)] = OSA_SetTimer(kLong, 1, Never, i, 0);
        // Slots are filled from 0 upwards, so the id equals the loop index. After the kill, slot 5
        // is the only free one and the next timer must get it.
        EXPECT_EQ(ids[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(OSA_SetTimer(kLong, 1, Never, 0, 0), -1);
    EXPECT_EQ(OSA_KillTimer(5), 1);
    EXPECT_EQ(OSA_KillTimer(5), 0);
    EXPECT_EQ(OSA_SetTimer(kLong, 0, Never, 0, 0), 5);
}

TEST_F(OsaTimer, KillAcceptsOnlyTakenSlots) {
    // No timer is armed here: 0 and 15 are valid slots but free, the others lie outside the range.
    for (int id : {-1, 0, 15, 16, 1000}) EXPECT_EQ(OSA_KillTimer(id), 0) << id;
}

std::atomic<int> gSelfId{-1};
// -2 means the callback has not reported yet; the kill itself is expected to give 0 or 1.
std::atomic<int> gSelfKillResult{-2};
// A kill from another thread waits for a firing callback to end. Here the caller is that callback,
// so waiting would mean waiting for itself and the thread would hang.
void KillSelf(int) {
    ++gTimerCalls[0];
    gSelfKillResult = OSA_KillTimer(gSelfId);
}

TEST_F(OsaTimer, CallbackThatKillsItsOwnTimerReturnsAndNeverFiresAgain) {
    gSelfKillResult = -2;
    gSelfId = -1;
    // The id is published before the first firing can look at it: 10 ms is long enough for a store.
    const int id = OSA_SetTimer(50, 1, KillSelf, 0, 0);
    // Were the callback to run before this store, it would kill id -1 and report 0, and the check
    // for 1 would fail.
    gSelfId = id;
    ASSERT_GE(id, 0);
    ASSERT_TRUE(Eventually([] { return gSelfKillResult != -2; }));
    EXPECT_EQ(gSelfKillResult, 1);
    // Four more periods of 50 ms, in which a timer still alive would raise the count.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(gTimerCalls[0], 1);
    EXPECT_EQ(OSA_KillTimer(id), 0);
}

std::atomic<int> gRearmed{-2};
// Only argument 0 arms a successor, and that one gets argument 1, so the chain ends after two
// firings.
void Rearm(int arg) {
    ++gTimerCalls[static_cast<std::size_t>(arg)];
    if (arg == 0) gRearmed = OSA_SetTimer(10, 0, Rearm, 1, 1);
}

TEST_F(OsaTimer, CallbackMayArmANewTimer) {
    gRearmed = -2;
    ASSERT_GE(OSA_SetTimer(10, 0, Rearm, 0, 0), 0);
    ASSERT_TRUE(Eventually([] { return gTimerCalls[1] == 1; }));
    EXPECT_GE(gRearmed, 0);
    EXPECT_EQ(gTimerCalls[0], 1);
}

TEST_F(OsaTimer, ElapseChangesTheIntervalFromTheNextWait) {
    // The wait already begun may run its full 1000 ms; four more at 200 ms bring the fifth firing
    // to about 1800 ms.
    const int id = OSA_SetTimer(1000, 1, Count, 0, 0);
    ASSERT_GE(id, 0);
    EXPECT_EQ(OSA_SetTimerElapse(id, 200), 1);
    // At 1000 ms the fifth firing would take 5 s; at 200 ms after the first wait, under 2 s.
    EXPECT_TRUE(Eventually([] { return gTimerCalls[0] >= 5; }, 3500ms));
    // An id outside 0 to 15, an interval from 1 to 9, and a free slot. This test arms one timer
    // only, so the slot after it is free, and the modulo keeps that number in range when id is 15.
    for (auto [badId, interval] : std::array<std::pair<int, std::uint32_t>, 5>{
             {{-1, 100}, {16, 100}, {id, 5}, {id, 1}, {(id + 1) % kTimers, 100}}})
        EXPECT_EQ(OSA_SetTimerElapse(badId, interval), 0) << badId << " " << interval;
}

TEST_F(OsaTimer, AfterDeinitNoCallbackRunsAgain) {
    for (int i = 0; i < 3; ++i) ASSERT_GE(OSA_SetTimer(10, 1, Count, i, 0), 0);
    ASSERT_TRUE(Eventually([] { return gTimerCalls[0] > 0 && gTimerCalls[1] > 0 && gTimerCalls[2] > 0; }));
    OSA_DeinitTimer();
    // Read after the deinit has returned: from here on the counts must stand still, although 100
    // ms would hold ten periods of each timer.
    const std::array<int, 3> seen = {gTimerCalls[0].load(), gTimerCalls[1].load(), gTimerCalls[2].load()};
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(seen,
              (std::array<int, 3>{gTimerCalls[0].load(), gTimerCalls[1].load(), gTimerCalls[2].load()}));
    EXPECT_EQ(OSA_KillTimer(0), 0);
    ASSERT_EQ(OSA_InitTimer(), 1);
}

// What a firing callback works on; the test frees it as soon as the kill returns.
struct Work {
    std::atomic<bool> inside{false};
    std::atomic<int> runs{0};
};
std::array<std::unique_ptr<Work>, kTimers> gWork;
// The pause keeps the callback inside for about 1 ms, which gives a kill a good chance to arrive
// in the middle of it.
void Busy(int arg) {
    Work& w = *gWork[static_cast<std::size_t>(arg)];
    w.inside = true;
    std::this_thread::sleep_for(1ms);
    ++w.runs;
    w.inside = false;
}

TEST_F(OsaTimer, KillWaitsForAFiringCallbackSoItsDataCanBeFreed) {
    for (int round = 0; round < 20; ++round) {
        std::array<int, 4> ids{};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // The work must exist before the timer is armed: with interval 0 the callback may look
            // it up at once.
            gWork[i] = std::make_unique<Work>();
            ids[i] = OSA_SetTimer(0, 1, Busy, static_cast<int>(i), 0);
            ASSERT_GE(ids[i], 0);
        }
        // Waits for the first timer only, so the kills below meet the others before, during or
        // after a run.
        ASSERT_TRUE(Eventually([&] { return gWork[0]->runs > 0; }));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(OSA_KillTimer(ids[i]), 1);
            EXPECT_FALSE(gWork[i]->inside);
            gWork[i].reset();  // a callback still running would now touch freed memory
        }
    }
}

}  // namespace
