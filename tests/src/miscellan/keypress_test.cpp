// The long-press machine and the key combinations on a virtual clock, and the release at the
// 1500 ms edge with real timer threads.
#include "keypress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "gui_fixture.h"
#include "miscellan.h"
#include "osa_Time.h"
#include "wait_bound.h"

namespace {

// One-shot timers that fire when the virtual clock passes their time.
struct VirtualTimers {
    struct Pending {
        int id;
        std::uint64_t due;
        OSA_TIMER_CALLBACK callback;
        int argument;
    };
    std::uint64_t now = 0;
    int nextId = 0;
    std::vector<Pending> pending;

    void Advance(std::uint64_t ms) {
        const std::uint64_t until = now + ms;
        for (;;) {
            auto next = std::min_element(pending.begin(), pending.end(),
                                         [](const Pending& a, const Pending& b) { return a.due < b.due; });
            if (next == pending.end() || next->due > until) break;
            const Pending fire = *next;
            pending.erase(next);
            now = fire.due;
            fire.callback(fire.argument);
        }
        now = until;
    }
};

VirtualTimers* g_timers = nullptr;

// Refuses what the timer service refuses: an interval shorter than its shortest.
int VirtualSet(std::uint32_t ms, OSA_TIMER_CALLBACK callback, int argument) {
    if (ms != 0 && ms < OSA_TIMER_MIN_MS) return -1;
    g_timers->pending.push_back({g_timers->nextId, g_timers->now + ms, callback, argument});
    return g_timers->nextId++ % 16;
}

int VirtualKill(int id) {
    auto& p = g_timers->pending;
    const auto before = p.size();
    p.erase(std::remove_if(p.begin(), p.end(), [id](const auto& t) { return t.id % 16 == id; }), p.end());
    return p.size() != before ? 1 : 0;
}

constexpr KEY_TIMER_OPS kVirtualOps{VirtualSet, VirtualKill};
constexpr int kAllKeys[] = {KEY_TALK, KEY_UNLOCK, KEY_HARDMUTE, KEY_OPENLIGHT, KEY_SNAPSHOT, KEY_SETTINGS};

class KeyPress : public testing::Test {
protected:
    void SetUp() override {
        g_timers = &timers;
        SetKeyTimerOps(&kVirtualOps);
        target = guitest::MakeMain(DefaultMainWinProc, {0, 0, 10, 10});
        SetBroadcastMainWin(target);
        // Every key idle, no mark, the counters at 0.
        for (int key : kAllKeys) {
            StarKeyLongPress(key, 0);
            ClearKeyLongPress(key);
        }
        while (DoSpecKeyRestore() || DoEngineerMode()) {
        }
    }
    void TearDown() override {
        for (int key : kAllKeys) StarKeyLongPress(key, 0);
        ResetKeyPress();  // forgets the noted key times too
        SetKeyTimerOps(nullptr);
        guitest::Close(target);
        g_timers = nullptr;
    }
    // The messages of `id` posted to the target since the last look.
    std::vector<WPARAM> Posted(int id) {
        std::vector<WPARAM> got;
        MSG m{};
        while (PeekMessageEx(&m, target, 0, 0, FALSE, PM_REMOVE))
            if (m.message == id) got.push_back(m.wParam);
        return got;
    }
    // The desktop's tick: one virtual second, then the combination checks.
    int Tick() {
        timers.Advance(1000);
        return DoSpecKeyRestore() ? 1 : DoEngineerMode() ? 2 : 0;
    }

    VirtualTimers timers;
    HWND target = 0;
};

TEST_F(KeyPress, AKeyReleasedBefore1500MsIsNoLongPress) {
    struct Case {
        std::uint64_t held;
        int longPressed;
    };
    for (const Case c : {Case{1400, 0}, Case{1499, 0}, Case{1500, 1}, Case{1600, 1}, Case{5000, 1}}) {
        ASSERT_EQ(StarKeyLongPress(KEY_TALK, 1), 1);
        timers.Advance(c.held);
        EXPECT_EQ(StarKeyLongPress(KEY_TALK, 0), 1);
        EXPECT_EQ(IsKeyLongPressed(KEY_TALK), c.longPressed) << c.held;
        EXPECT_TRUE(timers.pending.empty()) << c.held;  // the timer never outlives the press
        timers.Advance(3000);                           // nothing left to fire
        EXPECT_EQ(IsKeyLongPressed(KEY_TALK), c.longPressed) << c.held;
        EXPECT_EQ(ClearKeyLongPress(KEY_TALK), 1);
        EXPECT_EQ(IsKeyLongPressed(KEY_TALK), 0);
    }
}

// The phone thread busy: the input engine noted when the key went down and up before the machine
// took the press, and the hold counts from when the key was pressed.
TEST_F(KeyPress, AHoldTakenLateIsTimedFromWhenTheKeyWentDown) {
    struct Case {
        std::uint64_t held;
        int longPressed;
    };
    for (const Case c : {Case{1400, 0}, Case{1500, 1}, Case{3000, 1}}) {
        const std::uint64_t now = GetTimeValEx();
        NoteStationKeyEvent(KEY_TALK, 1, now - c.held);
        NoteStationKeyEvent(KEY_TALK, 0, now);
        ASSERT_EQ(StarKeyLongPress(KEY_TALK, 1), 1);
        ASSERT_EQ(StarKeyLongPress(KEY_TALK, 0), 1);
        EXPECT_EQ(IsKeyLongPressed(KEY_TALK), c.longPressed) << c.held;
        ClearKeyLongPress(KEY_TALK);
    }
    // Still down when taken late: the timer waits only for what is left of the hold, at least
    // the shortest a timer takes.
    for (const std::uint64_t held : {1000, 1495, 2000}) {
        NoteStationKeyEvent(KEY_TALK, 1, GetTimeValEx() - held);
        ASSERT_EQ(StarKeyLongPress(KEY_TALK, 1), 1);
        timers.Advance(held < 1500 ? 1500 - held + 100 : OSA_TIMER_MIN_MS);
        EXPECT_EQ(IsKeyLongPressed(KEY_TALK), 1) << held;
        EXPECT_EQ(StarKeyLongPress(KEY_TALK, 0), 1);
        ClearKeyLongPress(KEY_TALK);
    }
}

TEST_F(KeyPress, RepeatsAndStrayEventsAreIgnored) {
    EXPECT_EQ(StarKeyLongPress(129, 1), 0);
    EXPECT_EQ(StarKeyLongPress(136, 1), 0);
    EXPECT_EQ(IsKeyLongPressed(129), 0);
    EXPECT_EQ(ClearKeyLongPress(136), 0);
    EXPECT_EQ(StarKeyLongPress(KEY_UNLOCK, 0), 0);  // a release of an idle key
    ASSERT_EQ(StarKeyLongPress(KEY_UNLOCK, 1), 1);
    EXPECT_EQ(StarKeyLongPress(KEY_UNLOCK, 1), 0);  // a second press while pressed
    EXPECT_EQ(timers.pending.size(), 1u);
    timers.Advance(1500);
    EXPECT_EQ(StarKeyLongPress(KEY_UNLOCK, 1), 1);  // a press while held long keeps the key held
    EXPECT_EQ(IsKeyLongPressed(KEY_UNLOCK), 1);
    EXPECT_EQ(StarKeyLongPress(KEY_UNLOCK, 0), 1);
    EXPECT_EQ(StarKeyLongPress(KEY_UNLOCK, 0), 0);
}

TEST_F(KeyPress, TalkAndSettingsHeldAskForTheFactoryResetAfterAboutElevenAndAHalfSeconds) {
    ASSERT_EQ(StarKeyLongPress(KEY_TALK, 1), 1);
    ASSERT_EQ(StarKeyLongPress(KEY_SETTINGS, 1), 1);
    int posted = 0;
    std::uint64_t at = 0;
    while (posted == 0 && timers.now < 20000) {
        posted = Tick();
        at = timers.now;
    }
    // The tenth tick with both keys held long, 1.5 s after the presses.
    EXPECT_EQ(posted, 1);
    EXPECT_GE(at, 10500u);
    EXPECT_LE(at, 11500u);
    EXPECT_EQ(Posted(MSG_SPECKEY_RESTORE), std::vector<WPARAM>{4});
    EXPECT_EQ(Posted(MSG_ENGINEER_MODE), std::vector<WPARAM>{});
}

TEST_F(KeyPress, AThirdKeyHeldPausesTheCountingWhichThenGoesOn) {
    ASSERT_EQ(StarKeyLongPress(KEY_TALK, 1), 1);
    ASSERT_EQ(StarKeyLongPress(KEY_SETTINGS, 1), 1);
    timers.Advance(1500);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(Tick(), 0);  // four seconds counted
    ASSERT_EQ(StarKeyLongPress(KEY_SNAPSHOT, 1), 1);
    for (int s = 0; s < 5; ++s) EXPECT_EQ(Tick(), 0);  // held long from the second tick: paused
    ASSERT_EQ(StarKeyLongPress(KEY_SNAPSHOT, 0), 1);
    int ticks = 0;
    while (Tick() == 0 && ticks < 20) ++ticks;
    EXPECT_EQ(ticks, 4);  // 1 second before the snapshot key counted, 4 before, the 10th posts
    EXPECT_EQ(Posted(MSG_SPECKEY_RESTORE), std::vector<WPARAM>{4});
}

TEST_F(KeyPress, TheEngineerKeysHeldOpenTheHiddenMenusAfterAboutFourAndAHalfSeconds) {
    ASSERT_EQ(StarKeyLongPress(KEY_ENGINEER_FIRST, 1), 1);
    ASSERT_EQ(StarKeyLongPress(KEY_ENGINEER_SECOND, 1), 1);
    int posted = 0;
    while (posted == 0 && timers.now < 20000) posted = Tick();
    // The third tick with both keys held long.
    EXPECT_EQ(posted, 2);
    EXPECT_GE(timers.now, 3500u);
    EXPECT_LE(timers.now, 4500u);
    EXPECT_EQ(Posted(MSG_ENGINEER_MODE), std::vector<WPARAM>{0});
    // The two keys start over: no mark, and their releases are plain releases.
    EXPECT_EQ(IsKeyLongPressed(KEY_ENGINEER_FIRST), 0);
    EXPECT_EQ(IsKeyLongPressed(KEY_ENGINEER_SECOND), 0);
    EXPECT_EQ(StarKeyLongPress(KEY_ENGINEER_FIRST, 0), 0);
    EXPECT_EQ(StarKeyLongPress(KEY_ENGINEER_SECOND, 0), 0);
    for (int s = 0; s < 5; ++s) EXPECT_EQ(Tick(), 0);
}

// Real timer threads at a short interval: releases land on both sides of the expiry, while
// the timer's callback and the release race for the key lock.
int ShortSet(std::uint32_t, OSA_TIMER_CALLBACK callback, int argument) {
    return OSA_SetTimer(10, 0, callback, argument, 2);
}
constexpr KEY_TIMER_OPS kShortOps{ShortSet, OSA_KillTimer};

TEST(KeyPressEdge, ReleasesAtTheExpiryNeverDeadlockOrLoseTheTimer) {
    ASSERT_EQ(OSA_InitTimer(), 1);
    SetKeyTimerOps(&kShortOps);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> holdUs(8000, 12000);
    std::atomic<bool> done{false};
    std::thread gui([&] {  // the desktop's combination checks, as fast as they go
        while (!done) {
            DoSpecKeyRestore();
            DoEngineerMode();
        }
    });
    for (int i = 0; i < 300; ++i) {
        const int key = i % 2 ? KEY_TALK : KEY_SNAPSHOT;
        ASSERT_EQ(StarKeyLongPress(key, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(holdUs(random)));
        ASSERT_EQ(StarKeyLongPress(key, 0), 1);
        ClearKeyLongPress(key);
    }
    done = true;
    gui.join();
    // Every press ended its timer: the service gives all its timers out again (a timer that
    // fired last may still be leaving its slot).
    std::vector<int> ids;
    const auto deadline = DeadlineAfter(std::chrono::seconds(5));
    while (ids.size() < 16 && std::chrono::steady_clock::now() < deadline) {
        const int id = OSA_SetTimer(
            60000, 0, [](int) {}, 0, 0);
        if (id >= 0)
            ids.push_back(id);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ids.size(), 16u);
    for (int id : ids) OSA_KillTimer(id);
    SetKeyTimerOps(nullptr);
    OSA_DeinitTimer();
}

}  // namespace
