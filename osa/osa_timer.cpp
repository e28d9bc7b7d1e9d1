// osa/osa_timer.cpp — the OSA timer service of osa_Time.h: up to 16 timers, each in a thread
// of its own.
//
// A timer's record is shared by its slot and its thread: killing a timer frees the slot at once
// (a new timer gets a new record), while the thread keeps its own record until it has ended.
// Stopping never cancels a thread: the wait wakes early, and a caller that is not itself a
// timer thread waits until the thread has ended, so no callback runs after the kill returns.
#include <sched.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "osa_Time.h"
#include "osa_thr.h"

namespace {

constexpr int kTimers = 16;
constexpr std::uint32_t kMinIntervalMs = 10;
constexpr int kStackSize = 64 * 1024;

struct OSA_TIMER_S {
    // Fixed when the timer is set.
    int index = 0;
    int periodic = 0;
    OSA_TIMER_CALLBACK callback = nullptr;
    int argument = 0;
    // Guarded by guard.
    std::mutex guard;
    std::condition_variable changed;
    std::uint32_t intervalMs = 0;
    bool running = true;
    bool ended = false;
};
using TimerRef = std::shared_ptr<OSA_TIMER_S>;

struct Service {
    std::mutex lock;
    std::condition_variable idle;
    bool initialised = false;
    std::array<TimerRef, kTimers> slots;
    int liveThreads = 0;

    ~Service();
};
Service& service() {
    static Service s;
    return s;
}

thread_local const OSA_TIMER_S* tCurrentTimer = nullptr;  // the timer whose thread this is

bool IsValidInterval(std::uint32_t ms) {
    return ms == 0 || ms >= kMinIntervalMs;
}

int ThreadPriority(int mode) {
    if (mode == 0) return 0;
    if (mode == 2) return sched_get_priority_max(SCHED_FIFO);
    OSA_ThrHndl self = 0;
    const int pri = OSA_GetSelfThrHandle(&self) ? OSA_GetThrPri(&self) : -1;
    return pri >= 0 ? pri : sched_get_priority_min(SCHED_FIFO);
}

// Ends the timer's waits and firings. Unless the caller is a timer thread (which could be the
// one it waits for, or be waited for by it), waits until the timer's thread has ended.
void Stop(const TimerRef& t) {
    std::unique_lock lock(t->guard);
    t->running = false;
    t->changed.notify_all();
    if (tCurrentTimer == nullptr) t->changed.wait(lock, [&] { return t->ended; });
}

// Takes the slot's timer out of the table; null when the slot is free.
TimerRef __ReleaseTimer(Service& s, int index) {
    std::lock_guard lock(s.lock);
    return std::move(s.slots[static_cast<std::size_t>(index)]);
}

void* __DoTimerFunc(void* arg) {
    std::unique_ptr<TimerRef> handed(static_cast<TimerRef*>(arg));
    if (handed == nullptr || *handed == nullptr) return reinterpret_cast<void*>(-1);
    const TimerRef t = std::move(*handed);
    handed.reset();
    OSA_ThrHndl self = 0;
    if (OSA_GetSelfThrHandle(&self)) OSA_thrDetach(&self);
    tCurrentTimer = t.get();

    std::unique_lock lock(t->guard);
    while (t->running) {
        const auto interval = std::chrono::milliseconds(t->intervalMs);
        if (t->changed.wait_for(lock, interval, [&] { return !t->running; })) break;
        lock.unlock();
        t->callback(t->argument);
        lock.lock();
        if (!t->periodic) break;
    }
    t->running = false;
    lock.unlock();

    Service& s = service();
    {
        std::lock_guard serviceLock(s.lock);
        if (s.slots[static_cast<std::size_t>(t->index)] == t)
            s.slots[static_cast<std::size_t>(t->index)].reset();
        if (--s.liveThreads == 0) s.idle.notify_all();
    }
    lock.lock();
    t->ended = true;
    t->changed.notify_all();
    return nullptr;
}

// Fills a free slot and starts its thread; the index, or -1 (the slot stays free).
int __SetupTimer(Service& s, std::uint32_t intervalMs, int periodic, int mode, OSA_TIMER_CALLBACK callback,
                 int argument) {
    std::lock_guard lock(s.lock);
    if (!s.initialised) return -1;
    int index = -1;  // the first free slot
    for (int i = 0; i < kTimers && index < 0; ++i)
        if (s.slots[static_cast<std::size_t>(i)] == nullptr) index = i;
    if (index < 0) return -1;

    auto t = std::make_shared<OSA_TIMER_S>();
    t->index = index;
    t->periodic = periodic;
    t->callback = callback;
    t->argument = argument;
    t->intervalMs = intervalMs;
    auto handed = std::make_unique<TimerRef>(t);
    OSA_ThrHndl thread = 0;
    if (OSA_thrCreate(&thread, __DoTimerFunc, ThreadPriority(mode), kStackSize, handed.get()) != 0) return -1;
    handed.release();  // the thread owns it now
    s.slots[static_cast<std::size_t>(index)] = std::move(t);
    ++s.liveThreads;
    return index;
}

// OSA_DeinitTimer: stops every timer; a caller that is not a timer thread also waits for the
// threads of timers killed earlier from timer threads, so no timer thread outlives the service.
void StopAll(Service& s) {
    std::array<TimerRef, kTimers> stopping;
    {
        std::lock_guard lock(s.lock);
        if (!s.initialised) return;
        s.initialised = false;
        stopping = std::move(s.slots);
    }
    for (const TimerRef& t : stopping)
        if (t != nullptr) Stop(t);
    if (tCurrentTimer != nullptr) return;
    std::unique_lock lock(s.lock);
    s.idle.wait(lock, [&] { return s.liveThreads == 0; });
}

Service::~Service() {
    StopAll(*this);
}

}  // namespace

int OSA_InitTimer() {
    Service& s = service();
    std::lock_guard lock(s.lock);
    if (s.initialised) return 0;
    s.initialised = true;
    return 1;
}

void OSA_DeinitTimer() {
    StopAll(service());
}

int OSA_SetTimer(std::uint32_t intervalMs, int periodic, OSA_TIMER_CALLBACK cb, int arg, int priMode) {
    if (!IsValidInterval(intervalMs) || periodic < 0 || periodic > 1 || priMode < 0 || priMode > 2 ||
        cb == nullptr)
        return -1;
    return __SetupTimer(service(), intervalMs, periodic, priMode, cb, arg);
}

int OSA_KillTimer(int id) {
    if (id < 0 || id >= kTimers) return 0;
    const TimerRef t = __ReleaseTimer(service(), id);
    if (t == nullptr) return 0;
    Stop(t);
    return 1;
}

int OSA_SetTimerElapse(int id, std::uint32_t intervalMs) {
    if (id < 0 || id >= kTimers || !IsValidInterval(intervalMs)) return 0;
    Service& s = service();
    std::lock_guard lock(s.lock);
    const TimerRef& t = s.slots[static_cast<std::size_t>(id)];
    if (t == nullptr) return 0;
    std::lock_guard timerLock(t->guard);
    t->intervalMs = intervalMs;
    return 1;
}
