// Threads: a detached worker still running when the program ends finishes first.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "pf_thread.h"

namespace {

void* SlowWorker(void*) {
    // The sleep keeps the worker busy well after the main thread has reached exit, so its line on
    // stderr shows that exit waited for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::fputs("worker done\n", stderr);
    return nullptr;
}

void ExitWhileAWorkerRuns() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // _Exit skips exit handlers, and code 3 fails the test's check for code 0.
    if (PF_ThreadCreate(&thread, &attr, SlowWorker, nullptr) != 0) std::_Exit(3);
    pthread_attr_destroy(&attr);
    std::exit(0);
}

}  // namespace

TEST(DetachedThreads, ExitWaitsForAWorkerThatStillRuns) {
    EXPECT_EXIT(ExitWhileAWorkerRuns(), testing::ExitedWithCode(0), "worker done");
}
