// Arming and firing timers, and a message-box round trip.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "osa_Time.h"
#include "osa_msgbox.h"
#include "osa_thr.h"
#include "side_by_side.h"
#include "timerList.h"

namespace {

// One firing that the benchmark thread waits for.
struct Signal {
    std::mutex m;
    std::condition_variable cv;
    bool set = false;
    void Raise() {
        std::lock_guard lock(m);
        set = true;
        cv.notify_one();
    }
    void Wait() {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return set; });
        set = false;
    }
};
Signal gSignal;

int ListNever(int, void*, int) {
    return 0;
}
int ListFired(int, void*, int) {
    gSignal.Raise();
    return 0;
}
void OsaFired(int) {
    gSignal.Raise();
}
void OsaNever(int) {}

// Arming and disarming in the timer list: what every call phase pays.
void BM_TimerListArmAndDelete(benchmark::State& state) {
    init_timer(TIMER_LIST_MAX);
    const int value = 7;
    for (auto _ : state) {
        const int id = add_timer(350, ListNever, &value, sizeof value);
        benchmark::DoNotOptimize(id);
        del_timer(id);
    }
}
BENCHMARK(BM_TimerListArmAndDelete);

// Arming a one-tick timer until its callback runs: up to one 100 ms tick by design.
void BM_TimerListArmAndFire(benchmark::State& state) {
    init_timer(TIMER_LIST_MAX);
    for (auto _ : state) {
        add_timer(1, ListFired, nullptr, 0);
        gSignal.Wait();
    }
}
BENCHMARK(BM_TimerListArmAndFire)->Iterations(5)->UseRealTime();

// An OSA timer starts and stops a thread of its own: beside a bare thread started and joined,
// the least that a thread per timer costs.
void BM_OsaTimerSetAndKillBesideThread(benchmark::State& state) {
    OSA_InitTimer();
    SideBySide(
        state, [] { OSA_KillTimer(OSA_SetTimer(60000, 0, OsaNever, 0, 0)); },
        [] { std::thread([] {}).join(); });
    OSA_DeinitTimer();
}
BENCHMARK(BM_OsaTimerSetAndKillBesideThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A one-shot OSA timer of interval 0: thread start to callback.
void BM_OsaTimerSetAndFire(benchmark::State& state) {
    OSA_InitTimer();
    for (auto _ : state) {
        OSA_SetTimer(0, 0, OsaFired, 0, 0);
        gSignal.Wait();
    }
    OSA_DeinitTimer();
}
BENCHMARK(BM_OsaTimerSetAndFire)->UseRealTime();

// A message posted by another thread, peeked, fetched and purged by the owner. Each post
// ends with the box's 10 ms pacing sleep, which dominates.
void BM_MsgBoxRoundTrip(benchmark::State& state) {
    OSA_ThrHndl self = 0;
    OSA_GetSelfThrHandle(&self);
    const int box = OSA_InitMsgBox(&self);
    std::atomic<bool> done{false};
    std::atomic<int> pending{0};
    std::thread sender([&] {
        const char payload[32] = "thumbnail 0001";
        while (!done) {
            if (pending.load() > 0 && OSA_SendMessageEx(box, 1, payload, sizeof payload) == 1) --pending;
            std::this_thread::yield();
        }
    });
    char buf[32];
    for (auto _ : state) {
        ++pending;
        int id = 0, len = 0;
        OSA_PeekMessageEx(box, &id, &len, -1);
        OSA_GetMessageData(box, id, buf, len);
        OSA_PurgeMessage(box, id);
    }
    done = true;
    sender.join();
    OSA_DeInitMsgBox(box);
}
BENCHMARK(BM_MsgBoxRoundTrip)->UseRealTime();

}  // namespace
