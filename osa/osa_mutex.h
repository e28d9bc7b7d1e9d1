// osa/osa_mutex.h — mutexes for every module of the station.
#pragma once
#include <pthread.h>

// A plain pthread mutex owned by the caller (usually a module's state).
using OSA_MutexHndl = pthread_mutex_t;

int OSA_mutexCreate(OSA_MutexHndl* m);               // default attributes; 0, else the OR of pthread results
int OSA_mutexCreateEx(OSA_MutexHndl* m, int type);   // 0 default, 1 error-checking, 2 recursive; -1 for null or type > 2
int OSA_mutexDelete(OSA_MutexHndl* m);               // 0
int OSA_mutexLock(OSA_MutexHndl* m);                 // the pthread result
int OSA_mutexUnlock(OSA_MutexHndl* m);               // the pthread result
int OSA_mutexLockEx(OSA_MutexHndl* m);               // try-lock: 1 taken, 0 for null or held elsewhere
