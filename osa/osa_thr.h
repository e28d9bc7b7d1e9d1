// osa/osa_thr.h — threads and condition events.
#pragma once
#include <pthread.h>

// A pthread id held by the caller; 0 means no thread.
using OSA_ThrHndl = pthread_t;
using OSA_ThrEntryFunc = void* (*)(void*);

// Condition event: one signal releases one wait (auto-reset).
struct OSA_COND_EVENT_S {
    pthread_cond_t cond;
    pthread_mutex_t mutex;  // recursive
    int initialised;
    int notSignalled;
};

int OSA_thrCreate(OSA_ThrHndl* hndl, OSA_ThrEntryFunc entry, int pri, int stackSize, void* arg);  // 0, or OR of pthread errors
int OSA_ThreadCreate(OSA_ThrHndl* hndl, OSA_ThrEntryFunc entry, void* arg);  // detached; 0, OSA_EPARAM, OSA_ESYS
int OSA_thrJoin(OSA_ThrHndl* hndl);              // 0 (EINVAL counts as 0); -1 for null, 0 or the caller itself
int OSA_thrDelete(OSA_ThrHndl* hndl);            // cancel + join; OR of both; -1 for null or 0
int OSA_thrDetach(OSA_ThrHndl* hndl);            // 1 detached, else 0
int OSA_thrIsValid(OSA_ThrHndl* hndl);           // 1 when non-zero and alive
int OSA_thrCompare(OSA_ThrHndl* a, OSA_ThrHndl* b);  // 1 when a == b (b null: the caller); 0 for null a
int OSA_GetSelfThrHandle(OSA_ThrHndl* out);      // 1 when stored and non-zero
void OSA_thrExit(void* result);
int OSA_SetThrPri(OSA_ThrHndl* hndl, int pri);   // 1 on success, 0 on failure
int OSA_SetThrPriFifo(OSA_ThrHndl* hndl, int pri);  // the pthread result
int OSA_GetThrPri(OSA_ThrHndl* hndl);            // the priority; -1 for null
int OSA_GetStackSize();                          // default stack size, -1 on failure
int OSA_SetThrStackSize(int size);               // 1 when accepted, else 0

int OSA_CondEventInit(OSA_COND_EVENT_S* ev);     // 0, OSA_EPARAM, OSA_ESYS
int OSA_CondEventDeInit(OSA_COND_EVENT_S* ev);   // 0, OSA_EPARAM, OSA_ESYS
int OSA_SetCondEvent(OSA_COND_EVENT_S* ev);      // 0, OSA_EPARAM, OSA_ESYS
int OSA_WaitCondEvent(OSA_COND_EVENT_S* ev, int timeoutMs);  // 0, OSA_EWAIT_TIMEOUT, OSA_ESYS, OSA_EPARAM
int OSA_IsCondEventTrig(OSA_COND_EVENT_S* ev);   // 1 while signalled and not yet taken
