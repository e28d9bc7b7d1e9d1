// src/Logic/phone2.cpp
#include "phone2.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

#include "VallornProtocolAnalyse.h"
#include "call_neighbours.h"
#include "desktop_link.h"
#include "fct.h"
#include "miscellan.h"
#include "newwin.h"
#include "osa_thr.h"
#include "pf_console.h"
#include "phone.h"
#include "phone_common.h"
#include "systemConfig.h"

namespace {

// Turns a Keltix bus frame from the phone port into a message and feeds it to the dispatch
// templates shared with Vallorn. The tables choose which orders and private sub-orders go on to
// the call thread; the handlers take keys, window requests, own-address reports and factory
// orders. One message object is passed by reference down this path, so a handler can change it
// before it is forwarded.
constexpr std::uint8_t kMaxOrder = 208;
constexpr std::uint8_t kLongPressMark = 0xFF;
constexpr std::array<std::uint8_t, 31> kCallOrders = {1,   2,   4,   5,   8,   10,  11,  12,  14,  17,  26,
                                                      32,  35,  38,  80,  129, 130, 132, 133, 136, 138, 139,
                                                      140, 142, 145, 151, 154, 160, 163, 166, 208};
constexpr std::array<std::uint8_t, 4> kCallSubOrders = {PRIV_CALL_DOORBELL, PRIV_CALL_ANSWER_FAILED,
                                                        PRIV_CALL_FULLSCREEN, 135};
// Desktop commands after an own-address report: 17 the software-number flag, 18 close the
// address pages.
constexpr std::uintptr_t kCmdSoftAddrFlag = 17;
constexpr std::uintptr_t kCmdAddrReported = 18;

// The last byte packs two values: 0x13 gives slave flag 1 and outdoor station 3, while 0x1C gives
// station 0 because 12 is above 9.
void DealLocalAddrReport(const CALL_MSG_EX_S& m) {
    const bool reported = m.data[2] != 0;
    // Must precede the update below, which leaves LocalAddr2[2] alone when the reported number is
    // 0.
    if (!reported) SetLocalAddr2Num(GetIndoorStationAddr());  // the configured number takes its place
    UpdateLocalInfo([&m, reported](LOCAL_INFO_S& li) {
        li.LocalAddr2[1] = static_cast<std::uint8_t>(m.data[1] >> 4);
        if (reported) li.LocalAddr2[2] = m.data[2];
        li.SoftAddrFlag = reported ? 0 : 1;
        li.IsSlaveFlag = m.data[3] >> 4;
        const int os = m.data[3] & 0x0F;
        li.DefaultOSAddr = os > 9 ? 0 : os;
    });
    // Each use of the macro takes a fresh copy under the lock; one copy keeps the values below
    // consistent.
    const LOCAL_INFO_S li = g_strLocalInfo;
    DesktopNotify(MSG_DESKTOP_COMMAND, kCmdSoftAddrFlag, li.SoftAddrFlag);
    PF_Trace("g_strLocalInfo.LocalAddr2(0x%x, 0x%x)\n", li.LocalAddr2[1], li.LocalAddr2[2]);
    PF_Trace("g_strLocalInfo.IsSlaveFlag=%d\n", li.IsSlaveFlag);
    PF_Trace("g_strLocalInfo.DefaultOSAddr=%d\n", li.DefaultOSAddr);
    std::fflush(stdout);
    DesktopNotify(MSG_DESKTOP_COMMAND, kCmdAddrReported, 0);
    // Signalled after the address is stored, so a woken waiter reads the new one.
    OSA_SetCondEvent(&s_hCondEventForIndoorNum);
}

// A key held long enough carries the mark 0xFF as a third byte, once.
void DealKeyMsg(CALL_MSG_EX_S& m) {
    const int code = m.data[2];
    // The mark travels in data[3], which RouteKeyMsg hands to the desktop as lParam; the call
    // thread gets it inside the whole message.
    if (IsKeyLongPressed(code)) {
        m.len = static_cast<std::uint8_t>(m.len + 1);
        m.data[3] = kLongPressMark;
        ClearKeyLongPress(code);
    }
    DealKeyDownFunEx(&m);
}

void DealPrivateMsg(CALL_MSG_EX_S& m) {
    static const PrivateHandlers<CALL_MSG_EX_S> kHandlers = {kCallSubOrders, DealKeyMsg,
                                                             DealDesktopEntryFunEx, DealLocalAddrReport};
    DispatchPrivate(m, kHandlers);
}

// Factory-test orders for our own address or its group.
void DealFactoryOrder(const CALL_MSG_EX_S& m) {
    // The frame's destination must come second, as only that side may hold the group byte 0xFF:
    // own 0x050201 matches 0xFF0201 but not 0x060201.
    const bool toUs =
        CompareAddr2(GetAddr2Value(g_strLocalInfo.LocalAddr2.data()), GetAddr2Value(m.dstaddr.data())) >= 0;
    if (!toUs) return;
    if (m.order == FCT_ANSWER) {
        AnswerFctChallengeEx(&m);
        return;
    }
    if (CallNeighbours().getPcbaTestState()) DealFctCommandEx(&m);
    CallNeighbours().dealRdw18PcbaTestEx(&m);
}

}  // namespace

int DealSystemMsgFunEx(const std::uint8_t* frame) {
    CALL_MSG_EX_S m;
    // A frame the analyser rejects is dropped, and the result is still 0.
    if (AnalyseBusFrameEx(frame, &m) != nullptr)
        DispatchOrder(m, kMaxOrder, kCallOrders, DealPrivateMsg, DealFactoryOrder);
    return 0;
}

void DealDesktopEntryFunEx(const CALL_MSG_EX_S* m) {
    // Skips data[0], the sub-order byte.
    if (m != nullptr)
        GateWindowRequest(std::span<const std::uint8_t>(m->data).subspan(1, NEWWIN_SENDDATA_LEN), false);
}

void DealKeyDownFunEx(const CALL_MSG_EX_S* m) {
    if (m != nullptr) RouteKeyMsg(*m, true, m->data[3]);
}
