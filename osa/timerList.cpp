// osa/timerList.cpp
#include "timerList.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "osa_mem.h"

namespace {

constexpr int kGenerations = 300;  // ids of one slot repeat after this many arms

struct MemFreeDeleter {
    void operator()(void* p) const { MemFree(p); }
};
using DataCopy = std::unique_ptr<void, MemFreeDeleter>;

using Clock = std::chrono::steady_clock;
constexpr Clock::duration kTick = std::chrono::milliseconds(TIMER_TICK_MS);

struct TIMER_NODE_S {
    int id = 0;                // generation * TIMER_LIST_MAX + slot + 1 while armed
    std::int64_t dueTick = 0;  // the tick of the list's clock on which it fires
    TIMER_LIST_CALLBACK callback = nullptr;
    DataCopy data;
    int len = 0;
    bool inUse = false;
    int generation = 0;
};

// What a firing needs, taken out of its slot under the lock so that a concurrent del_timer or
// add_timer can never pull it from under the callback.
struct Firing {
    std::int64_t dueTick;
    TIMER_LIST_CALLBACK callback;
    int id;
    DataCopy data;
    int len;
};

// The ticks keep their 100 ms beat from `origin` on, but the thread wakes only on a tick that
// has a timer due and, with nothing armed, not at all until a timer is armed.
struct TimerList {
    std::mutex lock;
    std::condition_variable wake;
    std::array<TIMER_NODE_S, TIMER_LIST_MAX> nodes;
    int num = 0;
    int maxNum = 0;
    bool stop = false;
    bool rescheduled = false;  // a timer was armed that is due before the thread's wait ends
    const Clock::time_point origin = Clock::now();
    std::thread thread;  // runs sig_func: counts the ticks and calls the timers due

    std::int64_t TickAt(Clock::time_point t) const { return (t - origin) / kTick; }
    Clock::time_point TimeOf(std::int64_t tick) const { return origin + tick * kTick; }
    // The earliest due tick of the armed timers; none armed: nothing.
    std::optional<std::int64_t> NextDue() const {
        std::optional<std::int64_t> next;
        for (const TIMER_NODE_S& node : nodes)
            if (node.inUse && (!next || node.dueTick < *next)) next = node.dueTick;
        return next;
    }

    ~TimerList() {
        {
            std::lock_guard guard(lock);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
};
TimerList& timerList() {
    static TimerList t;
    return t;
}

void Disarm(TimerList& t, TIMER_NODE_S& node) {
    node.id = 0;
    node.dueTick = 0;
    node.callback = nullptr;
    node.data.reset();
    node.len = 0;
    node.inUse = false;
    if (t.num > 0) --t.num;
}

void sig_func() {
    TimerList& t = timerList();
    std::vector<Firing> due;
    due.reserve(TIMER_LIST_MAX);
    std::unique_lock guard(t.lock);
    while (!t.stop) {
        t.rescheduled = false;
        const auto next = t.NextDue();
        const auto woken = [&] { return t.stop || t.rescheduled; };
        if (!next) {
            t.wake.wait(guard, woken);
            continue;
        }
        if (t.wake.wait_until(guard, t.TimeOf(*next), woken)) continue;
        const std::int64_t now = t.TickAt(Clock::now());
        for (TIMER_NODE_S& node : t.nodes) {
            if (!node.inUse || node.dueTick > now) continue;
            due.push_back(Firing{node.dueTick, node.callback, node.id, std::move(node.data), node.len});
            Disarm(t, node);
        }
        // Timers of one tick fire in slot order, as one tick's pass over the slots would.
        std::stable_sort(due.begin(), due.end(),
                         [](const Firing& a, const Firing& b) { return a.dueTick < b.dueTick; });
        guard.unlock();
        for (Firing& f : due) f.callback(f.id, f.data.get(), f.len);
        due.clear();
        guard.lock();
    }
}

}  // namespace

int init_timer(int max) {
    if (max < 1 || max > TIMER_LIST_MAX) {
        std::printf("the timer max number MUST less than %d.\n", TIMER_LIST_MAX);
        return -1;
    }
    TimerList& t = timerList();
    std::lock_guard guard(t.lock);
    for (TIMER_NODE_S& node : t.nodes)
        if (node.inUse) Disarm(t, node);
    t.maxNum = max;
    if (!t.thread.joinable()) t.thread = std::thread(sig_func);
    return 0;
}

int add_timer(int count, TIMER_LIST_CALLBACK callback, const void* data, int len) {
    if (callback == nullptr || count <= 0) return -1;
    TimerList& t = timerList();
    std::lock_guard guard(t.lock);
    if (t.num >= t.maxNum) return -1;
    for (int i = 0; i < TIMER_LIST_MAX; ++i) {
        TIMER_NODE_S& node = t.nodes[static_cast<std::size_t>(i)];
        if (node.inUse) continue;
        if (data != nullptr && len > 0) {
            node.data.reset(MemMalloc(len));
            if (node.data == nullptr) return -1;
            MemCopy(node.data.get(), data, len);
            node.len = len;
        }
        const auto nextBefore = t.NextDue();
        node.callback = callback;
        // Due on the count-th tick after the one under way, as a tick counter would see it.
        node.dueTick = t.TickAt(Clock::now()) + count;
        node.inUse = true;
        node.generation = (node.generation + 1) % kGenerations;
        node.id = node.generation * TIMER_LIST_MAX + i + 1;
        ++t.num;
        // The thread sleeps until the earliest timer armed before this one, or for good.
        if (!nextBefore || node.dueTick < *nextBefore) {
            t.rescheduled = true;
            t.wake.notify_one();
        }
        return node.id;
    }
    return -1;
}

int del_timer(int id) {
    if (id <= 0 || id > kGenerations * TIMER_LIST_MAX) return -1;
    TimerList& t = timerList();
    std::lock_guard guard(t.lock);
    TIMER_NODE_S& node = t.nodes[static_cast<std::size_t>((id - 1) % TIMER_LIST_MAX)];
    if (!node.inUse || node.id != id) return -1;
    Disarm(t, node);
    return 0;
}
