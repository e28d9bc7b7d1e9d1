// Window timers on the layer's clock: the tests move the clock instead of sleeping.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "gui_fixture.h"

using namespace guitest;

namespace {
class GuiTimers : public testing::Test {
protected:
    void SetUp() override { GUI_SetClock(FakeNow); }
    void TearDown() override { GUI_SetClock(nullptr); }
};

auto IsTimer(LRESULT id) {
    return [id](const MSG& m) { return m.message == MSG_TIMER && static_cast<LRESULT>(m.wParam) == id; };
}
}  // namespace

TEST_F(GuiTimers, FireOnTheTickAndMissedTicksAreNotMadeUp) {
    const HWND h = MakeMain(DefaultMainWinProc);
    ASSERT_TRUE(SetTimer(h, 5, 100));  // 1 s
    EXPECT_FALSE(SetTimer(h, 5, 50)) << "an installed timer is not set twice";
    EXPECT_TRUE(IsTimerInstalled(h, 5));
    Advance(999);
    EXPECT_EQ(Drain(h, IsTimer(5)), 0);
    Advance(1);
    EXPECT_EQ(Drain(h, IsTimer(5)), 1);
    Advance(10000);
    EXPECT_EQ(Drain(h, IsTimer(5)), 1) << "ten missed ticks give one message";
    Advance(1000);
    EXPECT_EQ(Drain(h, IsTimer(5)), 1);
    EXPECT_EQ(KillTimer(h, 5), 1);
    EXPECT_FALSE(IsTimerInstalled(h, 5));
    Advance(5000);
    EXPECT_EQ(Drain(h, IsTimer(5)), 0);
    Close(h);
}

TEST_F(GuiTimers, ResetRestartsTheCountAndKeepsTheProcedure) {
    static int calls = 0;
    calls = 0;
    const HWND h = MakeMain(DefaultMainWinProc);
    ASSERT_TRUE(SetTimerEx(h, 1, 50, [](HWND, LRESULT, DWORD) -> BOOL { return ++calls < 3; }));
    Advance(400);
    ASSERT_TRUE(ResetTimerEx(h, 1, 100, TIMERPROC_KEEP));
    Advance(600);
    Drain(h, IsTimer(1));
    EXPECT_EQ(calls, 0) << "the reset counts from now";
    Advance(400);
    Drain(h, IsTimer(1));
    EXPECT_EQ(calls, 1) << "a timer with a procedure calls it instead of posting";
    // Reset 0.4 s past a whole second, it moves a grid step a period toward whole seconds.
    Advance(1100);
    Drain(h, IsTimer(1));
    Advance(1100);
    Drain(h, IsTimer(1));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(IsTimerInstalled(h, 1)) << "a procedure returning FALSE ends its timer";
    EXPECT_FALSE(ResetTimerEx(h, 1, 10, TIMERPROC_KEEP));
    Close(h);
}

TEST_F(GuiTimers, DestroyedWindowTakesItsTimersAlong) {
    const HWND host = MakeMain(DefaultMainWinProc);
    const HWND h = MakeMain(DefaultMainWinProc, {0, 0, 10, 10}, host);
    SetTimer(h, 1, 10);
    SetTimer(h, 2, 10);
    Close(h);
    EXPECT_FALSE(IsTimerInstalled(h, 1));
    Advance(1000);
    EXPECT_EQ(Drain(host, [](const MSG& m) { return m.message == MSG_TIMER; }), 0);
    EXPECT_FALSE(SetTimer(h, 3, 10));
    Close(host);
}

namespace {
std::atomic<int> g_dialogTicks{0};
LRESULT CountdownProc(HWND h, int msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case MSG_INITDIALOG:
            SetTimer(h, 25001, 100);
            return 0;
        case MSG_TIMER:
            if (++g_dialogTicks == 3) EndDialog(h, 33);
            return 0;
        default:
            return DefaultDialogProc(h, msg, w, l);
    }
}
}  // namespace

TEST_F(GuiTimers, TimersRunInsideAModalLoop) {
    g_dialogTicks = 0;
    const HWND owner = MakeMain(DefaultMainWinProc);
    std::atomic<bool> stop{false};
    std::thread clock([&] {
        while (!stop) {
            Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    DLGTEMPLATE t = Template({0, 0, 800, 420});
    EXPECT_EQ(DialogBoxIndirectParam(&t, owner, CountdownProc, 0), 33);
    stop = true;
    clock.join();
    EXPECT_EQ(g_dialogTicks, 3);
    Close(owner);
}

TEST_F(GuiTimers, APeriodOfZeroFiresOnTheNextTick) {
    const HWND h = MakeMain(DefaultMainWinProc);
    ASSERT_TRUE(SetTimer(h, 25038, 0));
    Advance(10);
    EXPECT_EQ(Drain(h, IsTimer(25038)), 1);
    Close(h);
}

// After its first period, exact, a timer of a second and more falls due on a 100 ms grid and
// comes onto whole seconds (or the parts of a second its period allows), so that such timers
// wake the loop together: never sooner than its period, at most a grid step later, and in the
// end exactly its period. Finer timers keep their own times.
TEST_F(GuiTimers, CoarseTimersComeToShareTheirInstantsAndKeepTheirPeriods) {
    struct Case {
        LRESULT id;
        unsigned ticks;
        std::uint64_t setAfterMs;  // of the start
        std::uint64_t settledMs;   // of the start: from then on, every fire on `anchorMs`
        std::uint64_t anchorMs;
    };
    const Case cases[] = {
        {1, 100, 0, 0, 1000},
        {2, 100, 370, 10000, 1000},
        {3, 100, 930, 2000, 1000},
        {4, 150, 330, 5000, 500},
        {5, 200, 650, 20000, 1000},
        {6, 50, 120, 0, 10},  // half a second, a tenth and 30 ms: their own times, no grid
        {7, 10, 250, 0, 10},
        {8, 3, 10, 0, 10},
    };
    Advance(1000 - FakeNow() % 1000);  // the start on a whole second
    const std::uint64_t start = FakeNow();
    const HWND h = MakeMain(DefaultMainWinProc);
    std::map<LRESULT, std::vector<std::uint64_t>> fired;
    for (std::uint64_t t = 0; t <= 30000; t += 10) {
        for (const Case& c : cases)
            if (c.setAfterMs == t) {
                ASSERT_TRUE(SetTimer(h, c.id, c.ticks));
            }
        MSG m;
        while (PeekMessage(&m, h, 0, 0, PM_REMOVE))
            if (m.message == MSG_TIMER) fired[static_cast<LRESULT>(m.wParam)].push_back(FakeNow() - start);
        Advance(10);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::uint64_t period = c.ticks * 10ULL;
        const auto& times = fired[c.id];
        ASSERT_GE(times.size(), 30000 / (period + 100));
        EXPECT_EQ(times.front(), c.setAfterMs + period) << "the first exactly one period after it was set";
        for (std::size_t i = 1; i < times.size(); ++i) {
            const std::uint64_t gap = times[i] - times[i - 1];
            EXPECT_GE(gap, period);
            EXPECT_LE(gap, period + (period >= 1000 ? 100 : 0));
            if (times[i - 1] >= c.settledMs) {
                EXPECT_EQ(gap, period) << "at " << times[i];
                EXPECT_EQ((start + times[i]) % c.anchorMs, 0u) << "at " << times[i];
            }
        }
    }
    Close(h);
}

TEST_F(GuiTimers, TickCountFollowsTheClock) {
    const DWORD before = GetTickCount();
    Advance(250);
    EXPECT_EQ(GetTickCount() - before, 25u);
}
