// src/Logic/callmsg2.cpp — the Keltix call state machine: the dispatcher and every bus order
// but the call operations (calloper2), one message at a time on the call thread.
#include "callmsg2.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "call_neighbours.h"
#include "callcmd2.h"
#include "callnotify.h"
#include "calloper2.h"
#include "callorders.h"
#include "callorders2.h"
#include "callstate.h"
#include "callsteps2.h"
#include "calltimers2.h"
#include "cameranum.h"
#include "cfgResource.h"
#include "desktop_link.h"
#include "driverinterface.h"
#include "mediainterface.h"
#include "osa.h"
#include "phone.h"
#include "phone_common.h"
#include "resend_array.h"
#include "systemConfig.h"

namespace {

// Routes private sub-orders and user commands to callcmd2.cpp, order 1 and its acknowledgement to
// the call-operation handlers, and other orders through a table. An acknowledgement first frees
// the request kept for resending, then moves the call on according to its state. A granted order
// 10 thus leads to order 1, and an acknowledged order 2 ends the call or asks for the next
// station. The handlers share sg_stCallState and the resend array with the user commands, so a
// state set there decides what a reply does here.
constexpr int kDoorbellPriority = 6;
// A command code for the desktop, not a number of cameras; OnVideoAnswer sends it with a station
// index.
constexpr int kDesktopCameraCount = 22;
// Has to equal the constant in callcmd2.cpp, where AtStation splits the same index that
// OnVideoAnswer builds.
constexpr int kLastOutdoorIndex = 9;
constexpr std::uint8_t kRequestAnswer = 139;
constexpr std::uint8_t kVideoAnswer = 163;
constexpr std::uint8_t kCameraCountQuery = 4;

CALL_STATE_S& cs() {
    return sg_stCallState;
}

// Replies 139 and 163 go back to the sender with its frame id and are never resent.
void Reply(const CALL_MSG_EX_S& m, std::uint8_t order, std::initializer_list<std::uint8_t> data) {
    CALL_MSG_EX_S r{};
    r.flag6 = 1;
    r.order = order;
    r.srcaddr = m.dstaddr;
    r.dstaddr = m.srcaddr;
    r.frameid = m.frameid;
    r.len = static_cast<std::uint8_t>(data.size());
    // Callers pass two or three bytes; a longer list must still fit r.data.
    std::copy(data.begin(), data.end(), r.data.begin());
    SendMsgToUartThr(&r);
}

// The pending order each state waits for when the peer hangs up: order, operation.
struct Pending {
    int state;
    int order;
    // The operation for order 1, which carries several; 0 for the other orders.
    int key;
};
// Three states wait for order 2, a plain hang-up and the two station switches; OnHangUpAck tells
// them apart.
constexpr std::array kPendingOfState{
    Pending{CALL_MONITOR_ACKED, 1, CALL_OPER_ANSWER},
    Pending{CALL_MONITOR_START_SENT, 1, CALL_OPER_MONITOR},
    Pending{CALL_MONITOR_REQ, 10, 0},
    Pending{CALL_HANGUP_SENT, 2, 0},
    Pending{CALL_MONITOR_SWITCH, 2, 0},
    Pending{CALL_MONITOR_NEXT, 2, 0},
    Pending{CALL_HOOKOFF_SENT, 1, CALL_OPER_ANSWER},
    Pending{CALL_AUTOHOOKOFF_SENT, 1, CALL_OPER_ANSWER},
};

void OnHangUp(const CALL_MSG_EX_S& m) {
    const bool broadcast = IsBroadcastEx(m.srcaddr.data()) || IsBroadcastEx(m.dstaddr.data());
    if (!ToUsEx(m) && !broadcast) return;
    sg_iRecvHookOnFlag = 0;
    const bool final = IsFinalHangUp(m.data[0]);
    // Our own outgoing request survives a broadcast or final hang-up; only an ordinary one
    // addressed to us ends it.
    if (GetCallState() == CALL_REQUESTED && (broadcast || final)) return;
    // Comes before the acknowledgement, which goes to the addresses held in the call state.
    TakeAddrEx(m, true);
    if (!final) SendOrderEx(130, {0});
    const int state = GetCallState();
    // The peer is gone, so an order still waiting for it must not be resent.
    for (const auto& p : kPendingOfState)
        if (p.state == state) RemoveFromResendArrayEx(p.order, p.key);
    if (state != CALL_IDLE) TeardownEx(true);
}

void CancelOurRequest(int code) {
    // Withdrawn before going idle, or the request would be repeated for a call already given up.
    RemoveFromResendArrayEx(10, 0);
    SendMsgToCallWnd(code, 2);
    EnterIdleEx();
}

// Another indoor station asks for a call (intercom) or the bus.
void OnCallRequest(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    const int state = GetCallState();
    const int sys = GetSystemState();
    const bool other = m.frameid != cs().FrameId;
    // Two requests have crossed on the bus: ours gives way, and the other station gets no reply
    // from here.
    if (state == CALL_MONITOR_REQ && other && sys == SYSTEM_MONITOR) {
        CancelOurRequest(CALLWND_MONITOR_STATE);
        return;
    }
    if (state == CALL_REQUESTED && other && sys == SYSTEM_IN_CALL) {
        CancelOurRequest(CALLWND_CALLOUT_RESULT);
        return;
    }
    const bool intercom = m.data[1] == 1;
    if (!IsMasterStation() && m.srcaddr[1] == KELTIX_INDOOR && intercom) return;  // the master answers
    if (!other && state == CALL_REQUESTED) return;
    const bool allowed = IsCallerAllowedEx(GetAddr2Value(m.srcaddr.data())) != 0;
    const auto asked = static_cast<std::uint8_t>(m.data[0] & 1);
    std::uint8_t grant = 0;
    // A caller refused here still gets a reply, with grant 0.
    if (allowed || !intercom) {
        s_bRecvNewCall = 1;
        const bool free = state == CALL_IDLE || state == CALL_REQUESTED;
        if (!FromUsEx(m)) {
            // An allowed caller is granted the bus even during a call, others only when we are
            // free. With bit 0 set in a talk, an allowed caller gets 1 and another gets 0.
            grant = free || allowed ? asked : 0;
            // A call in progress keeps its state even when the request is granted.
            if (free) SetCallState(CALL_REQUESTED);
        } else {
            grant = free ? asked : 0;
        }
    }
    Reply(m, kRequestAnswer, {grant, m.data[1]});
}

void OnMuteState(const CALL_MSG_EX_S& m) {
    // This code lies in the range SendMsgToCallWnd gives to the desktop, even while a phone window
    // is open.
    if (ToUsEx(m)) SendMsgToCallWnd(CALLWND_MUTE_STATE, m.data[0]);
}

void OnSafetyBroadcast(const CALL_MSG_EX_S& m) {
    SaveUnlockSafetyKey(m.data.data(), m.len);
}

void OnVideoControl(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    // The reply goes out before the slower video work, with bit 0 set: 4 is answered with 5.
    // Values of data[1] other than 0 and 1 get the reply and nothing more.
    Reply(m, kVideoAnswer, {static_cast<std::uint8_t>(m.data[0] | 1), m.data[1], m.data[2]});
    if (m.data[1] == 1) {
        VideoIn_Open();
        VallornSwitchVideo(1);
        // The picture counts as shown only when PRIV_CALL_VIDEO_SHOWN arrives.
        SetCallVideoShown(0);
        ShowCallVideoEx(false);
    } else if (m.data[1] == 0) {
        VallornSwitchVideo(0);
        Start_videoOff(1);
        VideoIn_Close();
        SetCallVideoShown(0);
    }
}

void OnDoorStatus(const CALL_MSG_EX_S& m) {
    if (m.data[1] == 1 && GetDoorStatusCheckStatus() != 0) SetDoorStatusEx(&m);
}

void OnHangUpAck(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    RemoveFromResendArrayEx(2, 0);
    switch (GetCallState()) {
        case CALL_PREHOOKON:
        case CALL_HOOKOFF_SENT:
            StopCallMedia();  // the talk was still on
            [[fallthrough]];
        // OnHangUpCmd stopped picture and sound before entering this state, so only the window,
        // the video input and the switches are left.
        case CALL_HANGUP_SENT:
            SendMsgToCallWnd(CALLWND_CLOSE, 0);
            VideoIn_Close();
            VallornSwitchAudio(0);
            VallornSwitchVideo(0);
            EnterIdleEx();
            break;
        case CALL_RINGING:
            TeardownEx(false);
            break;
        case CALL_MONITOR_SWITCH:
        case CALL_MONITOR_NEXT:
            VallornSwitchAudio(0);
            // OnMonitorEx has already stored the next station's addresses, so the bus can be
            // requested for it now. A monitoring with talk falls back to one without.
            SetCallState(CALL_MONITOR_REQ);
            SetSystemState(SYSTEM_MONITOR);
            SendOrderEx(10, {1, 3});
            break;
        default:
            break;
    }
}

// The argument is the order being acknowledged, 128 below the acknowledgement: 151 frees order 23.
template <int Order>
void FreeOnAck(const CALL_MSG_EX_S& m) {
    if (ToUsEx(m)) RemoveFromResendArrayEx(Order, 0);
}

void OnForcedTalkAck(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    RemoveFromResendArrayEx(8, 0);
    // In other states, for example after the resident has taken over, the acknowledgement only
    // frees the order.
    if (GetCallState() != CALL_RECORD_REQ) return;
    Audio_Control(2);
    SetCodecPlayOn();
    MicCtrlOn();
    uart_send_msg_ex(4, nullptr, 0);
    // Holds up the call thread for a second, so no other message is handled before the state is
    // CALL_RECORDING.
    OSA_SleepMs(1000);
    SendMsgToCallWnd(CALLWND_LEAVEMSG_RECORD, KELTIX_TALK_SECONDS);
    SetCallState(CALL_RECORDING);
    ArmCallLimitEx(TALK_LIMIT_TICKS);
}

void OnRequestAnswer(const CALL_MSG_EX_S& m) {
    const bool granted = (m.data[0] & 1) != 0;
    if (!ToUsEx(m)) {
        // An answer sent in our name to another station is only noted, as OnCallRequest does when
        // it grants one.
        if (FromUsEx(m) && granted) s_bRecvNewCall = 1;
        return;
    }
    // A late answer to an earlier request must not start the present one.
    if (m.frameid != GetResendFrameIdEx(10, 0)) return;
    RemoveFromResendArrayEx(10, 0);
    const int state = GetCallState();
    if (state != CALL_MONITOR_REQ && state != CALL_REQUESTED) return;
    const bool monitor = state == CALL_MONITOR_REQ;
    if (!granted) {
        SendMsgToCallWnd(monitor ? CALLWND_MONITOR_STATE : CALLWND_CALLOUT_RESULT, 2);
        EnterIdleEx();
        return;
    }
    SetCallState(monitor ? CALL_MONITOR_START_SENT : CALL_CALLOUT_SENT);
    // Has to precede order 1, which is sent to the addresses taken here.
    TakeAddrEx(m, false);
    if (monitor) {
        const int camera = GetMonitorCameraIdx();
        SendOrderEx(1, {0, 3, CALL_OPER_MONITOR, 15, static_cast<std::uint8_t>(camera != 0 ? camera : 1)});
    } else {
        // Bit 3 of the grant is passed on in the call: 9 means granted and gives 8, 1 gives 0.
        const std::uint8_t b = (m.data[0] & 0x08) != 0 ? 8 : 0;
        SendOrderEx(1, {b, m.data[1], CALL_OPER_CALL, 30, 0});
    }
    VideoIn_Open();
}

void OnUnlockAck(const CALL_MSG_EX_S& m, int order) {
    if (!ToUsEx(m)) return;
    RemoveFromResendArrayEx(order, 0);
    // Opening the door silences the ring, but the call stays in CALL_RINGING and can still be
    // answered.
    if (GetCallState() == CALL_RINGING && GetCallerAddrType() == KELTIX_OUTDOOR) StopRingToneEx();
}

void SecondCall(const CALL_MSG_EX_S& m) {
    WakeScreenAsync();
    CallNeighbours().closeScreenSaver();
    const int state = GetCallState();
    // A doorbell during monitoring starts the viewing time afresh.
    if (state == CALL_MONITOR_START_SENT || state == CALL_MONITOR_VIEW) ArmCallLimitEx(MONITOR_VIEW_TICKS);
    const bool overTalk = CallStateIn({CALL_PREHOOKON, CALL_MONITORING, CALL_MONITOR_VIEW});
    if (state == CALL_RINGING)
        StopRingToneEx();
    else if (!overTalk && !CallStateIn({CALL_RECORDING, CALL_LEAVEMSG_PLAYING}))
        Audio_Control(1);
    // The previous doorbell tone stops before its channel number is overwritten.
    play_audio_stop(cs().SecondChannel, kDoorbellPriority);
    std::array<char, 257> path{};
    GetCallRingToneFilePath(RING_KIND_SECONDCALL, path.data());
    // Kept for OnDoorbell, which sends it back in order 32.
    cs().SecondCallValue = m.data[2];
    // Seconds become 100 ms ticks: 5 gives 50.
    CallTimerArm(&cs().SecondCallTimer, m.data[3] * 10, SecondCall_TimeOutEx);
    // Muting drops only the tone; the status bar and the desktop are still told.
    if (CallNeighbours().getSTMuteStatus() == 0) {
        if (overTalk) {
            // Over a talk the tone plays with volume -1 and without Audio_Control(14), leaving the
            // talk's audio path as it is.
            cs().SecondChannel = play_audio_once(path.data(), kDoorbellPriority, -1);
        } else {
            Audio_Control(14);
            const int volume = GetRingVolume();
            if (volume > 0) cs().SecondChannel = play_audio_once(path.data(), kDoorbellPriority, volume);
        }
    }
    SendMsgToStatusBar(MSG_STDOORBELL_SET, 1);
    if (state == CALL_IDLE || state == CALL_MONITOR_VIEW) {
        OSA_SleepMs(500);
        SendCmdToDesktop(DESKTOP_CMD_OPEN_MONITOR, 0);
    }
}

void OnSecondCall(const CALL_MSG_EX_S& m) {
    if (!ToUsEx(m)) return;
    RemoveFromResendArrayEx(32, 0);
    // The pending order 32 is freed in any case, but only data[1] of 0 with bit 0 of data[0] set
    // rings.
    if (m.data[1] == 0 && (m.data[0] & 1) != 0) SecondCall(m);
}

// The camera count of a station; the addresses of a call in progress stay as they are.
void OnVideoAnswer(const CALL_MSG_EX_S& m) {
    if ((!ToUsEx(m) && !FromUsEx(m)) || m.data[0] != kCameraCountQuery) return;
    // The count is in the high four bits: 0x30 means 3.
    cs().VideoNum = m.data[1] >> 4;
    const int number = m.srcaddr[2];
    if (m.srcaddr[1] == KELTIX_OUTDOOR) SendCmdToDesktop(kDesktopCameraCount, number);
    // Cameras follow the nine outdoor stations in the desktop's numbering, so camera 3 is reported
    // as 12.
    if (m.srcaddr[1] == KELTIX_CAMERA) SendCmdToDesktop(kDesktopCameraCount, number + kLastOutdoorIndex);
}

void OnSosAck(const CALL_MSG_EX_S& m) {
    // Only the acknowledgement of the SOS now pending is reported, not a late one for an earlier
    // frame.
    if (!ToUsEx(m) || m.frameid != GetResendFrameIdEx(38, 0)) return;
    RemoveFromResendArrayEx(38, 0);
    SendMsgToCallWnd(CALLWND_SOS_RESULT, 0);
}

// clang-format off
constexpr std::array kHandlers{
    HandlerEx{2, OnHangUp},             HandlerEx{11, OnCallRequest},     HandlerEx{17, OnMuteState},
    HandlerEx{A2_CMD_SAFETY_BROADCAST, OnSafetyBroadcast},              HandlerEx{35, OnVideoControl},
    HandlerEx{38, OnDoorStatus},        HandlerEx{130, OnHangUpAck},      HandlerEx{132, FreeOnAck<4>},
    HandlerEx{133, FreeOnAck<5>},       HandlerEx{136, OnForcedTalkAck},  HandlerEx{138, OnRequestAnswer},
    HandlerEx{140, [](const CALL_MSG_EX_S& m) { OnUnlockAck(m, 12); }},
    HandlerEx{142, [](const CALL_MSG_EX_S& m) { OnUnlockAck(m, 14); }},
    HandlerEx{151, FreeOnAck<23>},      HandlerEx{160, OnSecondCall},     HandlerEx{163, OnVideoAnswer},
    HandlerEx{166, OnSosAck},
};
// clang-format on

}  // namespace

// Orders from CALL_CMD_FIRST_EX up count as user commands, so a bus order added to kHandlers must
// have a lower number to be reached. A null message is ignored.
void DealCallMsgFunEx(CALL_MSG_EX_S* msg) {
    if (msg == nullptr) return;
    const std::uint8_t order = msg->order;
    if (order == CMD_PRIVATE) {
        DoPrivateCommand(msg);
    } else if (order == 1) {
        DoA2CmdCallOper(msg);
    } else if (order == A2_CMD_CALL_ACK) {
        DoA2CmdCallAckOper(msg);
    } else if (order >= CALL_CMD_FIRST_EX) {
        DealUserCallCmdEx(msg);
    } else {
        DispatchEx(kHandlers, order, *msg);
    }
}
