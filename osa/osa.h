// osa/osa.h — result codes and the small utilities of the OS-abstraction library.
#pragma once
#include <pthread.h>
#include <signal.h>

#include <cstdint>

#include "osa_mutex.h"

// Result codes of the library.
constexpr int OSA_SOK = 0;
constexpr int OSA_ESYS = 2;
constexpr int OSA_EPARAM = 0xF001;
constexpr int OSA_EQUE_TIMEOUT = 0xF502;
constexpr int OSA_EQUE_FULL = 0xF503;
constexpr int OSA_EWAIT_TIMEOUT = 0xF504;

// The lock of the library's debug prints; created by OSA_init, destroyed by OSA_exit.
OSA_MutexHndl* OSA_printfLock();
#define gOSA_printfLock (*OSA_printfLock())

int OSA_init();                                        // creates gOSA_printfLock; its result
int OSA_exit();                                        // destroys it; 0
int OSA_SetSignalHandler(int sig, void (*handler)(int));  // sigaction, empty mask; 0
std::uint32_t OSA_GetTimeMs();                         // wall-clock ms since the epoch, truncated; 0 on failure
int OSA_SleepMs(unsigned int ms);                      // see the module; result of the last sleep call
int OSA_NanoSleepMs(unsigned int ms);                  // one nanosleep; its result
int OSA_HexCharToVal(char c);                          // 0..15; 0 for a non-hex character
int OSA_HexStrToInt(const char* text);                 // no prefix, sign or overflow check
int OSA_GetHostName(char* buf, int size);              // 0, or -1
int OSA_SetFlagLocked(OSA_MutexHndl* m, int* flag);    // flag = 1 under the mutex; 0
int OSA_ClearFlagLocked(OSA_MutexHndl* m, int* flag);  // flag = 0 under the mutex; 0
int OSA_IncCountLocked(OSA_MutexHndl* m, int* count);  // count += 1 under the mutex; 0
int OSA_WStrLen(const std::uint16_t* s);               // units before the 0 unit; -1 for null or over-long
int OSA_WStrNCpy(std::uint16_t* dst, const std::uint16_t* src, int max);  // 1, or 0
int OSA_WStrCpy(std::uint16_t* dst, const std::uint16_t* src);            // 1, or 0
int OSA_WStrCmp(const std::uint16_t* a, const std::uint16_t* b);          // 0 equal and non-empty, else -1
int OSA_DumpProcInfo();                                // prints meminfo and the task list; 1
