// tests/src/Logic/call_fixture2.h — the Keltix call machine driven in-process: messages go
// straight into DealCallMsgFunEx, the orders it sends are read from the UART send port, and
// what it tells the desktop from the debug prints.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "bus_msg.h"
#include "callmsg2.h"
#include "callnotify.h"
#include "callorders.h"
#include "callstate.h"
#include "phone.h"
#include "phonecall.h"
#include "protocol.h"
#include "resend_array.h"
#include "screensaver.h"
#include "temp_root.h"
#include "timerList.h"
#include "udp_listener.h"

using Addr2 = std::array<std::uint8_t, 3>;
constexpr Addr2 kOwn{0x00, 0x01, 0x05};
constexpr Addr2 kDoor1{0x00, 0x02, 0x01};
constexpr Addr2 kDoor2{0x00, 0x02, 0x02};
constexpr Addr2 kRoom7{0x00, 0x01, 0x07};
constexpr Addr2 kRoom9{0x00, 0x01, 0x09};

inline CALL_MSG_EX_S BusEx(std::uint8_t order, Addr2 dst, Addr2 src, std::vector<std::uint8_t> data = {},
                           int frameid = 7, std::uint8_t flag7 = 0) {
    CALL_MSG_EX_S m{};
    m.order = order;
    m.dstaddr = dst;
    m.srcaddr = src;
    m.frameid = static_cast<std::uint8_t>(frameid);
    m.flag7 = flag7;
    m.flag6 = 1;
    m.len = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.data.begin());
    return m;
}

inline CALL_MSG_EX_S PrivEx(std::vector<std::uint8_t> data) {
    return BusEx(CMD_PRIVATE, {0, 0, 0}, {0, 0, 0}, std::move(data), 0);
}

// The time-out of a call timer, or of the retry timer of a pending order (code = the order),
// as the call thread receives it; a retry timer marks its slot fired before it posts.
inline CALL_MSG_EX_S TimeoutMsgEx(int code) {
    if (code < CALL_TIMEOUT_AUTOUNLOCK) MarkResendExpiredEx(code);
    return PrivEx({PRIV_CALL_TIMEOUT, static_cast<std::uint8_t>(code)});
}

class KeltixMachine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_timer(TIMER_LIST_MAX); }

    void SetUp() override {
        SetSystemProtocol(1);
        SetPhoneReadyFlag(1);
        SetSystemState(SYSTEM_IDLE);
        SetCallState(CALL_IDLE);
        sg_stCallState = CALL_STATE_S{};
        UpdateLocalInfo([](LOCAL_INFO_S& li) {
            li.LocalAddr2 = kOwn;
            li.IsSlaveFlag = 0;
            li.DefaultOSAddr = 1;
        });
        KillCallTimers();
        for (int order : {1, 2, 4, 5, 8, 10, 12, 14, 23, 32, 38})
            while (RemoveFromResendArrayEx(order, 0) == 0) {
            }
        for (int op : {1, 2, 3, 6, 0x82, 0x83})
            while (RemoveFromResendArrayEx(1, op) == 0) {
            }
        sg_iRecvHookOnFlag = 0;
        sg_iKeyFlag = 0;
        sg_iKeyTalkFlag = 0;
        // The backlight is on already, so the ring start's screen wake-up (a detached thread)
        // has nothing to ramp and is over long before the test ends.
        SetScreenSleep(0);
        Drain();
    }

    // No sound or picture of the call may run while the process ends.
    void TearDown() override {
        StopCallMedia();
        KillCallTimers();
        SetCallState(CALL_IDLE);
        SetSystemProtocol(0);
    }

    // Runs one message; what the machine printed.
    std::string Run(CALL_MSG_EX_S m) {
        testing::internal::CaptureStdout();
        DealCallMsgFunEx(&m);
        return testing::internal::GetCapturedStdout();
    }

    // A user command as the windows send it: phone_call, then the datagram the call thread reads.
    std::string Command(int cmd, int param = 0) {
        phone_call(0, cmd, param);
        while (const auto d = call.receive(std::chrono::milliseconds(500))) {
            CALL_MSG_EX_S m{};
            std::copy_n(d->begin(), std::min(d->size(), sizeof m), reinterpret_cast<std::uint8_t*>(&m));
            if (m.order == cmd) return Run(m);
        }
        ADD_FAILURE() << "command " << cmd << " did not reach the call port";
        return {};
    }

    // The bus orders sent to the UART send thread since the last call; the commands to the bus
    // interface (order 0) are left out.
    std::vector<CALL_MSG_EX_S> Sent() {
        std::vector<CALL_MSG_EX_S> out;
        while (auto d = uart.receive(std::chrono::milliseconds(30))) {
            CALL_MSG_EX_S m{};
            std::copy_n(d->begin(), std::min(d->size(), sizeof m), reinterpret_cast<std::uint8_t*>(&m));
            if (m.order != CMD_PRIVATE) out.push_back(m);
        }
        return out;
    }
    std::vector<int> SentOrders() {
        std::vector<int> out;
        for (const auto& m : Sent()) out.push_back(m.order);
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
