// tests/harness/held_pause.cpp
#include "held_pause.h"

#include <errno.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Replaces the C library's sleep calls for the whole program: a relative sleep passes Hold first,
// which counts it and may park its thread on a condition variable. One shared record under one
// mutex carries the armed length, the arming thread and the count. Arm has to come before the
// sleep it should catch; AwaitHeld and Release follow from the test's side. A sleep that is not
// held goes to the kernel by raw system call, since the library's functions would lead back here.
struct Held {
    std::mutex guard;
    std::condition_variable changed;
    std::thread::id armedBy;
    std::chrono::nanoseconds length{0};
    bool held = false;
    bool released = false;
    std::chrono::nanoseconds counted{0};
    int count = 0;
};
Held& state() {
    static Held h;
    return h;
}

// True once the pause was held and let go; false for any other pause.
bool Hold(std::chrono::nanoseconds asked) {
    Held& h = state();
    std::unique_lock lock(h.guard);
    if (h.counted.count() != 0 && asked == h.counted) ++h.count;
    // held stays true until the next Arm, so one Arm catches one pause at most; a length of zero
    // means disarmed.
    if (h.length.count() == 0 || asked != h.length || h.held || std::this_thread::get_id() == h.armedBy)
        return false;
    h.held = true;
    h.changed.notify_all();
    // Waiting gives up the guard, so Release and the counting calls can still take it.
    h.changed.wait(lock, [&h] { return h.released; });
    return true;
}

std::chrono::nanoseconds Of(const timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

namespace heldpause {

void Arm(std::chrono::nanoseconds length) {
    Held& h = state();
    const std::lock_guard lock(h.guard);
    h.armedBy = std::this_thread::get_id();
    h.length = length;
    h.held = h.released = false;
}

bool AwaitHeld() {
    Held& h = state();
    std::unique_lock lock(h.guard);
    return h.changed.wait_for(lock, std::chrono::seconds(10), [&h] { return h.held; });
}

void Release() {
    Held& h = state();
    const std::lock_guard lock(h.guard);
    h.released = true;
    h.length = std::chrono::nanoseconds(0);
    h.changed.notify_all();
}

void Count(std::chrono::nanoseconds length) {
    Held& h = state();
    const std::lock_guard lock(h.guard);
    h.counted = length;
    h.count = 0;
}

int Counted() {
    Held& h = state();
    const std::lock_guard lock(h.guard);
    return h.count;
}

}  // namespace heldpause

extern "C" int nanosleep(const timespec* asked, timespec* left) {
    if (asked != nullptr && Hold(Of(*asked))) return 0;
    return static_cast<int>(syscall(SYS_nanosleep, asked, left));
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* asked, timespec* left) {
    // With an absolute time the value is a point on the clock, not a length to compare.
    if (asked != nullptr && flags == 0 && Hold(Of(*asked))) return 0;
    // This call returns the error number itself, where the raw system call leaves it in errno.
    return syscall(SYS_clock_nanosleep, clock, flags, asked, left) == 0 ? 0 : errno;
}

extern "C" int usleep(useconds_t micros) {
    if (Hold(std::chrono::microseconds(micros))) return 0;
    // 1,500,000 microseconds become 1 s and 500,000,000 ns.
    const timespec t{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
    return static_cast<int>(syscall(SYS_nanosleep, &t, nullptr));
}
