// src/Logic/callorders.h — the Vallorn call thread's toolbox: the order builder, the call
// timers and what their expiries do, the commands of the bus interface.
//
// Timer callbacks run on the timer list's thread and only compare their id and post a
// time-out (sub-order 51) to the call thread; everything else runs on the call thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "bus_msg.h"
#include "calllimits.h"

// Time-out codes of PRIV_CALL_TIMEOUT (data[1]); a retry expiry posts the order itself.
enum CALL_TIMEOUT_E : int {
    CALL_TIMEOUT_AUTOUNLOCK = 161,
    CALL_TIMEOUT_AUTOSNAP = 162,
    CALL_TIMEOUT_CALL = 163,
    CALL_TIMEOUT_SNAPLOCK = 164,
    CALL_TIMEOUT_KEYTALK = 165,
    CALL_TIMEOUT_TALKVOL = 166,
};

// Durations in timer-list ticks (100 ms).
constexpr int VIDEO_CHECK_TICKS = 30;
constexpr int KEY_TALK_TICKS = 10;
constexpr int AUTO_UNLOCK_TICKS = 50;
constexpr int AUTO_SNAP_FIRST_TICKS = 10;
constexpr int AUTO_SNAP_NEXT_TICKS = 20;
constexpr int AUTO_SNAP_COUNT = 3;
constexpr int SNAP_FREEZE_TICKS = 10;

// The call thread's flags and timers beside the call-state record.
struct CALL_ORDER_VARS {
    std::int32_t keyTalkFlag;                     // 1 in the first second of ringing: the talk key is ignored
    std::int32_t keyTalkTimer = -1;               // its guard timer
    std::int32_t keyFlag;                         // 1 after a talk-key release while ringing
    std::int32_t cx20707Timer = -1;               // talk-volume delay
    std::int32_t cx20707Time = 5;                 // its duration in ticks
    std::atomic<std::int32_t> recvHookOnFlag{0};  // set by the UART receive thread
    std::int32_t lastScreenState = -1;            // what the bus interface was told
    std::int32_t wantedScreenState = -1;          // what it is to be told, once the message can go out
};
CALL_ORDER_VARS* CallOrderVars();
#define sg_iKeyTalkFlag (CallOrderVars()->keyTalkFlag)
#define sg_iKeyTalkTimer (CallOrderVars()->keyTalkTimer)
#define sg_iKeyFlag (CallOrderVars()->keyFlag)
#define sg_iCx20707Timer (CallOrderVars()->cx20707Timer)
#define sg_Cx20707_Time (CallOrderVars()->cx20707Time)
#define sg_iRecvHookOnFlag (CallOrderVars()->recvHookOnFlag)

// The call timers' ids are kept in the call record and beside it, and the timer callbacks
// compare them on the timer list's thread: they change only under one lock, through these.
using CALL_TIMER_CALLBACK = int (*)(int id, void* data, int len);
// Arms a one-shot call timer (ticks of 100 ms) into *field, disarming the one kept there; the
// id, or -1.
int CallTimerArm(std::int32_t* field, int ticks, CALL_TIMER_CALLBACK callback);
// Disarms the timer kept in *field (when any) and stores -1 there.
void CallTimerKill(std::int32_t* field);
// Disarms every timer of the call: call limit, auto unlock, auto snapshot, key talk.
void KillCallTimers();
// Disarms every call timer there is, those of both protocols' calls and snapshots included.
void KillAllCallTimers();
// In a timer callback: when id is the timer kept in *field, runs then() under the lock; whether
// it was.
bool OnCurrentTimer(int id, const std::int32_t* field, const std::function<void()>& then);
// Whether the timer of that field is armed, read under the lock its callbacks re-arm it under.
bool CallTimerArmed(const std::int32_t* field);
// In a picture-check callback: when id is the timer kept in *field, tells the call window the
// code (lParam 0) and arms the call limit of ticks into the field.
void FollowPictureCheck(int id, std::int32_t* field, int windowCode, int ticks);
// Clears the call record, and the snapshot state with it when asked, for a new call.
void ClearCallRecord(bool snapshotState);
// Three automatic snapshots, 1 s, 3 s and 5 s after now. One that falls due while another
// snapshot is under way is taken once that is over.
void ArmAutoSnapshots();
// The snapshot key released in a call (ringing, answered or monitoring): the automatic snapshots
// end, and the resident's is taken now, or once the snapshot under way is over (it is never lost
// to an automatic one).
void KeySnapshot();
// The snapshot under way is over (its picture written or failed, or held still long enough): a
// snapshot the key asked for meanwhile is taken, then an automatic one that fell due.
void SnapshotOver();
// A new caller takes over the ringing call: a picture of the caller before held still ends, and
// the new caller's automatic snapshots start afresh (when `automatic`) or stop.
void NewCallerSnapshots(bool automatic);

// In a timer callback, under the timer lock (OnCurrentTimer): posts {51, code, ticket} to the
// call thread for the timer kept in *field; the send result.
int NotifyCallThrTimeout(const std::int32_t* field, int code);
// On the call thread, a PRIV_CALL_TIMEOUT message's data: false when its timer was killed or
// re-armed after it fired (the expiry is void), true otherwise and for a retry expiry.
bool TakeTimerExpiry(std::span<const std::uint8_t> data);

// Timer-list callbacks (id, copy of the argument, its length).
int Timeout_Callfn(int id, void* data, int len);
int TimeOut_KeyTalk(int id, void* data, int len);
int TimeOut_Cx20707Test(int id, void* data, int len);
int AutoUnlock_TimeOut(int id, void* data, int len);
int AutoSnap_TimeOut(int id, void* data, int len);
int SnapLock_TimeOut(int id, void* data, int len);
int VideoCheck_TimeOut(int id, void* data, int len);

// PRIV_CALL_TIMEOUT on the call thread: key-talk and talk-volume codes here, the rest below.
void DealWithCallTimeout(int code);
void DealWithTimeoutFun(int code);
// One retry step of a pending order; the give-up action once its tries are used up.
void DealWithDataReSndFun(int order);
// PRIV_CALL_BUS_CMD from the bus interface.
void DealBusIntraCmd(const CALL_MSG_S* msg);
// Tells the bus interface whether the screen is on; -1 when unchanged, else the send result.
// A state whose message could not go out is told by the next call or RepeatBusScreenState.
int NotifyBusScreenState(int on);
// Tells the bus interface the screen state it was to be told and has not been.
void RepeatBusScreenState();
// Restarts the talk-volume delay timer.
void RestartTalkVolumeTimer();
