// The Keltix order builder: where each order goes, what it carries, which orders wait for an
// answer; and the small order functions around it.
#include "callorders2.h"

#include <gtest/gtest.h>

#include <cstring>

#include "call_fixture2.h"
#include "callsteps2.h"
#include "phone_common.h"

namespace {

// Puts the machine in a call with values that can be told apart: peer door 2, our own address,
// frame id 42 and default station 3. A wrong source for an address or id then shows in the row.
class KeltixOrders : public KeltixMachine {
protected:
    void SetUp() override {
        KeltixMachine::SetUp();
        sg_stCallState.PeerAddr2 = kDoor2;
        sg_stCallState.OwnAddr2 = kOwn;
        sg_stCallState.FrameId = 42;
        UpdateLocalInfo([](LOCAL_INFO_S& li) { li.DefaultOSAddr = 3; });
    }
    // Sends one order and returns the message that went out. Empty data is passed as a null
    // pointer with length 0, as for order 4.
    CALL_MSG_EX_S SendOne(int order, std::vector<std::uint8_t> data) {
        uart_send_msg_ex(order, data.empty() ? nullptr : data.data(), static_cast<int>(data.size()));
        const auto sent = Sent();
        // Not an ASSERT, which gtest allows only in functions returning void. The next line
        // therefore has to guard against an empty list itself.
        EXPECT_EQ(sent.size(), 1u) << "order " << order;
        return sent.empty() ? CALL_MSG_EX_S{} : sent[0];
    }
};

TEST_F(KeltixOrders, EachOrderGoesWhereItsRowSays) {
    struct Row {
        int order;
        std::vector<std::uint8_t> data;
        Addr2 dst;
        Addr2 src;
        int len;
        // Whether the order is kept as waiting for an answer. It can depend on the data: hang-up
        // {0} is kept, hang-up {1} is not.
        bool filed;
    };
    const Addr2 zero{0, 0, 0};
    const Row rows[] = {
        {1, {0, 0x15, 3, 120, 0x11}, kDoor2, kOwn, 5, true},
        {2, {0}, kDoor2, kOwn, 1, true},
        {2, {1}, kDoor2, kOwn, 1, false},
        {4, {}, kDoor2, zero, 0, true},
        {8, {1}, kDoor2, kOwn, 1, true},
        {12, {1}, kDoor2, zero, 3, true},
        {12, {0}, {0, 2, 3}, zero, 3, true},
        {14, {0x30}, {0, 4, 3}, zero, 3, true},
        {14, {0x50}, {0, 4, 5}, zero, 3, true},
        {14, {0x01}, {0, 4, 2}, kOwn, 3, true},
        {14, {0x02}, {0, 4, 0}, zero, 3, true},
        {15, {2, 0}, {0xFF, 2, 0xFF}, kOwn, 2, false},
        {17, {1}, kOwn, kOwn, 1, false},
        {23, {4, 9}, {0, 0x12, 4}, kOwn, 1, true},
        {32, {0, 0, 5, 2}, {0, 3, 1}, kOwn, 4, true},
        {35, {4, 3}, {0, 2, 3}, kOwn, 1, false},
        {35, {4, 12}, {0, 0x20, 3}, kOwn, 1, false},
        {38, {2, 0}, {0xFF, 0x11, 0xFF}, zero, 2, true},
        {129, {1, 3, 120, 0}, kDoor2, kOwn, 4, false},
        {130, {7}, kDoor2, kOwn, 1, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("order " + std::to_string(r.order));
        // Needed per row: a pending 12 or 14 blocks the next one, so the four rows of order 14
        // would otherwise stop after the first.
        SetUp();
        const auto m = SendOne(r.order, r.data);
        EXPECT_EQ(m.dstaddr, r.dst);
        EXPECT_EQ(m.srcaddr, r.src);
        EXPECT_EQ(m.len, r.len);
        EXPECT_EQ(m.flag6, 1);
        EXPECT_EQ(CheckIfHaveCmdIsInSendingEx(r.order) == 1, r.filed);
        // The first byte given, 4, went into the destination {0, 0x12, 4}; only the 9 is left as
        // data, hence the length of 1.
        if (r.order == 23) {
            EXPECT_EQ(m.data[0], 9);
        }
        if (r.order >= 129) {
            EXPECT_EQ(m.frameid, 42);  // the call's frame id
        }
        // The row passes 7, yet 0 goes out: this answer does not carry the caller's byte.
        if (r.order == 130) {
            EXPECT_EQ(m.data[0], 0);
        }
    }
    // The camera-count query leaves the call's addresses and frame id alone.
    EXPECT_EQ(sg_stCallState.PeerAddr2, kDoor2);
    EXPECT_EQ(sg_stCallState.FrameId, 42);
    // A number the builder does not know returns 0 and puts nothing on the bus.
    EXPECT_EQ(uart_send_msg_ex(99, nullptr, 0), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(KeltixOrders, PendingUnlocksAndHungUpPeersSendNothing) {
    SendOne(14, {0});
    // Refused although the data differs from the pending {0}: what counts is the order number.
    EXPECT_EQ(uart_send_msg_ex(14, std::vector<std::uint8_t>{1}.data(), 1), 0);
    SendOne(12, {0});
    EXPECT_EQ(uart_send_msg_ex(12, std::vector<std::uint8_t>{1}.data(), 1), 0);
    EXPECT_TRUE(Sent().empty());
    // Once the flag says the peer has hung up, our own hang-up is dropped.
    sg_iRecvHookOnFlag = 1;
    EXPECT_EQ(uart_send_msg_ex(2, std::vector<std::uint8_t>{1}.data(), 1), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(KeltixOrders, DoorPasswordIsPackedTwoDigitsPerByte) {
    struct Row {
        const char* password;
        std::vector<std::uint8_t> bytes;
    };
    // Digits fill four bytes after the two leading ones, and unused half bytes are F: "12345" ends
    // in 0x5F, 0xFF. The ninth digit of "123456789" has no room and is left out.
    const Row rows[] = {
        {"1234", {2, 1, 0x12, 0x34, 0xFF, 0xFF}},
        {"12345", {2, 1, 0x12, 0x34, 0x5F, 0xFF}},
        {"123456789", {2, 1, 0x12, 0x34, 0x56, 0x78}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.password);
        EXPECT_EQ(SendDoorPwdCmdEx(r.password, static_cast<int>(std::strlen(r.password)), 1), 1);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 2u);  // twice
        for (const auto& m : sent) {
            EXPECT_EQ(m.order, 15);
            // Only the first len bytes are compared, as the rest of the buffer is not part of the
            // order.
            EXPECT_EQ(std::vector<std::uint8_t>(m.data.begin(), m.data.begin() + m.len), r.bytes);
        }
    }
    // One character that is no digit refuses the whole password; the two messages counted below
    // both belong to the next call.
    EXPECT_EQ(SendDoorPwdCmdEx("12a4", 4, 1), 0);
    EXPECT_EQ(SendDoorPwdCmdEx("99", 2, 0), 1);
    const auto off = Sent();
    ASSERT_EQ(off.size(), 2u);  // nothing for the refused one
    EXPECT_EQ(off[0].len, 2);
}

TEST_F(KeltixOrders, CameraStepping) {
    sg_stCallState.VideoNum = 3;
    // Camera 3 of 3 is the last, so stepping on (1) is impossible and returns 2, while stepping
    // back (0) works.
    sg_stCallState.VideoIdx = 3;
    EXPECT_EQ(IsCallVideoSwitchable(1), 0);
    EXPECT_EQ(IsCallVideoSwitchable(0), 1);
    EXPECT_EQ(StepCallCameraEx(0, 0x15, 1), 2);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(StepCallCameraEx(0, 0x15, 0), 0);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The last byte holds the camera count and the new camera: 0x32 is camera 2 of 3. The 0x15 is
    // passed through from the call.
    EXPECT_EQ((std::vector<std::uint8_t>(sent[0].data.begin(), sent[0].data.begin() + sent[0].len)),
              (std::vector<std::uint8_t>{0, 0, 6, 0x15, 0x32}));
    EXPECT_EQ(CheckIfHaveCmdIsInSendingEx(1), 1);
    // With a single camera there is nowhere to step, which has its own result, 1.
    sg_stCallState.VideoNum = 1;
    EXPECT_EQ(StepCallCameraEx(0, 0x15, 1), 1);
}

TEST_F(KeltixOrders, RelayZeroAndCallerFilter) {
    // Relay 0 is turned down before anything reaches the bus.
    EXPECT_EQ(SendRelayCmdEx(0), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(IsCallerAllowedEx(GetAddr2Value(kDoor1.data())), 1);
    EXPECT_EQ(IsCallerAllowedEx(GetAddr2Value(kRoom7.data())), 1);  // both lists empty
}

}  // namespace
