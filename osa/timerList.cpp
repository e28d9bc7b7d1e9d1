// osa/timerList.cpp
#include "timerList.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "osa_mem.h"

namespace {

constexpr int kGenerations = 300;  // ids of one slot repeat after this many arms

struct MemFreeDeleter {
    void operator()(void* p) const { MemFree(p); }
};
using DataCopy = std::unique_ptr<void, MemFreeDeleter>;

struct TIMER_NODE_S {
    int id = 0;  // generation * TIMER_LIST_MAX + slot + 1 while armed
    int count = 0;
    int elapsed = 0;
    TIMER_LIST_CALLBACK callback = nullptr;
    DataCopy data;
    int len = 0;
    bool inUse = false;
    int generation = 0;
};

// What a firing needs, taken out of its slot under the lock so that a concurrent del_timer or
// add_timer can never pull it from under the callback.
struct Firing {
    TIMER_LIST_CALLBACK callback;
    int id;
    DataCopy data;
    int len;
};

struct TimerList {
    std::mutex lock;
    std::condition_variable wake;
    std::array<TIMER_NODE_S, TIMER_LIST_MAX> nodes;
    int num = 0;
    int maxNum = 0;
    bool stop = false;
    std::thread thread;  // sig_func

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
    node.count = 0;
    node.elapsed = 0;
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
    while (!t.wake.wait_for(guard, std::chrono::milliseconds(TIMER_TICK_MS), [&] { return t.stop; })) {
        for (TIMER_NODE_S& node : t.nodes) {
            if (!node.inUse || ++node.elapsed < node.count) continue;
            due.push_back(Firing{node.callback, node.id, std::move(node.data), node.len});
            Disarm(t, node);
        }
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
        node.callback = callback;
        node.count = count;
        node.elapsed = 0;
        node.inUse = true;
        node.generation = (node.generation + 1) % kGenerations;
        node.id = node.generation * TIMER_LIST_MAX + i + 1;
        ++t.num;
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
