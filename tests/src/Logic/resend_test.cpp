// The resend arrays of both protocols with the real timer list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "callstate.h"
#include "phone_common.h"
#include "protocol.h"
#include "resend_array.h"
#include "timerList.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

class ResendArrays : public testing::Test {
protected:
    static void SetUpTestSuite() { init_timer(TIMER_LIST_MAX); }

    void TearDown() override {
        for (int order = 0; order < 256; ++order) {
            while (RemoveFromResendArray(order) == 0) {
            }
            for (int key = 0; key < 256; ++key)
                while (RemoveFromResendArrayEx(order, key) == 0) {
                }
        }
        SetSystemProtocol(0);
    }

    static CALL_MSG_S Msg(std::uint8_t order, std::uint8_t frameid) {
        CALL_MSG_S m{};
        m.order = order;
        m.frameid = frameid;
        m.len = 1;
        return m;
    }

    static CALL_MSG_EX_S MsgEx(std::uint8_t order, std::uint8_t frameid, std::uint8_t oper = 0) {
        CALL_MSG_EX_S m{};
        m.order = order;
        m.frameid = frameid;
        m.len = 3;
        m.data[2] = oper;
        return m;
    }

    // The order of the next retry expiry that reaches the call thread in time.
    std::optional<int> NextExpiry(std::chrono::milliseconds timeout) {
        const auto d = call_.receive(timeout);
        if (!d) return std::nullopt;
        const std::size_t dataAt = d->size() == sizeof(CALL_MSG_EX_S) ? CALL_MSG_EX_HEAD : CALL_MSG_HEAD;
        EXPECT_EQ((*d)[dataAt], PRIV_CALL_TIMEOUT);
        return (*d)[dataAt + 1];
    }

    const int ports_ = (UsePrivatePorts(), 0);
    UdpListener call_{UDP_PORT_CALL};
    UdpListener uart_{UDP_PORT_UARTSND};
};

// One array at a time, as the station runs one protocol: the timer list has room for the
// retry timers of one full array.
TEST_F(ResendArrays, FifteenPendingOrdersAtMost) {
    for (int i = 0; i < 15; ++i) {
        const auto m = Msg(static_cast<std::uint8_t>(10 + i), 0);
        ASSERT_EQ(AddToResendArray(&m), 0);
    }
    const auto m = Msg(40, 0);
    EXPECT_EQ(AddToResendArray(&m), -1);
    EXPECT_EQ(CheckIfHaveCmdIsInSending(40), 0);
    EXPECT_EQ(CheckIfHaveCmdIsInSending(24), 1);
    ClearResendArrays();
    for (int i = 0; i < 15; ++i) {
        const auto k = MsgEx(static_cast<std::uint8_t>(10 + i), 0);
        ASSERT_EQ(AddToResendArrayEx(&k), 0);
    }
    const auto k = MsgEx(40, 0);
    EXPECT_EQ(AddToResendArrayEx(&k), -1);
    EXPECT_EQ(CheckIfHaveCmdIsInSendingEx(40), 0);
}

TEST_F(ResendArrays, VallornRemovalFreesEveryCopyKeltixOnlyTheFirst) {
    for (std::uint8_t id : {1, 2}) {
        const auto m = Msg(4, id);
        AddToResendArray(&m);
        const auto k = MsgEx(4, id);
        AddToResendArrayEx(&k);
    }
    EXPECT_EQ(GetResendFrameId(4), 2);  // the last copy
    EXPECT_EQ(RemoveFromResendArray(4), 0);
    EXPECT_EQ(CheckIfHaveCmdIsInSending(4), 0);
    EXPECT_EQ(RemoveFromResendArray(4), -1);
    EXPECT_EQ(GetResendFrameId(4), 0);

    EXPECT_EQ(RemoveFromResendArrayEx(4, 0), 0);
    EXPECT_EQ(CheckIfHaveCmdIsInSendingEx(4), 1);
    EXPECT_EQ(GetResendFrameIdEx(4, 0), 2);
}

TEST_F(ResendArrays, KeltixOrderOneIsKeyedByItsOperation) {
    const auto a = MsgEx(1, 7, 3), b = MsgEx(1, 8, 2), dup = MsgEx(1, 9, 3);
    AddToResendArrayEx(&a);
    AddToResendArrayEx(&b);
    AddToResendArrayEx(&dup);
    EXPECT_EQ(GetResendFrameIdEx(1, 2), 8);
    EXPECT_EQ(GetResendFrameIdEx(1, 3), 7);  // and the duplicate is released
    EXPECT_EQ(RemoveFromResendArrayEx(1, 3), 0);
    EXPECT_EQ(GetResendFrameIdEx(1, 3), -1);
    EXPECT_EQ(GetResendFrameIdEx(1, 2), 8);
}

TEST_F(ResendArrays, UnansweredOrderIsSentThreeTimesInAllThenGivenUp) {
    for (const bool keltix : {false, true}) {
        SetSystemProtocol(keltix ? 1 : 0);
        const auto m = Msg(10, 33);
        const auto k = MsgEx(10, 33);
        keltix ? AddToResendArrayEx(&k) : AddToResendArray(&m);
        std::vector<int> results;
        for (int step = 0; step < 3; ++step) {
            ASSERT_EQ(NextExpiry(3s), 10) << step;  // about 600 ms after each send
            results.push_back(keltix ? ResendFromArrayEx(10, 0) : ResendFromArray(10));
            if (results.back() != 1) break;
            const auto resent = uart_.receive(1s);
            ASSERT_TRUE(resent);
            if (keltix) {
                CALL_MSG_EX_S got;
                std::memcpy(&got, resent->data(), sizeof got);
                EXPECT_EQ(got.frameid, 33);
                EXPECT_EQ(got.flag7, 1);
            } else {
                CALL_MSG_S got;
                std::memcpy(&got, resent->data(), sizeof got);
                EXPECT_EQ(got.frameid, 33);
                EXPECT_EQ(got.flag, 1);
            }
        }
        EXPECT_EQ(results, (std::vector<int>{1, 1, 0})) << keltix;
        EXPECT_EQ(keltix ? ResendFromArrayEx(10, 0) : ResendFromArray(10),
                  -1);  // a late answer finds nothing
        EXPECT_EQ(keltix ? RemoveFromResendArrayEx(10, 0) : RemoveFromResendArray(10), -1);
        EXPECT_FALSE(NextExpiry(900ms));
    }
}

TEST_F(ResendArrays, ReleasedDuplicateNeverRetriesThePendingOrder) {
    const auto a = MsgEx(1, 7, 3), dup = MsgEx(1, 9, 3);
    AddToResendArrayEx(&a);
    AddToResendArrayEx(&dup);
    GetResendFrameIdEx(1, 3);  // releases the duplicate without its timer
    EXPECT_EQ(NextExpiry(3s), 1);
    EXPECT_FALSE(NextExpiry(500ms));
}

TEST_F(ResendArrays, LateKillOfAFiredTimerLeavesANewOrderAlone) {
    const auto first = MsgEx(12, 1);
    AddToResendArrayEx(&first);
    ASSERT_EQ(NextExpiry(3s), 12);  // its timer fired; the id is free again
    const auto second = MsgEx(14, 2);
    AddToResendArrayEx(&second);     // may take the same timer slot
    RemoveFromResendArrayEx(12, 0);  // kills the first order's timer id
    EXPECT_EQ(NextExpiry(3s), 14);
}

// A time-out posted for an earlier copy of an order never retries the copy that replaced it
// before that copy's own timer ran out.
TEST_F(ResendArrays, StaleTimeOutNeverHurriesANewerCopy) {
    for (const bool keltix : {false, true}) {
        SetSystemProtocol(keltix ? 1 : 0);
        const int order = keltix ? 14 : 25;
        const auto file = [&](std::uint8_t frameid) {
            const auto m = Msg(25, frameid);
            const auto k = MsgEx(14, frameid);
            return keltix ? AddToResendArrayEx(&k) : AddToResendArray(&m);
        };
        const auto retry = [&] { return keltix ? ResendFromArrayEx(14, 0) : ResendFromArray(25); };
        ASSERT_EQ(file(1), 0);
        ASSERT_EQ(NextExpiry(3s), order);  // posted for the first copy, then it is answered
        keltix ? RemoveFromResendArrayEx(14, 0) : RemoveFromResendArray(25);
        ASSERT_EQ(file(2), 0);
        EXPECT_EQ(retry(), -1) << keltix;  // the late time-out of the first copy
        EXPECT_FALSE(uart_.receive(100ms));
        ASSERT_EQ(NextExpiry(3s), order);  // the new copy's own
        EXPECT_EQ(retry(), 1) << keltix;
        EXPECT_TRUE(uart_.receive(1s));
        keltix ? RemoveFromResendArrayEx(14, 0) : RemoveFromResendArray(25);
    }
}

// Without a retry timer an order would stay pending for ever and block its next sending.
TEST_F(ResendArrays, OrderWithoutARetryTimerIsNotKept) {
    std::vector<int> taken;
    for (int id; (id = add_timer(
                      1000, [](int, void*, int) { return 0; }, nullptr, 0)) > 0;)
        taken.push_back(id);
    const auto m = Msg(13, 1);
    EXPECT_EQ(AddToResendArray(&m), -1);
    EXPECT_EQ(CheckIfHaveCmdIsInSending(13), 0);
    const auto k = MsgEx(14, 1);
    EXPECT_EQ(AddToResendArrayEx(&k), -1);
    EXPECT_EQ(CheckIfHaveCmdIsInSendingEx(14), 0);
    for (const int id : taken) del_timer(id);
}

TEST_F(ResendArrays, EndOfACallTakesItsPendingOrdersButTheHangUp) {
    for (const int end : {CALL_HANGUP_SENT, CALL_IDLE}) {
        SetCallState(CALL_PREHOOKON);
        for (const std::uint8_t order : {13, 2}) {
            const auto m = Msg(order, 1);
            AddToResendArray(&m);
        }
        for (const auto& k : {MsgEx(14, 1), MsgEx(2, 1), MsgEx(1, 1, 3), MsgEx(1, 1, 0x82)})
            AddToResendArrayEx(&k);
        SetCallState(end);
        EXPECT_EQ(CheckIfHaveCmdIsInSending(13), 0) << end;
        EXPECT_EQ(CheckIfHaveCmdIsInSending(2), 1) << end;
        EXPECT_EQ(CheckIfHaveCmdIsInSendingEx(14), 0) << end;
        EXPECT_EQ(CheckIfHaveCmdIsInSendingEx(2), 1) << end;
        EXPECT_EQ(GetResendFrameIdEx(1, 3), -1) << end;
        EXPECT_EQ(GetResendFrameIdEx(1, 0x82), 1) << end;
        TearDown();
    }
    // A door opened while no call runs keeps its retries whatever idle state is stored again.
    SetCallState(CALL_IDLE);
    const auto m = Msg(13, 1);
    AddToResendArray(&m);
    SetCallState(CALL_IDLE);
    EXPECT_EQ(CheckIfHaveCmdIsInSending(13), 1);
}

}  // namespace
