// src/Logic/callorders2.cpp
#include "callorders2.h"

#include <sys/select.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <span>
#include <system_error>
#include <thread>

#include "call_neighbours.h"
#include "callorders.h"
#include "callstate.h"
#include "cameranum.h"
#include "driverinterface.h"
#include "osa.h"
#include "pf_clock.h"
#include "phone.h"
#include "phone_common.h"
#include "resend_array.h"
#include "systemConfig.h"

namespace {

using Addr2 = std::array<std::uint8_t, 3>;
// Turns an order number and a few bytes into an addressed bus message and hands it to the UART
// send thread. The table kOrders drives this: uart_send_msg_ex finds the row, fills in source
// address and length, lets the row's build function set the destination, takes a frame id, posts
// the message and files it for retries where the row says so. The small Send functions only pack
// bytes for that path. Addresses and camera numbers come from the shared call record. The door
// light keeps its own state, a slot per outdoor station and a blink thread.
constexpr Addr2 kAllOutdoor{0xFF, 0x02, 0xFF};
constexpr Addr2 kAllGuards{0xFF, 0x11, 0xFF};
constexpr Addr2 kSecondCallUnit{0x00, 0x03, 0x01};
constexpr std::uint8_t kTypeIndoor = 1;
constexpr std::uint8_t kTypeOutdoor = 2;
constexpr std::uint8_t kTypeLock = 4;
constexpr std::uint8_t kTypeActuator = 0x12;
constexpr std::uint8_t kTypeCamera = 0x20;
constexpr int kLastOutdoorIndex = 9;
constexpr int kPwdDigits = 8;
constexpr int kPwdLength = 6;
constexpr long kDoorOpenLimit = 36000;  // 10 h
constexpr int kBlinkLed = 7;
constexpr int kBlinkOffLed = 9;
constexpr int kTimedUnlock = 3;

// A closed door is {0, 0}. An open one holds the time of its latest open report, from which
// UpdateDoorLedBlink measures the age.
struct DoorSlot {
    std::time_t openedAt;
    int open;
};

struct DoorStatus {
    std::array<DoorSlot, DOOR_STATUS_SLOTS> slots{};
    std::atomic<int> blink{0};  // polled by the blink thread
    std::thread blinkThread;    // started and stopped on the call thread

    ~DoorStatus() {  // a program that never ran the call thread's end
        blink = 0;
        if (blinkThread.joinable()) blinkThread.join();
    }
};
// Built on first use. Only blink is atomic; the slots have no lock, so whatever reports, clears or
// checks doors must run on one thread.
DoorStatus& door() {
    static DoorStatus d;
    return d;
}

CALL_STATE_S& cs() {
    return sg_stCallState;
}

Addr2 Own() {
    return g_strLocalInfo.LocalAddr2;
}

// The address of a station index: 1..9 outdoor stations, 10..18 camera units 1..9.
Addr2 StationAddr(int s) {
    if (s <= kLastOutdoorIndex) return {0, kTypeOutdoor, static_cast<std::uint8_t>(s)};
    return {0, kTypeCamera, static_cast<std::uint8_t>(s - kLastOutdoorIndex)};
}

// How an order is addressed and filed.
enum class Src { Own, Call, Zero };
// New takes an id from GetNewFrameId. Call repeats the FrameId of the call record, so that
// acknowledgements 129 and 130 carry the id of the call they answer.
enum class Id { New, Call };
// Newest: filed in place of its pending copy; the order sets a state at the peer, so a retry of
// the older copy must never arrive after the newer one.
enum class Retry { No, Yes, UnlessData1, Newest };

// One row per order number. A new order needs a row here, because uart_send_msg_ex sends nothing
// for a number it does not find.
struct OrderSpec {
    int order;
    Src src;
    Id id;
    Retry retry;
    bool skipWhilePending;
    // Destination (and data, where the row says so); false: nothing is sent.
    bool (*build)(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m);
};

// Bytes beyond the capacity of m.data are dropped. Unfilled bytes stay 0, since the message starts
// zeroed.
void Copy(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    std::copy_n(in.begin(), std::min(in.size(), m.data.size()), m.data.begin());
}

// A missing byte reads as 0, so a short or empty order falls into the default branch of its
// builder instead of reading past the span.
std::uint8_t At(std::span<const std::uint8_t> in, std::size_t i) {
    return i < in.size() ? in[i] : 0;
}

bool ToPeer(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    m.dstaddr = cs().PeerAddr2;
    Copy(in, m);
    return true;
}

bool HangUp(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    // Refusing here costs nothing: the frame id is taken only after build succeeds, and nothing
    // has been posted or filed yet.
    if (sg_iRecvHookOnFlag != 0) return false;  // the peer has hung up already
    return ToPeer(in, m);
}

bool CallRequest(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    m.dstaddr = {0, cs().OwnAddr2[1], cs().OwnAddr2[2]};  // the command stored the target there
    Copy(in, m);
    return true;
}

// Replaces both the caller's bytes and the length set earlier. The array is cleared first, so that
// bytes after the key are 0.
void SafetyKey(CALL_MSG_EX_S& m) {
    m.data = {};
    GetUnlockSafetyKey(m.data.data(), static_cast<int>(SAFETY_KEY_LEN));
    m.len = SAFETY_KEY_LEN;
}

// The first byte selects the door and is not sent: 1 means the peer of the call, anything else, or
// no data, the default outdoor station.
bool DoorRelease(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    m.dstaddr = At(in, 0) == 1
                    ? cs().PeerAddr2.Get()
                    : Addr2{0, kTypeOutdoor, static_cast<std::uint8_t>(g_strLocalInfo.DefaultOSAddr)};
    SafetyKey(m);
    return true;
}

// The low half of the first byte selects the kind of target and the high half a lock number. 0x30
// goes to {0, 4, 3}, 0x00 to the lock numbered DefaultOSAddr, 0x01 to the lock with the peer's
// number, and 0x02 to {0, 4, 0}.
bool LockRelease(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    const int b = At(in, 0) & 0x0F;
    const int a = At(in, 0) >> 4;
    if (b == 0)
        m.dstaddr = {0, kTypeLock, static_cast<std::uint8_t>(a != 0 ? a : g_strLocalInfo.DefaultOSAddr)};
    else if (b == 1)
        m.dstaddr = {cs().PeerAddr2[0], kTypeLock, cs().PeerAddr2[2]};
    else
        m.dstaddr = {0, kTypeLock, 0};
    // The table row leaves the source address zero; only the lock of the call's peer is told which
    // side of the call is asking.
    if (b == 1) m.srcaddr = cs().OwnAddr2;
    SafetyKey(m);
    return true;
}

bool AllOutdoor(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    m.dstaddr = kAllOutdoor;
    Copy(in, m);
    return true;
}

bool ToOwn(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    m.dstaddr = Own();
    Copy(in, m);
    return true;
}

// The first input byte becomes the address and the second the only data byte, so {5, 0} sends a
// single 0 to {0, 0x12, 5}.
bool Actuator(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    m.dstaddr = {0, kTypeActuator, At(in, 0)};
    m.len = 1;
    m.data[0] = At(in, 1);
    return true;
}

bool SecondCall(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    m.dstaddr = kSecondCallUnit;
    Copy(in, m);
    return true;
}

// The camera-count query goes to the asked station; the addresses of a call in progress stay.
bool VideoControl(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    m.dstaddr = StationAddr(At(in, 1));
    if (!in.empty()) {
        // Only the command byte travels. The station number behind it has been used up in the
        // address, so the caller's length of 2 must be cut to 1.
        m.len = 1;
        m.data[0] = in[0];
    }
    return true;
}

bool AllGuards(std::span<const std::uint8_t> in, CALL_MSG_EX_S& m) {
    m.dstaddr = kAllGuards;
    Copy(in, m);
    return true;
}

bool HangUpAck(std::span<const std::uint8_t>, CALL_MSG_EX_S& m) {
    m.dstaddr = cs().PeerAddr2;  // data bytes stay 0
    return true;
}

// clang-format off
constexpr std::array kOrders{
    //        order src        id        retry               skip   build
    OrderSpec{1,    Src::Call, Id::New,  Retry::Yes,         false, ToPeer},
    OrderSpec{2,    Src::Call, Id::New,  Retry::UnlessData1, false, HangUp},
    OrderSpec{4,    Src::Zero, Id::New,  Retry::Yes,         false, ToPeer},
    OrderSpec{5,    Src::Zero, Id::New,  Retry::Yes,         false, ToPeer},
    OrderSpec{8,    Src::Call, Id::New,  Retry::Newest,      false, ToPeer},
    OrderSpec{10,   Src::Own,  Id::New,  Retry::Yes,         false, CallRequest},
    OrderSpec{12,   Src::Zero, Id::New,  Retry::Yes,         true,  DoorRelease},
    OrderSpec{14,   Src::Zero, Id::New,  Retry::Yes,         true,  LockRelease},
    OrderSpec{15,   Src::Own,  Id::New,  Retry::No,          false, AllOutdoor},
    OrderSpec{17,   Src::Own,  Id::New,  Retry::No,          false, ToOwn},
    OrderSpec{23,   Src::Own,  Id::New,  Retry::Yes,         false, Actuator},
    OrderSpec{32,   Src::Own,  Id::New,  Retry::Yes,         true,  SecondCall},
    OrderSpec{35,   Src::Own,  Id::New,  Retry::No,          false, VideoControl},
    OrderSpec{38,   Src::Zero, Id::New,  Retry::Yes,         false, AllGuards},
    OrderSpec{129,  Src::Call, Id::Call, Retry::No,          false, ToPeer},
    OrderSpec{130,  Src::Call, Id::Call, Retry::No,          false, HangUpAck},
};
// clang-format on

bool Filed(Retry retry, std::span<const std::uint8_t> in) {
    if (retry == Retry::UnlessData1) return At(in, 0) != 1;
    return retry == Retry::Yes || retry == Retry::Newest;
}

// Order 15 is not filed for retries, so the repeat is made here. The caller is blocked for the 200
// ms between the two.
void SendTwice(const std::uint8_t* data, int length) {
    uart_send_msg_ex(15, data, length);
    OSA_SleepMs(200);
    uart_send_msg_ex(15, data, length);
}

// Body of the blink thread. It looks at the flag once per pass, so a stop takes effect after at
// most about one 100 ms wait.
void BlinkDoorLed() {
    auto& blink = door().blink;
    for (unsigned counter = 0; blink.load() != 0; ++counter) {
        // Set up anew in each pass because select may change the timeout on Linux. With no
        // descriptors given, the call is just a sleep.
        timeval wait{0, 100000};
        select(0, nullptr, nullptr, nullptr, &wait);
        if ((counter & 1) != 0)
            SetLedOn(kBlinkLed);
        else
            SetLedOff(kBlinkOffLed);
    }
    SetLedOff(kBlinkOffLed);
}

}  // namespace

int uart_send_msg_ex(int order, const std::uint8_t* data, int length) {
    const auto* spec =
        std::find_if(kOrders.begin(), kOrders.end(), [&](const OrderSpec& s) { return s.order == order; });
    if (spec == kOrders.end()) return 0;
    // Orders 12, 14 and 32 are not stacked: while one still waits in the resend array, a second
    // request returns 0.
    if (spec->skipWhilePending && CheckIfHaveCmdIsInSendingEx(order) == 1) return 0;
    // Null data or a length of zero or less gives an empty span, which the builders can take.
    const std::size_t n = data != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::span<const std::uint8_t> in(data, n);
    CALL_MSG_EX_S m{};
    m.flag6 = 1;
    m.order = static_cast<std::uint8_t>(order);
    // Limited to the capacity of m.data, as Copy is. It is set before build so that a builder with
    // a fixed length can replace it.
    m.len = static_cast<std::uint8_t>(std::clamp(length, 0, static_cast<int>(m.data.size())));
    if (spec->src == Src::Own) m.srcaddr = Own();
    if (spec->src == Src::Call) m.srcaddr = cs().OwnAddr2;
    if (!spec->build(in, m)) return 0;
    m.frameid = static_cast<std::uint8_t>(spec->id == Id::Call ? cs().FrameId : GetNewFrameId());
    // Keeps the id of the outgoing call request as the call's own, until TakeAddrEx takes another
    // or the state returns to CALL_IDLE.
    if (order == 10) cs().FrameId = m.frameid;
    // The old copy must leave before the new message is posted; otherwise a retry could put the
    // earlier state back at the peer.
    if (spec->retry == Retry::Newest) RemoveFromResendArrayEx(order, 0);  // it holds one copy at most
    const int sent = SendMsgToUartThr(&m);
    // Filing does not depend on the result of the post, which is returned unchanged.
    if (Filed(spec->retry, in)) AddToResendArrayEx(&m);
    return sent;
}

// Every digit is checked before anything is sent, even those past the eighth, which are then
// ignored. A null password counts as having no digits.
int SendDoorPwdCmdEx(const char* password, int length, int enable) {
    const int digits = password != nullptr ? std::max(length, 0) : 0;
    for (int i = 0; i < digits; ++i)
        if (password[i] < '0' || password[i] > '9') return 0;
    std::array<std::uint8_t, 64> buf{};
    buf[0] = 2;
    buf[1] = static_cast<std::uint8_t>(enable);
    int len = 2;
    if (enable != 0) {
        // Unused places are 0xF. The password 12345 gives 0x12, 0x34, 0x5F, 0xFF, so with the two
        // leading bytes six are sent, whatever the number of digits.
        std::fill(buf.begin() + 2, buf.begin() + 8, 0xFF);
        const int used = std::min(digits, kPwdDigits);
        for (int i = 0; i < used; i += 2) {
            const int high = password[i] - '0';
            const int low = i + 1 < used ? password[i + 1] - '0' : 0x0F;
            buf[static_cast<std::size_t>(2 + i / 2)] = static_cast<std::uint8_t>(high * 16 + low);
        }
        len = kPwdLength;
    }
    SendTwice(buf.data(), len);
    return 1;
}

int ClearDoorPwdCmdEx() {
    const std::array<std::uint8_t, 2> data{2, 0};
    SendTwice(data.data(), 2);
    return 1;
}

int SendMuteStateCmdEx(int value) {
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    uart_send_msg_ex(17, &v, 1);
    return 1;
}

int SendForceTalkCmdEx(int on) {
    const std::uint8_t v = static_cast<std::uint8_t>(on);
    uart_send_msg_ex(8, &v, 1);
    return 1;
}

int SendSosCmdEx() {
    const std::array<std::uint8_t, 2> data{2, 0};
    uart_send_msg_ex(38, data.data(), 2);
    return 1;
}

int SendRelayCmdEx(int actuator) {
    if (actuator == 0) return 0;
    const std::array<std::uint8_t, 2> data{static_cast<std::uint8_t>(actuator), 0};
    uart_send_msg_ex(23, data.data(), 2);
    return 1;
}

// Station 12 is camera unit 3: the query goes to {0, 0x20, 3} with the single data byte 4.
int QueryStationCameraNumEx(int station) {
    const std::array<std::uint8_t, 2> data{4, static_cast<std::uint8_t>(station)};
    return uart_send_msg_ex(35, data.data(), 2);
}

int SendIndoorNumIntraCmd(int number) {
    const std::array<std::uint8_t, 2> cmd{INTRA_CMD_SET_INDOOR_NUM, static_cast<std::uint8_t>(number)};
    return SendIntraCmd(cmd.data(), 2);
}

// The list is consulted only on the master and only for indoor callers; a slave, or a call from
// another device type, gets 1 at once. The list is asked with the plain decimal number, such as
// "7", without padding.
int IsCallerAllowedEx(std::uint32_t srcaddr) {
    std::array<std::uint8_t, 3> a{};
    SetAddr2Value(a.data(), srcaddr);
    if (g_strLocalInfo.IsSlaveFlag != 0 || a[1] != kTypeIndoor) return 1;
    std::array<char, 10> room{};
    std::snprintf(room.data(), room.size(), "%d", a[2]);
    return CallNeighbours().bwListAllowCallIn(room.data()) != 0 ? 1 : 0;
}

int IsCallVideoSwitchable(int next) {
    const int idx = cs().VideoIdx;
    if (idx == 0) return 0;
    if (next != 0) return idx < cs().VideoNum ? 1 : 0;
    return idx != 1 ? 1 : 0;
}

// The index moves in the call record before the order is sent, and the result of the send does not
// undo it.
int StepCallCameraEx(int b1, int b3, int forward) {
    auto& c = cs();
    if (c.VideoNum < 2) return 1;
    if (forward != 0) {
        if (c.VideoIdx >= c.VideoNum) return 2;
        ++c.VideoIdx;
    } else {
        if (c.VideoIdx == 1) return 3;
        --c.VideoIdx;
    }
    // The last byte holds the count in its high half and the new index in its low half: stepping
    // from camera 1 to 2 of 3 sends 0x32.
    const std::array<std::uint8_t, 5> data{
        0, static_cast<std::uint8_t>(b1), 6, static_cast<std::uint8_t>(b3),
        static_cast<std::uint8_t>(((c.VideoNum * 16) & 0xFF) | (c.VideoIdx & 0xFF))};
    uart_send_msg_ex(1, data.data(), static_cast<int>(data.size()));
    return 0;
}

void SetDoorStatusEx(const CALL_MSG_EX_S* msg) {
    if (msg == nullptr) return;
    const int i = msg->srcaddr[2] - 1;
    // Station numbers 1 to 9 map to slots 0 to 8. A report from another number changes no slot,
    // but the light is still brought up to date.
    if (i >= 0 && i < DOOR_STATUS_SLOTS) {
        auto& slot = door().slots[static_cast<std::size_t>(i)];
        // A repeated open report stores a new time, so the ten hours start again.
        slot = msg->data[2] != 0 ? DoorSlot{PF_Time(), 1} : DoorSlot{0, 0};
    }
    UpdateDoorLedBlink();
}

void UpdateDoorLedBlink() {
    if (GetDoorStatusCheckStatus() == 0) {
        StopDoorLedBlink();
        return;
    }
    const std::time_t now = PF_Time();
    bool open = false;
    for (auto& slot : door().slots) {
        // The cast makes a negative age huge, so an entry also expires when the clock has been set
        // back to before its opening time. Closed slots hold time 0 and are merely cleared again.
        if (static_cast<unsigned long>(now - slot.openedAt) > kDoorOpenLimit) slot = {0, 0};
        if (slot.open != 0) {
            open = true;
            // One open door is enough for the light. Slots behind it are not aged in this pass,
            // but are once no earlier slot is open.
            break;
        }
    }
    if (open)
        StartDoorLedBlink();
    else
        StopDoorLedBlink();
}

void StartDoorLedBlink() {
    auto& d = door();
    // The exchange lets only the first start create a thread; assigning over a running one would
    // terminate the program.
    if (d.blink.exchange(1) == 1) return;
    try {
        d.blinkThread = std::thread(BlinkDoorLed);
    } catch (const std::system_error&) {
        // Without this reset, the next stop would join a thread that never started, and later
        // starts would do nothing.
        d.blink = 0;
    }
}

void StopDoorLedBlink() {
    auto& d = door();
    if (d.blink.exchange(0) != 1) return;
    // The thread switches a light off as its last act, so it must have ended before the light for
    // a timed unlock is set.
    d.blinkThread.join();
    if (CallNeighbours().getSTUnlockStatus() == kTimedUnlock) SetLedOn(kBlinkLed);
}

// Touches the slots only. A blinking light goes on until UpdateDoorLedBlink or StopDoorLedBlink
// runs.
void ClearDoorStatus() {
    door().slots = {};
}
