// src/Logic/calltimers2.h — the time-outs of the Keltix call: what the call thread does when a
// call timer or the retry timer of a pending order expires, and the automatic functions of a
// ringing call (absence answer, absence message, call transfer).
//
// The callbacks run on the timer list's thread: they compare their id with the field that
// holds it and post a time-out code (sub-order 51) to the call thread. The call limit, key
// guard, talk volume, auto-unlock, auto-snapshot and freeze timers use the callbacks of
// callorders.h, which post the same codes.
#pragma once
#include <cstdint>

#include "calllimits.h"

// Time-out codes of the Keltix call beside those of callorders.h.
enum CALL_TIMEOUT_EX_E : int {
    CALL_TIMEOUT_AUTOHOOKOFF = 167,
    CALL_TIMEOUT_AUTORECORD = 168,
    CALL_TIMEOUT_TRANSFER = 169,
};

// Timer callbacks (id, copy of the argument, its length); 0.
int VideoCheck_TimeOutEx(int id, void* data, int len);
int AutoHookOff_TimeOutEx(int id, void* data, int len);
int AutoRecord_TimeOutEx(int id, void* data, int len);
int CallTransfer_TimeOutEx(int id, void* data, int len);
int SecondCall_TimeOutEx(int id, void* data, int len);

// Call thread: one time-out code (a pending order's number below 161).
void DealWithTimeoutFunEx(int code);
// One retry step of the pending order; its give-up action once the tries are used up.
void DealWithDataReSndFunEx(int order);
// The automatic actions of codes 167, 168 and 169; 0.
int AutoHookOff_fn();
int AutoRecord_fn();
int CallTransfer_Callfn();
