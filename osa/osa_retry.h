// osa/osa_retry.h — start-up steps that a passing refusal of the kernel kept from working, tried
// again.
//
// A store, a device, a folder or a socket that the process or the system had no file handle or
// memory for at start-up (pf_passing.h) is not left off for the session: the step that starts it
// is tried again every OSA_RETRY_EVERY_MS, OSA_RETRY_TRIES times at most (the first included),
// until a try meets no passing refusal. A try is repeated whenever it noted one on its thread
// (PF_NotePassingRefusal), whatever else it did; the step says its own outcome as ever. That it
// waits, and why, is said once, and again when the cause changes; so is its start or its
// giving up (PF_SayLasting, PF_SayOver).
#pragma once
#include <functional>

// The spacing and the bound of every such retry: long enough for a shortage that passes (another
// program's burst of open files, a limit raised, memory given back), short enough that a station
// whose shortage lasts says so and goes on without what it could not start.
constexpr int OSA_RETRY_EVERY_MS = 1000;
constexpr int OSA_RETRY_TRIES = 120;

// Runs `start` now and, when it met a passing refusal, again on the retry thread (one for the
// process, made on the first need). `what` names the step in what is said ("call history") and
// keeps it once in the queue: a step of that name queued already keeps its place. `start`
// returns true when what it starts runs. True when this first try started it.
bool OSA_StartOrRetryLater(const char* what, std::function<bool()> start);
// The same, tried again by the thread that calls OSA_RetryOnTick once every OSA_RETRY_EVERY_MS
// (the desktop's second tick, on the GUI thread): for a step that runs on that thread only.
bool OSA_StartOrRetryOnTick(const char* what, std::function<bool()> start);
void OSA_RetryOnTick();
// The same on the calling thread, for a step the caller cannot go on without: tries until a try
// meets no passing refusal, the tries are used up, or `stopFd` (unless -1) is readable. True
// when it started.
bool OSA_StartOrWait(const char* what, const std::function<bool()>& start, int stopFd = -1);
// The event a thread is woken by to stop (an eventfd, close-on-exec and non-blocking), made as
// OSA_StartOrWait makes a step: a thread that could not be woken would hold up the shut-down. -1
// when its tries were used up.
int OSA_MakeWakeFd(const char* what);
// Forgets the steps waiting to be tried again and waits for one that runs: before the shut-down
// ends what they start.
void OSA_StopRetries();
