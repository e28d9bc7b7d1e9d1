// src/Logic/callorders.cpp
#include "callorders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <span>
#include <vector>

#include "CallMsg.h"
#include "callnotify.h"
#include "callstate.h"
#include "cameranum.h"
#include "cfgResource.h"
#include "driverinterface.h"
#include "mediainterface.h"
#include "onCfgFile.h"
#include "osa.h"
#include "pf_console.h"
#include "phone.h"
#include "phone_common.h"
#include "resend_array.h"
#include "systemConfig.h"
#include "timerList.h"
#include "video.h"

namespace {

// A call timer's expiry on its way to the call thread, under the ticket its message carries.
struct PostedExpiry {
    const std::int32_t* field;
    // A ticket belongs to one posting, not to a timer, so two expiries of the same field can be
    // told apart. NotifyCallThrTimeout never hands out 0.
    std::uint32_t ticket;
};

struct Orders {
    CALL_ORDER_VARS vars;
    std::mutex timerLock;  // every call timer id, and what the callbacks change beside them
    // Under timerLock: the expiries posted and not yet taken. Killing or re-arming a timer drops
    // its own, so that the call thread never acts on a timer that was ended after it fired.
    std::vector<PostedExpiry> posted;
    std::uint32_t lastTicket = 0;
    // The screen's state told to the bus: the GUI and a call's wake-up set it from their threads.
    std::mutex screenLock;
};
// The local static is built on the first call, and the language makes that first call safe between
// threads, so the callbacks and the call thread may arrive in any order.
Orders& orders() {
    static Orders o;
    return o;
}

using Addr = std::array<std::uint8_t, 2>;
constexpr Addr kActuator{0x40, 0x00};
constexpr Addr kCallUnit{0x30, 0x00};  // answers monitor requests and order 17
// Entries per station in CameraNum, and also the step of the camera numbers that SwitchCamera
// takes apart.
constexpr int kGroups = 5;
constexpr std::uint8_t kStatusAnswer = 176;

// How an order is sent: which frame id, and whether it is filed for retries.
enum class FrameIdOf { New, Call };
enum class Retry { No, Yes, UnlessParam1, OnlyParam1 };

// One row tells uart_send_msg everything about an order. replacePending is looked at only when the
// message is really filed, as Filed decides from retry and the parameter.
struct OrderSpec {
    int order;
    bool skipWhilePending;
    FrameIdOf frameId;
    Retry retry;
    bool replacePending;  // the pending copy is dropped before the new one is filed
    // Fills destination and data; false when nothing is to be sent.
    bool (*build)(int param, CALL_MSG_S& m);
};

int StationIndex() {
    return GetCurOSIndex();
}

// Stations count from 1 and groups from 0: station 2, group 3 reads entry (2 - 1) * 5 + 3 = 8.
// Nothing is checked here, so callers test the station's range first.
int GroupCount(int station, int group) {
    return CameraNum[static_cast<std::size_t>((station - 1) * kGroups + group)];
}

// Sets the length along with the bytes. Nothing checks the list against the size of the data
// field; the longest list used here has three bytes.
void SetData(CALL_MSG_S& m, std::initializer_list<std::uint8_t> bytes) {
    m.len = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), m.data.begin());
}

// For orders without data: the length stays 0 because uart_send_msg starts from a zeroed message.
bool ToPeer(int, CALL_MSG_S& m) {
    m.dstaddr = sg_stCallState.PeerAddr;
    return true;
}

bool HangUp(int param, CALL_MSG_S& m) {
    if (sg_iRecvHookOnFlag != 0) return false;  // the peer has hung up already
    m.dstaddr = sg_stCallState.PeerAddr;
    // Only parameter 1 gives a data byte of 1, and that same parameter keeps the order from being
    // filed for retries (Retry::UnlessParam1).
    SetData(m, {static_cast<std::uint8_t>(param == 1 ? 1 : 0)});
    return true;
}

bool CameraRequest(int, CALL_MSG_S& m) {
    const int camera = GetMonitorCameraIdx();
    m.dstaddr = sg_stCallState.PeerAddr;
    // Index 0 goes out as 1, while the others go out unchanged: 0 and 1 both send 1, 3 sends 3.
    SetData(m, {static_cast<std::uint8_t>(camera == 0 ? 1 : camera)});
    return true;
}

bool ToAux(int, CALL_MSG_S& m) {
    m.dstaddr = sg_stCallState.AuxAddr;
    return true;
}

// The stored target wins over the order's own destination as long as its flag is set;
// DealBusIntraCmd stores the target and switches the override on and off.
Addr TargetOr(Addr fallback) {
    return GetTargetAddrFlag() != 0 ? CallStateVars()->target : fallback;
}

bool Light(int, CALL_MSG_S& m) {
    m.dstaddr = TargetOr(kActuator);
    return true;
}

bool MonitorRequest(int param, CALL_MSG_S& m) {
    m.dstaddr = kCallUnit;
    SetData(m, {static_cast<std::uint8_t>(param), sg_stCallState.PeerAddr[0], sg_stCallState.PeerAddr[1]});
    return true;
}

// The parameter packs two values: the mode in the low byte and the lock number in the next. 0x0200
// is mode 0, lock 2, and goes to 40 02. Mode 1 ignores the lock number and derives the address
// from the peer: peer 23 05 gives 43 05. Other modes leave 00 00, and a stored target replaces any
// of these.
bool Unlock(int param, CALL_MSG_S& m) {
    const int mode = param & 0xFF;
    const auto lock = static_cast<std::uint8_t>((param >> 8) & 0xFF);
    Addr dst{0x00, 0x00};
    if (mode == 0) dst = {0x40, lock};
    if (mode == 1)
        dst = {static_cast<std::uint8_t>(0x40 + (sg_stCallState.PeerAddr[0] & 0x0F)),
               sg_stCallState.PeerAddr[1]};
    m.dstaddr = TargetOr(dst);
    // The key is written straight into the message data, and the returned count becomes the
    // message length.
    m.len = static_cast<std::uint8_t>(GetUnlockSafetyKey(m.data.data(), static_cast<int>(m.data.size())));
    return true;
}

bool Doorbell(int, CALL_MSG_S& m) {
    m.dstaddr = kCallUnit;
    SetData(m, {5});
    return true;
}

bool CameraSelect(int param, CALL_MSG_S& m) {
    const int s = StationIndex();
    if (s < 1 || s > CAMERA_STATION_FLAT) return false;
    const int n = GroupCount(s, 0);  // station 10: its one byte
    const int idx = sg_stCallState.VideoIdx;
    // An index beyond the station's own cameras belongs to a later group, so it is sent as 0,
    // meaning that none of this group is selected.
    const int sel = idx <= n ? idx : 0;
    m.dstaddr = sg_stCallState.PeerAddr;
    if ((param & 0xFF) == 0) {
        SetData(m, {0, 0});
        return true;
    }
    const auto second = static_cast<std::uint8_t>((param >> 8) & 0xFF);
    // The count goes in the high nibble and the selected camera in the low one. With 3 cameras,
    // index 2 and parameter 0x0501 the data is 32 05; with parameter 0x0001 the second byte is 0
    // and is cut off, leaving 32 alone.
    SetData(m, {static_cast<std::uint8_t>(((n << 4) & 0xFF) | sel), second});
    if (second == 0) m.len = 1;
    return true;
}

// Parameters map to data in four ranges: 0 gives {4}, 3 gives {2, 3, 40}, 6 gives {3, 2, 40} and 7
// gives {5}. Anything outside 0 to 7 sends nothing.
bool CameraControl(int param, CALL_MSG_S& m) {
    if (param < 0 || param > 7) return false;
    m.dstaddr = sg_stCallState.PeerAddr;
    if (param == 0) SetData(m, {4});
    if (param >= 1 && param <= 4) SetData(m, {2, static_cast<std::uint8_t>(param), 40});
    if (param == 5 || param == 6) SetData(m, {3, static_cast<std::uint8_t>(param - 4), 40});
    if (param == 7) SetData(m, {5});
    return true;
}

bool SwitchCamera(int param, CALL_MSG_S& m) {
    constexpr int kFlatCamera = 46;
    if (param < 0 || param > kFlatCamera) return false;
    // This test has to come first: 46 % 5 is 1, so the next branch would otherwise take it for an
    // outdoor station.
    if (param == kFlatCamera) {
        m.dstaddr = {0x90, 0x01};
        SetData(m, {0x10, g_strLocalInfo.LocalAddr[1]});
    } else if (param % kGroups == 1) {  // camera 0: the outdoor station itself
        m.dstaddr = {0x20, static_cast<std::uint8_t>(param / kGroups + 1)};
    } else {
        // One is subtracted first so that multiples of five stay with their own station. 7 gives
        // address 90 01 and data 20 02; 10 gives 90 04 and 20 02, still station 2.
        m.dstaddr = {0x90, static_cast<std::uint8_t>((param - 1) % kGroups)};
        SetData(m, {0x20, static_cast<std::uint8_t>((param - 1) / kGroups + 1)});
    }
    return true;
}

// Sends the camera counts of groups 1 to 4 in four bytes, each count in a high nibble, and with
// parameter 1 puts the selected camera's place within its group in the low nibble. Counts {1, 2,
// 3, 0, 0}, slot 2 and index 5 give a sum of 3, place 2 and the bytes 20 32 00 00.
bool ExtensionSelect(int param, CALL_MSG_S& m) {
    const int s = StationIndex();
    if (s < 1 || s > 9) return false;
    const int k = GetCurCameraSlot();
    int sum = 0;
    for (int g = 0; g < k; ++g) sum += GroupCount(s, g);
    const int idx = sg_stCallState.VideoIdx;
    // The index counts through all groups in turn, so one not above the sum lies in an earlier
    // group and there is nothing to select here.
    if (idx <= sum) return false;
    m.dstaddr = sg_stCallState.PeerAddr;
    m.len = 4;
    for (int i = 0; i < 4; ++i)
        m.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(GroupCount(s, i + 1) << 4);
    if (param == 1 && k >= 1)
        m.data[static_cast<std::size_t>(k - 1)] =
            static_cast<std::uint8_t>((GroupCount(s, k) << 4) | (idx - sum));
    return true;
}

// Its row uses FrameIdOf::Call, so the acknowledgement carries the frame id kept in the call
// record and not a new one.
bool CallAck(int param, CALL_MSG_S& m) {
    m.dstaddr = sg_stCallState.PeerAddr;
    SetData(m, {static_cast<std::uint8_t>(param)});
    return true;
}

// clang-format off
constexpr std::array kOrders{
    //        order  skip   frame id         retry               replace build
    OrderSpec{2,     false, FrameIdOf::New,  Retry::UnlessParam1, false, HangUp},
    OrderSpec{3,     false, FrameIdOf::New,  Retry::Yes,          false, ToPeer},
    OrderSpec{4,     false, FrameIdOf::New,  Retry::Yes,          false, CameraRequest},
    OrderSpec{6,     false, FrameIdOf::New,  Retry::Yes,          false, ToAux},
    OrderSpec{7,     false, FrameIdOf::New,  Retry::No,           false, ToPeer},
    OrderSpec{9,     true,  FrameIdOf::New,  Retry::Yes,          false, Light},
    OrderSpec{10,    false, FrameIdOf::New,  Retry::Yes,          false, MonitorRequest},
    OrderSpec{13,    true,  FrameIdOf::New,  Retry::Yes,          false, Unlock},
    OrderSpec{17,    true,  FrameIdOf::New,  Retry::Yes,          false, Doorbell},
    OrderSpec{25,    false, FrameIdOf::New,  Retry::Yes,          true,  CameraSelect},
    OrderSpec{32,    false, FrameIdOf::New,  Retry::No,           false, CameraControl},
    OrderSpec{81,    false, FrameIdOf::New,  Retry::No,           false, SwitchCamera},
    OrderSpec{82,    false, FrameIdOf::New,  Retry::OnlyParam1,   true,  ExtensionSelect},
    OrderSpec{129,   false, FrameIdOf::Call, Retry::No,           false, CallAck},
    OrderSpec{130,   false, FrameIdOf::Call, Retry::No,           false, ToPeer},
    OrderSpec{140,   false, FrameIdOf::New,  Retry::No,           false, ToAux},
};
// clang-format on

bool Filed(Retry retry, int param) {
    switch (retry) {
        case Retry::No:
            return false;
        case Retry::Yes:
            return true;
        case Retry::UnlessParam1:
            return param != 1;
        case Retry::OnlyParam1:
            return param == 1;
    }
    return false;
}

int CallState() {
    return GetCallState();
}

void EndAsIdle() {
    SetCallState(CALL_IDLE);
    SetSystemState(SYSTEM_IDLE);
}

// Give-up actions of orders whose tries are used up.
void GiveUpAnswer() {
    // The closing order 2 goes out with parameter 1, which is not filed for retries. Nothing is
    // left to wait for, so the call can go straight to idle instead of CALL_HANGUP_SENT.
    KillCallTimers();
    StopCallMedia();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    uart_send_msg(2, 1);
    EndAsIdle();
}
void GiveUpHangUp() {
    KillCallTimers();
    StopCallMedia();
    VallornSwitchAudio(0);
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    EndAsIdle();
}
// The old call is taken as ended although its hang-up got no reply, and the switch goes on. The
// state is set before the request because the give-up row of order 10 applies only in
// CALL_MONITOR_REQ.
void GiveUpSwitchHangUp() {
    VallornSwitchAudio(0);
    SetCallState(CALL_MONITOR_REQ);
    uart_send_msg(10, 4);
}
void GiveUpCameraRequest() {
    const int station = StationIndex();
    KillCallTimers();
    ClearStationCameraNum(station, 1);
    SetCallVideoNum(0);
    SetCallVideoIdx(0);
    StopCallMedia();
    SendMsgToCallWnd(CALLWND_MONITOR_RESULT, 1);
    uart_send_msg(2, 1);
    // Order 2 with parameter 1 has no retries, so the copy after this pause is its only repeat.
    // The sleep holds up the call thread for 50 ms.
    OSA_SleepMs(50);
    uart_send_msg(2, 1);
    EndAsIdle();
}
void GiveUpMonitorRequest() {
    SendMsgToCallWnd(CALLWND_MONITOR_RESULT, 1);
    EndAsIdle();
}
// Only the window is told; the call state stays CALL_PREHOOKON and the call goes on.
void GiveUpHandOver() {
    SendMsgToCallWnd(CALLWND_RINGING, 0);
}
void GiveUpCameraSelect() {
    SetStationCameraNum(StationIndex(), 0);
}
void GiveUpExtensionSelect() {
    const int station = StationIndex();
    ClearStationCameraNum(station, 2);
    // The total is read after the clearing above, so that the call record holds the count that
    // remains.
    SetCallVideoNum(GetStationCameraNum(station));
}

constexpr int kAnyState = -1;
// What to do when an order's tries are used up, chosen by order and call state, since order 2 ends
// differently in a plain hang-up and in a monitor switch. The first matching row acts. Orders 9,
// 13 and 17 have no row and lapse without any action.
struct GiveUp {
    int order;
    int state;
    void (*action)();
};
constexpr std::array kGiveUps{
    GiveUp{3, CALL_HOOKOFF_SENT, GiveUpAnswer},         GiveUp{2, CALL_HANGUP_SENT, GiveUpHangUp},
    GiveUp{2, CALL_MONITOR_SWITCH, GiveUpSwitchHangUp}, GiveUp{4, CALL_MONITOR_ACKED, GiveUpCameraRequest},
    GiveUp{10, CALL_MONITOR_REQ, GiveUpMonitorRequest}, GiveUp{6, CALL_PREHOOKON, GiveUpHandOver},
    GiveUp{25, kAnyState, GiveUpCameraSelect},          GiveUp{82, kAnyState, GiveUpExtensionSelect},
};

// Automatic unlock, armed at ring start: opens the caller's lock and ends the call.
void AutoUnlock() {
    if (CallState() != CALL_RINGING) return;  // the call was answered, rejected or ended
    KillCallTimers();
    uart_send_msg(13, 1);
    uart_send_msg(2, 0);
    ModifyCallRecord(3);
    StopCallMedia();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    // The order 2 sent above is filed for retries, and GiveUpHangUp acts only in this state.
    // Without it, a hang-up that gets no reply would not bring the call back to idle.
    SetCallState(CALL_HANGUP_SENT);
}

void AutoSnapshot() {
    if (GetEnableSnapshot() == 0 || GetEngineerAutoSnapshotStatus() == 0 || CallState() != CALL_RINGING)
        return;
    // A single flag is kept, so several automatic snapshots falling due during one busy spell
    // become one.
    if (s_stSnapState.busy != 0)
        s_stSnapState.autoDue = 1;
    else
        TakeCallSnapshot(1);
}

void CallLimit() {
    const int state = CallState();
    // In these two states the call is over or ending already, and a second hang-up must not go
    // out.
    if (state == CALL_IDLE || state == CALL_HANGUP_SENT) return;
    KillCallTimers();
    StopCallMedia();
    uart_send_msg(2, 0);
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    SetCallState(CALL_HANGUP_SENT);
}

// Also called by NewCallerSnapshots while the timer is still running; the kill then really disarms
// it. The kill comes before SnapshotOver because that may begin the next snapshot at once, and a
// timer armed for that one must survive.
void FreezeOver() {
    TI_MPI_VO_Unfreeze();
    CallTimerKill(&s_stSnapState.freezeTimer);  // fired already: only forgotten
    SnapshotOver();
}

// A retry expiry posts the order number itself as its code, all of them below the time-out codes,
// which start at 161. The list has to match the rows of kOrders that can be filed: an order
// missing here would end in the default case of DealWithTimeoutFun and never be retried.
bool IsRetryOrder(int code) {
    constexpr std::array kRetried{2, 3, 4, 6, 9, 10, 13, 17, 25, 82};
    return std::find(kRetried.begin(), kRetried.end(), code) != kRetried.end();
}

// A timer's expiry reaches the call thread only while the timer is still the one kept in its
// field: a killed or replaced timer does nothing.
bool PostIfCurrent(int id, const std::int32_t* field, int code) {
    // The id stays in the field after the posting, so CallTimerArmed still says yes until the call
    // thread kills or re-arms the timer.
    return OnCurrentTimer(id, field, [field, code] { NotifyCallThrTimeout(field, code); });
}

// A callback's trace line, with the id kept in its field.
void TraceTimer(const char* callback, int id, const char* fieldName, const std::int32_t* field) {
    // The lock is given back when this function returns. It is not recursive, and the callback
    // takes it again right afterwards in OnCurrentTimer.
    const std::lock_guard lock(orders().timerLock);
    PF_Trace("callmsg %s funtion  000 id=%d %s=%d\n", callback, id, fieldName, *field);
}

// Under timerLock: the expiries posted for the timers kept in [first, last) are void.
void ForgetPostedLocked(const void* first, const void* last) {
    // The function objects are used because the built-in < gives no dependable order for pointers
    // into different objects, and the posted fields lie in several records.
    std::erase_if(orders().posted, [&](const PostedExpiry& p) {
        const auto* at = static_cast<const void*>(p.field);
        return std::less_equal<>()(first, at) && std::less<>()(at, last);
    });
}
void ForgetPostedLocked(const std::int32_t* field) {
    ForgetPostedLocked(field, field + 1);
}

// Needs timerLock held. It leaves the posted expiries alone on purpose: AutoSnap_TimeOut re-arms
// its field just after posting, and that expiry must still reach the call thread.
int SetTimerLocked(std::int32_t* field, int ticks, CALL_TIMER_CALLBACK callback) {
    // Ids above 0 are timers; 0 and -1 both mean that none is kept.
    if (*field > 0) del_timer(*field);
    *field = add_timer(ticks, callback, nullptr, 0);
    return *field;
}

}  // namespace

CALL_ORDER_VARS* CallOrderVars() {
    return &orders().vars;
}

// Looks up the order's row, lets its builder fill the message, sends it and files it for retries
// if the row says so. Returns 0 without sending for an unknown order, for one still pending whose
// row says to skip, and when the builder refuses; otherwise the send result.
int uart_send_msg(int order, int param) {
    const auto* spec =
        std::find_if(kOrders.begin(), kOrders.end(), [&](const OrderSpec& s) { return s.order == order; });
    if (spec == kOrders.end()) return 0;
    if (spec->skipWhilePending && CheckIfHaveCmdIsInSending(order) == 1) return 0;
    CALL_MSG_S m{};
    m.order = static_cast<std::uint8_t>(order);
    if (!spec->build(param, m)) return 0;
    // Chosen only after the builder has agreed, so a refused order uses up no frame id.
    m.frameid = static_cast<std::uint8_t>(spec->frameId == FrameIdOf::Call ? sg_stCallState.FrameId
                                                                           : GetNewFrameId());
    const int sent = SendMsgToUartThr(&m);
    // The send result is not looked at here: a message that could not be handed over is filed too
    // and still gets its retries.
    if (Filed(spec->retry, param)) {
        // Otherwise a retry of the earlier selection could arrive after the new one and undo it.
        if (spec->replacePending) RemoveFromResendArray(order);
        AddToResendArray(&m);
    }
    return sent;
}

// Dropping the old expiry and arming the new timer happen under one lock, so an expiry of the old
// timer cannot be taken for one of the new.
int CallTimerArm(std::int32_t* field, int ticks, CALL_TIMER_CALLBACK callback) {
    const std::lock_guard lock(orders().timerLock);
    ForgetPostedLocked(field);
    return SetTimerLocked(field, ticks, callback);
}

void CallTimerKill(std::int32_t* field) {
    const std::lock_guard lock(orders().timerLock);
    ForgetPostedLocked(field);
    if (*field > 0) del_timer(*field);
    *field = -1;
}

void KillCallTimers() {
    CallTimerKill(&sg_stCallState.timer_id);
    CallTimerKill(&sg_stCallState.AutoUnlockTimer);
    CallTimerKill(&sg_stCallState.AutoSnapTimer);
    CallTimerKill(&sg_iKeyTalkTimer);
    // The expiry that would have cleared this flag is void now, so it is cleared here; otherwise
    // the talk key would stay ignored.
    sg_iKeyTalkFlag = 0;
}

void KillAllCallTimers() {
    KillCallTimers();
    auto& c = sg_stCallState;
    for (std::int32_t* field : {&c.AutoHookOffTimer, &c.TransferTimer, &c.SecondCallTimer,
                                &s_stSnapState.freezeTimer, &sg_iCx20707Timer})
        CallTimerKill(field);
}

// The comparison and then() share one lock, so the timer cannot be killed between them. then() may
// use NotifyCallThrTimeout and SetTimerLocked, but not CallTimerArm or CallTimerKill, which would
// lock the same mutex again and hang.
bool OnCurrentTimer(int id, const std::int32_t* field, const std::function<void()>& then) {
    const std::lock_guard lock(orders().timerLock);
    if (id != *field) return false;
    then();
    return true;
}

bool CallTimerArmed(const std::int32_t* field) {
    const std::lock_guard lock(orders().timerLock);
    return *field > 0;
}

// Only overwrites the ids kept in the records and disarms nothing, so a caller that needs the
// timers stopped has to kill them first.
void ClearCallRecord(bool snapshotState) {
    const std::lock_guard lock(orders().timerLock);
    sg_stCallState = CALL_STATE_S{};
    // The range spans the whole record, so a timer field added to it later is covered without a
    // change here.
    ForgetPostedLocked(&sg_stCallState, &sg_stCallState + 1);
    if (snapshotState) {
        s_stSnapState = SNAP_STATE{};
        ForgetPostedLocked(&s_stSnapState, &s_stSnapState + 1);
    }
}

void ArmAutoSnapshots() {
    const std::lock_guard lock(orders().timerLock);
    ForgetPostedLocked(&sg_stCallState.AutoSnapTimer);
    // Set under the lock because AutoSnap_TimeOut counts it down on the timer list's thread.
    s_stSnapState.auto_times = AUTO_SNAP_COUNT;
    SetTimerLocked(&sg_stCallState.AutoSnapTimer, AUTO_SNAP_FIRST_TICKS, AutoSnap_TimeOut);
}

// The call states in which the snapshot key takes a snapshot (the Keltix monitor view's among
// them).
bool KeySnapshotState() {
    const int state = CallState();
    return state == CALL_PREHOOKON || state == CALL_MONITOR_VIEW || state == CALL_MONITORING ||
           state == CALL_HOOKOFF_SENT || state == CALL_RINGING;
}

void KeySnapshot() {
    if (!KeySnapshotState()) return;
    // Ends the series, but an automatic snapshot already marked as due stays marked and follows
    // the key's.
    CallTimerKill(&sg_stCallState.AutoSnapTimer);
    if (s_stSnapState.busy != 0)
        s_stSnapState.keyDue = 1;
    else
        TakeCallSnapshot(0);
}

void SnapshotOver() {
    // Cleared first, because AutoSnapshot below tests it and would only mark itself as due again.
    s_stSnapState.busy = 0;
    if (s_stSnapState.keyDue != 0) {
        s_stSnapState.keyDue = 0;
        // An automatic one that fell due meanwhile follows it.
        if (KeySnapshotState() && TakeCallSnapshot(0) == 0) return;
    }
    if (s_stSnapState.autoDue == 0) return;
    s_stSnapState.autoDue = 0;
    AutoSnapshot();
}

void NewCallerSnapshots(bool automatic) {
    // Both flags are cleared before FreezeOver, which calls SnapshotOver; a flag still set there
    // would at once start a snapshot asked for under the caller before.
    s_stSnapState.autoDue = 0;
    s_stSnapState.keyDue = 0;                         // the key asked for the caller before's picture
    if (s_stSnapState.freezeTimer > 0) FreezeOver();  // the picture held still is the caller before's
    if (automatic)
        ArmAutoSnapshots();
    else
        CallTimerKill(&sg_stCallState.AutoSnapTimer);
}

// The message is six bytes: the sub-order, the code and the four bytes of the ticket. The entry in
// the list is what makes the ticket valid; killing the timer removes the entry and leaves the
// message to be ignored when it arrives.
int NotifyCallThrTimeout(const std::int32_t* field, int code) {
    auto& o = orders();
    if (++o.lastTicket == 0) ++o.lastTicket;  // 0 is a retry expiry's, which has no ticket
    o.posted.push_back({field, o.lastTicket});
    std::array<std::uint8_t, 2 + sizeof o.lastTicket> data{PRIV_CALL_TIMEOUT,
                                                           static_cast<std::uint8_t>(code)};
    // Copied bytewise because the ticket starts at offset 2, where a 32-bit value is not aligned.
    // TakeTimerExpiry reads it back the same way, in the same byte order.
    std::memcpy(data.data() + 2, &o.lastTicket, sizeof o.lastTicket);
    const int sent = SendPrivateMsgToCallThr(data);
    // No message will come to take the entry, so it would otherwise stay in the list.
    if (sent < 0) std::erase_if(o.posted, [&](const PostedExpiry& p) { return p.ticket == o.lastTicket; });
    return sent;
}

// Taking the ticket removes it, so an expiry counts once. Data too short to hold a ticket, or with
// ticket 0, comes from a retry and passes.
bool TakeTimerExpiry(std::span<const std::uint8_t> data) {
    std::uint32_t ticket = 0;
    if (data.size() < 2 + sizeof ticket) return true;
    std::memcpy(&ticket, data.data() + 2, sizeof ticket);
    if (ticket == 0) return true;
    const std::lock_guard lock(orders().timerLock);
    return std::erase_if(orders().posted, [&](const PostedExpiry& p) { return p.ticket == ticket; }) != 0;
}

int Timeout_Callfn(int id, void*, int) {
    TraceTimer("timeout timeout", id, "sg_stCallState.timer_id", &sg_stCallState.timer_id);
    PostIfCurrent(id, &sg_stCallState.timer_id, CALL_TIMEOUT_CALL);
    return 0;
}

int TimeOut_KeyTalk(int id, void*, int) {
    TraceTimer("TimeOut_KeyTalk", id, "sg_iKeyTalkTimer", &sg_iKeyTalkTimer);
    OnCurrentTimer(id, &sg_iKeyTalkTimer, [] {
        NotifyCallThrTimeout(&sg_iKeyTalkTimer, CALL_TIMEOUT_KEYTALK);
        // Written directly and not through CallTimerKill, which would void the expiry just posted.
        sg_iKeyTalkTimer = 0;
    });
    return 0;
}

int TimeOut_Cx20707Test(int id, void*, int) {
    TraceTimer("TimeOut_Cx20707Test", id, "sg_iCx20707Timer", &sg_iCx20707Timer);
    OnCurrentTimer(id, &sg_iCx20707Timer, [] {
        NotifyCallThrTimeout(&sg_iCx20707Timer, CALL_TIMEOUT_TALKVOL);
        sg_iCx20707Timer = 0;
    });
    return 0;
}

int AutoUnlock_TimeOut(int id, void*, int) {
    PostIfCurrent(id, &sg_stCallState.AutoUnlockTimer, CALL_TIMEOUT_AUTOUNLOCK);
    return 0;
}

int AutoSnap_TimeOut(int id, void*, int) {
    OnCurrentTimer(id, &sg_stCallState.AutoSnapTimer, [] {
        s_stSnapState.auto_times -= 1;
        NotifyCallThrTimeout(&sg_stCallState.AutoSnapTimer, CALL_TIMEOUT_AUTOSNAP);
        PF_Trace("s_stSnapState.auto_times =%d\n", s_stSnapState.auto_times);
        // This timer has fired; without the -1, SetTimerLocked would delete an id that is no
        // longer its own.
        sg_stCallState.AutoSnapTimer = -1;
        // The count starts at 3: the first expiry leaves 2 and re-arms, the second leaves 1 and
        // re-arms, the third leaves 0 and the series ends.
        if (s_stSnapState.auto_times >= 1)
            SetTimerLocked(&sg_stCallState.AutoSnapTimer, AUTO_SNAP_NEXT_TICKS, AutoSnap_TimeOut);
    });
    return 0;
}

int SnapLock_TimeOut(int id, void*, int) {
    PostIfCurrent(id, &s_stSnapState.freezeTimer, CALL_TIMEOUT_SNAPLOCK);
    return 0;
}

// The picture check and the call limit that follows it take turns in timer_id, so KillCallTimers
// ends whichever of them is running.
int VideoCheck_TimeOut(int id, void*, int) {
    FollowPictureCheck(id, &sg_stCallState.timer_id, CALLWND_MONITOR_RESULT, MONITOR_LIMIT_TICKS);
    return 0;
}

void FollowPictureCheck(int id, std::int32_t* field, int windowCode, int ticks) {
    OnCurrentTimer(id, field, [=] {
        SendMsgToCallWnd(windowCode, 0);
        *field = -1;  // fired: its id is nobody's to kill
        // Timeout_Callfn compares its id with sg_stCallState.timer_id, so the limit armed here
        // posts its expiry only when field is that one.
        SetTimerLocked(field, ticks, Timeout_Callfn);
    });
}

void DealWithCallTimeout(int code) {
    if (code == CALL_TIMEOUT_KEYTALK) {
        sg_iKeyTalkFlag = 0;
        return;
    }
    if (code == CALL_TIMEOUT_TALKVOL) {
        const int state = CallState();
        // The delay can outlast the state it was started in, so the volume is set only if the call
        // is still in one of these two, and only for stations up to 9.
        if ((state == CALL_PREHOOKON || state == CALL_MONITORING) && StationIndex() <= 9)
            SetCodecTalkVolume(GetTalkVolume());
        return;
    }
    DealWithTimeoutFun(code);
}

void DealWithTimeoutFun(int code) {
    if (IsRetryOrder(code)) {
        DealWithDataReSndFun(code);
        return;
    }
    switch (code) {
        case CALL_TIMEOUT_AUTOUNLOCK:
            AutoUnlock();
            break;
        case CALL_TIMEOUT_AUTOSNAP:
            AutoSnapshot();
            break;
        case CALL_TIMEOUT_CALL:
            CallLimit();
            break;
        case CALL_TIMEOUT_SNAPLOCK:
            FreezeOver();
            break;
        default:
            break;
    }
}

void DealWithDataReSndFun(int order) {
    if (ResendFromArray(order) != 0) return;  // sent again, or nothing pending
    // The order may have been sent in a state the call has since left. The state is compared now,
    // so a late give-up does not disturb what the call is doing by then.
    const int state = CallState();
    for (const auto& g : kGiveUps)
        if (g.order == order && (g.state == kAnyState || g.state == state)) {
            g.action();
            return;
        }
}

void DealBusIntraCmd(const CALL_MSG_S* msg) {
    if (msg == nullptr) return;
    auto& target = CallStateVars()->target;
    target = {msg->data[2], msg->data[3]};
    switch (msg->data[1]) {
        case 0:
            if (msg->data[2] == 0) EnableTargetAddr();
            if (msg->data[2] == 1) DisableTargetAddr();
            break;
        case 1:
        case 2:
        case 3:
            SendKeyMsgToPhoneThr(0, 130);
            break;
        case 4:
            SendKeyMsgToPhoneThr(0, 133);
            break;
        case 5:
            SendKeyMsgToPhoneThr(0, 131);
            break;
        case 16: {
            const int state = CallState();
            // 255 stands for the states not named below, CALL_HANGUP_SENT for example.
            std::uint8_t status = 255;
            if (state == CALL_IDLE) status = 0;
            if (state == CALL_RINGING) status = 5;
            if (state == CALL_MONITORING || state == CALL_PREHOOKON) status = 6;
            CALL_MSG_S answer{};
            answer.order = kStatusAnswer;
            // Source and destination change places so that the answer returns to the asker. It
            // goes out directly and not through uart_send_msg, so it is not filed for retries.
            answer.srcaddr = msg->dstaddr;
            answer.dstaddr = msg->srcaddr;
            answer.frameid = static_cast<std::uint8_t>(GetNewFrameId());
            SetData(answer, {70, status});
            SendMsgToUartThr(&answer);
            break;
        }
        default:
            break;
    }
}

namespace {

// Under the screen lock: tells the bus interface the wanted state unless it has it already.
int TellScreenState() {
    auto& v = orders().vars;
    if (v.wantedScreenState == v.lastScreenState) return -1;
    const std::array<std::uint8_t, 2> cmd{INTRA_CMD_SCREEN_STATE,
                                          static_cast<std::uint8_t>(v.wantedScreenState)};
    const int sent = SendIntraCmd(cmd.data(), static_cast<std::uint16_t>(cmd.size()));
    // Remembered only once the message has gone out. After a failure the two values still differ,
    // and the next call tries again.
    if (sent == 0) v.lastScreenState = v.wantedScreenState;
    return sent;
}

}  // namespace

int NotifyBusScreenState(int on) {
    const std::lock_guard lock(orders().screenLock);
    // Stored before the attempt, so that RepeatBusScreenState knows the latest state even when
    // this message fails.
    orders().vars.wantedScreenState = on;
    return TellScreenState();
}

void RepeatBusScreenState() {
    const std::lock_guard lock(orders().screenLock);
    if (orders().vars.wantedScreenState != -1) TellScreenState();
}

// Each call starts the delay over, so several in quick succession set the volume once, after the
// last: 5 ticks, or half a second, unless the duration was changed.
void RestartTalkVolumeTimer() {
    CallTimerArm(&sg_iCx20707Timer, sg_Cx20707_Time, TimeOut_Cx20707Test);
}
