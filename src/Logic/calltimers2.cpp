// src/Logic/calltimers2.cpp
#include "calltimers2.h"

#include <algorithm>
#include <array>

#include "callnotify.h"
#include "callorders.h"
#include "callorders2.h"
#include "callstate.h"
#include "callsteps2.h"
#include "driverinterface.h"
#include "osa.h"
#include "phone.h"
#include "resend_array.h"
#include "systemConfig.h"

namespace {

// Turns expired call timers and unanswered bus orders into actions on the Keltix call. Most timer
// callbacks check their id against a field of the shared call state and post a code, which
// DealWithTimeoutFunEx later receives. It either runs an automatic action or hands an order number
// to DealWithDataReSndFunEx. That function resends the order, and once resending is over it picks
// a give-up action from kGiveUps by order, key and call state. An order's state therefore has to
// be set for its give-up row to be found.
constexpr int kNoKey = -1;

CALL_STATE_S& cs() {
    return sg_stCallState;
}

void HangUpOrder() {
    SendOrderEx(2, {0});
}

// Give-up actions.
void CallOutUnanswered() {
    SendMsgToCallWnd(CALLWND_CALLOUT_RESULT, 1);
    HangUpOrder();
    EnterIdleEx();
}
void AnswerUnanswered() {
    StopCallMedia();
    VallornSwitchAudio(0);
    HangUpOrder();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    EnterIdleEx();
}
void MonitorStartUnanswered() {
    SendMsgToCallWnd(CALLWND_MONITOR_STATE, 1);
    HangUpOrder();
    EnterIdleEx();
}
// Sends no order: the hang-up itself is what went unanswered, so the call is closed on this side
// alone.
void HangUpUnanswered() {
    StopCallMedia();
    VallornSwitchAudio(0);
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    EnterIdleEx();
}
// The hang-up of the monitored station went unanswered: ask for the newly chosen one.
void SwitchHangUpUnanswered() {
    VallornSwitchAudio(0);
    // CALL_MONITOR_REQ is the state of the order 10 row, so if this request goes unanswered too,
    // RequestUnanswered ends the attempt.
    SetCallState(CALL_MONITOR_REQ);
    SendOrderEx(10, {1, 3});
}
void RequestUnanswered() {
    // The system state, not the call state, decides which window message reports the failure, so
    // it is read before EnterIdleEx.
    const int sys = GetSystemState();
    if (sys == SYSTEM_MONITOR_TALK)
        SendMsgToCallWnd(CALLWND_MONITOR_RESULT, 1);
    else if (sys == SYSTEM_MONITOR)
        SendMsgToCallWnd(CALLWND_MONITOR_STATE, 1);
    else
        SendMsgToCallWnd(CALLWND_CALLOUT_RESULT, 1);
    EnterIdleEx();
}
// Only reports the failure. Its row matches in any state, so a call in progress goes on.
void SosUnanswered() {
    SendMsgToCallWnd(CALLWND_SOS_RESULT, 1);
}

// A give-up row: the order (and for order 1 the operation) in the state it belongs to.
constexpr int kAnyState = -1;
struct GiveUp {
    int order;
    // An operation code for order 1 and 0 for the other orders, the same value that is passed to
    // ResendFromArrayEx.
    int key;
    int state;
    void (*action)();
};
// clang-format off
constexpr std::array kGiveUps{
    GiveUp{1,  CALL_OPER_CALL,    CALL_CALLOUT_SENT,       CallOutUnanswered},
    GiveUp{1,  CALL_OPER_ANSWER,  CALL_AUTOHOOKOFF_SENT,   AnswerUnanswered},
    GiveUp{1,  CALL_OPER_MONITOR, CALL_MONITOR_START_SENT, MonitorStartUnanswered},
    GiveUp{1,  CALL_OPER_ANSWER,  CALL_MONITOR_ACKED,      AnswerUnanswered},
    GiveUp{1,  CALL_OPER_ANSWER,  CALL_HOOKOFF_SENT,       AnswerUnanswered},
    GiveUp{2,  0,                 CALL_HANGUP_SENT,        HangUpUnanswered},
    GiveUp{2,  0,                 CALL_MONITOR_SWITCH,     SwitchHangUpUnanswered},
    GiveUp{2,  0,                 CALL_MONITOR_NEXT,       SwitchHangUpUnanswered},
    GiveUp{10, 0,                 CALL_MONITOR_REQ,        RequestUnanswered},
    GiveUp{10, 0,                 CALL_REQUESTED,          RequestUnanswered},
    GiveUp{38, 0,                 kAnyState,               SosUnanswered},
};
// clang-format on

// Orders whose retry timers post their number as the time-out code.
constexpr std::array kRetried{1, 2, 4, 5, 8, 10, 12, 14, 23, 32, 38};

// The pending operation of order 1 that the state waits for.
int StateKey() {
    // Each state occurs in just one order 1 row, so the answer is unambiguous: CALL_HOOKOFF_SENT
    // gives CALL_OPER_ANSWER.
    const int state = GetCallState();
    for (const auto& g : kGiveUps)
        if (g.order == 1 && g.state == state) return g.key;
    return kNoKey;
}

void AutoUnlock() {
    if (GetCallState() != CALL_RINGING) return;  // answered, rejected or ended meanwhile
    KillCallTimersEx();
    SendOrderEx(14, {1});  // the caller's lock
    // Keeps the unlock and the hang-up half a second apart; the call thread handles no other code
    // during this sleep.
    OSA_SleepMs(500);
    HangUpOrder();
    ModifyCallRecordAsync(3);
    StopCallMedia();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    // The order 2 row needs this state: an unanswered hang-up then ends in HangUpUnanswered.
    SetCallState(CALL_HANGUP_SENT);
}

void CallLimit() {
    // The code can arrive after the call has ended; every other state is cut off, not just ringing
    // as in AutoUnlock.
    if (GetCallState() == CALL_IDLE) return;
    KillCallTimersEx();
    StopCallMedia();
    HangUpOrder();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    SetCallState(CALL_HANGUP_SENT);
}

}  // namespace

int VideoCheck_TimeOutEx(int id, void*, int) {
    FollowPictureCheck(id, &cs().timer_id, CALLWND_MONITOR_STATE, MONITOR_VIEW_TICKS);
    return 0;
}

int AutoHookOff_TimeOutEx(int id, void*, int) {
    OnCurrentTimer(id, &cs().AutoHookOffTimer, [] {
        NotifyCallThrTimeout(&cs().AutoHookOffTimer, CALL_TIMEOUT_AUTOHOOKOFF);
        cs().AutoHookOffTimer = -1;
    });
    return 0;
}

int AutoRecord_TimeOutEx(int id, void*, int) {
    // VideoCheck_TimeOutEx checks the same timer_id, so the field can stand for just one of the
    // two timers at a time. The id stays in place here and is dropped by AutoRecord_fn.
    OnCurrentTimer(id, &cs().timer_id, [] { NotifyCallThrTimeout(&cs().timer_id, CALL_TIMEOUT_AUTORECORD); });
    return 0;
}

int CallTransfer_TimeOutEx(int id, void*, int) {
    OnCurrentTimer(id, &cs().TransferTimer, [] {
        NotifyCallThrTimeout(&cs().TransferTimer, CALL_TIMEOUT_TRANSFER);
        cs().TransferTimer = -1;
    });
    return 0;
}

int SecondCall_TimeOutEx(int id, void*, int) {
    // Posts no code: the value is cleared right here, on the timer's thread.
    OnCurrentTimer(id, &cs().SecondCallTimer, [] { cs().SecondCallValue = 0; });
    return 0;
}

void DealWithTimeoutFunEx(int code) {
    if (std::find(kRetried.begin(), kRetried.end(), code) != kRetried.end()) {
        DealWithDataReSndFunEx(code);
        return;
    }
    switch (code) {
        case CALL_TIMEOUT_AUTOUNLOCK:
            AutoUnlock();
            break;
        case CALL_TIMEOUT_AUTOSNAP:
        case CALL_TIMEOUT_SNAPLOCK:
            DealWithTimeoutFun(code);
            break;  // as in the Vallorn call
        case CALL_TIMEOUT_CALL:
            CallLimit();
            break;
        case CALL_TIMEOUT_AUTOHOOKOFF:
            AutoHookOff_fn();
            break;
        case CALL_TIMEOUT_AUTORECORD:
            AutoRecord_fn();
            break;
        case CALL_TIMEOUT_TRANSFER:
            CallTransfer_Callfn();
            break;
        default:
            break;
    }
}

void DealWithDataReSndFunEx(int order) {
    int key = 0;
    if (order == 1) {
        // Order 1 serves calling, answering and monitoring, so its number alone does not name the
        // pending entry. The expired key is tried first, then the operation the call state waits
        // for.
        key = GetExpiredKeyEx(1);
        if (key < 0) key = StateKey();
        if (key < 0) return;
    }
    if (ResendFromArrayEx(order, key) != 0) return;  // sent again, or nothing pending
    const int state = GetCallState();
    // A row counts only while the call is still in its state. Order 1 with CALL_OPER_ANSWER in
    // CALL_HOOKOFF_SENT runs AnswerUnanswered, but once the state has moved on nothing happens.
    // Orders without a row, such as 5 or 14, end silently.
    for (const auto& g : kGiveUps)
        if (g.order == order && g.key == key && (g.state == kAnyState || g.state == state)) {
            g.action();
            return;
        }
}

int AutoHookOff_fn() {
    CallTimerKill(&cs().AutoHookOffTimer);  // fired already: only forgotten
    if (GetCallState() != CALL_RINGING) return 0;
    KillCallTimersEx();
    sg_iKeyFlag = 0;
    // Selects the AnswerUnanswered row should the order 1 sent below stay unanswered.
    SetCallState(CALL_AUTOHOOKOFF_SENT);
    StopRingToneEx();
    SendOrderEx(1, {0, KELTIX_DOOR_KIND, CALL_OPER_ANSWER, KELTIX_TALK_SECONDS, CallCameraByte()});
    MicCtrlOn();
    return 0;
}

int AutoRecord_fn() {
    // Checked before timer_id is touched, because in another state the shared field may hold the
    // picture check's timer.
    if (GetCallState() != CALL_LEAVEMSG_PLAYING) return 0;
    StopRingToneEx();
    CallTimerKill(&cs().timer_id);
    SetCallState(CALL_RECORD_REQ);
    SendOrderEx(8, {0});  // forced talk off; its acknowledgement starts the recording
    return 0;
}

int CallTransfer_Callfn() {
    CallTimerKill(&cs().TransferTimer);  // fired already: only forgotten
    if (GetCallState() != CALL_RINGING) return 0;
    // Used for type 0 and for types above 1; a guard transfer (type 1) sends 0xFF instead. The
    // call state stays CALL_RINGING in each case.
    const auto a = static_cast<std::uint8_t>(GetCallTransferDeviceAddr());
    const int type = GetCallTransferDeviceType();
    if (type == 0)
        SendOrderEx(5, {0, KELTIX_INDOOR, a});
    else if (type == 1)
        SendOrderEx(5, {0, KELTIX_GUARD, 0xFF});
    else
        SendOrderEx(5, {0, 0, a});
    return 0;
}
