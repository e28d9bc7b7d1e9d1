// tests/src/Logic/call_fixture.h — the Vallorn call machine driven in-process: messages go
// straight into DealCallMsgFun, the orders it sends are read from the UART send port, and what
// it tells the desktop from the debug prints.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CallMsg.h"
#include "bus_msg.h"
#include "callnotify.h"
#include "callorders.h"
#include "callstate.h"
#include "phone.h"
#include "phonecall.h"
#include "resend_array.h"
#include "screensaver.h"
#include "temp_root.h"
#include "timerList.h"
#include "udp_listener.h"

using Addr = std::array<std::uint8_t, 2>;
constexpr Addr kOwn{0x10, 0x01};
constexpr Addr kDoor1{0x20, 0x01};
constexpr Addr kDoor2{0x20, 0x02};
constexpr Addr kOtherFlat{0x10, 0x05};
constexpr Addr kCallUnit{0x30, 0x00};

inline CALL_MSG_S Bus(std::uint8_t order, Addr dst, Addr src, std::vector<std::uint8_t> data = {},
                      int frameid = 7, std::uint8_t flag = 0) {
    CALL_MSG_S m{};
    m.order = order;
    m.dstaddr = dst;
    m.srcaddr = src;
    m.frameid = static_cast<std::uint8_t>(frameid);
    m.flag = flag;
    m.len = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.data.begin());
    return m;
}

// A datagram of the Vallorn layout; nothing for any other size.
inline std::optional<CALL_MSG_S> AsMessage(const std::vector<std::uint8_t>& d) {
    CALL_MSG_S m{};
    if (d.size() != sizeof m) return std::nullopt;
    std::copy(d.begin(), d.end(), reinterpret_cast<std::uint8_t*>(&m));
    return m;
}

inline CALL_MSG_S Priv(std::vector<std::uint8_t> data) {
    return Bus(CMD_PRIVATE, {0, 0}, {0, 0}, std::move(data), 0);
}

// The time-out of a call timer, or of the retry timer of a pending order (code = the order),
// as the call thread receives it; a retry timer marks its slot fired before it posts.
inline CALL_MSG_S TimeoutMsg(int code) {
    if (code < CALL_TIMEOUT_AUTOUNLOCK) MarkResendExpired(code);
    return Priv({PRIV_CALL_TIMEOUT, static_cast<std::uint8_t>(code)});
}

class CallMachine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_timer(TIMER_LIST_MAX); }

    void SetUp() override {
        SetPhoneReadyFlag(1);
        SetSystemState(SYSTEM_IDLE);
        SetCallState(CALL_IDLE);
        UpdateLocalInfo([](LOCAL_INFO_S& li) {
            li.LocalAddr = kOwn;
            li.IsSlaveFlag = 0;
            li.DefaultOSAddr = 1;
        });
        KillCallTimers();
        for (int order : {2, 3, 4, 6, 9, 10, 13, 17, 25, 82}) RemoveFromResendArray(order);
        sg_iRecvHookOnFlag = 0;
        sg_iKeyFlag = 0;
        sg_iKeyTalkFlag = 0;
        DisableTargetAddr();
        // The backlight is on already, so the ring start's screen wake-up (a detached thread)
        // has nothing to ramp and is over long before the test ends.
        SetScreenSleep(0);
        Drain();
    }

    // No timer may fire and no sound or picture may run while the process ends.
    void TearDown() override {
        StopCallMedia();
        KillCallTimers();
        CallTimerKill(&sg_iCx20707Timer);
        CallTimerKill(&s_stSnapState.freezeTimer);
        for (int order : {2, 3, 4, 6, 9, 10, 13, 17, 25, 82}) RemoveFromResendArray(order);
        SetCallState(CALL_IDLE);
    }

    // Runs one message; what the machine printed.
    std::string Run(CALL_MSG_S m) {
        testing::internal::CaptureStdout();
        DealCallMsgFun(&m);
        return testing::internal::GetCapturedStdout();
    }

    // A user command as the windows send it: phone_call, then the datagram the call thread reads.
    std::string Command(int cmd, int param = 0) {
        testing::internal::CaptureStdout();
        phone_call(0, cmd, param);
        testing::internal::GetCapturedStdout();
        // Timer expiries may be queued on the call port too: take the command's datagram.
        while (const auto d = call.receive(std::chrono::milliseconds(500))) {
            const auto m = AsMessage(*d);
            if (m && m->order == cmd) return Run(*m);
        }
        ADD_FAILURE() << "command " << cmd << " did not reach the call port";
        return {};
    }

    // The orders sent since the last call.
    std::vector<CALL_MSG_S> Sent() {
        std::vector<CALL_MSG_S> out;
        while (auto d = uart.receive(std::chrono::milliseconds(30)))
            if (const auto m = AsMessage(*d)) out.push_back(*m);
        return out;
    }
    // Bus orders only: the commands to the bus interface (order 0) are left out.
    std::vector<int> SentOrders() {
        std::vector<int> out;
        for (const auto& m : Sent())
            if (m.order != CMD_PRIVATE) out.push_back(m.order);
        return out;
    }
    void Drain() {
        Sent();
        while (call.receive(std::chrono::milliseconds(10))) {
        }
    }

    TempRoot root;
    const int ports_ = (UsePrivatePorts(), 0);
    UdpListener uart{UDP_PORT_UARTSND};
    UdpListener call{UDP_PORT_CALL};
};
