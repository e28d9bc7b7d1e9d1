// osa/swrtc.cpp
#include "swrtc.h"

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "osa_Time.h"
#include "osa_thr.h"

namespace {

constexpr int kStackSize = 32 * 1024;

struct SoftClock {
    std::mutex guard;
    std::condition_variable stopRequest;
    bool stop = false;
    bool running = false;
    OSA_ThrHndl thread = 0;
    std::atomic<SWRTC_CALLBACK> tick{nullptr};
    std::atomic<SWRTC_CALLBACK> alarm{nullptr};
    SWRtcDelivery delivery;

    ~SoftClock() { Stop(); }
    int Stop();
};
SoftClock& softClock() {
    static SoftClock c;
    return c;
}

// The next whole second of the steady clock. The window timers of whole seconds fall due on
// these instants too (the GUI layer's grid), so that the tick's message and those timers wake
// the GUI thread once a second together. The second delivered is the unit clock's at the wake:
// a clock that is set is seen within a second.
std::chrono::steady_clock::time_point NextWholeSecond() {
    using namespace std::chrono;
    const auto now = steady_clock::now().time_since_epoch();
    return steady_clock::time_point(duration_cast<seconds>(now) + seconds(1));
}

void* __SWRtcThrFunc(void*) {
    SoftClock& c = softClock();
    std::unique_lock lock(c.guard);
    while (!c.stopRequest.wait_until(lock, NextWholeSecond(), [&] { return c.stop; })) {
        lock.unlock();
        c.delivery.Wake(GetCurTimeValSec(), c.tick.load(), c.alarm.load());
        lock.lock();
    }
    return nullptr;
}

int SoftClock::Stop() {
    {
        std::lock_guard lock(guard);
        if (!running) return -1;
        tick.store(nullptr);
        alarm.store(nullptr);
        stop = true;
    }
    stopRequest.notify_all();
    const int result = OSA_thrJoin(&thread);
    std::lock_guard lock(guard);
    running = false;
    thread = 0;
    return result;
}

}  // namespace

void SWRtcDelivery::Deliver(std::uint32_t second, std::uint32_t alarmFrom, SWRTC_CALLBACK tick,
                            SWRTC_CALLBACK alarm) {
    last_.store(second);
    if (tick != nullptr) tick(static_cast<int>(second));
    std::int64_t armed = alarm_.load();
    // Disarm first, so that a SetAlarm racing this wake is kept rather than lost.
    if (armed > alarmFrom && armed <= second && alarm_.compare_exchange_strong(armed, -1) && alarm != nullptr)
        alarm(static_cast<int>(armed));
}

void SWRtcDelivery::Wake(std::uint32_t now, SWRTC_CALLBACK tick, SWRTC_CALLBACK alarm) {
    const std::uint32_t last = last_.load();
    if (now == last) return;
    if (now < last || now - last > kCatchUpSec) {
        Deliver(now, now > last ? last : now - 1, tick, alarm);
        return;
    }
    for (std::uint32_t s = last + 1; s <= now; ++s) Deliver(s, s - 1, tick, alarm);
}

int InitSWRtc(SWRTC_CALLBACK tick, SWRTC_CALLBACK alarm) {
    SoftClock& c = softClock();
    std::lock_guard lock(c.guard);
    if (c.running) return 0;
    c.delivery.Start(GetCurTimeValSec());
    c.tick.store(tick);
    c.alarm.store(alarm);
    c.stop = false;
    if (OSA_thrCreate(&c.thread, __SWRtcThrFunc, sched_get_priority_min(SCHED_FIFO), kStackSize, nullptr) !=
        0)
        return 0;
    c.running = true;
    return 1;
}

int DeInitSWRtc() {
    return softClock().Stop();
}

int SetAlarmRtc(int second) {
    SoftClock& c = softClock();
    std::lock_guard lock(c.guard);
    if (!c.running) return 0;
    c.delivery.SetAlarm(static_cast<std::uint32_t>(second));
    return 1;
}

int GetSWRtcTime() {
    return static_cast<int>(softClock().delivery.Last());
}
