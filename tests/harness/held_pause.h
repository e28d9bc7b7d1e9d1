// tests/harness/held_pause.h — a pause of the program held until the test lets it go, so that a
// test can look at what other threads do meanwhile instead of at how long anything takes. The
// test program's sleeps (usleep, nanosleep, clock_nanosleep: OSA_SleepMs and
// std::this_thread::sleep_for) pass here and sleep as asked, except the one held.
#pragma once
#include <chrono>

namespace heldpause {

// The next pause of exactly `length` taken by another thread than the caller's is held.
void Arm(std::chrono::nanoseconds length);
// Whether a thread is in the held pause (waits for it up to a bound).
bool AwaitHeld();
// Lets the held pause end, and disarms.
void Release();
// From now on the pauses of exactly `length`, any thread's, are counted (and taken as asked).
void Count(std::chrono::nanoseconds length);
// How many were taken since Count.
int Counted();

}  // namespace heldpause
