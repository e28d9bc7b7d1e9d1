// src/Logic/callcmd2.cpp
#include "callcmd2.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "call_neighbours.h"
#include "callnotify.h"
#include "callorders.h"
#include "callorders2.h"
#include "callstate.h"
#include "callsteps2.h"
#include "calltimers2.h"
#include "desktop_link.h"
#include "display.h"
#include "driverinterface.h"
#include "mediainterface.h"
#include "osa.h"
#include "phone.h"
#include "phonecall.h"
#include "resend_array.h"
#include "systemConfig.h"
#include "video.h"

namespace {

// Carries out the resident's commands and the call thread's private sub-orders by sending bus
// orders, changing the call state and telling the call window. Both entry points look up a handler
// in a constexpr table, one by the message's order, the other by its first data byte. Handlers
// share the call state behind cs() and check it before acting. Several only send a request and set
// a waiting state; the acknowledgement handlers in callmsg2.cpp then carry the call on.
constexpr int kLastOutdoorIndex = 9;
constexpr int kSnapshotPriority = 2;  // the snapshot sound's turn among the sounds (PLAY_PRIO_SNAPSHOT)
// Must match kFileWritten in SnapCallBack, which passes the media layer's result on in data[1].
constexpr int kSnapshotWritten = 2;
constexpr int kTalkKey = 130;
constexpr int kSnapshotKey = 134;

CALL_STATE_S& cs() {
    return sg_stCallState;
}

// Monitoring counts as a call, so an unlock given while a station is only being watched takes the
// same path as one during a talk.
bool InCall() {
    const int sys = GetSystemState();
    return sys == SYSTEM_IN_CALL || sys == SYSTEM_MONITOR || sys == SYSTEM_MONITOR_TALK;
}

bool SystemIn(std::initializer_list<int> states) {
    return std::find(states.begin(), states.end(), GetSystemState()) != states.end();
}

// The address with its bytes 1 and 2 turned to station index `s` (an outdoor station or a camera).
std::array<std::uint8_t, 3> AtStation(std::array<std::uint8_t, 3> a, int s) {
    // Indexes above 9 are cameras, numbered from 1 again: 3 gives outdoor station 3, 12 gives
    // camera 3.
    a[1] = s <= kLastOutdoorIndex ? KELTIX_OUTDOOR : KELTIX_CAMERA;
    a[2] = static_cast<std::uint8_t>(s <= kLastOutdoorIndex ? s : s - kLastOutdoorIndex);
    return a;
}

// Without a call there is no record to change, so an unlock adds one of its own, named by the
// default station in two digits: address 3 gives 03.
void DefaultStationRecord() {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d", g_strLocalInfo.DefaultOSAddr);
    AddCallRecordAsync(3, 1, 0, text.data());
}

// 1 (the caller's own lock) for a door call, else 0; a door being opened ends the automatic
// transfer and absence answer.
std::uint8_t CallersLock() {
    if (GetCallerAddrType() != KELTIX_OUTDOOR) return 0;
    CallTimerKill(&cs().TransferTimer);
    CallTimerKill(&cs().AutoHookOffTimer);
    return 1;
}

void OnUnlock(const CALL_MSG_EX_S& m) {
    const int n = m.data[0];
    const bool inCall = InCall();
    if (n == 0) {
        // CallersLock runs only during a call, because it also stops the transfer and absence
        // timers.
        SendOrderEx(14, {inCall ? CallersLock() : std::uint8_t{0}});
        if (inCall)
            ModifyCallRecordAsync(3);
        else
            DefaultStationRecord();
        return;
    }
    int lock = n - 1;
    // Command 1 means lock 0 during a call and the default station's number otherwise. Higher
    // commands count from there, so 3 means lock 2.
    if (n == 1) lock = inCall ? 0 : g_strLocalInfo.DefaultOSAddr;
    // The number goes into the high four bits and leaves the caller's-lock bit clear: lock 2 is
    // sent as 32.
    SendOrderEx(14, {static_cast<std::uint8_t>(lock * 16)});
}

// Order 12 has no lock number, so the command's data is not read. The history follows OnUnlock:
// the call's record changes, or the default station gets a new one.
void OnUnlock2(const CALL_MSG_EX_S&) {
    if (InCall()) {
        SendOrderEx(12, {CallersLock()});
        ModifyCallRecordAsync(3);
    } else {
        SendOrderEx(12, {0});
        DefaultStationRecord();
    }
}

void SendNewStyleOper(std::uint8_t oper, std::uint8_t seconds) {
    const auto& d = cs().CallData;
    // Byte 0 and bytes 4 to 8 repeat the stored call data; only bytes 1 to 3 are replaced.
    const std::array<std::uint8_t, 9> data{d[0], KELTIX_DOOR_KIND, oper, seconds, d[4], d[5], d[6], d[7],
                                           d[8]};
    uart_send_msg_ex(1, data.data(), static_cast<int>(data.size()));
}

// Order 1 also carries the monitor and call operations, so a pending answer is withdrawn by the
// pair of order 1 and CALL_OPER_ANSWER.
void SendAnswer(std::uint8_t kind) {
    SendOrderEx(1, {0, kind, CALL_OPER_ANSWER, KELTIX_TALK_SECONDS, CallCameraByte()});
}

// Answers a ringing call or takes one over from the absence mode; in other states the command does
// nothing. Both paths leave CALL_HOOKOFF_SENT, the state in which OnAnswerFailed still accepts a
// failure.
void OnHookOff(const CALL_MSG_EX_S&) {
    const int state = GetCallState();
    const bool indoor = GetCallerAddrType() == KELTIX_INDOOR;
    if (state == CALL_RINGING) {
        KillCallTimersEx();
        SetCallState(CALL_HOOKOFF_SENT);
        sg_iKeyFlag = 0;
        StopRingToneEx();
        if (cs().CallData[1] != 2) ModifyCallRecordAsync(1);
        if (cs().NewStyleCall == 1) {
            SendNewStyleOper(CALL_OPER_ANSWER_EX, KELTIX_TALK_SECONDS);
            return;
        }
        std::uint8_t kind = KELTIX_DOOR_KIND;
        // An indoor peer with our own number in byte 2 gets kind 2, another indoor peer kind 1:
        // with own number 5, peer 5 gives 2 and peer 6 gives 1.
        if (indoor) kind = cs().PeerAddr2[2] == cs().OwnAddr2[2] ? 2 : 1;
        SendAnswer(kind);
        return;
    }
    // The resident takes over an absence call.
    if (!CallStateIn({CALL_RECORDING, CALL_AUTOHOOKOFF_SENT, CALL_LEAVEMSG_PLAYING, CALL_RECORD_REQ})) return;
    CallTimerKill(&cs().timer_id);
    if (state == CALL_AUTOHOOKOFF_SENT) {
        // Has to come before SendAnswer, because both answers have the same order and operation
        // and a later removal could withdraw the new one.
        RemoveFromResendArrayEx(1, CALL_OPER_ANSWER);  // the automatic answer gives way
    } else {
        StopRingToneEx();
        // The resident gets the full talk limit, however much time the message or recording has
        // used.
        ArmCallLimitEx(TALK_LIMIT_TICKS);
        if (state == CALL_RECORDING) SendMsgToCallWnd(CALLWND_TALK_RESTART, KELTIX_TALK_SECONDS);
    }
    SetCallState(CALL_HOOKOFF_SENT);
    MicCtrlOff();
    Audio_Control(2);
    ModifyCallRecordAsync(1);
    SendAnswer(indoor ? 1 : KELTIX_DOOR_KIND);
}

void OnHangUpCmd(const CALL_MSG_EX_S&) {
    const int state = GetCallState();
    // A second hang-up is ignored while the first still waits for its acknowledgement.
    if (state == CALL_HANGUP_SENT || state == CALL_IDLE) return;
    KillCallTimersEx();
    // Tests the state read on entry: an answer still pending must not be resent after the hang-up.
    if (state == CALL_HOOKOFF_SENT) RemoveFromResendArrayEx(1, CALL_OPER_ANSWER);
    SetCallState(CALL_HANGUP_SENT);
    Set_OsdShow(0, 0, 800, 480, 0);
    Start_videoOff(0);
    StopRingToneEx();
    UnfreezeEx();
    ReleaseCallAudio(false);
    if (cs().NewStyleCall == 1)
        SendNewStyleOper(CALL_OPER_HANGUP_EX, 5);
    else
        SendOrderEx(2, {0});
}

// From idle it asks for the bus at once. From a running monitoring it first hangs up on the
// present station, and OnHangUpAck asks for the next one. During a call it only reports 2 to the
// window.
void OnMonitorEx(const CALL_MSG_EX_S& m) {
    const int s = m.data[0];
    const int sys = GetSystemState();
    const int state = GetCallState();
    if (sys == SYSTEM_IDLE || sys == SYSTEM_PRE_CALL) {
        ClearCallRecord(false);
        SetSystemState(SYSTEM_MONITOR);
        cs().OwnAddr2 = AtStation(cs().OwnAddr2, s);
        SetCallVideoShown(0);
        SetCallState(CALL_MONITOR_REQ);
        // Order 138 answers this, and OnRequestAnswer then sends the monitor operation.
        SendOrderEx(10, {1, 3});
    } else if ((sys == SYSTEM_MONITOR && state == CALL_MONITOR_VIEW) ||
               (sys == SYSTEM_MONITOR_TALK && state == CALL_MONITORING)) {
        CallTimerKill(&cs().timer_id);
        Set_OsdShow(0, 0, 800, 480, 0);
        Start_videoOff(0);
        SetCallVideoShown(0);
        ReleaseCallAudio(true);
        SendOrderEx(2, {0});  // to the station monitored so far
        SetCallState(state == CALL_MONITOR_VIEW ? CALL_MONITOR_NEXT : CALL_MONITOR_SWITCH);
        // Changed only after order 2 has gone out, or the hang-up would be sent to the new
        // station.
        cs().PeerAddr2 = AtStation(cs().PeerAddr2, s);
        cs().OwnAddr2 = AtStation(cs().OwnAddr2, s);
        ForgetCallRecord();  // the next station's record comes with its picture
    } else if (sys == SYSTEM_STATE_5 || sys == SYSTEM_IN_CALL) {
        SendMsgToCallWnd(CALLWND_MONITOR_STATE, 2);
    }
}

void OnMonitorTalk(const CALL_MSG_EX_S&) {
    const int sys = GetSystemState();
    // Talk starts only from CALL_MONITOR_VIEW, so a repeated command while the answer is pending
    // has no effect.
    if ((sys == SYSTEM_MONITOR || sys == SYSTEM_MONITOR_TALK) && GetCallState() == CALL_MONITOR_VIEW) {
        SetSystemState(SYSTEM_MONITOR_TALK);
        SetCallState(CALL_MONITOR_ACKED);
        SendAnswer(4);
    } else if (sys == SYSTEM_STATE_5 || sys == SYSTEM_IN_CALL) {
        SendMsgToCallWnd(CALLWND_MONITOR_RESULT, 2);
    }
}

// data[0] is the wanted mode. SwitchVideoFullScreen takes no target, so a request for the mode
// already shown has to stop here.
void OnFullScreen(const CALL_MSG_EX_S& m) {
    if (!InCall() ||
        !CallStateIn({CALL_MONITOR_VIEW, CALL_MONITOR_ACKED, CALL_MONITORING, CALL_RINGING, CALL_HOOKOFF_SENT,
                      CALL_RECORDING, CALL_AUTOHOOKOFF_SENT, CALL_LEAVEMSG_PLAYING, CALL_PREHOOKON}) ||
        GetVideoFullScreen() == m.data[0])
        return;
    // OnSnapshotDone may have frozen the output; it is released and given 10 ms before the size
    // changes.
    if (TI_MPI_VO_IsFrozen() != 0) {
        TI_MPI_VO_Unfreeze();
        OSA_SleepMs(10);
    }
    SwitchVideoFullScreen();
}

void OnIntercom(const CALL_MSG_EX_S& m) {
    if (!SystemIn({SYSTEM_IDLE, SYSTEM_PRE_CALL})) return;
    const std::uint8_t type = m.data[1];
    const std::uint8_t flag = m.data[2];
    ClearCallRecord(false);
    SetSystemState(SYSTEM_IN_CALL);
    // For example, type KELTIX_INDOOR, flag 1 and number 4 give the peer {1, KELTIX_INDOOR, 4} and
    // a request of kind 2.
    cs().PeerAddr2 = {static_cast<std::uint8_t>(flag & 1), type, m.data[3]};
    cs().OwnAddr2 = cs().PeerAddr2;
    SetCallVideoShown(0);
    SetCallState(CALL_REQUESTED);
    std::uint8_t k = KELTIX_DOOR_KIND;
    if (type == KELTIX_INDOOR) k = flag == 1 ? 2 : 1;
    SendOrderEx(10, {1, k});
}

// Sends the value SecondCall kept from the latest doorbell message. It stands in both tables
// because it reads nothing from its own message; order 160 frees the pending order 32.
void OnDoorbell(const CALL_MSG_EX_S&) {
    SendOrderEx(32, {static_cast<std::uint8_t>(cs().SecondCallValue), 0, 5, 2});
}

void OnCamera(const CALL_MSG_EX_S& m) {
    switch (m.data[0]) {
        case 1:
            SendSosCmdEx();
            break;
        case 2:
            SendRelayCmdEx(m.data[1]);
            break;
        case 5:
            SendForceTalkCmdEx(m.data[1]);
            break;
        case 6:
            if (StepCallCameraEx(m.data[3], m.data[2], m.data[1]) == 0)
                SendMsgToCallWnd(CALLWND_CAMERA_CHANGED, 0);
            break;
        case 8:
            QueryStationCameraNumEx(m.data[1]);
            break;
        case 11: {
            // Camera 0 is replaced by 1, as in OnRequestAnswer when a monitoring begins.
            const int c = GetMonitorCameraIdx();
            SendOrderEx(1, {0, 3, CALL_OPER_MONITOR, 15, static_cast<std::uint8_t>(c != 0 ? c : 1)});
            break;
        }
        default:
            break;
    }
}

// clang-format off
constexpr std::array kCommands{
    HandlerEx{CALL_CMD_UNLOCK, OnUnlock},         HandlerEx{CALL_CMD_HOOKOFF, OnHookOff},
    HandlerEx{CALL_CMD_HANGUP, OnHangUpCmd},      HandlerEx{CALL_CMD_MONITOR_EX, OnMonitorEx},
    HandlerEx{CALL_CMD_MONITOR, OnMonitorTalk},   HandlerEx{CALL_CMD_FULLSCREEN, OnFullScreen},
    HandlerEx{CALL_CMD_INTERCOM_EX, OnIntercom},  HandlerEx{CALL_CMD_UNLOCK2, OnUnlock2},
    HandlerEx{CALL_CMD_DOORBELL, OnDoorbell},     HandlerEx{CALL_CMD_CAMERA, OnCamera},
};
// clang-format on

// ---- private sub-orders ----

bool TalkOrMonitor() {
    // CALL_PREHOOKON counts as a running talk here, despite its name.
    return CallStateIn({CALL_PREHOOKON, CALL_MONITORING, CALL_MONITOR_VIEW});
}

void OnTimeout(const CALL_MSG_EX_S& m) {
    // An expiry that TakeTimerExpiry turns down is dropped before it can touch the call.
    if (!TakeTimerExpiry(std::span(m.data.data(), m.len))) return;
    const int code = m.data[1];
    if (code == CALL_TIMEOUT_KEYTALK) {
        sg_iKeyTalkFlag = 0;
    } else if (code == CALL_TIMEOUT_TALKVOL) {
        // Checked again at expiry, since the call may have ended or changed after the timer was
        // armed.
        if (TalkOrMonitor() && GetCallerAddrType() == KELTIX_OUTDOOR) SetCodecTalkVolume(GetTalkVolume());
    } else {
        DealWithTimeoutFunEx(code);
    }
}

// Takes the bytes packed by SnapCallBack: result in data[1], no-freeze flag in data[2]. Only a
// written snapshot without that flag gets the sound and the frozen picture; otherwise SnapshotOver
// runs at once.
void OnSnapshotDone(const CALL_MSG_EX_S& m) {
    if (m.data[1] != kSnapshotWritten || m.data[2] != 0) {
        SnapshotOver();
        return;
    }
    play_audio_once("./ring/Snapshot.wav", kSnapshotPriority, TalkOrMonitor() ? 14 : 4);
    TI_MPI_VO_Freeze();
    CallTimerArm(&s_stSnapState.freezeTimer, SNAP_FREEZE_TICKS, SnapLock_TimeOut);
}

void OnSpeakerClosed(const CALL_MSG_EX_S&) {
    if (CallStateIn({CALL_PREHOOKON, CALL_MONITORING, CALL_MONITOR_VIEW, CALL_RECORDING})) SetCodecPlayOn();
    // Channel -1 means nothing is playing, so a ring tone still sounding keeps its audio path.
    if (CallStateIn({CALL_RINGING, CALL_CALLOUT_RINGING, CALL_IDLE}) && GetPlayChannel() == -1)
        Audio_Control(13);
}

void OnVideoShown(const CALL_MSG_EX_S&) {
    // OnKey lets the snapshot key through only while this is 1.
    SetCallVideoShown(1);
    if (GetVideoFullScreen() == 1 && GetSystemState() == SYSTEM_IN_CALL) {
        HideOsdRect(0, 0, 800, 480);
        SendMsgToCallWnd(CALLWND_VIDEO_ON, 0);
        return;
    }
    if (CallStateIn({CALL_MONITOR_START_SENT, CALL_MONITOR_VIEW})) {
        CallTimerKill(&cs().timer_id);
        SendMsgToCallWnd(CALLWND_MONITOR_STATE, 0);
        // The viewing time counts from the picture's arrival, not from the request: 180 ticks, or
        // 18 seconds, with a divisor of 1.
        CallTimerArm(&cs().timer_id, MONITOR_VIEW_TICKS, Timeout_Callfn);
    } else {
        SendMsgToCallWnd(CALLWND_VIDEO_ON, 0);
    }
    HideOsdRect(6, 42, 480, 360);
}

void OnAnswerFailed(const CALL_MSG_EX_S&) {
    // A failure reported after the answer has been settled must not close the call.
    if (!CallStateIn({CALL_HOOKOFF_SENT, CALL_AUTOHOOKOFF_SENT, CALL_MONITOR_ACKED})) return;
    RemoveFromResendArrayEx(1, CALL_OPER_ANSWER);
    KillCallTimersEx();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    CallNeighbours().setSTBusy(1);
    StopCallMedia();
    VallornSwitchAudio(0);
    EnterIdleEx();
}

// Posts an ordinary user command for the opposite mode, so the state checks in OnFullScreen still
// apply.
void OnFullScreenKey(const CALL_MSG_EX_S&) {
    phone_call(0, CALL_CMD_FULLSCREEN, GetVideoFullScreen() != 0 ? 0 : 1);
}

void OnKey(const CALL_MSG_EX_S& m) {
    const bool pressed = m.data[1] == 1;
    const int key = m.data[2];
    if (key == kTalkKey) {
        // The talk key is ignored until its timeout clears sg_iKeyTalkFlag, and while an answer is
        // on its way.
        if (sg_iKeyTalkFlag == 1 || sg_iKeyFlag != 0 ||
            CallStateIn({CALL_HOOKOFF_SENT, CALL_AUTOHOOKOFF_SENT, CALL_MONITOR_ACKED}))
            return;
        // Releasing the key while ringing sets the flag, which blocks further talk keys until
        // OnHookOff or StopCallMedia clears it.
        sg_iKeyFlag = GetCallState() == CALL_RINGING && !pressed ? 1 : 0;
    } else if (key == kSnapshotKey) {
        if (GetEngineerManualSnapshotStatus() == 0 || GetCallVideoShown() != 1) return;
    } else if (key != 131 && key != 132 && key != 133 && key != 135) {
        return;
    }
    ForwardKeyToCallWnd(pressed, key);
    // Taken on release only, so one press gives one snapshot.
    if (key == kSnapshotKey && !pressed) KeySnapshot();
}

// clang-format off
constexpr std::array kPrivates{
    HandlerEx{PRIV_CALL_TIMEOUT, OnTimeout},           HandlerEx{PRIV_CALL_SNAPSHOT_DONE, OnSnapshotDone},
    HandlerEx{PRIV_CALL_SPK_CLOSED, OnSpeakerClosed},  HandlerEx{PRIV_CALL_VIDEO_SHOWN, OnVideoShown},
    HandlerEx{PRIV_CALL_ANSWER_FAILED, OnAnswerFailed}, HandlerEx{PRIV_CALL_DOORBELL, OnDoorbell},
    HandlerEx{PRIV_CALL_FULLSCREEN, OnFullScreenKey},  HandlerEx{PRIV_PHONE_KEY, OnKey},
};
// clang-format on

}  // namespace

void DealUserCallCmdEx(const CALL_MSG_EX_S* msg) {
    if (msg != nullptr) DispatchEx(kCommands, msg->order, *msg);
}

// data[0] is the sub-order, so these handlers find their arguments from data[1] on, while user
// commands start theirs at data[0].
void DoPrivateCommand(const CALL_MSG_EX_S* msg) {
    if (msg != nullptr) DispatchEx(kPrivates, msg->data[0], *msg);
}
