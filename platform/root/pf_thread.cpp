// platform/root/pf_thread.cpp
#include "pf_thread.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace {

// Creates threads and sets their scheduling so that a machine refusing real-time priority (EPERM)
// does not fail the caller. Other errors are passed on, as is EPERM when SCHED_FIFO or SCHED_RR
// was not asked for. Both entry points log through this one flag.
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

}  // namespace

int PF_ThreadCreate(pthread_t* thread, pthread_attr_t* attr, void* (*entry)(void*), void* arg) {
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
    // Puts the caller's attributes back, so that the next thread made with them asks for real-time
    // scheduling again.
    pthread_attr_setinheritsched(attr, PTHREAD_EXPLICIT_SCHED);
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
