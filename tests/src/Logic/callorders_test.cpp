// Orders, user commands, hook-on detection, timers and notifications of the Vallorn call
// control.
#include <gtest/gtest.h>

#include <thread>

#include "VallornProtocolAnalyse.h"
#include "call_fixture.h"
#include "callnotify.h"
#include "cameranum.h"
#include "phone_common.h"
#include "posted_expiry.h"
#include "protocol.h"

using namespace std::chrono_literals;

namespace {

using Data = std::vector<std::uint8_t>;

// Cuts the fixed data array at len, so the tables can compare exact byte lists and an order
// without data gives an empty vector.
Data DataOf(const CALL_MSG_S& m) {
    return Data(m.data.begin(), m.data.begin() + m.len);
}

class Orders : public CallMachine {};

// The peer address is set by hand, so the orders addressed to the peer have a destination without
// a call being set up first.
TEST_F(Orders, BuildDestinationAndData) {
    sg_stCallState.PeerAddr = kDoor1;
    struct Case {
        int order, param;
        Addr dst;
        Data data;
    };
    // Order 81 with 46, its highest accepted parameter, goes to 0x90 0x01 with two data bytes,
    // while 81 with 1 goes straight to 0x20 0x01 with none. For order 13 the parameter's high byte
    // names the lock: 3 * 256 goes to 0x40 3. With a zero high byte, 1 gives 0x40 0x01 and 2 gives
    // 0x00 0x00.
    const Case cases[] = {
        {81, 1, {0x20, 0x01}, {}},
        {81, 7, {0x90, 0x01}, {0x20, 2}},
        {81, 46, {0x90, 0x01}, {0x10, 0x01}},
        {32, 0, kDoor1, {4}},
        {32, 3, kDoor1, {2, 3, 40}},
        {32, 6, kDoor1, {3, 2, 40}},
        {32, 7, kDoor1, {5}},
        {10, 4, kCallUnit, {4, 0x20, 0x01}},
        {17, 0, kCallUnit, {5}},
        {13, 3 * 256, {0x40, 3}, {0, 0, 0}},
        {13, 1, {0x40, 0x01}, {0, 0, 0}},
        {13, 2, {0x00, 0x00}, {0, 0, 0}},
        {2, 1, kDoor1, {1}},
        {2, 0, kDoor1, {0}},
        {129, 0, kDoor1, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " param " << c.param);
        // The table sends order 13 three times in a row, and an unlock still waiting in the resend
        // array is not sent again, so without this the later rows would find no frame.
        for (int order : {2, 13, 17}) RemoveFromResendArray(order);
        uart_send_msg(c.order, c.param);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].order, c.order);
        EXPECT_EQ(sent[0].dstaddr, c.dst);
        EXPECT_EQ(DataOf(sent[0]), c.data);
    }
}

// The parameters sit just outside the accepted ranges: 81 still sends with 46 and not with 47, 32
// with 7 and not with 8.
TEST_F(Orders, OutOfRangeParametersSendNothing) {
    for (const auto& [order, param] :
         {std::pair{81, 47}, {81, -1}, {32, 8}, {32, -1}, {25, 1}, {82, 1}, {5, 0}, {200, 0}}) {
        // Index 0 means no station is selected. Orders 25 and 82 do send with the same parameter 1
        // in ExtensionCameraSelection, where station 3 is current.
        SetCurOSIndex(0);
        EXPECT_EQ(uart_send_msg(order, param), 0);
        EXPECT_TRUE(Sent().empty()) << order << " " << param;
    }
}

// The second call is dropped while the first unlock waits in the resend array. Reading the sent
// orders also empties them, so the last check sees just the third call's frame.
TEST_F(Orders, PendingUnlockIsNotSentTwice) {
    uart_send_msg(13, 256);
    uart_send_msg(13, 256);
    EXPECT_EQ(SentOrders(), std::vector<int>{13});
    RemoveFromResendArray(13);  // the lock's acknowledgement
    uart_send_msg(13, 256);
    EXPECT_EQ(SentOrders(), std::vector<int>{13});
}

// The flag is what CheckHookOnFrame sets on a final hang-up; while it is set, order 2 returns 0
// and puts nothing on the bus.
TEST_F(Orders, HangUpIsNotSentToAPeerThatHungUpAlready) {
    sg_iRecvHookOnFlag = 1;
    EXPECT_EQ(uart_send_msg(2, 0), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Orders, UnlockCarriesTheSafetyKeyAndFollowsTheTarget) {
    const std::uint8_t key[3] = {0x12, 0x34, 0x56};
    SaveUnlockSafetyKey(key, 3);
    CALL_MSG_S cmd = Priv({PRIV_CALL_BUS_CMD, 0, 0, 0x47});  // target 0x00 0x47, flag on
    Run(cmd);
    // By its high byte alone, 256 would go to lock 1 at 0x40; the target set by the command before
    // takes its place.
    uart_send_msg(13, 256);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dstaddr, (Addr{0x00, 0x47}));
    EXPECT_EQ(DataOf(sent[0]), (Data{0x12, 0x34, 0x56}));
    // The key outlives the fixture, so it is put back to zeros, or order 13 in a later test would
    // carry these three bytes.
    const std::uint8_t none[3] = {0, 0, 0};
    SaveUnlockSafetyKey(none, 3);
}

TEST_F(Orders, ExtensionCameraSelection) {
    ClearCameraNum();
    SetCurOSIndex(3);
    SetStationCameraNum(3, 2);
    // Station n's five groups start at (n - 1) * 5, so station 3 owns entries 10 to 14;
    // SetStationCameraNum has just filled entry 10.
    CameraNum[11] = 1;  // station 3: groups {2, 1, 0, 3, 0}
    CameraNum[13] = 3;
    sg_stCallState.PeerAddr = {0x20, 0x03};
    // Camera 4 lies behind the 2 + 1 + 0 cameras of slots 0 to 2, so it is the first one of slot
    // 3.
    SetCallVideoIdx(4);
    UpdateCurCameraSlot();
    EXPECT_EQ(GetCurCameraSlot(), 3);
    uart_send_msg(82, 1);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(DataOf(sent[0]), (Data{0x10, 0x00, 0x31, 0x00}));
    SetCallVideoIdx(2);
    uart_send_msg(25, 1);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(DataOf(sent[0]), (Data{0x22}));
    ClearCameraNum();
}

TEST_F(Orders, StatusQueryIsAnsweredAtOnce) {
    Run(Bus(1, kOwn, kDoor1));
    // The frames the ringing caused are thrown away, so the single frame found later can only be
    // the answer to the query. It goes to the query's source address, not to the calling door.
    Drain();
    CALL_MSG_S q = Priv({PRIV_CALL_BUS_CMD, 16});
    q.srcaddr = {0x00, 0x01};
    Run(q);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].order, 176);
    EXPECT_EQ(sent[0].dstaddr, (Addr{0x00, 0x01}));
    EXPECT_EQ(DataOf(sent[0]), (Data{70, 5}));
}

// The last state told is remembered. Starting from 0 makes 1 a change whatever an earlier test
// left behind, and the repeated 1 returns -1 without a frame.
TEST_F(Orders, ScreenStateIsToldOnlyOnChange) {
    NotifyBusScreenState(0);
    Drain();
    EXPECT_NE(NotifyBusScreenState(1), -1);
    EXPECT_EQ(NotifyBusScreenState(1), -1);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(DataOf(sent[0]), (Data{INTRA_CMD_SCREEN_STATE, 1}));
}

class Commands : public CallMachine {};

TEST_F(Commands, PackedAsEachProtocolExpects) {
    struct Case {
        bool keltix;
        int cmd, param;
        Data data;
    };
    // A monitor number above the protocol's limit falls back to 1: Vallorn keeps 10 and turns 12
    // into 1, Keltix keeps 18 and turns 19 into 1. Vallorn packs the camera parameter low byte
    // first, so 0x02010306 becomes 6, 3, 1, 2. The extended intercom number 0x01020304 shrinks to
    // its low byte 4 there, while Keltix sends all four bytes, high byte first.
    const Case cases[] = {
        {false, CALL_CMD_MONITOR, 12, {1}},
        {false, CALL_CMD_MONITOR, 10, {10}},
        {false, CALL_CMD_HOOKOFF, 0, {0}},
        {false, CALL_CMD_CAMERA, 7, {}},
        {false, CALL_CMD_CAMERA, 0x0201'0306, {6, 3, 1, 2}},
        {false, CALL_CMD_CAMERA, 0x0509, {9, 5, 0, 0}},
        {false, CALL_CMD_INTERCOM_EX, 0x01020304, {4}},
        {true, CALL_CMD_INTERCOM_EX, 0x01020304, {1, 2, 3, 4}},
        {true, CALL_CMD_MONITOR, 19, {1}},
        {true, CALL_CMD_MONITOR, 18, {18}},
        {true, CALL_CMD_HOOKOFF, 0, {}},
        {true, CALL_CMD_CAMERA, 0x0502, {2, 5}},
        {true, CALL_CMD_CAMERA, 0x0509, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keltix << " " << c.cmd << " " << c.param);
        // The protocol decides the type of the posted message as well as its packing, so the
        // datagram is read back as CALL_MSG_EX_S for Keltix and as CALL_MSG_S for Vallorn.
        SetSystemProtocol(c.keltix ? 1 : 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(phone_call(0, c.cmd, c.param), 0);
        testing::internal::GetCapturedStdout();
        const auto d = call.receive(500ms);
        ASSERT_TRUE(d.has_value());
        if (c.keltix) {
            CALL_MSG_EX_S m{};
            // The size has to match before the copy, since a longer datagram would run past the
            // end of m.
            ASSERT_EQ(d->size(), sizeof m);
            std::copy(d->begin(), d->end(), reinterpret_cast<std::uint8_t*>(&m));
            EXPECT_EQ(m.order, c.cmd);
            EXPECT_EQ(Data(m.data.begin(), m.data.begin() + m.len), c.data);
        } else {
            CALL_MSG_S m{};
            ASSERT_EQ(d->size(), sizeof m);
            std::copy(d->begin(), d->end(), reinterpret_cast<std::uint8_t*>(&m));
            EXPECT_EQ(m.order, c.cmd);
            EXPECT_EQ(DataOf(m), c.data);
        }
    }
    // The protocol is global, and the tests that follow expect Vallorn.
    SetSystemProtocol(0);
}

TEST_F(Commands, LockChoice) {
    struct Case {
        bool inCall;
        int choice;
        Addr lock;
    };
    const Case cases[] = {
        {false, 3, {0x40, 2}},                             // lock n - 1
        {false, 0, {0x40, 1}},                             // the default lock
        {false, 1, {0x40, 1}},   {true, 0, {0x40, 0x01}},  // the caller's lock (outdoor station 1)
        {true, 1, {0x40, 0x01}}, {true, 5, {0x40, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inCall << " " << c.choice);
        // Each row gets a fresh fixture, so a call or a pending unlock of the row before cannot
        // change its result. These calls come on top of gtest's own, so SetUp and TearDown must
        // both bear running twice in a row.
        SetUp();
        if (c.inCall) Run(Bus(1, kOwn, kDoor1));
        Drain();
        Command(CALL_CMD_UNLOCK, c.choice);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].order, 13);
        EXPECT_EQ(sent[0].dstaddr, c.lock);
        TearDown();
    }
}

TEST_F(Commands, TalkKeyIsIgnoredInTheFirstSecondOfRinging) {
    Run(Bus(1, kOwn, kDoor1));
    EXPECT_EQ(sg_iKeyTalkFlag, 1);
    Run(Priv({PRIV_PHONE_KEY, 0, 130}));
    EXPECT_EQ(sg_iKeyFlag, 0);
    // The guard's expiry is fed in by hand, so the test need not wait out the second; after it the
    // same key is accepted.
    Run(Priv({PRIV_CALL_TIMEOUT, CALL_TIMEOUT_KEYTALK}));
    Run(Priv({PRIV_PHONE_KEY, 0, 130}));
    EXPECT_EQ(sg_iKeyFlag, 1);  // further talk keys are ignored until the answer goes out
}

TEST_F(Commands, KeyTalkGuardExpiresAfterOneSecond) {
    Run(Bus(1, kOwn, kDoor1));
    // The guard's expiry comes back to the call port, beside the capture's picture report.
    std::optional<CALL_MSG_S> timeout;
    while (!timeout) {
        // A one-second timer gets three seconds for each wait. If the expiry is lost, the
        // assertion below ends the loop instead of letting it spin.
        const auto posted = call.receive(3s);
        ASSERT_TRUE(posted.has_value());
        const auto m = AsMessage(*posted);
        if (m && m->data[0] == PRIV_CALL_TIMEOUT) timeout = m;
    }
    EXPECT_EQ(timeout->data[1], CALL_TIMEOUT_KEYTALK);
}

class HookOn : public CallMachine {};

// Data 1 is the final hang-up and 0 is not. The frame counts when it is addressed to us, comes
// from our own address or carries 0xFF 0xFF as both addresses; one for another flat leaves the
// flag at 0.
TEST_F(HookOn, OnlyFinalHangUpsConcerningUs) {
    struct Case {
        Addr dst, src;
        std::uint8_t data;
        int want;
    };
    const Case cases[] = {
        {kOwn, kDoor1, 1, 1}, {{0x1F, 0x01}, kDoor1, 1, 1},  // the low nibble is not compared
        {kDoor1, kOwn, 1, 1}, {{0xFF, 0xFF}, {0xFF, 0xFF}, 1, 1},
        {kOwn, kDoor1, 0, 0}, {kOtherFlat, kDoor1, 1, 0},
    };
    for (const auto& c : cases) {
        sg_iRecvHookOnFlag = 0;
        CALL_MSG_S m = Bus(2, c.dst, c.src, {c.data});
        // CheckHookOnFrame reads the raw bytes of a bus frame, so the message has to be built into
        // one first.
        BusFrameBuf frame{};
        BuildBusFrame(m, c.src, frame);
        CheckHookOnFrame(frame.data());
        EXPECT_EQ(sg_iRecvHookOnFlag.load(), c.want)
            << int(c.dst[0]) << " " << int(c.src[0]) << " " << int(c.data);
    }
}

// The frame is the one that sets the flag in the first row of the test above, so the ready flag
// alone makes the difference.
TEST_F(HookOn, NothingBeforeThePhoneIsReady) {
    SetPhoneReadyFlag(0);
    BusFrameBuf frame{};
    BuildBusFrame(Bus(2, kOwn, kDoor1, {1}), kDoor1, frame);
    CheckHookOnFrame(frame.data());
    EXPECT_EQ(sg_iRecvHookOnFlag.load(), 0);
}

TEST_F(HookOn, PeerHangUpClearsTheFlag) {
    Run(Bus(1, kOwn, kDoor1));
    // Run hands the message to the state machine without passing CheckHookOnFrame, so the flag is
    // set by hand. Were it left set after the call, uart_send_msg would refuse to send the next
    // call's hang-up.
    sg_iRecvHookOnFlag = 1;
    Run(Bus(2, kOwn, kDoor1, {1}));
    EXPECT_EQ(sg_iRecvHookOnFlag.load(), 0);
    EXPECT_EQ(GetCallState(), CALL_IDLE);
}

class Timers : public CallMachine {};

// The expiry counts only if its id equals the one in the call record: 41 against 42 posts nothing,
// 42 posts the timeout to the call port.
TEST_F(Timers, StaleCallTimerOnlyPrints) {
    sg_stCallState.timer_id = 42;
    testing::internal::CaptureStdout();
    Timeout_Callfn(41, nullptr, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(call.receive(100ms).has_value());
    testing::internal::CaptureStdout();
    Timeout_Callfn(42, nullptr, 0);
    testing::internal::GetCapturedStdout();
    const auto d = call.receive(500ms);
    ASSERT_TRUE(d.has_value());
    // The data starts at CALL_MSG_HEAD; its second byte tells which timer ran out.
    EXPECT_EQ((*d)[CALL_MSG_HEAD + 1], CALL_TIMEOUT_CALL);
    // No timer 42 was ever armed, so the id is taken out before the fixture cleans up.
    sg_stCallState.timer_id = -1;
}

// Killing a timer cannot take back an expiry already posted to the port. The three steps passed in
// start the ringing, feed an expiry to the machine and return the orders it caused, and rebuild
// the fixture.
TEST_F(Timers, AnExpiryOnItsWayDoesNothingOnceItsTimerWasKilledOrArmedAgain) {
    ExpectExpiryVoidOnceItsTimerEnded<CALL_MSG_S>(
        call,
        [&] {
            Run(Bus(1, kOwn, kDoor1));
            Drain();
        },
        [&](const CALL_MSG_S& m) {
            Run(m);
            return SentOrders();
        },
        [&] {
            TearDown();
            SetUp();
        });
}

// The ways out are our own hang-up, our answer, the caller's hang-up, and an answer to the door
// that arrives from the bus under our own address.
TEST_F(Timers, LeavingRingingKillsEveryCallTimer) {
    const std::function<void()> roads[] = {
        [&] { Command(CALL_CMD_HANGUP); },
        [&] { Command(CALL_CMD_HOOKOFF); },
        [&] { Run(Bus(2, kOwn, kDoor1, {0})); },
        [&] { Run(Bus(3, kDoor1, kOwn)); },
    };
    for (const auto& leave : roads) {
        SetUp();
        Run(Bus(1, kOwn, kDoor1));
        // Both timers are armed by hand, so there is something to kill whether or not the ringing
        // itself started them.
        CallTimerArm(&sg_stCallState.AutoUnlockTimer, AUTO_UNLOCK_TICKS, AutoUnlock_TimeOut);
        CallTimerArm(&sg_stCallState.AutoSnapTimer, AUTO_SNAP_FIRST_TICKS, AutoSnap_TimeOut);
        leave();
        // Both 0 and -1 stand for no running timer, hence the test for not above zero.
        EXPECT_LE(sg_stCallState.AutoUnlockTimer, 0);
        EXPECT_LE(sg_stCallState.AutoSnapTimer, 0);
        EXPECT_LE(sg_iKeyTalkTimer, 0);
        EXPECT_EQ(sg_iKeyTalkFlag, 0);
        TearDown();
    }
}

TEST_F(Timers, BusyCallLeavesTheRunningCallAlone) {
    Run(Bus(1, kOwn, kDoor1, {0x00, 0x20}));
    Command(CALL_CMD_HOOKOFF);
    // Order 131 acknowledges order 3. It carries the frame id of the answer still in the resend
    // array, which moves the call on to CALL_PREHOOKON.
    Run(Bus(131, kOwn, kDoor1, {}, GetResendFrameId(3)));
    ASSERT_EQ(GetCallState(), CALL_PREHOOKON);
    const int videoNum = GetCallVideoNum();
    const int mode = GetCallVideoMode();
    const int station = GetCurOSIndex();
    Drain();
    // The second door calls with other data than the first, so any value taken over from it would
    // show in the checks below.
    Run(Bus(1, kOwn, kDoor2, {0x01, 0x50, 0x13}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(GetCallVideoNum(), videoNum);
    EXPECT_EQ(GetCallVideoMode(), mode);
    EXPECT_EQ(GetCurOSIndex(), station);
    EXPECT_EQ(sg_stCallState.PeerAddr, kDoor1);
}

// The answer sent by the command is the first try and is drained; two timeouts bring the two
// repeats. The third timeout sends the final hang-up, order 2 with data 1, and returns the call
// and the system to idle.
TEST_F(Timers, UnansweredAnswerGivesUpAfterThreeTries) {
    Run(Bus(1, kOwn, kDoor1));
    Command(CALL_CMD_HOOKOFF);
    Drain();
    Run(TimeoutMsg(3));
    Run(TimeoutMsg(3));
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].order, 3);
    EXPECT_EQ(sent[0].flag, 1);  // a repeat
    EXPECT_EQ(GetCallState(), CALL_HOOKOFF_SENT);
    Run(TimeoutMsg(3));
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].order, 2);
    EXPECT_EQ(DataOf(sent[0]), Data{1});
    EXPECT_EQ(GetCallState(), CALL_IDLE);
    EXPECT_EQ(GetSystemState(), SYSTEM_IDLE);
}

TEST_F(Timers, HandOverNotAnsweredIsReported) {
    Run(Bus(1, kOwn, kDoor1));
    Command(CALL_CMD_HOOKOFF);
    Run(Bus(131, kOwn, kDoor1, {}, GetResendFrameId(3)));
    Command(CALL_CMD_TRANSFER);
    std::string said;
    // Each pass overwrites said, so the report must come with the third timeout, when the tries
    // for order 6 are used up.
    for (int i = 0; i < 3; ++i) said = Run(TimeoutMsg(6));
    EXPECT_NE(said.find("msg=288 wParam=4 lParam=0"), std::string::npos) << said;
    EXPECT_EQ(GetCallState(), CALL_PREHOOKON);  // the talk goes on
    for (const int order : SentOrders()) EXPECT_NE(order, 7) << "the call was handed on all the same";
}

// Setting busy by hand stands for a snapshot under way. Each outcome has to clear it in the end,
// and only a written manual picture holds it until the freeze timer's expiry.
TEST_F(Timers, SnapshotFreezeEndsAndFailuresFreeTheShutter) {
    Run(Bus(1, kOwn, kDoor1));
    s_stSnapState.busy = 1;
    Run(Priv({PRIV_CALL_SNAPSHOT_DONE, 1, 0}));  // not written
    EXPECT_EQ(s_stSnapState.busy, 0);
    s_stSnapState.busy = 1;
    Run(Priv({PRIV_CALL_SNAPSHOT_DONE, 2, 1}));  // an automatic one: no freeze
    EXPECT_EQ(s_stSnapState.busy, 0);
    s_stSnapState.busy = 1;
    Run(Priv({PRIV_CALL_SNAPSHOT_DONE, 2, 0}));  // the manual one: the picture stays still a second
    EXPECT_EQ(s_stSnapState.busy, 1);
    EXPECT_GT(s_stSnapState.freezeTimer, 0);
    Run(Priv({PRIV_CALL_TIMEOUT, CALL_TIMEOUT_SNAPLOCK}));
    EXPECT_EQ(s_stSnapState.busy, 0);
    EXPECT_EQ(s_stSnapState.freezeTimer, -1);
}

TEST(CallNotify, CallerIndex) {
    struct Case {
        Addr addr;
        int want;
    };
    // A 0x2A address counts from 10, so 0x2A 0x05 gives 15. A second byte outside 1 to 9 is taken
    // as 1: 0x2A 0x0A gives 11 and 0x20 0x0C gives 1. A 0x10 address gives 1 whatever its number,
    // as does a null pointer.
    const Case cases[] = {{{0x2A, 0x05}, 15}, {{0x2A, 0x00}, 11}, {{0x20, 0x0C}, 1},
                          {{0x10, 0x03}, 1},  {{0x20, 0x09}, 9},  {{0x2A, 0x0A}, 11}};
    for (const auto& c : cases) EXPECT_EQ(GetCallerIndex(c.addr.data()), c.want);
    EXPECT_EQ(GetCallerIndex(nullptr), 1);
}

// With no call window present the code is printed as a desktop message, its number in wParam and
// the value in lParam.
TEST(CallNotify, WithoutACallWindowCodesReachTheDesktop) {
    testing::internal::CaptureStdout();
    SendMsgToCallWnd(CALLWND_CLOSE, 0);
    SendMsgToCallWnd(CALLWND_SOS_RESULT, 1);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("msg=288 wParam=3 lParam=0"), std::string::npos) << said;
    EXPECT_NE(said.find("msg=288 wParam=13 lParam=1"), std::string::npos) << said;
}

}  // namespace
