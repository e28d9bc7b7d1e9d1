// osa/timerList.h — the timer list: one-shot timers counted in 100 ms ticks on one thread.
//
// The clock of every call time-out. A timer fires once, on the list's thread, with its id and
// the list's own copy of the caller's data; the slot is free again as the callback starts.
#pragma once

constexpr int TIMER_LIST_MAX = 20;  // slots
constexpr int TIMER_TICK_MS = 100;

// Called once on the timer thread with the timer's id and the copy (null, 0 when none); the
// copy is freed when the callback returns.
using TIMER_LIST_CALLBACK = int (*)(int id, void* data, int len);

int init_timer(int max);  // 0; -1 for max outside 1..TIMER_LIST_MAX
// Arms the lowest free slot to fire after count ticks. The id, positive and unique among the
// last 300 timers of its slot, or -1 for a null callback, count <= 0, a full list or no memory.
int add_timer(int count, TIMER_LIST_CALLBACK callback, const void* data, int len);
// 0 when the armed timer with this id was disarmed; -1 for any other id (also once it fired).
int del_timer(int id);
