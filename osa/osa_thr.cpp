// osa/osa_thr.cpp
#include "osa_thr.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "osa.h"
#include "pf_thread.h"

namespace {

// Brings a priority into the range SCHED_FIFO accepts, since one outside it would be refused. On
// Linux that range is 1 to 99, so 0 becomes 1 and 150 becomes 99.
int ClampFifo(int pri) {
    return std::clamp(pri, sched_get_priority_min(SCHED_FIFO), sched_get_priority_max(SCHED_FIFO));
}

// An attribute that is destroyed however the creation ends.
struct ThreadAttr {
    pthread_attr_t attr{};
    // Must stay declared after attr: members are initialised in declaration order, and the zeroing
    // of attr would otherwise wipe what pthread_attr_init set up.
    int initRc = pthread_attr_init(&attr);
    ~ThreadAttr() {
        if (initRc == 0) pthread_attr_destroy(&attr);
    }
};

// Deadline on the steady clock, so that setting the date never stretches or cuts a wait.
bool SteadyDeadline(int timeoutMs, timespec* deadline) {
    // The clock must be the one OSA_CondEventInit gives the condition variable, or the deadline
    // would be measured against another time base.
    if (clock_gettime(CLOCK_MONOTONIC, deadline) != 0) return false;
    deadline->tv_sec += timeoutMs / 1000;
    deadline->tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // tv_nsec has to stay below one second or the timed wait rejects it. Both parts are under a
    // second, so one carry is enough: 1500 ms from 10.7 s gives 11 s and 1200000000 ns, which
    // becomes 12 s and 200000000 ns.
    if (deadline->tv_nsec >= 1000000000L) {
        deadline->tv_sec += 1;
        deadline->tv_nsec -= 1000000000L;
    }
    return true;
}

}  // namespace

int OSA_thrCreate(OSA_ThrHndl* hndl, OSA_ThrEntryFunc entry, int pri, int stackSize, void* arg) {
    if (hndl == nullptr || entry == nullptr) return EINVAL;
    ThreadAttr a;
    if (a.initRc != 0) return a.initRc;
    // Without PTHREAD_EXPLICIT_SCHED the new thread would inherit its creator's scheduling, and
    // the policy and priority set below would be ignored.
    int rc = pthread_attr_setinheritsched(&a.attr, PTHREAD_EXPLICIT_SCHED);
    rc |= pthread_attr_setschedpolicy(&a.attr, SCHED_FIFO);
    sched_param param{};
    param.sched_priority = ClampFifo(pri);
    rc |= pthread_attr_setschedparam(&a.attr, &param);
    // A size of 0 or less keeps the default stack; a size pthreads refuses ends the call below,
    // before a thread exists.
    if (stackSize > 0) rc |= pthread_attr_setstacksize(&a.attr, static_cast<std::size_t>(stackSize));
    if (rc != 0) return rc;
    OSA_ThrHndl thread{};
    rc = PF_ThreadCreate(&thread, &a.attr, entry, arg);
    // Stored only on success, so after a failure the caller's handle still holds its former value.
    if (rc == 0) *hndl = thread;
    return rc;
}

int OSA_ThreadCreate(OSA_ThrHndl* hndl, OSA_ThrEntryFunc entry, void* arg) {
    if (hndl == nullptr || entry == nullptr) return OSA_EPARAM;
    ThreadAttr a;
    if (a.initRc != 0) return OSA_ESYS;
    sched_param param{};
    const int min = sched_get_priority_min(SCHED_FIFO);
    // The middle of the FIFO range: with Linux's 1 to 99 this is 1 + 98 / 2 = 50.
    param.sched_priority = min + (sched_get_priority_max(SCHED_FIFO) - min) / 2;
    const int rc = pthread_attr_setdetachstate(&a.attr, PTHREAD_CREATE_DETACHED) |
                   pthread_attr_setscope(&a.attr, PTHREAD_SCOPE_SYSTEM) |
                   pthread_attr_setschedpolicy(&a.attr, SCHED_FIFO) |
                   pthread_attr_setschedparam(&a.attr, &param);
    if (rc != 0) return OSA_ESYS;
    OSA_ThrHndl thread{};
    if (PF_ThreadCreate(&thread, &a.attr, entry, arg) != 0) return OSA_ESYS;
    *hndl = thread;
    return OSA_SOK;
}

int OSA_thrJoin(OSA_ThrHndl* hndl) {
    // A thread joining itself would wait for its own end, so that case is turned away before
    // pthread_join.
    if (hndl == nullptr || *hndl == 0 || pthread_equal(*hndl, pthread_self())) return -1;
    const int rc = pthread_join(*hndl, nullptr);
    // EINVAL is what pthread_join reports for a thread that is not joinable, such as a detached
    // one. It counts as 0, so 0 does not prove that such a thread has ended.
    return rc == EINVAL ? 0 : rc;
}

int OSA_thrDelete(OSA_ThrHndl* hndl) {
    if (hndl == nullptr || *hndl == 0) return -1;
    return pthread_cancel(*hndl) | OSA_thrJoin(hndl);
}

int OSA_thrDetach(OSA_ThrHndl* hndl) {
    return hndl != nullptr && *hndl != 0 && pthread_detach(*hndl) == 0 ? 1 : 0;
}

int OSA_thrIsValid(OSA_ThrHndl* hndl) {
    return hndl != nullptr && *hndl != 0 && pthread_kill(*hndl, 0) == 0 ? 1 : 0;
}

int OSA_thrCompare(OSA_ThrHndl* a, OSA_ThrHndl* b) {
    if (a == nullptr) return 0;
    return pthread_equal(*a, b == nullptr ? pthread_self() : *b) ? 1 : 0;
}

int OSA_GetSelfThrHandle(OSA_ThrHndl* out) {
    if (out == nullptr) return 0;
    *out = pthread_self();
    return *out != 0 ? 1 : 0;
}

void OSA_thrExit(void* result) {
    pthread_exit(result);
}

int OSA_SetThrPri(OSA_ThrHndl* hndl, int pri) {
    if (hndl == nullptr) return 0;
    int policy = SCHED_OTHER;
    sched_param param{};
    if (pthread_getschedparam(*hndl, &policy, &param) != 0) return 0;
    // The thread keeps its policy and only the priority changes. The lower bound is 0 rather than
    // the FIFO minimum because 0 is the only priority SCHED_OTHER takes on Linux.
    param.sched_priority = std::clamp(pri, 0, sched_get_priority_max(SCHED_FIFO));
    return PF_SetSchedParam(*hndl, policy, &param) == 0 ? 1 : 0;
}

int OSA_SetThrPriFifo(OSA_ThrHndl* hndl, int pri) {
    if (hndl == nullptr) return EINVAL;
    sched_param param{};
    param.sched_priority = ClampFifo(pri);
    return PF_SetSchedParam(*hndl, SCHED_FIFO, &param);
}

int OSA_GetThrPri(OSA_ThrHndl* hndl) {
    if (hndl == nullptr) return -1;
    int policy = SCHED_OTHER;
    sched_param param{};
    const int rc = pthread_getschedparam(*hndl, &policy, &param);
    return rc != 0 ? rc : param.sched_priority;
}

int OSA_GetStackSize() {
    ThreadAttr a;
    std::size_t size = 0;
    // A freshly initialised attribute carries the default size, so no running thread is consulted.
    if (a.initRc != 0 || pthread_attr_getstacksize(&a.attr, &size) != 0) return -1;
    return static_cast<int>(size);
}

int OSA_SetThrStackSize(int size) {
    ThreadAttr a;
    return size > 0 && a.initRc == 0 &&
                   pthread_attr_setstacksize(&a.attr, static_cast<std::size_t>(size)) == 0
               ? 1
               : 0;
}

int OSA_CondEventInit(OSA_COND_EVENT_S* ev) {
    if (ev == nullptr) return OSA_EPARAM;
    // Stays 0 until everything below has worked, so OSA_WaitCondEvent answers OSA_EPARAM for an
    // event whose set-up failed.
    ev->initialised = 0;
    ev->notSignalled = 1;
    pthread_condattr_t condAttr;
    pthread_mutexattr_t mutexAttr;
    if (pthread_condattr_init(&condAttr) != 0) return OSA_ESYS;
    if (pthread_mutexattr_init(&mutexAttr) != 0) {
        pthread_condattr_destroy(&condAttr);
        return OSA_ESYS;
    }
    // SteadyDeadline counts on this clock. Under the default realtime clock its deadlines would
    // normally lie far in the past and each timed wait would expire at once.
    int rc = pthread_condattr_setclock(&condAttr, CLOCK_MONOTONIC);
    rc |= pthread_mutexattr_settype(&mutexAttr, PTHREAD_MUTEX_RECURSIVE);
    if (rc == 0) rc = pthread_mutex_init(&ev->mutex, &mutexAttr);
    if (rc == 0) {
        rc = pthread_cond_init(&ev->cond, &condAttr);
        // Undoes the mutex when the condition variable fails, so a failed call leaves neither
        // behind.
        if (rc != 0) pthread_mutex_destroy(&ev->mutex);
    }
    pthread_mutexattr_destroy(&mutexAttr);
    pthread_condattr_destroy(&condAttr);
    if (rc != 0) return OSA_ESYS;
    ev->initialised = 1;
    return OSA_SOK;
}

// Call it only once no thread waits on the event, since destroying a condition variable that has
// waiters is undefined.
int OSA_CondEventDeInit(OSA_COND_EVENT_S* ev) {
    if (ev == nullptr) return OSA_EPARAM;
    if (pthread_mutex_lock(&ev->mutex) != 0) return OSA_ESYS;
    ev->notSignalled = 1;
    pthread_cond_destroy(&ev->cond);
    ev->initialised = 0;
    const int rc = pthread_mutex_unlock(&ev->mutex) | pthread_mutex_destroy(&ev->mutex);
    return rc != 0 ? OSA_ESYS : OSA_SOK;
}

int OSA_SetCondEvent(OSA_COND_EVENT_S* ev) {
    if (ev == nullptr) return OSA_EPARAM;
    if (pthread_mutex_lock(&ev->mutex) != 0) return OSA_ESYS;
    // The flag, not the wake-up, carries the signal, and the mutex keeps a woken waiter from
    // reading it before it is cleared. It does not count: two calls before a wait release one
    // wait.
    if (ev->initialised && pthread_cond_signal(&ev->cond) == 0) ev->notSignalled = 0;
    if (pthread_mutex_unlock(&ev->mutex) != 0) return OSA_ESYS;
    OSA_SleepMs(0);  // lets the woken thread run
    return OSA_SOK;
}

// A signal that is already pending when the wait begins is taken at once, so a reply that
// arrives before its waiter got here is never lost.
int OSA_WaitCondEvent(OSA_COND_EVENT_S* ev, int timeoutMs) {
    if (ev == nullptr || timeoutMs < -1 || !ev->initialised) return OSA_EPARAM;
    if (pthread_mutex_lock(&ev->mutex) != 0) return OSA_ESYS;
    int result = OSA_SOK;
    if (timeoutMs == -1) {
        // Looping on the flag covers spurious wake-ups and a signal that another waiter took
        // first.
        while (ev->notSignalled && result == OSA_SOK)
            if (pthread_cond_wait(&ev->cond, &ev->mutex) != 0) result = OSA_ESYS;
    } else if (timeoutMs > 0) {
        timespec deadline{};
        // Computed once as an absolute time, so waking early and looping does not lengthen the
        // wait.
        if (!SteadyDeadline(timeoutMs, &deadline)) result = OSA_ESYS;
        while (ev->notSignalled && result == OSA_SOK) {
            const int rc = pthread_cond_timedwait(&ev->cond, &ev->mutex, &deadline);
            // When the time runs out just as the signal arrives, the flag is already 0: the result
            // stays OSA_SOK and the loop ends with the signal taken.
            if (rc == ETIMEDOUT && ev->notSignalled)
                result = OSA_EWAIT_TIMEOUT;
            else if (rc != 0 && rc != ETIMEDOUT)
                result = OSA_ESYS;
        }
    }
    // Taking the signal resets the event for the next wait. After OSA_ESYS the flag is left alone,
    // so a pending signal remains for a later call.
    if (result != OSA_ESYS) ev->notSignalled = 1;
    if (pthread_mutex_unlock(&ev->mutex) != 0) return OSA_ESYS;
    return result;
}

// Only looks: unlike OSA_WaitCondEvent it leaves the signal pending, and another thread may take
// it as soon as the mutex is released.
int OSA_IsCondEventTrig(OSA_COND_EVENT_S* ev) {
    if (ev == nullptr || pthread_mutex_lock(&ev->mutex) != 0) return 0;
    const int trig = ev->initialised && !ev->notSignalled ? 1 : 0;
    pthread_mutex_unlock(&ev->mutex);
    return trig;
}
