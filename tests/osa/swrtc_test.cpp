// The software clock: each second delivered once, the alarm once, on the unit's clock.
#include "swrtc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "osa_Time.h"
#include "pf_clock.h"
#include "rtc_common.h"
#include "sim_chip.h"
#include "temp_root.h"
#include "watchdog.h"

namespace {

using namespace std::chrono_literals;

// Drives the one-second delivery logic with scripted wakes, then runs the clock itself against a
// unit clock that the tests set. Tick and Alarm append the seconds they are handed to two shared
// vectors, and the tests compare copies taken through Ticks and Alarms. Callbacks may come from
// another thread than the one that polls, so gClockGuard covers the vectors. They outlive a test,
// so they are cleared before use; an old entry would satisfy a wait at once.
std::mutex gClockGuard;
std::vector<int> gTicks;
std::vector<int> gAlarms;

int Tick(int second) {
    std::lock_guard lock(gClockGuard);
    gTicks.push_back(second);
    return 1;
}
int Alarm(int second) {
    std::lock_guard lock(gClockGuard);
    gAlarms.push_back(second);
    return 1;
}
void ClearSeen() {
    std::lock_guard lock(gClockGuard);
    gTicks.clear();
    gAlarms.clear();
}
std::vector<int> Alarms() {
    std::lock_guard lock(gClockGuard);
    return gAlarms;
}
std::vector<int> Ticks() {
    std::lock_guard lock(gClockGuard);
    return gTicks;
}

TEST(SWRtcDelivery, EverySecondOnceAndTheAlarmOnce) {
    struct Case {
        const char* what;
        std::uint32_t start;
        std::int64_t alarm;  // -1: none
        std::vector<std::uint32_t> wakes;
        std::vector<int> ticks;
        std::vector<int> alarms;
    };
    // A wake at 103 after 100 replays 101, 102 and 103, while a jump to 100000 gives that one
    // second only. An alarm goes off when a wake reaches or passes it from below, or lands on it
    // after a set-back: with 200 as the start and 150 armed, a wake at 140 only ticks and 150
    // fires. Once fired it is spent, so a second pass over 102 only ticks.
    const Case cases[] = {
        {"a repeated second is not delivered again", 100, -1, {100, 101, 101, 102}, {101, 102}, {}},
        {"a late wake delivers the missed seconds in order", 100, -1, {103}, {101, 102, 103}, {}},
        {"a clock set forward delivers only the new second", 100, -1, {100000}, {100000}, {}},
        {"a clock set back delivers the smaller second at once", 100, -1, {90, 91}, {90, 91}, {}},
        {"the alarm fires once at its second", 100, 102, {101, 102, 102, 103}, {101, 102, 103}, {102}},
        {"an alarm second skipped by a late wake still fires", 100, 102, {104}, {101, 102, 103, 104}, {102}},
        {"a clock set past the alarm fires it", 100, 5000, {9000}, {9000}, {5000}},
        {"an alarm fires once across a set-back clock",
         100,
         102,
         {101, 102, 98, 99, 100, 101, 102, 103},
         {101, 102, 98, 99, 100, 101, 102, 103},
         {102}},
        {"a clock set back below a pending alarm fires it when it comes",
         200,
         150,
         {140, 141, 150, 151},
         {140, 141, 150, 151},
         {150}},
        {"a clock set back onto a pending alarm fires it", 200, 150, {150}, {150}, {150}},
        {"an alarm already past does not fire", 100, 90, {101, 102}, {101, 102}, {}},
    };
    for (const Case& c : cases) {
        ClearSeen();
        SWRtcDelivery d;
        d.Start(c.start);
        if (c.alarm >= 0) d.SetAlarm(static_cast<std::uint32_t>(c.alarm));
        for (std::uint32_t now : c.wakes) d.Wake(now, Tick, Alarm);
        EXPECT_EQ(Ticks(), c.ticks) << c.what;
        EXPECT_EQ(Alarms(), c.alarms) << c.what;
        EXPECT_EQ(d.Last(), c.wakes.back()) << c.what;
    }
}

TEST(SWRtcDelivery, ArmingAgainFiresAgain) {
    ClearSeen();
    SWRtcDelivery d;
    d.Start(100);
    d.SetAlarm(101);
    d.Wake(101, nullptr, Alarm);
    d.SetAlarm(101);
    // The alarm armed at its own second does not go off yet: 99 takes the clock below 101, and the
    // next wake at 101 reaches it a second time.
    d.Wake(99, nullptr, Alarm);
    d.Wake(101, nullptr, Alarm);
    EXPECT_EQ(Alarms(), (std::vector<int>{101, 101}));
}

// The clock thread on the unit's (virtual) clock.
class SoftClock : public testing::Test {
protected:
    void SetUp() override {
        ClearSeen();
        ASSERT_EQ(InitSWRtc(Tick, Alarm), 1);
    }
    void TearDown() override { DeInitSWRtc(); }

    // Built before SetUp and destroyed after TearDown, so the clock is stopped before its root
    // goes away.
    TempRoot root;
};

TEST(SoftClockStopped, RefusesAlarmsAndSecondStop) {
    EXPECT_EQ(SetAlarmRtc(12345), 0);
    EXPECT_EQ(SetPeriodRTC(0, 10, 0), 0);
    EXPECT_EQ(DeInitSWRtc(), -1);
}

TEST_F(SoftClock, TicksFollowTheClockAndASetBackClockAtOnce) {
    EXPECT_EQ(InitSWRtc(Tick, Alarm), 0);
    EXPECT_LE(std::abs(GetSWRtcTime() - static_cast<int>(PF_Time())), 1);
    ASSERT_TRUE(Eventually([] { return !Ticks().empty(); }));
    const int before = GetSWRtcTime();
    // If the clock waited for its old count to be passed, no tick would come for an hour; the
    // short limit below shows that the smaller second is taken at once.
    ASSERT_EQ(PF_SetTime(before - 3600), 0);
    ASSERT_TRUE(Eventually([&] { return GetSWRtcTime() < before; }, 2500ms));
    EXPECT_LE(std::abs(GetSWRtcTime() - (before - 3600)), 2);
    EXPECT_LE(std::abs(Ticks().back() - (before - 3600)), 2);
}

namespace {
std::vector<std::int64_t> gTickPhasesMs;  // of the steady clock's second, at each tick
int TickPhase(int) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    std::lock_guard lock(gClockGuard);
    gTickPhasesMs.push_back(ms % 1000);
    return 1;
}
}  // namespace

// The window timers of whole seconds fall on the steady clock's whole seconds: the ticks come
// there too, whatever the phase of the unit's clock, so that the GUI thread wakes once for both.
TEST(SoftClockPhase, TicksComeOnTheSteadyClocksWholeSeconds) {
    TempRoot root;
    using namespace std::chrono;
    // The unit's seconds turn half a second after the steady clock's.
    const auto steadyNs = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    const auto hostNs = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // The remainder takes the sign of the dividend, so a second is added and the remainder taken
    // again to bring the offset into 0 to 999999999. With the steady clock 0.2 s and the host 0.9
    // s into a second, -0.2 s becomes 0.8 s, and the unit's clock stands at 0.7 s.
    const std::int64_t offsetNs = ((steadyNs + 500000000 - hostNs) % 1000000000 + 1000000000) % 1000000000;
    root.write("sim/clock", std::to_string(offsetNs / 1000) + "\n");
    {
        // The lock ends with this block: the polling below takes the same mutex, which its holder
        // cannot lock twice.
        std::lock_guard lock(gClockGuard);
        gTickPhasesMs.clear();
    }
    ASSERT_EQ(InitSWRtc(TickPhase, nullptr), 1);
    ASSERT_TRUE(Eventually(
        [] {
            std::lock_guard lock(gClockGuard);
            return gTickPhasesMs.size() >= 3;
        },
        5s));
    DeInitSWRtc();
    std::lock_guard lock(gClockGuard);
    // Ticks tied to the unit's clock would show about 500 here, so 250 leaves room for a slow wake
    // and still tells the two apart.
    for (const std::int64_t phase : gTickPhasesMs) EXPECT_LT(phase, 250) << "ms past the steady second";
}

TEST_F(SoftClock, WeeklyAlarmComesOnItsNextWeekdayAndTime) {
    constexpr std::uint32_t kMonday = 1704103200;  // Monday 2024-01-01 10:00:00
    constexpr std::uint32_t kDay = 86400;
    struct Case {
        const char* what;
        std::uint32_t now;
        int weekday, hour, minute;
        std::uint32_t want;
    };
    // Weekday 0 is Monday. Wednesday 8:30 is two days on, less the 5400 s between 8:30 and 10:00;
    // Monday 23:59 asked for on a Wednesday lies a week after the first Monday, plus 13 h 59 min.
    const Case cases[] = {
        {"today, still ahead", kMonday + 57, 0, 10, 1, kMonday + 60},
        {"today, already past: a week on", kMonday + 90, 0, 10, 1, kMonday + 7 * kDay + 60},
        {"today, this very second: a week on", kMonday, 0, 10, 0, kMonday + 7 * kDay},
        {"a later weekday", kMonday, 2, 8, 30, kMonday + 2 * kDay - 5400},
        {"an earlier weekday", kMonday + 2 * kDay, 0, 23, 59, kMonday + 7 * kDay + 13 * 3600 + 59 * 60},
        {"hour 24 is the next midnight", kMonday, 0, 24, 0, kMonday + 14 * 3600},
    };
    for (const Case& c : cases) {
        ClearSeen();
        ASSERT_EQ(PF_SetTime(c.now), 0);
        ASSERT_EQ(SetPeriodRTC(c.weekday, c.hour, c.minute), 1) << c.what;
        // Jumps to two seconds before the alarm instead of waiting for days; the first case is
        // only 3 s off and is waited out.
        if (c.want - c.now > 3) {
            ASSERT_EQ(PF_SetTime(c.want - 2), 0);
        }
        ASSERT_TRUE(Eventually([] { return !Alarms().empty(); }, 5s)) << c.what;
        EXPECT_EQ(Alarms(), (std::vector<int>{static_cast<int>(c.want)})) << c.what;
    }
}

TEST_F(SoftClock, PeriodTestReadsTheClocksSecondCount) {
    constexpr int kMonday1000 = 1704103200;
    ASSERT_EQ(PF_SetTime(kMonday1000 + 10), 0);
    // The count may move on between the two reads; a match for the count read is what counts.
    EXPECT_TRUE(Eventually([] {
        // The count may still be the one from before the clock was set; the range check keeps such
        // a value from being passed as a second.
        const int second = GetSWRtcTime() - kMonday1000;
        return second >= 0 && second < 60 && IsPeriodRTC(0, 10, 0, second) == 1;
    }));
    for (auto [weekday, hour, minute] : {std::tuple{1, 10, 0}, {0, 11, 0}, {0, 10, 1}})
        EXPECT_EQ(IsPeriodRTC(weekday, hour, minute, GetSWRtcTime() - kMonday1000), 0);
}

TEST_F(SoftClock, WeeklyAlarmRefusesArgumentsOutOfRange) {
    ASSERT_EQ(PF_SetTime(1704103200), 0);
    ASSERT_EQ(SetAlarmRtc(1704103200 + 2), 1);
    // Each entry has one field just out of range. Hour 24 is taken as midnight, so 25 is the first
    // hour refused.
    for (auto [weekday, hour, minute] :
         {std::tuple{7, 10, 0}, {0, 25, 0}, {0, 10, 60}, {-1, 10, 0}, {0, -1, 0}})
        EXPECT_EQ(SetPeriodRTC(weekday, hour, minute), 0) << weekday << " " << hour << " " << minute;
    ASSERT_TRUE(Eventually([] { return !Alarms().empty(); }, 5s));  // the alarm set before stands
    EXPECT_EQ(Alarms(), (std::vector<int>{1704103200 + 2}));
}

TEST(SoftClockCallbacks, TickBlinksOutputThreeAndFeedsTheWatchdogUntilTheDesktopIsReady) {
    TempRoot root;
    ASSERT_EQ(StartWatchDog(), 1);
    EXPECT_EQ(SWRtcCallBack(1000), 1);
    const auto first = SimChipValue("misc_control", "output_3");
    EXPECT_EQ(SWRtcCallBack(1001), 1);
    const auto second = SimChipValue("misc_control", "output_3");
    ASSERT_TRUE(first.has_value() && second.has_value());
    // Two calls in a row must leave the output at 0 once and at 1 once, in either order, as its
    // state before the first is not assumed.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(*first + *second, 1);
    CloseWatchDog();
    const std::string log = root.read("sim/watchdog");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

}  // namespace
