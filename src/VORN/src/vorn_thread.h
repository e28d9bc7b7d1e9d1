// src/VORN/src/vorn_thread.h — the receive task of the home-automation link: it takes every
// checked frame of the module, runs the configuration download into the device model, hands
// statuses to the status dispatcher, pages the security panel's tables, keeps the module's
// version and serial number and tells the desktop what happened.
#pragma once
#include <chrono>
#include <cstdint>
#include <span>

using VornClock = std::chrono::steady_clock;

// Binds the task's socket, then starts the task (SCHED_FIFO 50, 64 KB stack), which waits for a
// port another program holds before it asks the module for anything; ends the process with
// status 1 when the task cannot be started. 0.
int StartVORNRecvThread();
void WaitVORNRecvThread();  // stops the task and waits for it; nothing when none runs

// Queues the system-information request; the result of SendDataToUart0Queue.
int SendVORNSystemInfoRequest();
// 0: the opening requests, then the paging of every table of the security panel; 1: the
// closing requests. Returns at once: the receive task sends them with their pauses.
void RequestVORNAlarmInfo(int which);

// The interface module's texts, empty until its first system-information reply. Each is a
// copy private to the calling thread, valid until its next call of the same getter.
const char* GetVORNInterfaceVersion();     // "havelux: 1.2.3"
const char* GetVORNInterfaceSN();          // "S/N: 000100000001 (KUR)"
const char* GetVORNInterfaceVersionHex();  // "010203"
const char* GetVORNInterfaceSNCode();      // "000100000001KUR"

// What the task runs, for tests and fuzzers that drive it on their own clock: the dispatcher
// state back to its start, one received packet (512 bytes), and the paging requests due at
// `now` (returns when the next one falls due; time_point::max() when none is waiting).
void ResetVORNDispatcher();
void VORNDispatch(std::span<const std::uint8_t> packet, VornClock::time_point now);
VornClock::time_point VORNPagingTick(VornClock::time_point now);
