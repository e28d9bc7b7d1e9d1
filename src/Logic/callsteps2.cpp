// src/Logic/callsteps2.cpp
#include "callsteps2.h"

#include <algorithm>
#include <vector>

#include "call_neighbours.h"
#include "callnotify.h"
#include "callorders.h"
#include "callorders2.h"
#include "callstate.h"
#include "driverinterface.h"
#include "fct.h"
#include "mediainterface.h"
#include "osa.h"
#include "phone.h"
#include "phone_common.h"
#include "systemConfig.h"
#include "video.h"

namespace {

// Supplies the shared steps from which the handlers of a Keltix call are put together. A received
// message is matched to a handler by DispatchEx, tested against the station's address, and its
// addresses and camera data are copied into the call record, which later orders read back. Talk
// start and call end are fixed sequences over audio, timers, window and state. Both ways of ending
// a call finish in EnterIdleEx.
constexpr int kRingPriority = 7;
constexpr int kSnapshotPriority = 2;

CALL_STATE_S& cs() {
    return sg_stCallState;
}

// CompareAddr2 reports a match as zero or more; a negative result means the address is not ours.
bool Ours(const std::array<std::uint8_t, 3>& a) {
    return CompareAddr2(GetAddr2Value(g_strLocalInfo.LocalAddr2.data()), GetAddr2Value(a.data())) >= 0;
}

}  // namespace

// The first row with the key wins, and a key without a row is ignored silently.
void DispatchEx(std::span<const HandlerEx> table, int key, const CALL_MSG_EX_S& m) {
    const auto h =
        std::find_if(table.begin(), table.end(), [key](const HandlerEx& x) { return x.key == key; });
    if (h != table.end()) h->handle(m);
}

bool ToUsEx(const CALL_MSG_EX_S& m) {
    return Ours(m.dstaddr);
}

bool FromUsEx(const CALL_MSG_EX_S& m) {
    return Ours(m.srcaddr);
}

bool IsBroadcastEx(const std::uint8_t* addr) {
    return IsBroadcastAddr2(GetAddr2Value(addr)) != 0;
}

bool IsMasterStation() {
    return g_strLocalInfo.IsSlaveFlag == 0;
}

bool CallStateIn(std::initializer_list<int> states) {
    return std::find(states.begin(), states.end(), GetCallState()) != states.end();
}

// Zero means there is a picture, so a freshly cleared record already counts as having one until
// TakeCallInfoEx runs.
bool HasCallPicture() {
    return cs().VideoMode == 0;
}

// Camera 2 of 3 gives 0x32, the layout that TakeCallInfoEx takes apart again.
std::uint8_t CallCameraByte() {
    return static_cast<std::uint8_t>((cs().VideoNum * 16 + cs().VideoIdx) & 0xFF);
}

int SendOrderEx(int order, std::initializer_list<std::uint8_t> data) {
    const std::vector<std::uint8_t> bytes(data);
    return uart_send_msg_ex(order, bytes.data(), static_cast<int>(bytes.size()));
}

void KillCallTimersEx() {
    KillCallTimers();  // call limit, auto-unlock, auto-snapshot, key guard
    CallTimerKill(&cs().TransferTimer);
    CallTimerKill(&cs().AutoHookOffTimer);
}

void ArmCallLimitEx(int ticks) {
    CallTimerArm(&cs().timer_id, ticks, Timeout_Callfn);
}

void StopRingToneEx() {
    play_audio_stop(cs().RingChannel, kRingPriority);
    cs().RingChannel = -1;
}

// Does nothing unless a snapshot is under way, so it can be called at the end of any call.
void UnfreezeEx() {
    if (s_stSnapState.busy == 0) return;
    s_stSnapState.busy = 0;
    s_stSnapState.keyDue = 0;  // the call ends: a snapshot the key asked for is not taken
    TI_MPI_VO_Unfreeze();
    CallTimerKill(&s_stSnapState.freezeTimer);
}

void EnterIdleEx() {
    KillCallTimersEx();
    SetCallState(CALL_IDLE);
    SetSystemState(SYSTEM_IDLE);
}

// The timers go first so that none falls due during the 120 ms pause. EnterIdleEx comes last, as
// it clears the frame id and drops the orders still pending.
void TeardownEx(bool busy) {
    KillCallTimersEx();
    OSA_SleepMs(120);
    StopCallMedia();
    VallornSwitchAudio(0);
    if (busy) CallNeighbours().setSTBusy(1);
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    UnfreezeEx();
    EnterIdleEx();
}

// Unlike TeardownEx, it closes the window before stopping the media, and neither pauses nor calls
// UnfreezeEx.
void DropCallEx() {
    KillCallTimersEx();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    StopCallMedia();
    VallornSwitchAudio(0);
    EnterIdleEx();
}

// The roles swap: the message's destination becomes our address and its sender the peer, so
// replies built from the record go back to the sender.
void TakeAddrEx(const CALL_MSG_EX_S& m, bool frameId) {
    if (frameId) cs().FrameId = m.frameid;
    cs().OwnAddr2 = m.dstaddr;
    cs().PeerAddr2 = m.srcaddr;
}

// Bit 0x20 means a picture and the top bit is the video flag. Flags 0xA0 with camera byte 0x32
// give mode 0, flag 1, three cameras and index 2.
void TakeCallInfoEx(std::uint8_t flags, std::uint8_t camera) {
    cs().VideoMode = (flags & 0x20) != 0 ? 0 : 1;
    cs().VideoFlag = static_cast<std::uint8_t>(flags >> 7);
    cs().VideoNum = camera >> 4;
    cs().VideoIdx = camera & 0x0F;
}

void StartTalkAudioEx() {
    VallornSwitchAudio(1);
    OSA_SleepMs(200);
    if (GetPlayAudioPriority() == kSnapshotPriority) SetAudioVolume(14);
    Audio_Control(2);
    SetCodecPlayOn();
}

// The state changes only after the audio path is up, and the call limit is armed last, replacing
// the one that ran while ringing.
void StartTalkEx() {
    StartTalkAudioEx();
    SetCallState(CALL_PREHOOKON);
    RestartTalkVolumeTimer();
    if (CallNeighbours().getPcbaTestState() != 0) {
        if (GetCmdOpenCmdType() == 7) Audio_Control(20);
        if (GetCmdOpenCmdType() == 8) Audio_Control(21);
    }
    ArmCallLimitEx(TALK_LIMIT_TICKS);
}

void ShowCallVideoEx(bool fullScreen) {
    SetCallVideoFlag(cs().VideoFlag);
    if (fullScreen) {
        SetVideoFullScreen(1);
        Start_videoShow(0, 0, 800, 480, 2);
    } else {
        SetVideoFullScreen(0);
        Start_videoShow(6, 42, 480, 360, 2);
    }
    SetVideoPictureLevel(2, GetContrastVal());
    SetVideoPictureLevel(3, GetSaturationVal());
}
