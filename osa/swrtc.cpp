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
constexpr std::int64_t kPastBoundaryMs = 20;  // wake just after the clock's second turned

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

// Milliseconds until just past the next second of the wall clock; at most about one second,
// so that a clock that is set is seen at the next wake.
std::chrono::milliseconds UntilNextSecond() {
    TIME_VAL_S tv{};
    const std::int64_t ms = GetCurTimeVal(&tv) ? tv.u32MSec : 0;
    return std::chrono::milliseconds(1000 - ms + kPastBoundaryMs);
}

void* __SWRtcThrFunc(void*) {
    SoftClock& c = softClock();
    std::unique_lock lock(c.guard);
    while (!c.stopRequest.wait_for(lock, UntilNextSecond(), [&] { return c.stop; })) {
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
