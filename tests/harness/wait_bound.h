// tests/harness/wait_bound.h — how long a test waits for another thread or program.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The thread sanitizer's build runs the station several times slower than the others, so every
// bound on a wait grows by this factor there. A test waits for the event itself: a passing one
// takes no longer, and only a wait for something that must not happen lasts the whole bound.
#ifdef VALLORN_TEST_WAIT_SCALE
inline constexpr int kWaitBoundScale = VALLORN_TEST_WAIT_SCALE;
#else
inline constexpr int kWaitBoundScale = 1;
#endif

template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> WaitBound(std::chrono::duration<Rep, Period> bound) {
    return bound * kWaitBoundScale;
}

// How long a test waits for what the code under test does in answer or on its own (a frame, a
// trace, a file, another thread's work): long enough for a loaded machine under the sanitizers,
// since only a fault waits it out.
inline constexpr std::chrono::seconds kAnswerTimeout{10};

// The end of a wait of `bound` starting now.
template <class Rep, class Period>
std::chrono::steady_clock::time_point DeadlineAfter(std::chrono::duration<Rep, Period> bound) {
    return std::chrono::steady_clock::now() + WaitBound(bound);
}

// Polls until the condition holds or the bound passes; the result of the last poll.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = DeadlineAfter(bound);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether `request`, run on the calling thread while the test holds something another thread
// waits on (a pause, the loudspeaker's write), returns within the bound: a request that waits
// for the held thing does not. `release` lets the held thing go once the request has returned or
// the bound has passed, whichever comes first, so that a request that waits returns too.
inline bool ReturnsWhileHeld(const std::function<void()>& request, const std::function<void()>& release,
                             std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    std::mutex guard;
    std::condition_variable returned;
    bool done = false, late = false;
    std::thread watch([&] {
        std::unique_lock lock(guard);
        late = !returned.wait_for(lock, WaitBound(bound), [&] { return done; });
        lock.unlock();
        release();
    });
    request();
    {
        const std::lock_guard lock(guard);
        done = true;
    }
    returned.notify_all();
    watch.join();
    return !late;
}
