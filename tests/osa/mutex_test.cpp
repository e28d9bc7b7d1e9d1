// Mutexes and the flags changed under them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "osa.h"
#include "osa_mutex.h"

namespace {

// 1 when another thread can take the mutex right now (it lets it go again).
int TakenElsewhere(OSA_MutexHndl* m) {
    // Uses a new thread because the caller may hold the mutex itself, and a recursive one would
    // let its holder in again.
    int got = -1;
    std::thread([&] {
        // Returns 1 when taken and 0 when held, the reverse of OSA_mutexLock, where 0 means
        // success. The same thread must also unlock, as the lock belongs to it.
        got = OSA_mutexLockEx(m);
        if (got == 1) OSA_mutexUnlock(m);
    }).join();
    return got;
}

}  // namespace

TEST(Mutex, CreateExAcceptsTheThreeTypesOnly) {
    struct Case {
        int type;
        int want;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, -1}, {-1, -1}};
    for (const auto& c : cases) {
        OSA_MutexHndl m;
        // A known byte pattern makes any write by a refused call visible in the comparison below.
        std::memset(&m, 0x5A, sizeof m);
        OSA_MutexHndl before = m;
        EXPECT_EQ(OSA_mutexCreateEx(&m, c.type), c.want) << c.type;
        if (c.want == 0)
            EXPECT_EQ(OSA_mutexDelete(&m), 0);
        else
            EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0) << "a refused type leaves the mutex untouched";
    }
    EXPECT_EQ(OSA_mutexCreateEx(nullptr, 0), -1);
    EXPECT_NE(OSA_mutexCreate(nullptr), 0);
    // For this call 0 means not locked, so it is a failure here, unlike the 0 of
    // OSA_mutexCreateEx.
    EXPECT_EQ(OSA_mutexLockEx(nullptr), 0);
}

TEST(Mutex, RecursiveNeedsAsManyUnlocksAsLocks) {
    OSA_MutexHndl m;
    ASSERT_EQ(OSA_mutexCreateEx(&m, 2), 0);
    ASSERT_EQ(OSA_mutexLock(&m), 0);
    ASSERT_EQ(OSA_mutexLock(&m), 0);
    EXPECT_EQ(OSA_mutexUnlock(&m), 0);
    // Two locks and one unlock leave one level held, so another thread is still kept out; the
    // second unlock frees it.
    EXPECT_EQ(TakenElsewhere(&m), 0);
    EXPECT_EQ(OSA_mutexUnlock(&m), 0);
    EXPECT_EQ(TakenElsewhere(&m), 1);
    OSA_mutexDelete(&m);
}

TEST(Mutex, ErrorCheckingReportsMisuse) {
    OSA_MutexHndl m;
    ASSERT_EQ(OSA_mutexCreateEx(&m, 1), 0);
    // Type 1 reports misuse: unlocking a mutex that is not held gives EPERM, and a second lock by
    // its holder gives EDEADLK instead of blocking for ever.
    EXPECT_EQ(OSA_mutexUnlock(&m), EPERM);
    ASSERT_EQ(OSA_mutexLock(&m), 0);
    EXPECT_EQ(OSA_mutexLock(&m), EDEADLK);
    EXPECT_EQ(OSA_mutexUnlock(&m), 0);
    OSA_mutexDelete(&m);
}

TEST(Mutex, TryLockFailsAtOnceWhileHeldElsewhere) {
    OSA_MutexHndl m;
    ASSERT_EQ(OSA_mutexCreate(&m), 0);
    ASSERT_EQ(OSA_mutexLock(&m), 0);
    EXPECT_EQ(TakenElsewhere(&m), 0);
    EXPECT_EQ(OSA_mutexUnlock(&m), 0);
    // The holder has let go, so the same try now succeeds and needs its own unlock.
    EXPECT_EQ(OSA_mutexLockEx(&m), 1);
    EXPECT_EQ(OSA_mutexUnlock(&m), 0);
    OSA_mutexDelete(&m);
}

TEST(Mutex, LockedFlagsAndCounts) {
    OSA_MutexHndl m;
    ASSERT_EQ(OSA_mutexCreate(&m), 0);
    // Starts at 7 to show that setting stores exactly 1, whatever was there before.
    int flag = 7;
    EXPECT_EQ(OSA_SetFlagLocked(&m, &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(OSA_ClearFlagLocked(&m, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_NE(OSA_SetFlagLocked(&m, nullptr), 0);
    EXPECT_NE(OSA_IncCountLocked(nullptr, &flag), 0);

    int count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads add 1000 each. An increment done outside the lock could be lost and
            // leave the total below 4000.
            for (int i = 0; i < 1000; ++i) OSA_IncCountLocked(&m, &count);
        });
    // The count is read without the mutex, so all threads must have finished first.
    for (auto& t : threads) t.join();
    EXPECT_EQ(count, 4000);
    OSA_mutexDelete(&m);
}

// The print lock has to work without OSA_init and outlast OSA_exit. Each lock is paired with an
// unlock, so the next phase finds it free.
TEST(Mutex, PrintLockWorksBeforeInitAndAfterExit) {
    EXPECT_EQ(OSA_mutexLock(&gOSA_printfLock), 0);
    EXPECT_EQ(OSA_mutexUnlock(&gOSA_printfLock), 0);
    ASSERT_EQ(OSA_init(), 0);
    EXPECT_EQ(OSA_mutexLock(&gOSA_printfLock), 0);
    EXPECT_EQ(OSA_mutexUnlock(&gOSA_printfLock), 0);
    EXPECT_EQ(OSA_exit(), 0);
    EXPECT_EQ(OSA_mutexLock(&gOSA_printfLock), 0);
    EXPECT_EQ(OSA_mutexUnlock(&gOSA_printfLock), 0);
}
