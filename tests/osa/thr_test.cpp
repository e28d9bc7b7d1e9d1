// Threads and condition events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "eventually.h"
#include "osa.h"
#include "osa_thr.h"

namespace {

// Runs real threads and condition events through the osa calls. The workers record their own
// scheduling, wait on an event, or pause until cancelled; a waiting worker keeps its handle live
// until the test signals it. An Event lasts for its scope, so a test must join its worker, or see
// the event taken, before that scope ends. Real-time priority may be refused by the machine, so
// the tests look at the policy in force before they compare FIFO priorities.
struct SchedSeen {
    int policy = -1;
    int priority = -1;
};

void* RecordOwnScheduling(void* arg) {
    auto* seen = static_cast<SchedSeen*>(arg);
    sched_param p{};
    pthread_getschedparam(pthread_self(), &seen->policy, &p);
    seen->priority = p.sched_priority;
    return nullptr;
}

void* WaitForEvent(void* arg) {
    OSA_WaitCondEvent(static_cast<OSA_COND_EVENT_S*>(arg), -1);
    return nullptr;
}

// pause() is a cancellation point, so a cancel request ends a loop that has no other way out.
void* SleepUntilCancelled(void*) {
    for (;;) pause();
    return nullptr;
}

// A condition event that lives for one test.
struct Event {
    OSA_COND_EVENT_S ev{};
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    Event() { EXPECT_EQ(OSA_CondEventInit(&ev), OSA_SOK); }
    ~Event() { OSA_CondEventDeInit(&ev); }
};

using Clock = std::chrono::steady_clock;

}  // namespace

TEST(Threads, CreateClampsPriorityIntoTheFifoRange) {
    const int min = sched_get_priority_min(SCHED_FIFO);
    const int max = sched_get_priority_max(SCHED_FIFO);
    struct Case {
        int asked;
        int want;
    };
    // On Linux the range is 1 to 99: 0 and -7 become 1, 200 becomes 99, and 2 is kept.
    const Case cases[] = {{0, min}, {-7, min}, {200, max}, {max, max}, {min + 1, min + 1}};
    for (const auto& c : cases) {
        SchedSeen seen;
        OSA_ThrHndl h = 0;
        ASSERT_EQ(OSA_thrCreate(&h, RecordOwnScheduling, c.asked, 0, &seen), 0) << c.asked;
        ASSERT_EQ(OSA_thrJoin(&h), 0);
        if (seen.policy != SCHED_FIFO) GTEST_SKIP() << "this machine refuses real-time priority";
        EXPECT_EQ(seen.priority, c.want) << c.asked;
    }
}

TEST(Threads, CreateRefusesBadArgumentsAndLeavesTheHandle) {
    OSA_ThrHndl h = 0;
    EXPECT_NE(OSA_thrCreate(nullptr, RecordOwnScheduling, 10, 0, nullptr), 0);
    EXPECT_NE(OSA_thrCreate(&h, nullptr, 10, 0, nullptr), 0);
    EXPECT_NE(OSA_thrCreate(&h, RecordOwnScheduling, 10, 1, nullptr), 0);  // stack far too small
    // A failed create must not leave a value that a later join would take for a thread.
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(OSA_ThreadCreate(nullptr, RecordOwnScheduling, nullptr), OSA_EPARAM);
    EXPECT_EQ(OSA_ThreadCreate(&h, nullptr, nullptr), OSA_EPARAM);
}

TEST(Threads, JoinRefusesNothingAndItselfButAcceptsDetached) {
    OSA_ThrHndl none = 0;
    OSA_ThrHndl self = 0;
    ASSERT_EQ(OSA_GetSelfThrHandle(&self), 1);
    EXPECT_EQ(OSA_thrJoin(nullptr), -1);
    EXPECT_EQ(OSA_thrJoin(&none), -1);
    // A thread that joined itself would wait for its own end, so the call must refuse.
    EXPECT_EQ(OSA_thrJoin(&self), -1);
    EXPECT_EQ(OSA_thrDelete(nullptr), -1);
    EXPECT_EQ(OSA_thrDelete(&none), -1);

    Event e;
    OSA_ThrHndl worker = 0;
    ASSERT_EQ(OSA_ThreadCreate(&worker, WaitForEvent, &e.ev), OSA_SOK);
    EXPECT_EQ(OSA_thrIsValid(&worker), 1);
    EXPECT_EQ(OSA_thrJoin(&worker), 0);  // already detached: EINVAL counts as success
    OSA_SetCondEvent(&e.ev);
    // The join did not wait for the worker, so the reset of the event is the sign that it was
    // taken; e must not be destroyed before that.
    EXPECT_TRUE(Eventually([&] { return !OSA_IsCondEventTrig(&e.ev); }, std::chrono::seconds(2)))
        << "the worker takes the event";
}

TEST(Threads, DetachAndDeleteEndTheirThreads) {
    OSA_ThrHndl h = 0;
    // Detach takes a null pointer or an empty handle as success, while join and delete answer -1
    // to both.
    EXPECT_EQ(OSA_thrDetach(nullptr), 0);
    EXPECT_EQ(OSA_thrDetach(&h), 0);
    ASSERT_EQ(OSA_thrCreate(&h, SleepUntilCancelled, 1, 0, nullptr), 0);
    EXPECT_EQ(OSA_thrIsValid(&h), 1);
    EXPECT_EQ(OSA_thrDelete(&h), 0);
}

TEST(Threads, CompareAndSelfHandle) {
    OSA_ThrHndl self = 0;
    OSA_ThrHndl other = 0;
    EXPECT_EQ(OSA_GetSelfThrHandle(nullptr), 0);
    ASSERT_EQ(OSA_GetSelfThrHandle(&self), 1);
    SchedSeen seen;
    ASSERT_EQ(OSA_thrCreate(&other, RecordOwnScheduling, 1, 0, &seen), 0);
    // A null second handle stands for the calling thread; a null first one matches nothing.
    EXPECT_EQ(OSA_thrCompare(&self, nullptr), 1);
    EXPECT_EQ(OSA_thrCompare(&self, &self), 1);
    EXPECT_EQ(OSA_thrCompare(&other, &self), 0);
    EXPECT_EQ(OSA_thrCompare(&other, nullptr), 0);
    EXPECT_EQ(OSA_thrCompare(nullptr, &self), 0);
    // The other thread may have ended long before, but its handle stays valid until this join.
    EXPECT_EQ(OSA_thrJoin(&other), 0);
}

TEST(Threads, PriorityOfAnOrdinaryThreadIsClampedToZero) {
    OSA_ThrHndl self = 0;
    ASSERT_EQ(OSA_GetSelfThrHandle(&self), 1);
    EXPECT_EQ(OSA_SetThrPri(&self, -5), 1);
    // Ordinary scheduling knows priority 0 only, so -5 is raised to it and the call succeeds.
    EXPECT_EQ(OSA_GetThrPri(&self), 0);
    EXPECT_EQ(OSA_SetThrPri(nullptr, 3), 0);
    EXPECT_EQ(OSA_GetThrPri(nullptr), -1);
}

TEST(Threads, FifoPriorityIsClampedOrFallsBack) {
    Event e;
    OSA_ThrHndl h = 0;
    ASSERT_EQ(OSA_thrCreate(&h, WaitForEvent, 10, 0, &e.ev), 0);
    EXPECT_EQ(OSA_SetThrPriFifo(&h, 500), 0);  // a refused real-time priority still succeeds
    int policy = SCHED_OTHER;
    sched_param p{};
    ASSERT_EQ(pthread_getschedparam(h, &policy, &p), 0);
    if (policy == SCHED_FIFO) {
        EXPECT_EQ(OSA_GetThrPri(&h), sched_get_priority_max(SCHED_FIFO));
        EXPECT_EQ(OSA_SetThrPri(&h, 1000), 1);
        EXPECT_EQ(OSA_GetThrPri(&h), sched_get_priority_max(SCHED_FIFO));
        EXPECT_EQ(OSA_SetThrPri(&h, -1), 0);  // 0 is not a FIFO priority
    }
    OSA_SetCondEvent(&e.ev);
    EXPECT_EQ(OSA_thrJoin(&h), 0);
}

TEST(Threads, StackSizes) {
    EXPECT_GT(OSA_GetStackSize(), 0);
    struct Case {
        int size;
        int want;
    };
    const Case cases[] = {{64 * 1024, 1}, {1 << 20, 1}, {1, 0}, {0, 0}, {-4096, 0}};
    for (const auto& c : cases) EXPECT_EQ(OSA_SetThrStackSize(c.size), c.want) << c.size;
}

TEST(CondEvent, NullAndBadTimeOutsAreParameterErrors) {
    Event e;
    EXPECT_EQ(OSA_CondEventInit(nullptr), OSA_EPARAM);
    EXPECT_EQ(OSA_CondEventDeInit(nullptr), OSA_EPARAM);
    EXPECT_EQ(OSA_SetCondEvent(nullptr), OSA_EPARAM);
    EXPECT_EQ(OSA_WaitCondEvent(nullptr, 0), OSA_EPARAM);
    EXPECT_EQ(OSA_WaitCondEvent(&e.ev, -2), OSA_EPARAM);
    EXPECT_EQ(OSA_IsCondEventTrig(nullptr), 0);
}

TEST(CondEvent, ZeroTimeOutReturnsAtOnceAndResets) {
    for (const bool signalled : {false, true}) {
        Event e;
        if (signalled) {
            ASSERT_EQ(OSA_SetCondEvent(&e.ev), OSA_SOK);
        }
        EXPECT_EQ(OSA_IsCondEventTrig(&e.ev), signalled ? 1 : 0);
        // A zero time-out gives OSA_SOK whether signalled or not, so the result does not tell the
        // two apart; ask OSA_IsCondEventTrig first, because the wait resets the event.
        EXPECT_EQ(OSA_WaitCondEvent(&e.ev, 0), OSA_SOK);
        EXPECT_EQ(OSA_IsCondEventTrig(&e.ev), 0);
    }
}

TEST(CondEvent, SignalGivenBeforeTheWaitIsNeverLost) {
    for (const int timeout : {-1, 5000}) {
        Event e;
        ASSERT_EQ(OSA_SetCondEvent(&e.ev), OSA_SOK);
        const auto start = Clock::now();
        EXPECT_EQ(OSA_WaitCondEvent(&e.ev, timeout), OSA_SOK);
        // Below the 5000 ms time-out, so a wait that slept through the stored signal would be
        // noticed.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(OSA_IsCondEventTrig(&e.ev), 0);
    }
}

TEST(CondEvent, TwoSignalsReleaseOneWait) {
    Event e;
    OSA_SetCondEvent(&e.ev);
    OSA_SetCondEvent(&e.ev);
    EXPECT_EQ(OSA_WaitCondEvent(&e.ev, 1000), OSA_SOK);
    // The event is a flag and not a count: the second signal found it set already, and the first
    // wait cleared it.
    EXPECT_EQ(OSA_WaitCondEvent(&e.ev, 50), OSA_EWAIT_TIMEOUT);
}

TEST(CondEvent, SignalFromAnotherThreadWakesTheWaiter) {
    Event e;
    std::atomic<int> result{-1};
    struct Ctx {
        OSA_COND_EVENT_S* ev;
        std::atomic<int>* result;
    } ctx{&e.ev, &result};
    OSA_ThrHndl h = 0;
    ASSERT_EQ(OSA_thrCreate(
                  &h,
                  [](void* a) -> void* {
                      auto* c = static_cast<Ctx*>(a);
                      c->result->store(OSA_WaitCondEvent(c->ev, 10000));
                      return nullptr;
                  },
                  1, 0, &ctx),
              0);
    // Gives the worker time to enter the wait. Should it come later, the signal is kept and the
    // test still holds.
    OSA_SleepMs(50);
    EXPECT_EQ(OSA_SetCondEvent(&e.ev), OSA_SOK);
    EXPECT_EQ(OSA_thrJoin(&h), 0);
    EXPECT_EQ(result.load(), OSA_SOK);
    EXPECT_EQ(OSA_IsCondEventTrig(&e.ev), 0);
}

TEST(CondEvent, UnsignalledWaitTimesOutAfterItsTime) {
    Event e;
    const auto start = Clock::now();
    EXPECT_EQ(OSA_WaitCondEvent(&e.ev, 600), OSA_EWAIT_TIMEOUT);
    const auto took = Clock::now() - start;
    // An exact lower bound, since a wait must not end early; the upper one is wide for a loaded
    // machine.
    EXPECT_GE(took, std::chrono::milliseconds(600));
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(CondEvent, RecursiveMutexLetsItsHolderSignal) {
    Event e;
    // The same thread signals while it holds the event's mutex, which would block for good if that
    // mutex were not recursive.
    ASSERT_EQ(pthread_mutex_lock(&e.ev.mutex), 0);
    EXPECT_EQ(OSA_SetCondEvent(&e.ev), OSA_SOK);
    EXPECT_EQ(OSA_IsCondEventTrig(&e.ev), 1);
    // Unlocked before the Event goes, since destroying a locked mutex is undefined.
    ASSERT_EQ(pthread_mutex_unlock(&e.ev.mutex), 0);
}
