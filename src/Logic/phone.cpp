// src/Logic/phone.cpp
#include "phone.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "VallornProtocolAnalyse.h"
#include "call_neighbours.h"
#include "callorders2.h"
#include "callstate.h"
#include "desktop_link.h"
#include "driverinterface.h"
#include "fct.h"
#include "miscellan.h"
#include "newwin.h"
#include "osa.h"
#include "pf_console.h"
#include "phone_common.h"
#include "protocol.h"

namespace {

// Holds the phone's shared state, namely the local address, the system state and the ready flag,
// and decides where bus messages, station keys and window requests go. DealSystemMsgFun parses a
// frame and gives it to DispatchOrder together with the order lists and the handlers for private
// and factory-test messages. The system state gates keys and window requests. The indoor number is
// fetched by asking the bus interface and waiting on an event that the address report sets, so
// PhoneThreadInit has to run before the first query.
constexpr int kQueryWaitMs = 600;
constexpr std::uint8_t kMaxOrder = 210;
constexpr std::array<std::uint8_t, 26> kCallOrders = {1,   2,   3,   4,   7,   10,  11,  12,  25,
                                                      80,  81,  82,  129, 130, 131, 132, 134, 135,
                                                      137, 138, 139, 141, 145, 153, 209, 210};
constexpr std::array<std::uint8_t, 3> kCallSubOrders = {PRIV_CALL_DOORBELL, PRIV_CALL_BUS_CMD,
                                                        PRIV_CALL_FULLSCREEN};

struct PhoneState {
    std::mutex localInfoLock;
    LOCAL_INFO_S localInfo{};
    std::mutex stateLock;
    // Starts blocked, so CallOrdersOpen gives 0 until the state is changed and the ready flag is
    // set.
    int systemState = SYSTEM_BLOCKED;
    std::atomic<int> phoneReady{0};
    std::atomic<int> queryDue{1};  // the first query always asks the bus interface
    OSA_COND_EVENT_S indoorNum{};
};

PhoneState& phone() {
    static PhoneState s;
    return s;
}

int Bcd(std::uint8_t b) {
    // 0x25 becomes 25. Digits above 9 are not rejected: 0x1F gives 10 + 15 = 25.
    return static_cast<std::uint8_t>((b >> 4) * 10 + (b & 0x0F));
}

void DealLocalAddrReport(const CALL_MSG_S& m) {
    UpdateLocalInfo([&m](LOCAL_INFO_S& li) {
        li.LocalAddr = {m.data[1], m.data[2]};
        // One byte packs two values: 0x13 means slave flag 1 and default station 3. A low half of
        // 10 to 15 falls back to station 1, while 0 stays 0.
        li.IsSlaveFlag = m.data[3] >> 4;
        const int os = m.data[3] & 0x0F;
        li.DefaultOSAddr = os > 9 ? 1 : os;
    });
    const LOCAL_INFO_S li = g_strLocalInfo;
    PF_Trace("g_strLocalInfo.LocalAddr[0]=%x\n", li.LocalAddr[0]);
    PF_Trace("g_strLocalInfo.LocalAddr[1]=%x\n", li.LocalAddr[1]);
    PF_Trace("g_strLocalInfo.IsSlaveFlag=%d\n", li.IsSlaveFlag);
    PF_Trace("g_strLocalInfo.DefaultOSAddr=%d\n", li.DefaultOSAddr);
    std::fflush(stdout);
    // Set last, because QueryIndoorStationNum reads the stored address as soon as it wakes.
    OSA_SetCondEvent(&s_hCondEventForIndoorNum);
}

void DealPrivateMsg(CALL_MSG_S& m) {
    static const PrivateHandlers<CALL_MSG_S> kHandlers = {kCallSubOrders,
                                                          [](CALL_MSG_S& key) { DealKeyDownFun(&key); },
                                                          DealDesktopEntryFun, DealLocalAddrReport};
    DispatchPrivate(m, kHandlers);
}

// Factory-test orders for our own type and number (the fixture also reaches our group).
void DealFactoryOrder(const CALL_MSG_S& m) {
    const auto& own = g_strLocalInfo.LocalAddr;
    // Only the high half of the first byte, the type, is compared; the low half may differ.
    const bool ownStation = (m.dstaddr[0] & 0xF0) == (own[0] & 0xF0) && m.dstaddr[1] == own[1];
    if (m.order == FCT_ANSWER) {
        // An answer concerns the tester's side only and never reaches the device handlers below.
        if (ownStation) AnswerFctChallenge(&m);
        return;
    }
    if (ownStation && CallNeighbours().getPcbaTestState()) DealFctCommand(&m);
    // The fixture test takes type 1 with our number or the group number 0xFF, so a message to our
    // own station can reach both handlers.
    if ((m.dstaddr[0] & 0xF0) == 0x10 && (m.dstaddr[1] == own[1] || m.dstaddr[1] == 0xFF))
        CallNeighbours().dealRdw18PcbaTest(&m);
}

struct KeyRule {
    int code;
    bool idleOnlyOutsideCall;  // outside a call only state 1 reaches the desktop
    // Sends the key to the desktop even during a call; set only for code 133 under Keltix.
    bool neverToCall;
};

}  // namespace

// Returns a copy taken under the lock, so its fields belong together. The const result makes
// assigning to that copy a compile error; changes go through UpdateLocalInfo.
const LOCAL_INFO_S GetLocalInfo() {
    auto& p = phone();
    std::lock_guard lock(p.localInfoLock);
    return p.localInfo;
}

void UpdateLocalInfo(const std::function<void(LOCAL_INFO_S&)>& change) {
    auto& p = phone();
    std::lock_guard lock(p.localInfoLock);
    // Runs with the lock held, so the callback must not call GetLocalInfo or UpdateLocalInfo:
    // either would wait for the same mutex forever.
    change(p.localInfo);
}

OSA_COND_EVENT_S* IndoorNumEvent() {
    return &phone().indoorNum;
}

void SetSystemState(int state) {
    {
        std::lock_guard lock(phone().stateLock);
        phone().systemState = state;
    }
    if (state == SYSTEM_IDLE) s_bRecvNewCall = 0;
}

int GetSystemState() {
    std::lock_guard lock(phone().stateLock);
    return phone().systemState;
}

void SetPhoneReadyFlag(int ready) {
    phone().phoneReady = ready;
}

int GetPhoneReadyFlag() {
    return phone().phoneReady;
}

int GetDefaultOSAddr() {
    const CALL_NEIGHBOURS& test = CallNeighbours();
    // While an automatic phone test runs, its caller number stands in for the configured default
    // station.
    if (test.getAutoTestState() && test.isAutoPhoneTestRunning()) return test.getPhoneTestCallerNum();
    return g_strLocalInfo.DefaultOSAddr;
}

int GetLocalIndoorNum() {
    const LOCAL_INFO_S li = g_strLocalInfo;
    // Keltix stores the number in plain binary, Vallorn as two decimal digits: a byte of 0x12 is
    // 18 in the first case and 12 in the second.
    return IsKeltixProtocol() ? li.LocalAddr2[2] : Bcd(li.LocalAddr[1]);
}

int GetLocalAddr2Num() {
    return g_strLocalInfo.LocalAddr2[2];
}

int IsIndoorNumBySoftware() {
    return g_strLocalInfo.SoftAddrFlag;
}

void SetLocalAddr2Num(int number) {
    UpdateLocalInfo([number](LOCAL_INFO_S& li) { li.LocalAddr2[2] = static_cast<std::uint8_t>(number); });
    SendIndoorNumIntraCmd(number);
}

int QueryIndoorStationNum() {
    const LOCAL_INFO_S li = g_strLocalInfo;
    const bool keltix = IsKeltixProtocol() != 0;
    const bool unknown = keltix ? li.LocalAddr2[1] == 0 && li.LocalAddr2[2] == 0 : li.LocalAddr[1] == 0;
    // The exchange stands first so that the flag is used up even when the number is unknown. Later
    // calls ask again only while the number is missing.
    if (phone().queryDue.exchange(0) != 0 || unknown) {
        OSA_WaitCondEvent(&s_hCondEventForIndoorNum, 0);  // forget a report no query waited for
        AskIndoorStationNum();
        if (OSA_WaitCondEvent(&s_hCondEventForIndoorNum, kQueryWaitMs) != OSA_SOK) {
            // Clearing the address makes it unknown, so the next call asks again although queryDue
            // is already 0.
            UpdateLocalInfo([keltix](LOCAL_INFO_S& cleared) {
                if (keltix)
                    cleared.LocalAddr2 = {};
                else
                    cleared.LocalAddr = {};
            });
            return 0;
        }
    }
    return GetLocalIndoorNum();
}

int AskIndoorStationNum() {
    const std::uint8_t cmd = INTRA_CMD_QUERY_INDOOR_NUM;
    return SendIntraCmd(&cmd, 1);
}

int CallOrdersOpen() {
    return GetSystemState() != SYSTEM_BLOCKED && GetPhoneReadyFlag() ? 1 : 0;
}

void NoteKeyActivity(int type, int code) {
    StarKeyLongPress(code, type);
    // Type 1 is a key press, as in SendKeyToDesktop; a release leaves the screen sleep setting
    // alone.
    if (type == 1 && GetLcdBackLightState() == 0) CallNeighbours().setScreenSleep(0);
    CallNeighbours().closeScreenSaver();  // user activity; also closes a running screen saver
}

KeyRoute RouteStationKey(bool keltix, int state, int code) {
    // Both protocols: which codes exist, which are cut off while blocked, how each leaves a call.
    static constexpr std::array<KeyRule, 6> kVallorn = {{{130, false, false},
                                                         {131, false, false},
                                                         {132, false, false},
                                                         {133, false, false},
                                                         {134, false, false},
                                                         {135, true, false}}};
    static constexpr std::array<KeyRule, 6> kKeltix = {{{130, false, false},
                                                        {131, false, false},
                                                        {132, false, false},
                                                        {133, false, true},
                                                        {134, false, false},
                                                        {135, true, false}}};
    const auto& rules = keltix ? kKeltix : kVallorn;
    const auto rule =
        std::find_if(rules.begin(), rules.end(), [code](const KeyRule& r) { return r.code == code; });
    if (rule == rules.end()) return KeyRoute::Drop;
    // Comes before the routing rules, so these three codes are cut off while blocked under both
    // protocols; 132 and 134 still pass.
    if (state == SYSTEM_BLOCKED && (code == 130 || code == 131 || code == 133)) return KeyRoute::Drop;
    // Plain monitoring counts as a call for Keltix only: key 130 then goes to the call thread, but
    // under Vallorn to the desktop.
    const bool inCall =
        state == SYSTEM_IN_CALL || state == SYSTEM_MONITOR_TALK || (keltix && state == SYSTEM_MONITOR);
    if (inCall && !rule->neverToCall) return KeyRoute::CallThread;
    // Tested after the call check, so 135 still reaches the call thread during a call. Outside one
    // it reaches the desktop only when idle.
    if (rule->idleOnlyOutsideCall && state != SYSTEM_IDLE) return KeyRoute::Drop;
    return KeyRoute::Desktop;
}

void SendKeyToDesktop(int type, int code, std::intptr_t lParam) {
    DesktopNotify(type == 1 ? MSG_DESKTOP_KEYDOWN : MSG_DESKTOP_KEYUP, static_cast<std::uintptr_t>(code),
                  lParam);
}

void GateWindowRequest(std::span<const std::uint8_t> request, bool vallorn) {
    const auto req = ParseNewWinRequest(request);
    // A request that cannot be parsed gets no reply at all, unlike a refused one.
    if (!req) return;
    constexpr int kManualCall = 4, kCallIn = 7;
    const int state = GetSystemState();
    // Idle admits each window id; SYSTEM_STATE_5 admits all but the manual call and the incoming
    // call.
    const bool open = state == SYSTEM_IDLE ||
                      (state == SYSTEM_STATE_5 && req->winid != kManualCall && req->winid != kCallIn);
    const bool accepted = open && IsWindowFunctionId(req->function);
    // The state leaves idle before the desktop is told, so a second request arriving meanwhile is
    // refused.
    if (accepted && vallorn && state == SYSTEM_IDLE && req->winid == kManualCall)
        SetSystemState(SYSTEM_PRE_CALL);
    // A refused request is still passed on, with WINFUNC_NONE in place of its function.
    PhoneThread2Desktop(accepted ? req->function : WINFUNC_NONE, PackNewWinRequest(*req));
}

int DealSystemMsgFun(const std::uint8_t* frame) {
    CALL_MSG_S m;
    // A null result means the frame gave no message, so m is not used.
    if (AnalyseBusFrame(frame, &m) != nullptr)
        DispatchOrder(m, kMaxOrder, kCallOrders, DealPrivateMsg, DealFactoryOrder);
    return 0;
}

void DealDesktopEntryFun(const CALL_MSG_S* m) {
    // The request begins at data[1]; the byte before it is skipped.
    if (m != nullptr)
        GateWindowRequest(std::span<const std::uint8_t>(m->data).subspan(1, NEWWIN_SENDDATA_LEN), true);
}

void DealKeyDownFun(const CALL_MSG_S* m) {
    if (m != nullptr) RouteKeyMsg(*m, false, 0);
}

void PhoneThreadInit() {
    OSA_CondEventInit(&s_hCondEventForIndoorNum);
}

// No query may still be waiting on the event when this runs.
void PhoneThreadDeInit() {
    OSA_CondEventDeInit(&s_hCondEventForIndoorNum);
}
