// platform/root/pf_thread.cpp
#include "pf_thread.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

constexpr auto kExitWait = std::chrono::seconds(3);

// The detached threads that run; exit waits for them. The wait is registered with atexit after
// this state is made, so it runs before the state, and the objects made before it, go.
struct Detached {
    std::mutex lock;
    std::condition_variable idle;
    int running = 0;
};
Detached& detached() {
    static Detached d;
    return d;
}

void WaitForDetachedAtExit() {
    auto& d = detached();
    std::unique_lock lock(d.lock);
    d.idle.wait_for(lock, kExitWait, [&] { return d.running == 0; });
}

struct Start {
    void* (*entry)(void*);
    void* arg;
};

void* RunDetached(void* p) {
    const std::unique_ptr<Start> start(static_cast<Start*>(p));
    void* result = start->entry(start->arg);
    auto& d = detached();
    const std::lock_guard lock(d.lock);  // notified under the lock: the waiter cannot go first
    --d.running;
    d.idle.notify_all();
    return result;
}

bool IsDetached(const pthread_attr_t* attr) {
    int state = PTHREAD_CREATE_JOINABLE;
    return attr != nullptr && pthread_attr_getdetachstate(attr, &state) == 0 &&
           state == PTHREAD_CREATE_DETACHED;
}

void LogRefusalOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::fprintf(stderr,
                     "real-time priority refused by this machine: threads run with the default policy\n");
    });
}

bool IsRealTime(int policy) {
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

int CreateThread(pthread_t* thread, pthread_attr_t* attr, void* (*entry)(void*), void* arg) {
    int rc = pthread_create(thread, attr, entry, arg);
    if (rc != EPERM || attr == nullptr) return rc;
    int inherit = PTHREAD_INHERIT_SCHED;
    int policy = SCHED_OTHER;
    pthread_attr_getinheritsched(attr, &inherit);
    pthread_attr_getschedpolicy(attr, &policy);
    if (inherit != PTHREAD_EXPLICIT_SCHED || !IsRealTime(policy)) return rc;
    LogRefusalOnce();
    pthread_attr_setinheritsched(attr, PTHREAD_INHERIT_SCHED);
    rc = pthread_create(thread, attr, entry, arg);
    pthread_attr_setinheritsched(attr, PTHREAD_EXPLICIT_SCHED);
    return rc;
}

}  // namespace

int PF_ThreadCreate(pthread_t* thread, pthread_attr_t* attr, void* (*entry)(void*), void* arg) {
    if (!IsDetached(attr)) return CreateThread(thread, attr, entry, arg);
    static std::once_flag registered;
    std::call_once(registered, [] {
        detached();
        std::atexit(WaitForDetachedAtExit);
    });
    auto start = std::make_unique<Start>(Start{entry, arg});
    auto& d = detached();
    {
        const std::lock_guard lock(d.lock);
        ++d.running;
    }
    const int rc = CreateThread(thread, attr, RunDetached, start.get());
    if (rc == 0) {
        start.release();  // the thread owns it now
    } else {
        const std::lock_guard lock(d.lock);
        --d.running;
    }
    return rc;
}

int PF_SetSchedParam(pthread_t thread, int policy, const sched_param* param) {
    const int rc = pthread_setschedparam(thread, policy, param);
    if (rc == EPERM && IsRealTime(policy)) {
        LogRefusalOnce();
        return 0;
    }
    return rc;
}
