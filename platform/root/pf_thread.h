// platform/root/pf_thread.h — real-time scheduling where the machine allows it.
//
// The unit runs its bus and timer threads with SCHED_FIFO. A machine that refuses real-time
// priority (no CAP_SYS_NICE, no RT budget) runs them with the default policy instead: the
// calls below then succeed anyway and the refusal is logged once per process.
#pragma once
#include <pthread.h>

// pthread_create(); when explicit real-time scheduling is refused, the thread is created with
// the creator's scheduling instead. The pthread result.
int PF_ThreadCreate(pthread_t* thread, pthread_attr_t* attr, void* (*entry)(void*), void* arg);

// pthread_setschedparam(); a refusal of real-time priority counts as success.
int PF_SetSchedParam(pthread_t thread, int policy, const sched_param* param);
