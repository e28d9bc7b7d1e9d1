// src/Logic/phone2.cpp
#include "phone2.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

#include "VallornProtocolAnalyse.h"
#include "appver.h"
#include "config_pending.h"
#include "desktop_link.h"
#include "fct.h"
#include "keyservice.h"
#include "newwin.h"
#include "osa_thr.h"
#include "phone.h"
#include "phone_common.h"
#include "testmode.h"

namespace {

constexpr std::uint8_t kMaxOrder = 208;
constexpr std::uint8_t kSafetyBroadcast = 21;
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

bool Contains(std::span<const std::uint8_t> list, std::uint8_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

void PassToCallThread(const CALL_MSG_EX_S& m) {
    socket_send_call(&m, sizeof m);
}

void DealLocalAddrReport(const CALL_MSG_EX_S& m) {
    auto& li = g_strLocalInfo;
    li.LocalAddr2[1] = m.data[1] >> 4;
    if (m.data[2] != 0) {
        li.LocalAddr2[2] = m.data[2];
        li.SoftAddrFlag = 0;
    } else {  // the bus interface has no number: the configured one takes its place
        SetLocalAddr2Num(GetIndoorStationAddr());
        li.SoftAddrFlag = 1;
    }
    DesktopNotify(MSG_DESKTOP_COMMAND, kCmdSoftAddrFlag, li.SoftAddrFlag);
    li.IsSlaveFlag = m.data[3] >> 4;
    const int os = m.data[3] & 0x0F;
    li.DefaultOSAddr = os > 9 ? 0 : os;
    std::printf("g_strLocalInfo.LocalAddr2(0x%x, 0x%x)\n", li.LocalAddr2[1], li.LocalAddr2[2]);
    std::printf("g_strLocalInfo.IsSlaveFlag=%d\n", li.IsSlaveFlag);
    std::printf("g_strLocalInfo.DefaultOSAddr=%d\n", li.DefaultOSAddr);
    std::fflush(stdout);
    DesktopNotify(MSG_DESKTOP_COMMAND, kCmdAddrReported, 0);
    OSA_SetCondEvent(&s_hCondEventForIndoorNum);
}

void DealPrivateMsg(CALL_MSG_EX_S& m) {
    const std::uint8_t sub = m.data[0];
    if (sub == PRIV_PHONE_KEY) {
        const int code = m.data[2];
        NoteKeyActivity(m.data[1], code);
        if (IsKeyLongPressed(code)) {
            m.len = static_cast<std::uint8_t>(m.len + 1);
            m.data[3] = kLongPressMark;
            ClearKeyLongPress(code);
        }
        DealKeyDownFunEx(&m);
    } else if (sub == PRIV_PHONE_DESKTOP) {
        DealDesktopEntryFunEx(&m);
    } else if (Contains(kCallSubOrders, sub)) {
        PassToCallThread(m);
    } else if (sub == PRIV_PHONE_LOCALADDR) {
        DealLocalAddrReport(m);
    } else if (sub == PRIV_PHONE_VERSION && m.len >= 1) {
        QueryVerStub(reinterpret_cast<const char*>(&m.data[1]), m.len - 1);
    }
}

// Factory-test orders for our own address or its group.
void DealFactoryOrder(const CALL_MSG_EX_S& m) {
    const bool toUs =
        CompareAddr2(GetAddr2Value(g_strLocalInfo.LocalAddr2.data()), GetAddr2Value(m.dstaddr.data())) >= 0;
    if (!toUs) return;
    if (m.order == FCT_ANSWER) {
        AnswerFctChallengeEx(&m);
        return;
    }
    if (GetPcbaTestState()) DealFctCommandEx(&m);
    DealRdw18PcbaTestEx(&m);
}

}  // namespace

int DealSystemMsgFunEx(const std::uint8_t* frame) {
    CALL_MSG_EX_S m;
    if (AnalyseBusFrameEx(frame, &m) == nullptr || m.order > kMaxOrder) return 0;
    if (m.order == CMD_PRIVATE)
        DealPrivateMsg(m);
    else if (Contains(kCallOrders, m.order)) {
        if (CallOrdersOpen()) PassToCallThread(m);
    } else if (m.order == kSafetyBroadcast)
        PassToCallThread(m);
    else if (m.order == FCT_ORDER || m.order == FCT_ANSWER)
        DealFactoryOrder(m);
    return 0;
}

void DealDesktopEntryFunEx(const CALL_MSG_EX_S* m) {
    if (m != nullptr)
        GateWindowRequest(std::span<const std::uint8_t>(m->data).subspan(1, NEWWIN_SENDDATA_LEN), false);
}

void DealKeyDownFunEx(const CALL_MSG_EX_S* m) {
    if (m == nullptr) return;
    switch (RouteStationKey(true, GetSystemState(), m->data[2])) {
        case KeyRoute::CallThread:
            PassToCallThread(*m);
            break;
        case KeyRoute::Desktop:
            SendKeyToDesktop(m->data[1], m->data[2], m->data[3]);
            break;
        case KeyRoute::Drop:
            break;
    }
}
