// src/Logic/CallMsg.cpp — the Vallorn call state machine: bus orders, private sub-orders and
// the user's call commands, one message at a time on the call thread.
#include "CallMsg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "call_neighbours.h"
#include "callnotify.h"
#include "callorders.h"
#include "callstate.h"
#include "cameranum.h"
#include "cfgResource.h"
#include "desktop_link.h"
#include "driverinterface.h"
#include "fct.h"
#include "mediainterface.h"
#include "onCfgFile.h"
#include "osa.h"
#include "pf_console.h"
#include "phone.h"
#include "phonecall.h"
#include "resend_array.h"
#include "systemConfig.h"
#include "video.h"

namespace {

using Addr = std::array<std::uint8_t, 2>;
// OnHangUp accepts an order with this value as both source and destination, whoever this unit is.
constexpr Addr kAllOnes{0xFF, 0xFF};
constexpr int kRingPriority = 7;
constexpr int kDoorbellPriority = 6;
// Besides being passed to the player, this value lets StartTalk recognise that the shutter sound
// is playing.
constexpr int kSnapshotPriority = 2;
constexpr int kSnapshotWritten = 2;
constexpr int kTalkKey = 130;
constexpr int kSnapshotKey = 134;
// The highest station number. It marks the camera that is watched without talking: handlers
// compare with it to decide whether audio belongs to the connection.
constexpr int kFlatStation = CAMERA_STATION_FLAT;

CALL_STATE_S& cs() {
    return sg_stCallState;
}

int State() {
    return GetCallState();
}

bool IsMaster() {
    return g_strLocalInfo.IsSlaveFlag == 0;
}

// Only the upper four bits of the first byte and the whole second byte count. With an own address
// of 0x31 0x05, the address 0x32 0x05 matches too, so FromUs also holds for other units that share
// these parts.
bool OwnAddr(const Addr& a) {
    const auto& own = g_strLocalInfo.LocalAddr;
    return (a[0] & 0xF0) == (own[0] & 0xF0) && a[1] == own[1];
}
bool ToUs(const CALL_MSG_S& m) {
    return OwnAddr(m.dstaddr);
}
bool FromUs(const CALL_MSG_S& m) {
    return OwnAddr(m.srcaddr);
}
bool AllOnes(const CALL_MSG_S& m) {
    return m.srcaddr == kAllOnes && m.dstaddr == kAllOnes;
}

// VideoMode is 0 when there is a picture and 1 when there is none. SelectVideo can change it, so
// ask again after calling that.
bool HasPicture() {
    return cs().VideoMode == 0;
}

// The table holds five entries for each station and the first is the count: station 3 reads index
// 10. The range check must come first, as station 0 would give a negative index.
int OwnGroupCameras(int station) {
    if (station < 1 || station > kFlatStation) return 0;
    return CameraNum[static_cast<std::size_t>((station - 1) * 5)];
}

// The ringing, talk and monitoring limits share this timer id, and so does the picture check that
// OnCameraAck arms.
void ArmCallTimer(int ticks) {
    CallTimerArm(&cs().timer_id, ticks, Timeout_Callfn);
}

void StopRingTone() {
    play_audio_stop(cs().RingChannel, kRingPriority);
    cs().RingChannel = -1;
}

// Undoes the frozen picture of a snapshot when the call ends. Without a snapshot in progress it
// does nothing, so it may be called more than once.
void EndFreeze() {
    if (s_stSnapState.busy == 0) return;
    s_stSnapState.busy = 0;
    s_stSnapState.keyDue = 0;  // the call ends: a snapshot the key asked for is not taken
    TI_MPI_VO_Unfreeze();
    CallTimerKill(&s_stSnapState.freezeTimer);
}

// The call state and the system state are separate values that must return to idle together;
// InCall and OnMonitorCmd look at the system state, most handlers at the call state.
void EnterIdle() {
    SetCallState(CALL_IDLE);
    SetSystemState(SYSTEM_IDLE);
}

// END: the call is over for this unit.
void EndCall() {
    KillCallTimers();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    StopCallMedia();
    VallornSwitchAudio(0);
    EnterIdle();
}

void PictureLevels() {
    SetVideoPictureLevel(2, GetContrastVal());
    SetVideoPictureLevel(3, GetSaturationVal());
}

// The position and width apply to full screen only. The small window is fixed at 6, 42 with 480 x
// 360, the same rectangle that OnVideoShown clears of on-screen display.
void ShowCallVideo(int fullX, int fullWidth) {
    if (GetAutoFullscreenStatus() != 0) {
        SetVideoFullScreen(1);
        Start_videoShow(fullX, 0, fullWidth, 480, 2);
    } else {
        SetVideoFullScreen(0);
        Start_videoShow(6, 42, 480, 360, 2);
    }
    PictureLevels();
}

// CAMERA INFO of a call order or a camera acknowledgement.
void TakeCameraInfo(const CALL_MSG_S& m) {
    // Defaults come first, because the message may end after any byte. Byte 0 bit 0 means no
    // picture, the upper half of byte 1 is the camera count, byte 2 holds the camera mode, and a 1
    // in byte 3 turns snapshots off.
    SetCallCameraMode(0);
    SetEnableSnapshot(1);
    // A message without camera info counts as a station with one camera and a picture.
    if (m.len == 0) {
        SetCallCameraInfoFlag(0);
        cs().VideoMode = 0;
        SetCallVideoNum(1);
        return;
    }
    cs().VideoMode = m.data[0] & 1;
    if (m.len == 1) {
        SetCallCameraInfoFlag(0);
        if (cs().VideoMode == 0) SetCallVideoNum(1);
        return;
    }
    SetCallCameraInfoFlag(1);
    // 0x30 means three cameras.
    SetStationCameraNum(GetCurOSIndex(), m.data[1] >> 4);
    // The upper half of the byte tells whether a mode is given, the lower half is the mode: 0x12
    // sets mode 2, while 0x02 sets 0.
    if (m.len >= 3) {
        if ((m.data[2] >> 4) == 0)
            SetCallCameraMode(0);
        else if (cs().VideoMode == 0)
            SetCallCameraMode(m.data[2] & 0x0F);
    }
    if (m.len >= 4 && m.data[3] == 1) SetEnableSnapshot(0);
}

// VIDEO SELECT: a camera the station has, or no picture.
void SelectVideo(bool ringStart, bool resetCameraMode) {
    const int s = GetCurOSIndex();
    const int flag = GetCallCameraInfoFlag();
    // The chosen camera lies past the station's own group. When ringing starts, the flat station
    // is exempt from this test.
    const bool beyondOwn =
        flag == 1 && cs().VideoIdx > OwnGroupCameras(s) && (!ringStart || s < kFlatStation);
    // Also taken when the station sent no count and said it has no picture: a count already stored
    // for it can still bring a picture.
    if (beyondOwn || (flag == 0 && cs().VideoMode == 1)) {
        // With no known camera the call goes on without a picture; otherwise the picture is turned
        // on and the camera has to be selected by an order.
        if (GetStationCameraNum(s) == 0) {
            cs().VideoMode = 1;
        } else {
            cs().VideoMode = 0;
            if (resetCameraMode) SetCallCameraMode(0);
            SendCameraSelectCmd();
        }
    } else if (cs().VideoMode == 0 && flag == 1) {
        UpdateCurCameraSlot();
    }
}

void PlayRingTone() {
    PlayCallRingTone(cs().PeerAddr[1] == g_strLocalInfo.DefaultOSAddr ? RING_KIND_BUILD
                                                                      : RING_KIND_PERIMETER);
}

// The automatic door opening of a ringing call, which the master station runs in place of the
// automatic snapshots.
bool AutoUnlocks() {
    return CallNeighbours().isAutoUnlockActive() != 0 && IsMaster();
}
bool AutoSnapshots(bool picture) {
    return picture && !AutoUnlocks() && GetAutosnapStatus() != 0;
}

// Caller indexes above 10 are gates and are recorded with a number from 1: 12 becomes gate 2,
// while 10 stays 10.
void AddMissedCallRecord(int caller) {
    constexpr int kGateOffset = 10;
    const bool gate = caller > kGateOffset;
    const std::string name = std::to_string(gate ? caller - kGateOffset : caller);
    CallNeighbours().callHistoryAddTaggedRecord(NewCallRecordTag(), 5, 0, gate ? 1 : 0, name.c_str());
}

}  // namespace

// Starts the ringing for the peer in PeerAddr, which the caller must have set. From idle it sets
// up picture, audio and record in full; in any other state it only swaps the caller of a ringing
// call. Since it branches on the current state, StartRingingState must come after it, not before.
void StartCallRinging() {
    const int caller = GetCallerIndex(cs().PeerAddr.Get().data());
    if (State() == CALL_IDLE) {
        OSA_SleepMs(120);
        SetCodecPlayOff();
        SetCallVideoIdx(1);
        SelectVideo(true, false);
        // Read after SelectVideo, which may have turned the picture on or off.
        const bool picture = HasPicture();
        AnnounceIncomingCall(picture, caller);
        AddMissedCallRecord(caller);
        if (picture) ShowCallVideo(0, 800);
        Audio_Control(1);
        // Automatic unlocking and automatic snapshots exclude each other; AutoSnapshots tests this
        // too.
        if (AutoUnlocks())
            CallTimerArm(&cs().AutoUnlockTimer, AUTO_UNLOCK_TICKS, AutoUnlock_TimeOut);
        else if (AutoSnapshots(picture))
            ArmAutoSnapshots();
    } else {
        // The new caller sent no camera count and no picture, but cameras are already known for
        // this station, so the picture is used.
        if (GetCallCameraInfoFlag() == 0 && cs().VideoMode == 1 && GetStationCameraNum(GetCurOSIndex()) > 0)
            cs().VideoMode = 0;
        // RingChannel holds one channel, so the old tone must stop before PlayRingTone below
        // starts the new one.
        StopRingTone();
        SendMsgToCallWnd(CALLWND_NEW_CALLER, caller);
        AddMissedCallRecord(caller);  // the caller before keeps the record of its own call
        NewCallerSnapshots(AutoSnapshots(HasPicture()));
    }
    CallNeighbours().setSTBusy(0);
    PlayRingTone();
}

namespace {

// ---- bus orders ----

void StartRingingState() {
    SetCallState(CALL_RINGING);
    ArmCallTimer(RING_LIMIT_TICKS);
}

// Takes a call order from a station. An idle unit starts to ring, a ringing one takes over the new
// caller, and a monitoring one drops its picture for the call. In any other state the order is
// ignored, except that a pending monitor request is given up first.
void OnCall(const CALL_MSG_S& m) {
    // Bit 7 of the first byte asks for no acknowledgement; an idle unit ignores such a call.
    const bool noAck = (m.data[0] & 0x80) != 0;
    if (!ToUs(m) || State() == CALL_HANGUP_SENT || (State() == CALL_IDLE && noAck)) return;
    // An incoming call wins over the unit's own monitor request. Its resending stops and the state
    // becomes idle, so that the code below treats the call as a new one.
    if (State() == CALL_MONITOR_REQ) {
        RemoveFromResendArray(10);
        SetCallState(CALL_IDLE);
    }
    const int state = State();
    // The same station sends its order again while the unit rings. It is acknowledged once more
    // but must not restart the tone or add a second record.
    const bool repeat = (m.flag & 1) != 0 && state == CALL_RINGING && m.srcaddr == cs().PeerAddr;
    const bool ring = state == CALL_IDLE || state == CALL_RINGING;
    const bool replaceMonitor = state == CALL_MONITORING || state == CALL_MONITOR_ACKED;
    if (!repeat && !ring && !replaceMonitor) return;  // busy: the running call stays as it is

    SetSystemState(SYSTEM_IN_CALL);
    if (state == CALL_IDLE) {
        ClearCallRecord(true);
        SetCallVideoIdx(1);
        SetCurOSIndex(m.srcaddr[1]);
    }
    // Done before the test for a repeat, so a repeated order also refreshes the camera info and
    // the frame id.
    TakeCameraInfo(m);
    cs().FrameId = m.frameid;
    if (repeat) {
        if (IsMaster()) uart_send_msg(129, 0);
        return;
    }
    cs().PeerAddr = m.srcaddr;
    if (ring) {
        if (IsMaster() && !noAck) uart_send_msg(129, 0);
        CallTimerKill(&cs().timer_id);
        CallTimerKill(&sg_iKeyTalkTimer);
        // While this flag is 1, OnKey drops the talk key, so a key already in use when the ringing
        // starts does not answer the call.
        sg_iKeyTalkFlag = 1;
        CallTimerArm(&sg_iKeyTalkTimer, KEY_TALK_TICKS, TimeOut_KeyTalk);
        StartCallRinging();
        StartRingingState();
        return;
    }
    if (IsMaster()) uart_send_msg(129, 0);
    CallTimerKill(&cs().timer_id);
    // In this state order 4 is still waiting for its acknowledgement and would otherwise go on
    // being sent.
    if (state == CALL_MONITOR_ACKED) RemoveFromResendArray(4);
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    if (HasPicture()) StopCallPicture();
    // Makes StartCallRinging take its full path, as for a call that reaches an idle unit.
    SetCallState(CALL_IDLE);
    StartCallRinging();
    StartRingingState();
}

// Ends the call on a hang-up order that is addressed to this unit, comes from its own address or
// is all ones. An order that is not final does not disturb a monitor request still being set up.
void OnHangUp(const CALL_MSG_S& m) {
    if (!ToUs(m) && !FromUs(m) && !AllOnes(m)) return;
    sg_iRecvHookOnFlag = 0;
    const int state = State();
    const bool final = IsFinalHangUp(m.data[0]);
    if (!final && (state == CALL_MONITOR_REQ || state == CALL_MONITOR_ACKED)) return;
    cs().FrameId = m.frameid;
    // Acknowledged before the test for idle below, so a repeated hang-up is answered even after
    // the call has ended.
    if (IsMaster() && !final && ToUs(m)) uart_send_msg(130, 0);
    struct Pending {
        int state;
        int order;
    };
    // Pairs each state with the order it waits on. After a hang-up that acknowledgement no longer
    // matters, so the resending has to stop.
    constexpr std::array kPending{Pending{CALL_MONITOR_ACKED, 4}, Pending{CALL_MONITOR_REQ, 10},
                                  Pending{CALL_HANGUP_SENT, 2}, Pending{CALL_MONITOR_SWITCH, 2},
                                  Pending{CALL_HOOKOFF_SENT, 3}};
    for (const auto& p : kPending)
        if (p.state == state) RemoveFromResendArray(p.order);
    if (state == CALL_IDLE) return;
    SendMsgToCallWnd(CALLWND_VIDEO_OFF, 0);
    if (GetCallCameraInfoFlag() != 0) uart_send_msg(82, 0);
    KillCallTimers();
    OSA_SleepMs(120);
    StopCallMedia();
    VallornSwitchAudio(0);
    if (final) CallNeighbours().setSTBusy(1);
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    EndFreeze();
    EnterIdle();
}

// Order 3 from the unit's own address means that the call was answered there. Only a ringing unit
// reacts, by falling silent and going idle.
void OnAnsweredElsewhere(const CALL_MSG_S& m) {
    if (!FromUs(m) || State() != CALL_RINGING) return;
    KillCallTimers();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    CallNeighbours().setSTBusy(1);
    StopCallMedia();
    EnterIdle();
}

// Order 7 comes from the unit's own address when a talk is handed over, and makes an idle unit
// ring. OnTransferCmd and OnHandOverAck send it.
void OnRingAgain(const CALL_MSG_S& m) {
    if (!FromUs(m) || State() != CALL_IDLE) return;
    SetSystemState(SYSTEM_IN_CALL);
    ClearCallRecord(false);
    // The sender shares our address, so the other party is the destination of the order.
    cs().PeerAddr = m.dstaddr;
    VideoIn_Open();
    VallornSwitchVideo(1);
    SetCallVideoShown(0);
    SendCmdToDesktop(DESKTOP_CMD_INCOMING_CALL, GetCallerIndex(cs().PeerAddr.Get().data()));
    // In full screen the picture is 640 wide and centred on the 800-pixel screen: 80 + 640 + 80.
    ShowCallVideo(80, 640);
    Audio_Control(1);
    StartRingingState();
}

void OnOrder12(const CALL_MSG_S& m) {
    if (!ToUs(m) || !IsMaster()) return;
    cs().AuxAddr = m.srcaddr;  // the acknowledgement goes back to the asking unit
    uart_send_msg(140, 0);
}

void OnSafetyBroadcast(const CALL_MSG_S& m) {
    SaveUnlockSafetyKey(m.data.data(), m.len);
}

// Accepts reports sent to all units whose first address byte has the same upper half as ours.
void OnCameraBroadcast(const CALL_MSG_S& m) {
    if ((m.dstaddr[0] & 0xF0) == (g_strLocalInfo.LocalAddr[0] & 0xF0) && m.dstaddr[1] == 0xFF)
        SaveCameraReport(m);
}

void OnCameraReport(const CALL_MSG_S& m) {
    if (ToUs(m)) SaveCameraReport(m);
}

void OnCallAck(const CALL_MSG_S& m) {
    const int state = State();
    if (FromUs(m) && state == CALL_IDLE) {  // the master took a call to the flat
        SetSystemState(SYSTEM_IN_CALL);
        ClearCallRecord(true);
        cs().PeerAddr = m.dstaddr;
        StartCallRinging();
        StartRingingState();
        return;
    }
    // An acknowledgement that does not come from our address means another party took the call, so
    // this unit leaves it.
    if (!FromUs(m) && (state == CALL_RINGING || state == CALL_MONITORING || state == CALL_PREHOOKON))
        EndCall();
}

// Order 130 completes one of two things: a hang-up by the user, which leads to idle, or a change
// of the monitored station, which goes on with the request to the new one.
void OnHangUpAck(const CALL_MSG_S& m) {
    if (!ToUs(m)) return;
    RemoveFromResendArray(2);
    if (State() == CALL_HANGUP_SENT) {
        SendMsgToCallWnd(CALLWND_CLOSE, 0);
        VideoIn_Close();
        VallornSwitchAudio(0);
        VallornSwitchVideo(0);
        SetSystemState(SYSTEM_IDLE);
        SetCallState(CALL_IDLE);
    } else if (State() == CALL_MONITOR_SWITCH) {
        VallornSwitchAudio(0);
        SetCallState(CALL_MONITOR_REQ);
        // OnMonitorCmd has already put the new station into PeerAddr.
        uart_send_msg(10, 4);
    }
}

// Runs once the station has accepted the answer. The bus audio is switched first and given 200 ms
// before the loudspeaker and codec follow.
void StartTalk() {
    VallornSwitchAudio(1);
    OSA_SleepMs(200);
    if (GetPlayAudioPriority() == kSnapshotPriority) SetAudioVolume(14);
    Audio_Control(2);
    SetCodecPlayOn();
    SetCallState(CALL_PREHOOKON);
    RestartTalkVolumeTimer();
    if (CallNeighbours().getPcbaTestState() != 0) {
        if (GetCmdOpenCmdType() == 7) Audio_Control(20);
        if (GetCmdOpenCmdType() == 8) Audio_Control(21);
    }
    ArmCallTimer(TALK_LIMIT_TICKS);
}

void OnHookOffAck(const CALL_MSG_S& m) {
    if (!ToUs(m)) return;
    // A single data byte is the refusal code and 0 accepts. Any other length counts as accepted.
    const int refusal = m.len == 1 ? m.data[0] : 0;
    // The frame id must be that of the order still waiting, so a late reply to an earlier one does
    // not start the talk.
    if (State() == CALL_HOOKOFF_SENT && m.frameid == GetResendFrameId(3)) {
        RemoveFromResendArray(3);
        if (refusal == 0)
            StartTalk();
        else
            EndCall();
    } else if (State() == CALL_RINGING) {
        EndCall();
    }
}

// The station accepted order 4, so the monitored picture can start. The camera info is stored
// before the state is checked; everything after it needs CALL_MONITOR_ACKED.
void OnCameraAck(const CALL_MSG_S& m) {
    if (!ToUs(m) || m.frameid != GetResendFrameId(4)) return;
    RemoveFromResendArray(4);
    TakeCameraInfo(m);
    if (State() != CALL_MONITOR_ACKED) return;
    SetCallState(CALL_MONITORING);
    // May change VideoMode, so the tests for a picture follow it.
    SelectVideo(false, true);
    const int s = GetCurOSIndex();
    const bool talk = s < kFlatStation;
    if (HasPicture()) VallornSwitchVideo(1);
    if (talk) VallornSwitchAudio(1);
    if (HasPicture()) {
        SetVideoFullScreen(0);
        Start_videoShow(6, 42, 480, 360, 2);
        PictureLevels();
        // Watches whether the picture appears. OnVideoShown then arms the monitoring limit on the
        // same timer id; without a picture the limit starts at once below.
        CallTimerArm(&cs().timer_id, VIDEO_CHECK_TICKS, VideoCheck_TimeOut);
    } else {
        SendMsgToCallWnd(CALLWND_MONITOR_RESULT, 3);
        ArmCallTimer(MONITOR_LIMIT_TICKS);
        OSA_SleepMs(250);
    }
    CallNeighbours().callHistoryAddTaggedRecord(NewCallRecordTag(), 7, 1, talk ? 0 : 6,
                                                std::to_string(cs().PeerAddr[1]).c_str());
    if (talk) {
        Audio_Control(2);
        SetCodecPlayOn();
    }
    if (CallNeighbours().getSTMicStatus() == 1) MicCtrlOn();
    RestartTalkVolumeTimer();
}

// The reply to order 6, which the master sends in OnTransferCmd. The master now sends order 7 so
// that the flat's other units ring, and goes back from talking to ringing itself.
void OnHandOverAck(const CALL_MSG_S& m) {
    if (!ToUs(m) || !IsMaster() || State() != CALL_PREHOOKON) return;
    RemoveFromResendArray(6);
    uart_send_msg(7, 0);
    SetCallState(CALL_RINGING);
    Audio_Control(1);
    SendMsgToCallWnd(CALLWND_RINGING, 1);
    ArmCallTimer(RING_LIMIT_TICKS);
}

void OnLightAck(const CALL_MSG_S&) {
    RemoveFromResendArray(9);
}

// Second step of monitoring: after order 10 is accepted, order 4 is sent, and OnCameraAck goes on
// from there.
void OnMonitorAck(const CALL_MSG_S& m) {
    if (!ToUs(m) || m.frameid != GetResendFrameId(10)) return;
    RemoveFromResendArray(10);
    if (State() != CALL_MONITOR_REQ) return;
    // The upper half of the byte is 0 for consent. If not, the lower half picks the message: 0x10
    // shows result 1, 0x12 shows result 2.
    if ((m.data[0] >> 4) == 0) {
        SetCallState(CALL_MONITOR_ACKED);
        uart_send_msg(4, 0);
        VideoIn_Open();
    } else {
        SendMsgToCallWnd(CALLWND_MONITOR_RESULT, (m.data[0] & 0x0F) == 0 ? 1 : 2);
        EnterIdle();
    }
}

void OnUnlockAck(const CALL_MSG_S& m) {
    RemoveFromResendArray(13);
    // An opened door silences the tone, but the call stays in the ringing state.
    if (ToUs(m) && State() == CALL_RINGING) StopRingTone();
}

// Sounds the doorbell of the flat, also during a call. Muting suppresses only the sound: the
// status bar, the screen and the monitor still react.
void RingDoorbell() {
    const int state = State();
    const int s = GetCurOSIndex();
    std::array<char, 256> path{};
    GetCallRingToneFilePath(RING_KIND_SECONDCALL, path.data());
    // A second press restarts the doorbell sound instead of playing it twice at once.
    play_audio_stop(cs().SecondChannel, kDoorbellPriority);
    if (state == CALL_RINGING) StopRingTone();
    const bool talking = state == CALL_PREHOOKON || state == CALL_MONITORING;
    // During a conversation the audio path is left alone. Watching the flat station carries no
    // talk, so the path is switched there as well.
    if (!talking || (state == CALL_MONITORING && s >= kFlatStation)) Audio_Control(1);
    if (CallNeighbours().getSTMuteStatus() == 0) {
        int volume = GetRingVolume();
        // In a conversation -1 is passed in place of the ring volume.
        if (state == CALL_PREHOOKON || (state == CALL_MONITORING && s < kFlatStation)) volume = -1;
        if (!talking) Audio_Control(14);
        cs().SecondChannel = play_audio_once(path.data(), kDoorbellPriority, volume);
    }
    SendMsgToStatusBar(MSG_STDOORBELL_SET, 1);
    WakeScreenAsync();
    CallNeighbours().closeScreenSaver();
    // The monitor is not opened while a call is ringing or being talked on.
    if (state == CALL_IDLE || state == CALL_MONITOR_VIEW || state == CALL_MONITORING) {
        OSA_SleepMs(500);
        SendCmdToDesktop(DESKTOP_CMD_OPEN_MONITOR, 0);
    }
}

void OnDoorbellAck(const CALL_MSG_S& m) {
    if (!ToUs(m)) return;
    RemoveFromResendArray(17);
    if (m.data[0] == 1) RingDoorbell();
}

void OnCameraModeAck(const CALL_MSG_S& m) {
    if (ToUs(m)) {
        // 0x13 gives mode 3; 0x03 or a message of one byte gives mode 0.
        const bool given = m.len > 1 && (m.data[1] >> 4) != 0;
        SetCallCameraMode(given ? m.data[1] & 0x0F : 0);
        SendMsgToCallWnd(CALLWND_CAMERA_MODE, 0);
    }
    // Matched by frame id alone, so the resending stops even if the reply is addressed to another
    // unit.
    if (m.frameid == GetResendFrameId(25)) RemoveFromResendArray(25);
}

void OnExtensionAck(const CALL_MSG_S& m) {
    if (ToUs(m)) SendMsgToCallWnd(CALLWND_VIDEO_NORMAL, 0);
    if (m.frameid == GetResendFrameId(82)) RemoveFromResendArray(82);
}

// ---- private sub-orders ----

bool SnapshotKeyAllowed() {
    return GetCustomVersionFlag() == 0 && GetEngineerManualSnapshotStatus() != 0 &&
           GetEnableSnapshot() != 0 && GetCallVideoShown() != 0;
}

// Passes a key of the handset on to the call window; data[1] is 1 for a press and data[2] is the
// key. Keys not listed here are dropped.
void OnKey(const CALL_MSG_S& m) {
    const bool pressed = m.data[1] == 1;
    const int key = m.data[2];
    const int state = State();
    if (key == kTalkKey) {
        if (sg_iKeyTalkFlag == 1 || sg_iKeyFlag != 0 || state == CALL_HOOKOFF_SENT) return;
        // Releasing the talk key while ringing sets the flag, and further talk keys are ignored
        // until OnHookOffCmd clears it. One press thus cannot answer twice.
        sg_iKeyFlag = !pressed && state == CALL_RINGING ? 1 : 0;
    } else if (key == kSnapshotKey) {
        if (!SnapshotKeyAllowed()) return;
    } else if (key != 131 && key != 132 && key != 133 && key != 135) {
        return;
    }
    ForwardKeyToCallWnd(pressed, key);
    // The snapshot is taken on release, so holding the key does not take several.
    if (key == kSnapshotKey && !pressed) KeySnapshot();
}

// Continues after a snapshot has been written: plays the shutter sound and freezes the picture for
// a while. If writing failed or no freeze is wanted, the snapshot simply ends.
void OnSnapshotDone(const CALL_MSG_S& m) {
    const int result = m.data[1];
    const bool frozen = m.data[2] == 0;
    if (result != kSnapshotWritten || !frozen) {
        SnapshotOver();
        return;
    }
    const int state = State();
    const bool talking = state == CALL_PREHOOKON || state == CALL_MONITORING;
    // Watching the flat station has no talk audio, so the loudspeaker must be switched on for the
    // sound.
    if (talking && GetCurOSIndex() >= kFlatStation) Audio_Control(1);
    play_audio_once("./ring/Snapshot.wav", kSnapshotPriority, talking ? 14 : 4);
    TI_MPI_VO_Freeze();
    // The timer ends the freeze; if the call ends sooner, EndFreeze does it and kills the timer.
    CallTimerArm(&s_stSnapState.freezeTimer, SNAP_FREEZE_TICKS, SnapLock_TimeOut);
}

// Restores the audio after a sound has ended. A conversation gets its codec output back; in the
// other cases the path is changed only if no other sound is playing.
void OnSpeakerClosed(const CALL_MSG_S&) {
    const int state = State();
    const bool nothingPlays = GetPlayChannel() == -1;
    if (state == CALL_PREHOOKON || state == CALL_MONITORING) {
        if (GetCurOSIndex() < kFlatStation || state == CALL_PREHOOKON)
            SetCodecPlayOn();
        else if (nothingPlays)
            Audio_Control(0);
    }
    if ((state == CALL_RINGING || state == CALL_CALLOUT_RINGING || state == CALL_IDLE) && nothingPlays)
        Audio_Control(13);
}

void OnVideoShown(const CALL_MSG_S&) {
    SetCallVideoShown(1);
    // In a call with full-screen video, the whole 800 x 480 screen is cleared of on-screen
    // display, not just the window.
    if (GetVideoFullScreen() != 0 && GetSystemState() == SYSTEM_IN_CALL) {
        HideOsdRect(0, 0, 800, 480);
        SendMsgToCallWnd(CALLWND_VIDEO_ON, 0);
        return;
    }
    if (State() == CALL_MONITOR_ACKED || State() == CALL_MONITORING) {
        SendMsgToCallWnd(CALLWND_MONITOR_RESULT, 0);
        // Takes the place of the picture check that OnCameraAck armed: the picture is there, so
        // from now on the monitoring time counts.
        ArmCallTimer(MONITOR_LIMIT_TICKS);
    } else {
        SendMsgToCallWnd(CALLWND_VIDEO_ON, 0);
    }
    HideOsdRect(6, 42, 480, 360);
}

void OnPrivate(const CALL_MSG_S& m) {
    PF_Trace("GetCallState() CMD_PRIVATE =%d,pMsg->data[0]=%x,pMsg->data[1]=%x\n", State(), m.data[0],
             m.data[1]);
    switch (m.data[0]) {
        case PRIV_CALL_DOORBELL:
            uart_send_msg(17, 0);
            break;
        case PRIV_CALL_BUS_CMD:
            DealBusIntraCmd(&m);
            break;
        case PRIV_PHONE_KEY:
            OnKey(m);
            break;
        case PRIV_CALL_FULLSCREEN:
            // Sent as a user command, so the toggle goes through OnFullScreenCmd like a request
            // from the window.
            phone_call(0, CALL_CMD_FULLSCREEN, GetVideoFullScreen() != 0 ? 0 : 1);
            break;
        case PRIV_CALL_TIMEOUT:
            // An expiry is acted on only if TakeTimerExpiry accepts it, since the message may have
            // waited in the queue.
            if (TakeTimerExpiry(std::span(m.data.data(), m.len))) DealWithCallTimeout(m.data[1]);
            break;
        case PRIV_CALL_SNAPSHOT_DONE:
            OnSnapshotDone(m);
            break;
        case PRIV_CALL_SPK_CLOSED:
            OnSpeakerClosed(m);
            break;
        case PRIV_CALL_VIDEO_SHOWN:
            OnVideoShown(m);
            break;
        default:
            break;
    }
}

// ---- user commands ----

bool InCall() {
    const int sys = GetSystemState();
    return sys == SYSTEM_IN_CALL || sys == SYSTEM_MONITOR_TALK;
}

// Sends the unlock order 13. A lock number goes in the upper byte and 1 alone stands for the
// caller's lock: a command of 3 sends 2 * 256 = 512. Command 0 follows the release-lock setting,
// command 1 ignores it.
void OnUnlock(const CALL_MSG_S& m) {
    PF_Trace("GetSystemState()=%d, pMsg->data[0]=%d\n", GetSystemState(), m.data[0]);
    const int d = m.data[0];
    const bool inCall = InCall();
    const int defaultLock = g_strLocalInfo.DefaultOSAddr;
    if (d >= 2) {
        uart_send_msg(13, (d - 1) * 256);
        return;
    }
    if (d == 1) {
        uart_send_msg(13, inCall ? 1 : defaultLock * 256);
        return;
    }
    const bool releaseLock = GetReleaseLockStatus() != 0;
    if (inCall && !releaseLock) {
        uart_send_msg(13, 1);  // the caller's lock
    } else {
        const int lock = releaseLock ? GetReleaseLockNum() : defaultLock;
        uart_send_msg(13, lock * 256);
        // Outside a call a record of its own is added; during a call the running record is changed
        // instead.
        if (!inCall) CallNeighbours().callHistoryAddRecord(3, 1, 0, std::to_string(lock).c_str());
    }
    if (inCall) ModifyCallRecord(3);
}

// Answers a ringing call. This only asks the station: the talk starts in OnHookOffAck, and a
// refusal there ends the call.
void OnHookOffCmd(const CALL_MSG_S&) {
    if (State() != CALL_RINGING) return;
    KillCallTimers();
    SetCallState(CALL_HOOKOFF_SENT);
    sg_iKeyFlag = 0;
    StopRingTone();
    ModifyCallRecord(1);
    uart_send_msg(3, 0);
}

// Ends the call for the user at once but stays in CALL_HANGUP_SENT until order 130 arrives.
// Meanwhile a second hang-up and new calls are ignored.
void OnHangUpCmd(const CALL_MSG_S&) {
    const int state = State();
    if (state == CALL_HANGUP_SENT || state == CALL_IDLE) return;
    KillCallTimers();
    // Otherwise the answer would still be resent after the hang-up.
    if (state == CALL_HOOKOFF_SENT) RemoveFromResendArray(3);
    SetCallState(CALL_HANGUP_SENT);
    StopCallPicture();
    StopRingTone();
    EndFreeze();
    ReleaseCallAudio(false);
    if (GetCallCameraInfoFlag() != 0) uart_send_msg(82, 0);
    uart_send_msg(2, 0);
}

void OnTransferCmd(const CALL_MSG_S&) {
    if (State() != CALL_PREHOOKON) return;
    if (IsMaster()) {
        uart_send_msg(6, 0);  // the peer's 134 moves the call back to ringing
        return;
    }
    // A unit that is not the master does not wait for a reply: it sends order 7 and returns to
    // ringing straight away.
    CallTimerKill(&cs().timer_id);
    uart_send_msg(7, 0);
    Audio_Control(1);
    VallornSwitchAudio(0);
    SendMsgToCallWnd(CALLWND_RINGING, 1);
    StartRingingState();
}

// Station 3 becomes 0x20 0x03; the flat station has the fixed address 0x90 0x01.
Addr MonitorTarget(int station) {
    return station == kFlatStation ? Addr{0x90, 0x01} : Addr{0x20, static_cast<std::uint8_t>(station)};
}

// Starts monitoring a station or changes to another one. From idle, order 10 goes out at once.
// While monitoring, the old station is hung up first and OnHangUpAck sends order 10 for the new
// one. During a call the window is told that it is not possible.
void OnMonitorCmd(const CALL_MSG_S& m) {
    const int sys = GetSystemState();
    PF_Trace("GetSystemState()=%d\n", sys);
    const int station = m.data[0];
    if (sys == SYSTEM_IDLE || sys == SYSTEM_PRE_CALL) {
        ClearCallRecord(false);
        SetCallVideoNum(GetCallVideoNum());
        SetCallVideoIdx(GetCallVideoIdx());
        SetSystemState(SYSTEM_MONITOR_TALK);
        cs().PeerAddr = MonitorTarget(station);
        SetCurOSIndex(station);
        PF_Trace("pMsg->data[0]=%d\n", station);
        SetCallVideoShown(0);
        SetCallState(CALL_MONITOR_REQ);
        uart_send_msg(10, 4);
    } else if (sys == SYSTEM_MONITOR_TALK && State() == CALL_MONITORING) {
        CallTimerKill(&cs().timer_id);
        StopCallPicture();
        SetCallVideoShown(0);
        ReleaseCallAudio(true);
        uart_send_msg(2, 0);
        SetCallState(CALL_MONITOR_SWITCH);
        // Changed only after the hang-up order for the old station has been sent.
        cs().PeerAddr = MonitorTarget(station);
        ForgetCallRecord();  // the next station's record comes with its picture
        SetCurOSIndex(station);
        PF_Trace("pMsg->data[0]=%d\n", station);
    } else if (sys == SYSTEM_STATE_5 || sys == SYSTEM_IN_CALL) {
        SendMsgToCallWnd(CALLWND_MONITOR_RESULT, 2);
    }
}

void OnFullScreenCmd(const CALL_MSG_S& m) {
    if (m.data[0] == GetVideoFullScreen()) return;
    // A frozen picture is released first, with a short wait, before the video changes its size.
    if (TI_MPI_VO_IsFrozen() != 0) {
        TI_MPI_VO_Unfreeze();
        OSA_SleepMs(10);
    }
    SwitchVideoFullScreen();
}

void OnCameraCmd(const CALL_MSG_S& m) {
    const int state = State();
    switch (m.data[0]) {
        case 6:
            if ((state == CALL_RINGING || state == CALL_MONITORING || state == CALL_PREHOOKON) &&
                StepCallCamera(m.data[3], m.data[2], m.data[1]) == 0)
                SendMsgToCallWnd(CALLWND_CAMERA_CHANGED, 0);
            break;
        case 8:
            uart_send_msg(81, m.data[1]);
            break;
        case 9:
            // The mode goes in the upper byte with 1 below it: mode 3 sends 769.
            uart_send_msg(25, m.data[1] * 256 + 1);
            break;
        case 10:
            uart_send_msg(32, m.data[1]);
            break;
        default:
            break;
    }
}

void OnLightCmd(const CALL_MSG_S&) {
    uart_send_msg(9, 0);
}

void OnDoorbellCmd(const CALL_MSG_S&) {
    uart_send_msg(17, 0);
}

// Ties an order number to its function. A bus acknowledgement carries the number of its order plus
// 128: 129 answers order 1, 138 answers 10 and 210 answers 82. A new order needs an entry in the
// table below, where the first match wins.
struct Handler {
    std::uint8_t order;
    void (*handle)(const CALL_MSG_S&);
};

// clang-format off
constexpr std::array kHandlers{
    Handler{CMD_PRIVATE, OnPrivate},
    Handler{1, OnCall},              Handler{2, OnHangUp},          Handler{3, OnAnsweredElsewhere},
    Handler{7, OnRingAgain},         Handler{12, OnOrder12},        Handler{21, OnSafetyBroadcast},
    Handler{80, OnCameraBroadcast},  Handler{129, OnCallAck},       Handler{130, OnHangUpAck},
    Handler{131, OnHookOffAck},      Handler{132, OnCameraAck},     Handler{134, OnHandOverAck},
    Handler{137, OnLightAck},        Handler{138, OnMonitorAck},    Handler{141, OnUnlockAck},
    Handler{145, OnDoorbellAck},     Handler{153, OnCameraModeAck}, Handler{209, OnCameraReport},
    Handler{210, OnExtensionAck},
    Handler{CALL_CMD_LIGHT, OnLightCmd},         Handler{CALL_CMD_UNLOCK, OnUnlock},
    Handler{CALL_CMD_HOOKOFF, OnHookOffCmd},     Handler{CALL_CMD_HANGUP, OnHangUpCmd},
    Handler{CALL_CMD_TRANSFER, OnTransferCmd},   Handler{CALL_CMD_MONITOR, OnMonitorCmd},
    Handler{CALL_CMD_FULLSCREEN, OnFullScreenCmd}, Handler{CALL_CMD_DOORBELL, OnDoorbellCmd},
    Handler{CALL_CMD_CAMERA, OnCameraCmd},
};
// clang-format on

}  // namespace

// Entry point for each message of the call thread. Handlers never wait for a reply: they send an
// order, leave a state behind, and the handler of the acknowledgement goes on from it. A null
// message or an order without an entry is ignored.
void DealCallMsgFun(CALL_MSG_S* msg) {
    if (msg == nullptr) return;
    const auto* h = std::find_if(kHandlers.begin(), kHandlers.end(),
                                 [&](const Handler& x) { return x.order == msg->order; });
    if (h != kHandlers.end()) h->handle(*msg);
}
