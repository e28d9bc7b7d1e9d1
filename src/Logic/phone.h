// src/Logic/phone.h — the phone thread (Vallorn): system state, phone-ready flag, the own bus
// address, and the dispatcher of the datagrams on the phone port. The Keltix dispatcher
// (phone2.h) shares all of it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "bus_msg.h"
#include "call_neighbours.h"
#include "osa_thr.h"
#include "phone_common.h"
#include "system_state.h"  // IWYU pragma: export

// The station's own bus address, written by the phone thread (and SetLocalAddr2Num) and read
// by every thread.
struct LOCAL_INFO_S {
    int IsSlaveFlag;
    int DefaultOSAddr;
    std::array<std::uint8_t, 2> LocalAddr;   // Vallorn: type byte, number as two BCD digits
    std::array<std::uint8_t, 3> LocalAddr2;  // Keltix 24-bit address; [2] is the station number
    int SoftAddrFlag;
};

// A copy taken under the address's lock (const: a change goes through UpdateLocalInfo).
const LOCAL_INFO_S GetLocalInfo();
#define g_strLocalInfo (GetLocalInfo())
// Changes the address under its lock.
void UpdateLocalInfo(const std::function<void(LOCAL_INFO_S&)>& change);

// Signalled whenever the bus interface reports the own address.
OSA_COND_EVENT_S* IndoorNumEvent();
#define s_hCondEventForIndoorNum (*IndoorNumEvent())

// The coarse mode of the station, under its own lock; state 1 also clears s_bRecvNewCall.
void SetSystemState(int state);
int GetSystemState();
// Set by the desktop once it is ready; until then bus call orders are dropped.
void SetPhoneReadyFlag(int ready);
int GetPhoneReadyFlag();

// The default outdoor station for the hardware keys (the phone test's caller while the auto
// phone test runs).
int GetDefaultOSAddr();
int GetLocalIndoorNum();  // Keltix: LocalAddr2[2]; Vallorn: LocalAddr[1] read as BCD
int GetLocalAddr2Num();
int IsIndoorNumBySoftware();
// Stores the Keltix number and tells the bus interface (INTRA_CMD_SET_INDOOR_NUM).
void SetLocalAddr2Num(int number);
// The own indoor number, asking the bus interface (up to 600 ms) when a query is due; 0 and
// the address cleared when it does not answer.
int QueryIndoorStationNum();
// Asks the bus interface for the own address without waiting: the phone thread takes the
// report whenever it comes. The SendIntraCmd result.
int AskIndoorStationNum();

// Dispatches one datagram of the phone port (a bus frame in the Vallorn wire layout); 0.
int DealSystemMsgFun(const std::uint8_t* frame);
void DealDesktopEntryFun(const CALL_MSG_S* m);  // the window-open gate
void DealKeyDownFun(const CALL_MSG_S* m);       // the key router

// Create / destroy the own-address event; socket_init and socket_deinit run them, before the
// threads start and after they ended.
void PhoneThreadInit();
void PhoneThreadDeInit();

// Shared by both dispatchers.
// 1 while bus call orders may reach the call thread (state not 0 and the phone ready).
int CallOrdersOpen();
// User activity of a key message: long-press detection, screen wake-up, screen saver.
void NoteKeyActivity(int type, int code);
enum class KeyRoute { Drop, CallThread, Desktop };
KeyRoute RouteStationKey(bool keltix, int state, int code);
// Gates a window-open request (8 bytes) and answers the desktop; under Vallorn the
// manual-call window from idle moves the state to 6.
void GateWindowRequest(std::span<const std::uint8_t> request, bool vallorn);
// Posts the key to the desktop as key down (type 1) or up.
void SendKeyToDesktop(int type, int code, std::intptr_t lParam);

constexpr std::uint8_t A2_CMD_SAFETY_BROADCAST = 21;  // reaches the call thread in every state
constexpr std::uint8_t FCT_ORDER = 0x31;              // factory test and its answer
constexpr std::uint8_t FCT_ANSWER = 0xB1;

template <typename Msg>
void PassToCallThread(const Msg& m) {
    socket_send_call(&m, sizeof m);
}

// One bus order of either protocol: orders above maxOrder are ignored, the protocol's call
// orders reach the call thread while CallOrdersOpen, private and factory orders go to the
// protocol's handlers.
template <typename Msg, typename Private, typename Factory>
void DispatchOrder(Msg& m, std::uint8_t maxOrder, std::span<const std::uint8_t> callOrders,
                   Private&& onPrivate, Factory&& onFactory) {
    if (m.order > maxOrder) return;
    if (m.order == CMD_PRIVATE)
        onPrivate(m);
    else if (std::find(callOrders.begin(), callOrders.end(), m.order) != callOrders.end()) {
        if (CallOrdersOpen()) PassToCallThread(m);
    } else if (m.order == A2_CMD_SAFETY_BROADCAST)
        PassToCallThread(m);
    else if (m.order == FCT_ORDER || m.order == FCT_ANSWER)
        onFactory(m);
}

// What one protocol does with the private sub-orders the phone thread answers itself.
template <typename Msg>
struct PrivateHandlers {
    std::span<const std::uint8_t> callSubOrders;  // passed on to the call thread
    void (*key)(Msg&);                            // after the user activity is noted
    void (*desktop)(const Msg*);
    void (*localAddr)(const Msg&);
};

template <typename Msg>
void DispatchPrivate(Msg& m, const PrivateHandlers<Msg>& h) {
    const std::uint8_t sub = m.data[0];
    if (sub == PRIV_PHONE_KEY) {
        NoteKeyActivity(m.data[1], m.data[2]);
        h.key(m);
    } else if (sub == PRIV_PHONE_DESKTOP) {
        h.desktop(&m);
    } else if (std::find(h.callSubOrders.begin(), h.callSubOrders.end(), sub) != h.callSubOrders.end()) {
        PassToCallThread(m);
    } else if (sub == PRIV_PHONE_LOCALADDR) {
        h.localAddr(m);
    } else if (sub == PRIV_PHONE_VERSION && m.len >= 1) {
        CallNeighbours().queryVerStub(reinterpret_cast<const char*>(&m.data[1]), m.len - 1);
    }
}

// A key message {49, type, code, mark}: to the call thread, to the desktop (lParam) or nowhere.
template <typename Msg>
void RouteKeyMsg(const Msg& m, bool keltix, std::intptr_t lParam) {
    switch (RouteStationKey(keltix, GetSystemState(), m.data[2])) {
        case KeyRoute::CallThread:
            PassToCallThread(m);
            break;
        case KeyRoute::Desktop:
            SendKeyToDesktop(m.data[1], m.data[2], lParam);
            break;
        case KeyRoute::Drop:
            break;
    }
}
