// src/Logic/calloper2.cpp
#include "calloper2.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "call_neighbours.h"
#include "callnotify.h"
#include "callorders.h"
#include "callorders2.h"
#include "callstate.h"
#include "callsteps2.h"
#include "calltimers2.h"
#include "cfgResource.h"
#include "display.h"
#include "driverinterface.h"
#include "mediainterface.h"
#include "osa.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "phone.h"
#include "phone_common.h"
#include "resend_array.h"
#include "systemConfig.h"

namespace {

constexpr int kRingPriority = 7;
constexpr int kSnapshotPriority = 2;
constexpr int kLeaveMsgVolume = 4;
constexpr std::uint32_t kFreeMargin = 2097152;    // 2 MiB kept free on the user volume
constexpr std::uint32_t kAbsenceSpace = 2560000;  // room a visitor's message needs
constexpr int kGateOffset = 10;                   // outdoor numbers above this are gate stations
constexpr int kTransferMax = 29;
constexpr int kTransferDefault = 5;
constexpr int kMsgPathMax = 256;

CALL_STATE_S& cs() {
    return sg_stCallState;
}

std::uint8_t Flags(const CALL_MSG_EX_S& m) {
    return m.data[0];
}

void TakeCallData(const CALL_MSG_EX_S& m) {
    cs().CallData = m.data;
}

// Any result of 0 or more from CompareAddr2 counts as a match here; only a negative one makes the
// two addresses different stations.
bool SameAddr(const std::array<std::uint8_t, 3>& a, const std::array<std::uint8_t, 3>& b) {
    return CompareAddr2(GetAddr2Value(a.data()), GetAddr2Value(b.data())) >= 0;
}

// Peer and own address differ in type or number (an indoor station not of our flat).
bool PeerOutsideFlat() {
    return cs().PeerAddr2[1] != cs().OwnAddr2[1] || cs().PeerAddr2[2] != cs().OwnAddr2[2];
}

// The acknowledgement carries the operation at index 1, where the request had it at index 2. Bit 0
// of the flags is set, the bit the answer acknowledgements here read as accepted; data[3] and
// data[4] go back unchanged.
void ShortAck(const CALL_MSG_EX_S& m, std::uint8_t oper) {
    SendOrderEx(A2_CMD_CALL_ACK, {static_cast<std::uint8_t>(m.data[0] | 1), oper, m.data[3], m.data[4]});
}

// The received data without data[1].
void EchoAck(const CALL_MSG_EX_S& m) {
    // Dropping data[1] moves the operation from index 2 to index 1, where DoA2CmdCallAckOper looks
    // for it. With len 5 the bytes d0 d1 d2 d3 d4 go out as d0 d2 d3 d4 (n = 4). With len 1 or
    // less n is 0, and neither copy nor length goes negative. Unlike ShortAck, the flags are
    // returned as received.
    std::array<std::uint8_t, 256> ack{};
    const int n = std::max(m.len - 1, 0);
    ack[0] = m.data[0];
    std::copy_n(m.data.begin() + 2, std::max(n - 1, 0), ack.begin() + 1);
    uart_send_msg_ex(A2_CMD_CALL_ACK, ack.data(), n);
}

// Ends the repeating of our own order once it is answered or pointless. A handler that compares
// frame ids must read GetResendFrameIdEx before calling this, since the entry is gone afterwards.
void FreeOperation(int oper) {
    RemoveFromResendArrayEx(1, oper);
}

// Type 1 is an indoor call with data[1] 2 and station number 0xFF, type 2 the same with another
// number, type 0 everything else. Only type 0 can lead to a history record for an indoor caller.
void SetIntercomCallTypeOf(const CALL_MSG_EX_S& m) {
    int type = 0;
    if (m.srcaddr[1] == KELTIX_INDOOR && m.data[1] == 2) type = m.srcaddr[2] == 0xFF ? 1 : 2;
    SetIntercomCallType(type);
}

// Both timers are killed first, so whatever timer_id was armed for earlier cannot fire while the
// new call is set up, and a second call within the guard period starts that period again in full.
void KeyGuard() {
    CallTimerKill(&cs().timer_id);
    CallTimerKill(&sg_iKeyTalkTimer);
    sg_iKeyTalkFlag = 1;
    CallTimerArm(&sg_iKeyTalkTimer, KEY_TALK_TICKS, TimeOut_KeyTalk);
}

void NewCallRecord() {
    ClearCallRecord(true);
    SetSystemState(SYSTEM_IN_CALL);
}

// DoCallInFunEx must run before the state becomes CALL_RINGING: it reads the state to tell a fresh
// call (CALL_IDLE) from a caller taking over a ringing one.
void Ring() {
    DoCallInFunEx();
    SetCallState(CALL_RINGING);
    ArmCallLimitEx(RING_LIMIT_TICKS);
}

// A call (operation 1 or 0x81) to us from idle, a granted request, or a ringing call.
void StartIncomingCall(const CALL_MSG_EX_S& m, bool newStyle) {
    // While already ringing, the call record and the state are left alone, so Ring still finds
    // CALL_RINGING and DoCallInFunEx takes its take-over branch instead of announcing a new call.
    if (GetCallState() != CALL_RINGING) {
        NewCallRecord();
        SetCallState(CALL_IDLE);  // a granted request's call starts as a new call
    }
    TakeCallInfoEx(Flags(m), m.data[4]);
    // This flag and the call data below must be stored before Ring, because AsksForSnapshots reads
    // both while the ring starts.
    if (newStyle) cs().NewStyleCall = 1;
    TakeAddrEx(m, true);
    TakeCallData(m);
    // A new-style call is echoed by each station that takes it. An older one is acknowledged by
    // the master station, or by any station when the caller is an outdoor or guard station or
    // data[1] is 2; otherwise a non-master station rings without answering.
    if (newStyle) {
        EchoAck(m);
    } else if (IsMasterStation() || m.srcaddr[1] == KELTIX_OUTDOOR || m.srcaddr[1] == KELTIX_GUARD ||
               m.data[1] == 2) {
        ShortAck(m, CALL_OPER_CALL);
    }
    KeyGuard();
    Ring();
}

void OnCall(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    // A repeat of the call already ringing only refreshes the frame id and data. Going on to
    // StartIncomingCall would add a second history record and restart the ring tone.
    if (m.flag7 == 1 && GetCallState() == CALL_RINGING && SameAddr(cs().PeerAddr2, m.srcaddr)) {
        cs().FrameId = m.frameid;  // the caller repeats its call
        TakeCallData(m);
        if (IsMasterStation()) ShortAck(m, CALL_OPER_CALL);
        return;
    }
    if (CallStateIn({CALL_IDLE, CALL_REQUESTED, CALL_RINGING})) {
        SetIntercomCallTypeOf(m);
        StartIncomingCall(m, false);
        return;
    }
    if (!CallStateIn({CALL_MONITORING, CALL_MONITOR_ACKED})) return;  // busy: the caller gives up
    // A call ends the talk with a monitored station.
    SetIntercomCallTypeOf(m);
    cs().FrameId = m.frameid;
    cs().PeerAddr2 = m.srcaddr;
    TakeCallData(m);
    if (IsMasterStation()) ShortAck(m, CALL_OPER_CALL);
    CallTimerKill(&cs().timer_id);
    SetSystemState(SYSTEM_IN_CALL);
    // In CALL_MONITOR_ACKED our answer order is still waiting for its acknowledgement; it must not
    // be repeated into the new call.
    if (GetCallState() == CALL_MONITOR_ACKED) FreeOperation(CALL_OPER_ANSWER);
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    if (HasCallPicture()) {
        Set_OsdShow(0, 0, 800, 480, 0);
        Start_videoOff(0);
    }
    // The window was just told to close, so the state goes to idle to make Ring run the full
    // announcement, which opens a window for the new caller.
    SetCallState(CALL_IDLE);
    Ring();
}

void OnCalledAnswered(const CALL_MSG_EX_S& m) {
    // Changes the action 5 written by OnCallOutRinging to 1. Calls within the flat got no record
    // there, and without a record this changes nothing.
    if (m.data[1] != 2) ModifyCallRecordAsync(1);
    StopRingToneEx();
    cs().FrameId = m.frameid;
    SendOrderEx(A2_CMD_CALL_ACK, {static_cast<std::uint8_t>(m.data[0] | 1), CALL_OPER_ANSWER, m.data[3], 0});
    SetCallState(CALL_PREHOOKON);
    VallornSwitchAudio(1);
    OSA_SleepMs(200);
    if (GetPlayAudioPriority() == kSnapshotPriority) SetAudioVolume(14);
    SendMsgToCallWnd(CALLWND_CALLOUT_ANSWERED, 0);
    Audio_Control(2);
    SetCodecPlayOn();
    ArmCallLimitEx(TALK_LIMIT_TICKS);
}

// Another station of the flat took the call.
void TakenInFlat() {
    // In CALL_AUTOHOOKOFF_SENT our absence answer is still pending; it is withdrawn so that it is
    // not repeated after the other station took the call. The busy mark set below is cleared again
    // by DoCallInFunEx at the next ring.
    if (GetCallState() == CALL_AUTOHOOKOFF_SENT) FreeOperation(CALL_OPER_ANSWER);
    KillCallTimersEx();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    CallNeighbours().setSTBusy(1);
    StopCallMedia();
    EnterIdleEx();
}

void OnAnswer(const CALL_MSG_EX_S& m) {
    // The direction decides the meaning: an answer to us while we call out comes from the called
    // station, while one sent under our own address during ringing means another station of the
    // flat was quicker.
    if (ToUsEx(m) && GetCallState() == CALL_CALLOUT_RINGING)
        OnCalledAnswered(m);
    else if (FromUsEx(m) && CallStateIn({CALL_RINGING, CALL_AUTOHOOKOFF_SENT}))
        TakenInFlat();
}

void OnCamera(const CALL_MSG_EX_S& m) {
    if (FromUsEx(m) && GetCallState() != CALL_IDLE) TakenInFlat();
}

void OnInfo(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    TakeAddrEx(m, true);
    TakeCallData(m);
    EchoAck(m);
}

void OnCallEx(const CALL_MSG_EX_S& m) {
    if (ToUsEx(m) && CallStateIn({CALL_IDLE, CALL_REQUESTED, CALL_RINGING})) StartIncomingCall(m, true);
}

void OnHangUpEx(const CALL_MSG_EX_S& m) {
    // Hang-ups in either direction count. The echo goes out even when idle, so a peer that repeats
    // its hang-up still gets its acknowledgement; only the teardown depends on the state.
    if (!ToUsEx(m) && !FromUsEx(m)) return;
    TakeAddrEx(m, true);
    TakeCallData(m);
    EchoAck(m);
    if (GetCallState() != CALL_IDLE) TeardownEx(false);
}

void OnAnswerEx(const CALL_MSG_EX_S& m) {
    if (FromUsEx(m) && GetCallState() != CALL_IDLE) TeardownEx(true);
}

void OnTalkEx(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    TakeAddrEx(m, true);
    TakeCallData(m);
    cs().NewStyleCall = 0;
    EchoAck(m);
    // The window's countdown and the talk limit are restarted together, so what the user sees
    // matches when the call is cut off.
    SendMsgToCallWnd(CALLWND_TALK_RESTART, KELTIX_TALK_SECONDS);
    ArmCallLimitEx(TALK_LIMIT_TICKS);
    // Bit 4 is cleared only in the stored copy; the echo above was built from the message and
    // still carries it.
    cs().CallData[0] &= static_cast<std::uint8_t>(~0x10);
}

constexpr std::array kOpers{
    HandlerEx{CALL_OPER_INFO, OnInfo},          HandlerEx{CALL_OPER_CALL, OnCall},
    HandlerEx{CALL_OPER_ANSWER, OnAnswer},      HandlerEx{CALL_OPER_CAMERA, OnCamera},
    HandlerEx{CALL_OPER_CALL_EX, OnCallEx},     HandlerEx{CALL_OPER_HANGUP_EX, OnHangUpEx},
    HandlerEx{CALL_OPER_ANSWER_EX, OnAnswerEx}, HandlerEx{CALL_OPER_TALK_EX, OnTalkEx},
};

// ---- acknowledgements (129) ----

void NotifyRefusedBySystemState() {
    // The system state picks the window code that carries the refusal (value 2), so this has to
    // run before the call is reset to idle, as OnCallAck does.
    switch (GetSystemState()) {
        case SYSTEM_MONITOR_TALK:
            SendMsgToCallWnd(CALLWND_MONITOR_RESULT, 2);
            break;
        case SYSTEM_MONITOR:
            SendMsgToCallWnd(CALLWND_MONITOR_STATE, 2);
            break;
        case SYSTEM_IN_CALL:
            SendMsgToCallWnd(CALLWND_CALLOUT_RESULT, 2);
            break;
        default:
            SendMsgToCallWnd(CALLWND_CLOSE, 0);
            break;
    }
}

// Another station of the flat accepted a call to the flat: it rings here too.
void RingWithFlat(const CALL_MSG_EX_S& m) {
    // A monitor request that has no picture yet gives way to the call: its pending order is
    // dropped, the window is told it was refused, and the state becomes idle. Monitoring that has
    // got further keeps its state and leaves at the idle check below.
    if (GetSystemState() == SYSTEM_MONITOR) {
        if (CallStateIn({CALL_MONITOR_REQ, CALL_REQUESTED})) {
            RemoveFromResendArrayEx(10, 0);
            SendMsgToCallWnd(CALLWND_MONITOR_STATE, 2);
            SetCallState(CALL_IDLE);
        } else if (GetCallState() == CALL_MONITOR_START_SENT) {
            FreeOperation(CALL_OPER_MONITOR);
            SendMsgToCallWnd(CALLWND_MONITOR_STATE, 2);
            SetCallState(CALL_IDLE);
        }
    }
    if (GetCallState() != CALL_IDLE) return;
    NewCallRecord();
    // The acknowledgement travels from the flat's station to the caller, so its source is our
    // address and its destination is the peer, the reverse of a call order.
    cs().OwnAddr2 = m.srcaddr;
    cs().PeerAddr2 = m.dstaddr;
    TakeCallData(m);
    Ring();
}

void OnCallOutRinging(const CALL_MSG_EX_S& m) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%03d", m.srcaddr[2]);
    // The number is written with three digits, 7 as "007". A guard station is recorded as kind 2
    // and an indoor station outside the flat as kind 3; calls inside the flat leave no record.
    if (m.srcaddr[1] == KELTIX_GUARD)
        AddTaggedCallRecordAsync(NewCallRecordTag(), 5, 1, 2, text.data());
    else if (GetIntercomCallType() == 0 && PeerOutsideFlat())
        AddTaggedCallRecordAsync(NewCallRecordTag(), 5, 1, 3, text.data());
    FreeOperation(CALL_OPER_CALL);
    SendMsgToCallWnd(CALLWND_CALLOUT_RESULT, 0);
    SetCallState(CALL_CALLOUT_RINGING);
    ArmCallLimitEx(RING_LIMIT_TICKS);
}

void OnCallAck(const CALL_MSG_EX_S& m) {
    const bool toUs = ToUsEx(m);
    const bool fromUs = FromUsEx(m);
    // An acknowledgement that neither comes from nor goes to our address shows the line in use by
    // others: whatever this station was doing is ended, and an idle station ignores it.
    if (!toUs && !fromUs) {
        if (GetCallState() == CALL_IDLE) return;
        KillCallTimersEx();
        NotifyRefusedBySystemState();
        StopCallMedia();
        VallornSwitchAudio(0);
        EnterIdleEx();
    } else if (fromUs && !toUs) {
        if (s_bRecvNewCall != 0) RingWithFlat(m);
    } else if (toUs && GetCallState() == CALL_CALLOUT_SENT) {
        OnCallOutRinging(m);
    }
}

void OnMonitorAck(const CALL_MSG_EX_S& m) {
    // The frame id must match the order still waiting, so a late acknowledgement of an earlier
    // monitor request cannot start a view. The order is released even if the state has moved on
    // meanwhile.
    if (!ToUsEx(m) || m.frameid != GetResendFrameIdEx(1, CALL_OPER_MONITOR)) return;
    FreeOperation(CALL_OPER_MONITOR);
    TakeCallInfoEx(m.data[0], m.data[3]);
    if (GetCallState() != CALL_MONITOR_START_SENT) return;
    SetCallState(CALL_MONITOR_VIEW);
    const bool picture = HasCallPicture();
    const bool door = GetCallerAddrType() == KELTIX_OUTDOOR;
    if (picture) VallornSwitchVideo(1);
    if (door) VallornSwitchAudio(1);
    // With a picture, VideoCheck_TimeOutEx follows up after VIDEO_CHECK_TICKS; without one there
    // is nothing to check, so the window gets result 3 and the viewing limit starts at once.
    if (picture) {
        ShowCallVideoEx(false);
        CallTimerArm(&cs().timer_id, VIDEO_CHECK_TICKS, VideoCheck_TimeOutEx);
    } else {
        SendMsgToCallWnd(CALLWND_MONITOR_STATE, 3);
        ArmCallLimitEx(MONITOR_VIEW_TICKS);
        OSA_SleepMs(250);
    }
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02d", cs().PeerAddr2[2]);
    AddTaggedCallRecordAsync(NewCallRecordTag(), 7, 1, GetCallerAddrType() == KELTIX_CAMERA ? 6 : 0,
                             text.data());
    if (door) {
        Audio_Control(2);
        SetCodecPlayOn();
    }
    MicCtrlOn();
    RestartTalkVolumeTimer();
}

void PlayLeaveMessage(const CALL_MSG_EX_S& m);

void OnAnswerAck(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    const bool accepted = (m.data[0] & 1) != 0;
    switch (GetCallState()) {
        case CALL_HOOKOFF_SENT: {
            // Read before FreeOperation removes the entry it compares with. Here a foreign frame
            // id drops the call just as a refusal does, whereas in CALL_MONITOR_ACKED it is
            // ignored and our order stays pending.
            const bool ours = m.frameid == GetResendFrameIdEx(1, CALL_OPER_ANSWER);
            FreeOperation(CALL_OPER_ANSWER);
            if (accepted && ours)
                StartTalkEx();
            else
                DropCallEx();
            break;
        }
        case CALL_RINGING:
            DropCallEx();
            break;  // the answer of another station was accepted
        case CALL_MONITOR_ACKED:
            if (m.frameid != GetResendFrameIdEx(1, CALL_OPER_ANSWER)) return;
            FreeOperation(CALL_OPER_ANSWER);
            if (!accepted) {
                // A refused talk request only informs the window: the state and the running limit
                // are not touched here.
                SendMsgToCallWnd(CALLWND_MONITOR_RESULT, 2);
                return;
            }
            StartTalkAudioEx();
            SendMsgToCallWnd(CALLWND_MONITOR_RESULT, HasCallPicture() ? 0 : 3);
            if (CallNeighbours().getSTMicStatus() == 1)
                MicCtrlOn();
            else
                MicCtrlOff();
            SetCallState(CALL_MONITORING);
            RestartTalkVolumeTimer();
            ArmCallLimitEx(TALK_LIMIT_TICKS);
            break;
        case CALL_AUTOHOOKOFF_SENT:
            PlayLeaveMessage(m);
            break;
        default:
            break;
    }
}

// Whole seconds of a message (rounded up); an unreadable file counts as one.
int MessageSeconds(const char* path) {
    // 2300 ms gives 2 + 1 = 3 seconds, 2000 ms gives 2, and a result of -1 gives 0 + 1 = 1.
    // Exactly 0 ms stays 0, which PlayLeaveMessage treats as nothing to play.
    const int ms = CheckFilePlayTime(path);
    return ms / 1000 + (ms % 1000 != 0 ? 1 : 0);
}

// The absence answer was accepted: the absence message plays, then the visitor's recording.
void PlayLeaveMessage(const CALL_MSG_EX_S& m) {
    if (m.frameid != GetResendFrameIdEx(1, CALL_OPER_ANSWER)) return;  // not our answer's
    FreeOperation(CALL_OPER_ANSWER);
    CallTimerKill(&cs().timer_id);
    if ((m.data[0] & 1) == 0) {
        DropCallEx();
        return;
    }
    SetCallState(CALL_LEAVEMSG_PLAYING);
    std::array<char, kMsgPathMax + 1> path{};
    std::strcpy(path.data(), "./ring/Echo.wav");
    OSA_SleepMs(500);
    if (const char* chosen = CallNeighbours().vmGetForOutdoorPath(); chosen != nullptr) {
        // The buffer is one byte longer than the copy limit and zeroed first, so a path of 256
        // characters or more is cut but still terminated.
        path = {};
        std::strncpy(path.data(), chosen, kMsgPathMax);
    }
    int s = MessageSeconds(path.data());
    SendOrderEx(8, {1});  // forced talk on
    OSA_SleepMs(100);
    SendMsgToCallWnd(CALLWND_LEAVEMSG_PLAY, 0);
    MicCtrlOn();
    if (s == 0) {
        s = 1;
    } else {
        // A negative channel means playback did not start; RingChannel then keeps its value, and
        // the timing below goes on as if the message had played.
        const int channel = play_audio_once(path.data(), kRingPriority, kLeaveMsgVolume);
        if (channel >= 0) cs().RingChannel = channel;
    }
    RestartTalkVolumeTimer();
    // Ten ticks make a second, and the message's time comes out of the talk limit: an 8 second
    // message arms the timer with 80 ticks and leaves TALK_LIMIT_TICKS - 80 for the recording.
    cs().RecordLeft = TALK_LIMIT_TICKS - s * 10;
    CallTimerArm(&cs().timer_id, s * 10, AutoRecord_TimeOutEx);
    VallornSwitchAudio(1);
    if (GetPlayAudioPriority() == kSnapshotPriority) SetAudioVolume(14);
    SetCodecPlayOn();
    OSA_SleepMs(100);
    Audio_Control(5);
}

void OnCameraAck(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    FreeOperation(CALL_OPER_CAMERA);
    if (CallStateIn({CALL_MONITOR_START_SENT, CALL_MONITOR_VIEW})) ArmCallLimitEx(MONITOR_VIEW_TICKS);
}

void OnHangUpExAck(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    FreeOperation(CALL_OPER_HANGUP_EX);
    // Only a hang-up this station started is completed here; in another state the acknowledgement
    // merely stops the repeats.
    if (GetCallState() != CALL_HANGUP_SENT) return;
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    VideoIn_Close();
    VallornSwitchAudio(0);
    VallornSwitchVideo(0);
    EnterIdleEx();
}

void OnAnswerExAck(const CALL_MSG_EX_S& m) {
    // Unlike the older answer in OnAnswerAck, a foreign frame id neither ends the call nor
    // releases our order, which keeps waiting for its own acknowledgement.
    if (!ToUsEx(m) || GetCallState() != CALL_HOOKOFF_SENT ||
        m.frameid != GetResendFrameIdEx(1, CALL_OPER_ANSWER_EX))
        return;
    FreeOperation(CALL_OPER_ANSWER_EX);
    if ((m.data[0] & 1) != 0)
        StartTalkEx();
    else
        DropCallEx();
}

constexpr std::array kAcks{
    HandlerEx{CALL_OPER_CALL, OnCallAck},          HandlerEx{CALL_OPER_MONITOR, OnMonitorAck},
    HandlerEx{CALL_OPER_ANSWER, OnAnswerAck},      HandlerEx{CALL_OPER_CAMERA, OnCameraAck},
    HandlerEx{CALL_OPER_HANGUP_EX, OnHangUpExAck}, HandlerEx{CALL_OPER_ANSWER_EX, OnAnswerExAck},
};

// ---- ring start ----

// The record of the caller the ring is for, which becomes the call's record (a station of the
// flat, or a caller the history has no kind for, gets none).
void AddIncomingRecord() {
    const int type = GetCallerAddrType();
    const int number = GetCallerAddrNum();
    std::array<char, 16> text{};
    int kind = -1;
    // Outdoor numbers up to 10 are stored as they are (10 gives kind 0, "10"); higher ones are
    // gate stations counted from 1 again (12 gives kind 1, "02").
    if (type == KELTIX_OUTDOOR && number <= kGateOffset) {
        kind = 0;
        std::snprintf(text.data(), text.size(), "%02d", number);
    } else if (type == KELTIX_OUTDOOR) {
        kind = 1;
        std::snprintf(text.data(), text.size(), "%02d", number - kGateOffset);
    } else if (type == KELTIX_INDOOR) {
        if (GetIntercomCallType() == 0 && PeerOutsideFlat()) kind = 3;
        std::snprintf(text.data(), text.size(), "%03d", number);
    } else if (type == KELTIX_GUARD || type == KELTIX_CAMERA) {
        kind = type == KELTIX_GUARD ? 2 : 6;
        std::snprintf(text.data(), text.size(), "%02d", number);
    }
    if (kind >= 0)
        AddTaggedCallRecordAsync(NewCallRecordTag(), 5, 0, kind, text.data());
    else
        ForgetCallRecord();
}

std::uint32_t UsableUserSpace() {
    std::uint32_t total = 0, used = 0, free = 0;
    // A failed query counts as no space, which turns the absence answer off. The comparison before
    // the subtraction keeps the unsigned result from wrapping: 5000000 free bytes give 2902848,
    // enough for a message, while 2000000 give 0.
    if (OSA_GetDiskInfo(OSA_GetUserDir(), &total, &used, &free) != 1) free = 0;  // 1 on success
    return free > kFreeMargin ? free - kFreeMargin : 0;
}

// Auto-unlock or automatic snapshots, then absence answer or call transfer.
// The chosen absence message's recording is there to play (the stock message when none is
// chosen): without it the visitor would hear nothing while the station records them, so the
// call rings as it would without absence mode.
bool AbsenceMessageIsThere() {
    const char* chosen = CallNeighbours().vmGetForOutdoorPath();
    if (chosen == nullptr || OSA_FileIsExist(chosen) != 0) return true;
    std::printf("absence message %s is gone: the call rings without the absence answer\n", chosen);
    return false;
}

// A call that asks for its snapshots (bit 6 of its data, or the newer range) gets them whatever
// the settings; with the auto-unlock on, a plain call opens the door instead.
bool AsksForSnapshots() {
    return (cs().CallData[0] & 0x40) != 0 || cs().NewStyleCall == 1;
}
bool AutoSnapshots() {
    if (GetCallerAddrType() != KELTIX_OUTDOOR || !HasCallPicture()) return false;
    return AsksForSnapshots() || (CallNeighbours().isAutoUnlockActive() == 0 && GetAutosnapStatus() != 0);
}

void ArmAutomaticFunctions() {
    if (GetCallerAddrType() != KELTIX_OUTDOOR) return;
    if (AutoSnapshots()) ArmAutoSnapshots();
    // A call that asks for its snapshots gets nothing more: no auto-unlock, absence answer or
    // transfer.
    if (AsksForSnapshots()) return;
    if (CallNeighbours().isAutoUnlockActive() != 0 && IsMasterStation())
        CallTimerArm(&cs().AutoUnlockTimer, AUTO_UNLOCK_TICKS, AutoUnlock_TimeOut);
    if (!IsMasterStation()) return;
    // The absence answer comes first; transfer is the fallback when absence is off, space is short
    // or the message file is gone. Its delay in seconds is limited, so 45 becomes 29 (290 ticks),
    // and 0 or less becomes 5 (50 ticks).
    if (GetAbsenceStatus() == 0 || UsableUserSpace() <= kAbsenceSpace || !AbsenceMessageIsThere()) {
        if (GetCallTransferStatus() == 0) return;
        int t = GetCallTransferTimer();
        if (t > kTransferMax) t = kTransferMax;
        if (t <= 0) t = kTransferDefault;
        CallTimerArm(&cs().TransferTimer, t * 10, CallTransfer_TimeOutEx);
    } else {
        CallTimerArm(&cs().AutoHookOffTimer, AUTO_HOOKOFF_TICKS, AutoHookOff_TimeOutEx);
    }
}

unsigned RingKind() {
    const int type = GetCallerAddrType();
    // Only the default outdoor station gets the building tone; other outdoor stations, gates
    // included, get the perimeter tone. Types not named here, such as cameras, fall back to the
    // building tone.
    if (type == KELTIX_OUTDOOR)
        return GetCallerAddrNum() == g_strLocalInfo.DefaultOSAddr ? RING_KIND_BUILD : RING_KIND_PERIMETER;
    if (type == KELTIX_INDOOR || type == KELTIX_GUARD) return RING_KIND_MANAGER;
    return RING_KIND_BUILD;
}

void PlayRingTone() {
    PlayCallRingTone(RingKind());
}

}  // namespace

void DoA2CmdCallOper(const CALL_MSG_EX_S* msg) {
    if (msg != nullptr) DispatchEx(kOpers, msg->data[2], *msg);
}

void DoA2CmdCallAckOper(const CALL_MSG_EX_S* msg) {
    if (msg != nullptr) DispatchEx(kAcks, msg->data[1], *msg);
}

void DoCallInFunEx() {
    if (GetCallState() == CALL_IDLE) {
        OSA_SleepMs(120);
        SetCodecPlayOff();
        const bool picture = HasCallPicture();
        AnnounceIncomingCall(picture, GetCallerAddrNum());
        // The record comes before ArmAutomaticFunctions, so that automatic snapshots have this
        // caller's record to go to.
        AddIncomingRecord();
        if (picture) ShowCallVideoEx(GetAutoFullscreenStatus() != 0);
        Audio_Control(0);
        Audio_Control(12);
        Audio_Control(1);
        ArmAutomaticFunctions();
    } else {
        // A take-over keeps the open window and only gives it the new number. The old tone is
        // stopped first because the new caller's kind may need another one, started at the end.
        StopRingToneEx();
        SendMsgToCallWnd(CALLWND_NEW_CALLER, GetCallerAddrNum());
        AddIncomingRecord();  // the caller before keeps the record of its own call
        // Runs after the new record exists and judges by the new caller's stored data.
        // ArmAutomaticFunctions is not called on a take-over, so this branch arms no unlock,
        // absence or transfer timer itself.
        NewCallerSnapshots(AutoSnapshots());
    }
    CallNeighbours().setSTBusy(0);
    PlayRingTone();
}
