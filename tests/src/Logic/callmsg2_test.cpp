// The Keltix call state machine as a table: a road to a state, one event, the orders it sends
// and the states it leaves; then the bytes of the orders that matter on the bus.
#include <gtest/gtest.h>

#include <functional>

#include "VallornProtocolAnalyse.h"
#include "call_fixture2.h"
#include "call_records.h"
#include "call_snapshots.h"
#include "calltimers2.h"
#include "posted_expiry.h"

using namespace std::chrono_literals;

namespace {

// One thing that happens to the machine. When `bus` is set, its message goes straight to the
// machine; that covers bus frames as well as private and timeout messages. When it is empty, `cmd`
// and `param` go the user's way through phone_call, so a step must fill one or the other.
struct Step {
    std::function<CALL_MSG_EX_S()> bus;  // built when it runs (frame ids of pending orders)
    int cmd = 0;
    int param = 0;
};

// The frame id is fixed at 7 and is not looked up from a pending order. An order 129 or 138 built
// here therefore stands for a reply to somebody else's request, and the tables use it that way; a
// matching reply needs Answer(). The lambda captures by value because it runs long after these
// parameters are gone.
Step Order(std::uint8_t order, Addr2 dst, Addr2 src, std::vector<std::uint8_t> data = {},
           std::uint8_t flag7 = 0) {
    return {[=] { return BusEx(order, dst, src, data, 7, flag7); }};
}
// An answer carrying the frame id of our pending order (order 1: of the operation key).
Step Answer(std::uint8_t order, int pending, int key, Addr2 src, std::vector<std::uint8_t> data) {
    // The frame id is looked up when the step runs, not when the table is built. The order it
    // answers is sent by an earlier step of the same road, so an earlier lookup would find nothing
    // pending and the reply would not match.
    return {[=] { return BusEx(order, kOwn, src, data, GetResendFrameIdEx(pending, key)); }};
}
// The reply to an order 1 whose operation is `oper`: 1 calls a station, 2 starts a monitor, 3
// answers or talks. Bit 0 of `flags` says whether it was accepted: the default 0x21 accepts, and
// the tables pass 0x20 to refuse.
Step Ack(std::uint8_t oper, Addr2 src, std::uint8_t flags = 0x21) {
    return Answer(129, 1, oper, src, {flags, oper, 120, 0x11});
}
// The empty first member is what makes Do() take the user command path.
Step Cmd(int cmd, int param = 0) {
    return {{}, cmd, param};
}
// TimeoutMsgEx also marks the retry slot as fired when the code is an order's, so it has to run at
// the moment of the event. Called while the table is being built, it would mark slots before their
// orders exist.
Step Timeout(int code) {
    return {[=] { return TimeoutMsgEx(code); }};
}
// A door call: picture, one camera.
Step DoorCall(Addr2 src = kDoor1, std::uint8_t flag7 = 0) {
    // The third data byte is the operation, 1 for a call. In the last byte the high digit is the
    // number of cameras and the low digit the one in use: 0x11 is the first of one, 0x21 the first
    // of two. A `flag7` of 1 marks the frame as a repeat of a call already sent.
    return Order(1, kOwn, src, {0x20, 0x15, 1, 30, 0x11}, flag7);
}
constexpr int kRoom7Intercom = (1 << 16) | 7;  // type 1, flag 0, number 7

using Road = std::vector<Step>;
// Roads lead from the idle machine that SetUp leaves to the state a case starts in; this one has
// no steps, so the event meets the idle machine. They are built once, before any test runs, and
// are shared by the cases, which is why their steps build messages late.
const Road kIdle{};
const Road kRinging{DoorCall()};
const Road kHookOffSent{DoorCall(), Cmd(CALL_CMD_HOOKOFF)};
// The accepted answer brings the machine to CALL_PREHOOKON, which is the state the tables expect
// during a talk.
const Road kTalk{DoorCall(), Cmd(CALL_CMD_HOOKOFF), Ack(3, kDoor1)};
const Road kHangUpSent{DoorCall(), Cmd(CALL_CMD_HOOKOFF), Ack(3, kDoor1), Cmd(CALL_CMD_HANGUP)};
const Road kMonitorReq{Cmd(CALL_CMD_MONITOR_EX, 1)};
// A monitor takes two exchanges. Request 10 is granted by 138, whose first byte is 1 for yes and 0
// for no and whose second is 3 for a monitor or 1 for an intercom call. The machine then sends
// order 1 with operation 2 by itself, and the next road acknowledges that.
const Road kMonitorStart{Cmd(CALL_CMD_MONITOR_EX, 1), Answer(138, 10, 0, kDoor1, {1, 3})};
const Road kMonitorView{Cmd(CALL_CMD_MONITOR_EX, 1), Answer(138, 10, 0, kDoor1, {1, 3}), Ack(2, kDoor1)};
// The talk order has been sent but not yet acknowledged here, although the state is called
// CALL_MONITOR_ACKED. The station's acknowledgement of operation 3 is what leads on to
// kMonitoring.
const Road kMonitorAcked{Cmd(CALL_CMD_MONITOR_EX, 1), Answer(138, 10, 0, kDoor1, {1, 3}), Ack(2, kDoor1),
                         Cmd(CALL_CMD_MONITOR)};
const Road kMonitoring{Cmd(CALL_CMD_MONITOR_EX, 1), Answer(138, 10, 0, kDoor1, {1, 3}), Ack(2, kDoor1),
                       Cmd(CALL_CMD_MONITOR), Ack(3, kDoor1)};
// Asking for station 2 first hangs up on station 1. The road stops with that hang-up pending, and
// the request to station 2 goes out once the hang-up is acknowledged or given up.
const Road kMonitorNext{Cmd(CALL_CMD_MONITOR_EX, 1), Answer(138, 10, 0, kDoor1, {1, 3}), Ack(2, kDoor1),
                        Cmd(CALL_CMD_MONITOR_EX, 2)};
const Road kRequested{Cmd(CALL_CMD_INTERCOM_EX, kRoom7Intercom)};
// The grant has to come from room 7, the number in the command, and makes the machine send order 1
// with operation 1. That order is still unanswered when this road ends.
const Road kCallOutSent{Cmd(CALL_CMD_INTERCOM_EX, kRoom7Intercom), Answer(138, 10, 0, kRoom7, {1, 1})};
const Road kCallOutRinging{Cmd(CALL_CMD_INTERCOM_EX, kRoom7Intercom), Answer(138, 10, 0, kRoom7, {1, 1}),
                           Answer(129, 1, 1, kRoom7, {1, 1, 30, 0})};
// The opposite direction: room 7 asks and we grant. The call state is CALL_REQUESTED, the same as
// after a request of our own, but the system state stays 1 where our own request gives 2.
const Road kGrantedIn{Order(11, kOwn, kRoom7, {1, 1})};

// The expectations cover the event alone, not the road before it. In `system` the rows use 1 for
// idle, 2 for a call, 3 for watching a monitor and 4 for talking, or asking to talk, while
// monitoring.
struct Case {
    const char* name;
    bool slave;
    Road road;
    Step event;
    std::vector<int> orders;  // sent by the event, in order
    int state;
    int system;
    const char* notice = "";  // part of what the desktop was told
};

class KeltixTable : public KeltixMachine {
protected:
    // Both ways end in DealCallMsgFunEx and return what it printed. For a command, the text
    // printed by phone_call itself is not part of the result.
    std::string Do(const Step& s) { return s.bus ? Run(s.bus()) : Command(s.cmd, s.param); }

    // Runs the whole table inside one gtest case, so SetUp and TearDown run again for each row on
    // top of gtest's own calls and must bear being repeated. The ports and the temporary root are
    // fixture members and are shared by the rows.
    void RunCases(std::span<const Case> cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SetUp();
            // This has to follow SetUp, which makes the station a master again.
            UpdateLocalInfo([&c](LOCAL_INFO_S& li) { li.IsSlaveFlag = c.slave ? 1 : 0; });
            for (const auto& s : c.road) Do(s);
            // Drops the orders the road has sent and the datagrams waiting on the call port.
            // Without it, a row starting from kTalk would also report the 129 and the order 1 sent
            // on the way there.
            Drain();
            const std::string said = Do(c.event);
            // The checks are EXPECTs so that a failing row still reaches its TearDown and the next
            // row starts clean. SentOrders returns once the port has been quiet for 30 ms, so rows
            // that expect no order also wait that long.
            EXPECT_EQ(SentOrders(), c.orders);
            EXPECT_EQ(GetCallState(), c.state);
            EXPECT_EQ(GetSystemState(), c.system);
            EXPECT_NE(said.find(c.notice), std::string::npos) << said;
            TearDown();
        }
    }
};

// As the absence answer accepted meanwhile kills the ring limit and arms the message's timer.
TEST_F(KeltixTable, AnExpiryOnItsWayDoesNothingOnceItsTimerWasKilledOrArmedAgain) {
    // The three callbacks bring the machine to a ringing call, run one message and report the
    // orders it caused, and reset the machine for another round.
    ExpectExpiryVoidOnceItsTimerEnded<CALL_MSG_EX_S>(
        call,
        [&] {
            Do(DoorCall());
            // Removes the acknowledgement of the door call, which would otherwise be counted as an
            // order caused by the expiry.
            Drain();
        },
        [&](const CALL_MSG_EX_S& m) {
            Run(m);
            return SentOrders();
        },
        [&] {
            TearDown();
            SetUp();
        });
}

// A reply is judged by its frame id as well as its contents. The row about the acknowledgement of
// another answer carries 0x21, an acceptance, but has frame id 7 instead of the pending one, and
// the call ends as if refused. Calls from a room differ in their second byte: a slave stays silent
// on 1, which the master acknowledges, and acknowledges 2 itself.
TEST_F(KeltixTable, DoorCallRoads) {
    // Operations in the newer range are the plain ones with 0x80 added: 0x81 calls, 0x82 hangs up,
    // 0x83 answers. A hang-up can thus arrive as order 2, acknowledged with 130, or as order 1
    // with operation 0x82, acknowledged with 129. The order of the expected list matters too: the
    // automatic unlock must send 14 before the hang-up 2.
    const Case cases[] = {
        {"door call rings and is acknowledged",
         false,
         kIdle,
         DoorCall(),
         {129},
         CALL_RINGING,
         2,
         "msg=4049 wParam=1 lParam=1"},
        {"a slave acknowledges a door call too", true, kIdle, DoorCall(), {129}, CALL_RINGING, 2},
        {"a slave leaves an intercom call to the master",
         true,
         kIdle,
         Order(1, kOwn, kRoom7, {0, 1, 1, 30, 0}),
         {},
         CALL_RINGING,
         2},
        {"a slave acknowledges a call of its own number",
         true,
         kIdle,
         Order(1, kOwn, kRoom7, {0, 2, 1, 30, 0}),
         {129},
         CALL_RINGING,
         2},
        {"a repeated call is acknowledged again",
         false,
         kRinging,
         DoorCall(kDoor1, 1),
         {129},
         CALL_RINGING,
         2},
        {"a second caller takes the ringing",
         false,
         kRinging,
         DoorCall(kDoor2),
         {129},
         CALL_RINGING,
         2,
         "msg=288 wParam=2 lParam=2"},
        {"a call to another flat is ignored",
         false,
         kIdle,
         Order(1, kRoom9, kDoor1, {0x20, 0x15, 1, 30, 0x11}),
         {},
         CALL_IDLE,
         1},
        {"answer", false, kRinging, Cmd(CALL_CMD_HOOKOFF), {1}, CALL_HOOKOFF_SENT, 2},
        {"answer accepted starts talk", false, kHookOffSent, Ack(3, kDoor1), {}, CALL_PREHOOKON, 2},
        {"answer refused ends the call",
         false,
         kHookOffSent,
         Ack(3, kDoor1, 0x20),
         {},
         CALL_IDLE,
         1,
         "wParam=3"},
        {"an acknowledgement of another answer counts as refusal",
         false,
         kHookOffSent,
         Order(129, kOwn, kDoor1, {0x21, 3, 120, 0x11}),
         {},
         CALL_IDLE,
         1},
        {"the station reports a failed answer",
         false,
         kHookOffSent,
         Step{[] { return PrivEx({PRIV_CALL_ANSWER_FAILED}); }},
         {},
         CALL_IDLE,
         1,
         "wParam=3"},
        {"hang-up in talk", false, kTalk, Cmd(CALL_CMD_HANGUP), {2}, CALL_HANGUP_SENT, 2},
        {"hang-up acknowledged",
         false,
         kHangUpSent,
         Order(130, kOwn, kDoor1, {0}),
         {},
         CALL_IDLE,
         1,
         "wParam=3"},
        {"hang-up while idle does nothing", false, kIdle, Cmd(CALL_CMD_HANGUP), {}, CALL_IDLE, 1},
        {"the caller hangs up",
         false,
         kRinging,
         Order(2, kOwn, kDoor1, {0}),
         {130},
         CALL_IDLE,
         1,
         "wParam=3"},
        {"a final hang-up is not acknowledged", false, kTalk, Order(2, kOwn, kDoor1, {1}), {}, CALL_IDLE, 1},
        {"a broadcast hang-up ends the call",
         false,
         kTalk,
         Order(2, {0xFF, 0xFF, 0xFF}, {0, 0xFF, 0xFF}, {0}),
         {130},
         CALL_IDLE,
         1},
        {"ring limit hangs up",
         false,
         kRinging,
         Timeout(CALL_TIMEOUT_CALL),
         {2},
         CALL_HANGUP_SENT,
         2,
         "wParam=3"},
        {"talk limit hangs up", false, kTalk, Timeout(CALL_TIMEOUT_CALL), {2}, CALL_HANGUP_SENT, 2},
        {"call limit while idle does nothing", false, kIdle, Timeout(CALL_TIMEOUT_CALL), {}, CALL_IDLE, 1},
        {"a station of the flat answered",
         false,
         kRinging,
         Order(1, kDoor1, kOwn, {0, 0x15, 3, 120, 0x11}),
         {},
         CALL_IDLE,
         1,
         "wParam=3"},
        {"a station of the flat answered (newer range)",
         false,
         kRinging,
         Order(1, kDoor1, kOwn, {0, 0x15, 0x83, 120, 0x11}),
         {},
         CALL_IDLE,
         1},
        {"a call between other stations took the bus",
         false,
         kRinging,
         Order(129, kRoom9, kDoor2, {1, 1, 30, 0}),
         {},
         CALL_IDLE,
         1},
        {"the caller hangs up (newer range)",
         false,
         kRinging,
         Order(1, kOwn, kDoor1, {0, 0x15, 0x82, 5, 0}),
         {129},
         CALL_IDLE,
         1},
        {"a call in talk is not acknowledged", false, kTalk, DoorCall(kDoor2), {}, CALL_PREHOOKON, 2},
        {"a newer-range call rings and is echoed",
         true,
         kIdle,
         Order(1, kOwn, kDoor1, {0x20, 0x15, 0x81, 30, 0x11, 1, 2, 3, 4}),
         {129},
         CALL_RINGING,
         2},
        {"auto-unlock opens the caller's lock and hangs up",
         false,
         kRinging,
         Timeout(CALL_TIMEOUT_AUTOUNLOCK),
         {14, 2},
         CALL_HANGUP_SENT,
         2},
        {"auto-unlock after the answer never opens",
         false,
         kTalk,
         Timeout(CALL_TIMEOUT_AUTOUNLOCK),
         {},
         CALL_PREHOOKON,
         2},
        {"absence answer", false, kRinging, Timeout(CALL_TIMEOUT_AUTOHOOKOFF), {1}, CALL_AUTOHOOKOFF_SENT, 2},
        {"absence answer after the resident's answer does nothing",
         false,
         kTalk,
         Timeout(CALL_TIMEOUT_AUTOHOOKOFF),
         {},
         CALL_PREHOOKON,
         2},
        {"call transfer", false, kRinging, Timeout(CALL_TIMEOUT_TRANSFER), {5}, CALL_RINGING, 2},
        {"call transfer after the call ended does nothing",
         false,
         kIdle,
         Timeout(CALL_TIMEOUT_TRANSFER),
         {},
         CALL_IDLE,
         1},
        {"absence recording outside the message does nothing",
         false,
         kTalk,
         Timeout(CALL_TIMEOUT_AUTORECORD),
         {},
         CALL_PREHOOKON,
         2},
        {"unlock in a door call opens the caller's lock",
         false,
         kRinging,
         Cmd(CALL_CMD_UNLOCK, 0),
         {14},
         CALL_RINGING,
         2},
        {"unlock through the outdoor station", false, kTalk, Cmd(CALL_CMD_UNLOCK2), {12}, CALL_PREHOOKON, 2},
        {"unlock acknowledged stops the ring tone",
         false,
         kRinging,
         Order(142, kOwn, {0, 4, 1}),
         {},
         CALL_RINGING,
         2},
    };
    RunCases(cases);
}

// In the notices wParam names what was asked for (5 monitor, 6 talk while monitoring, 8 intercom
// call) and lParam how it went: 0 succeeded, 1 no answer, 2 refused. Unlike a stray 129 during an
// answer, a 138 with the wrong frame id changes nothing, and the request stays pending.
TEST_F(KeltixTable, MonitorAndIntercomRoads) {
    // CALL_CMD_CAMERA packs a sub-command into its low byte and an argument into the next one: 6 |
    // (1 << 8) is sub-command 6, the next camera, with argument 1. That row expects no order,
    // after a road whose acknowledgement carried 0x11, a single camera.
    const Case cases[] = {
        {"monitor request", false, kIdle, Cmd(CALL_CMD_MONITOR_EX, 1), {10}, CALL_MONITOR_REQ, 3},
        {"monitor granted starts the monitor",
         false,
         kMonitorReq,
         Answer(138, 10, 0, kDoor1, {1, 3}),
         {1},
         CALL_MONITOR_START_SENT,
         3},
        {"monitor refused",
         false,
         kMonitorReq,
         Answer(138, 10, 0, kDoor1, {0, 3}),
         {},
         CALL_IDLE,
         1,
         "wParam=5 lParam=2"},
        {"a foreign request answer is ignored",
         false,
         kMonitorReq,
         Order(138, kOwn, kDoor1, {1, 3}),
         {},
         CALL_MONITOR_REQ,
         3},
        {"monitor running", false, kMonitorStart, Ack(2, kDoor1), {}, CALL_MONITOR_VIEW, 3},
        {"talk while monitoring", false, kMonitorView, Cmd(CALL_CMD_MONITOR), {1}, CALL_MONITOR_ACKED, 4},
        {"talk while monitoring accepted",
         false,
         kMonitorAcked,
         Ack(3, kDoor1),
         {},
         CALL_MONITORING,
         4,
         "wParam=6 lParam=0"},
        {"talk while monitoring refused",
         false,
         kMonitorAcked,
         Ack(3, kDoor1, 0x20),
         {},
         CALL_MONITOR_ACKED,
         4,
         "wParam=6 lParam=2"},
        {"next station while monitoring",
         false,
         kMonitorView,
         Cmd(CALL_CMD_MONITOR_EX, 2),
         {2},
         CALL_MONITOR_NEXT,
         3},
        {"switch station while talking",
         false,
         kMonitoring,
         Cmd(CALL_CMD_MONITOR_EX, 2),
         {2},
         CALL_MONITOR_SWITCH,
         4},
        {"hang-up acknowledged asks the next station",
         false,
         kMonitorNext,
         Order(130, kOwn, kDoor1, {0}),
         {10},
         CALL_MONITOR_REQ,
         3},
        {"next camera", false, kMonitorView, Cmd(CALL_CMD_CAMERA, 6 | (1 << 8)), {}, CALL_MONITOR_VIEW, 3},
        {"a door call ends the monitor talk",
         false,
         kMonitoring,
         DoorCall(kDoor2),
         {129},
         CALL_RINGING,
         2,
         "msg=4049 wParam=1 lParam=2"},
        {"monitor during a door call is refused",
         false,
         kRinging,
         Cmd(CALL_CMD_MONITOR_EX, 1),
         {},
         CALL_RINGING,
         2,
         "wParam=5 lParam=2"},
        {"another station's request wins over ours",
         false,
         kMonitorReq,
         Order(11, kOwn, kRoom7, {1, 3}),
         {},
         CALL_IDLE,
         1,
         "wParam=5 lParam=2"},
        {"intercom request",
         false,
         kIdle,
         Cmd(CALL_CMD_INTERCOM_EX, kRoom7Intercom),
         {10},
         CALL_REQUESTED,
         2},
        {"intercom granted calls",
         false,
         kRequested,
         Answer(138, 10, 0, kRoom7, {1, 1}),
         {1},
         CALL_CALLOUT_SENT,
         2},
        {"intercom refused",
         false,
         kRequested,
         Answer(138, 10, 0, kRoom7, {0, 1}),
         {},
         CALL_IDLE,
         1,
         "wParam=8 lParam=2"},
        {"intercom rings at the called station",
         false,
         kCallOutSent,
         Answer(129, 1, 1, kRoom7, {1, 1, 30, 0}),
         {},
         CALL_CALLOUT_RINGING,
         2,
         "wParam=8 lParam=0"},
        {"the called station answers",
         false,
         kCallOutRinging,
         Order(1, kOwn, kRoom7, {1, 1, 3, 120, 0}),
         {129},
         CALL_PREHOOKON,
         2,
         "wParam=9 lParam=0"},
        {"an intercom request is granted",
         false,
         kIdle,
         Order(11, kOwn, kRoom7, {1, 1}),
         {139},
         CALL_REQUESTED,
         1},
        {"a slave leaves the request to the master",
         true,
         kIdle,
         Order(11, kOwn, kRoom7, {1, 1}),
         {},
         CALL_IDLE,
         1},
        {"the granted call rings",
         false,
         kGrantedIn,
         Order(1, kOwn, kRoom7, {0, 1, 1, 30, 0}),
         {129},
         CALL_RINGING,
         2,
         "msg=4049 wParam=1 lParam=7"},
        {"a granted request does not end on a final hang-up",
         false,
         kGrantedIn,
         Order(2, kOwn, kRoom7, {1}),
         {},
         CALL_REQUESTED,
         1},
    };
    RunCases(cases);
}

// A hang-up's first data byte: 0 leaves the exchange open (it is acknowledged, and it ends a
// call request it concerns), any other value ends it for good (unacknowledged; a granted request
// waits on for its call), in the call machine and in the receive thread's hook-on flag alike.
TEST_F(KeltixTable, OnlyAZeroHangUpLeavesTheExchangeOpen) {
    // Each flag value is tried in three places: `ackInTalk` is what a talk sends back,
    // `stateAfterGrantedRequest` is where a granted request is left, and `hookOn` is what the
    // receive thread's check makes of the same order as a raw frame.
    struct FlagCase {
        std::uint8_t flag;
        std::vector<int> ackInTalk;
        int stateAfterGrantedRequest;
        int hookOn;
    };
    // The values 2 and 0xFF are there because the rule is zero against non-zero. A test for
    // exactly 1 would pass the first two rows and fail these.
    const FlagCase cases[] = {
        {0, {130}, CALL_IDLE, 0},
        {1, {}, CALL_REQUESTED, 1},
        {2, {}, CALL_REQUESTED, 1},
        {0xFF, {}, CALL_REQUESTED, 1},
    };
    for (const auto& c : cases) {
        // Without the cast the byte would be printed as a character, and 0 or 0xFF would be
        // unreadable in a failure message.
        SCOPED_TRACE(int(c.flag));
        SetUp();
        for (const auto& s : kTalk) Do(s);
        Drain();
        Do(Order(2, kOwn, kDoor1, {c.flag}));
        EXPECT_EQ(SentOrders(), c.ackInTalk);
        // The talk ends whatever the flag is; the flag decides only whether the hang-up is
        // acknowledged.
        EXPECT_EQ(GetCallState(), CALL_IDLE);
        TearDown();

        SetUp();
        for (const auto& s : kGrantedIn) Do(s);
        Drain();
        // The hang-up comes from room 7, the station that was granted, so it does concern this
        // request. Even so, only flag 0 takes the machine back to idle.
        Do(Order(2, kOwn, kRoom7, {c.flag}));
        EXPECT_EQ(GetCallState(), c.stateAfterGrantedRequest);
        TearDown();

        SetUp();
        BusFrameBuf frame{};
        // CheckHookOnFrame reads the bytes of a bus frame and not a CALL_MSG_EX_S, so the message
        // is first put into its bus form. The call machine takes no part in this third check.
        BuildBusFrameEx(BusEx(2, kOwn, kDoor1, {c.flag}), kDoor1, frame);
        sg_iRecvHookOnFlag = 0;
        CheckHookOnFrame(frame.data());
        EXPECT_EQ(sg_iRecvHookOnFlag.load(), c.hookOn);
        TearDown();
    }
}

TEST_F(KeltixTable, PendingOrdersRetryAndGiveUp) {
    // The code is the order's number, so this fires the retry timer of a pending order 1. One Step
    // can be used several times in a row because each run marks the slot as fired again.
    const Step giveUp1 = Timeout(1);
    // An order is given up at its third time-out. From kCallOutSent, the first time-out sends
    // order 1 again; with two in the road, the third as the event sends the hang-up 2 and leaves
    // the machine idle. The roads are spelled out step by step by index, so adding a step to
    // kCallOutSent, kHangUpSent, kMonitorStart or kMonitorNext means changing these rows too.
    const Case cases[] = {
        {"an unanswered call operation is sent again",
         false,
         kCallOutSent,
         giveUp1,
         {1},
         CALL_CALLOUT_SENT,
         2},
        {"an unanswered call operation gives up",
         false,
         Road{kCallOutSent[0], kCallOutSent[1], giveUp1, giveUp1},
         giveUp1,
         {2},
         CALL_IDLE,
         1,
         "wParam=8 lParam=1"},
        {"an unanswered hang-up gives up",
         false,
         Road{kHangUpSent[0], kHangUpSent[1], kHangUpSent[2], kHangUpSent[3], Timeout(2), Timeout(2)},
         Timeout(2),
         {},
         CALL_IDLE,
         1,
         "wParam=3"},
        {"an unanswered monitor start gives up",
         false,
         Road{kMonitorStart[0], kMonitorStart[1], giveUp1, giveUp1},
         giveUp1,
         {2},
         CALL_IDLE,
         1,
         "wParam=5 lParam=1"},
        {"an unanswered request gives up",
         false,
         Road{kRequested[0], Timeout(10), Timeout(10)},
         Timeout(10),
         {},
         CALL_IDLE,
         1,
         "wParam=8 lParam=1"},
        {"an unanswered switch hang-up still asks the new station",
         false,
         Road{kMonitorNext[0], kMonitorNext[1], kMonitorNext[2], kMonitorNext[3], Timeout(2), Timeout(2)},
         Timeout(2),
         {10},
         CALL_MONITOR_REQ,
         3},
        {"doorbell", false, kIdle, Cmd(CALL_CMD_DOORBELL), {32}, CALL_IDLE, 1},
        {"doorbell waits for its answer",
         false,
         Road{Cmd(CALL_CMD_DOORBELL)},
         Cmd(CALL_CMD_DOORBELL),
         {},
         CALL_IDLE,
         1},
        {"an unanswered doorbell frees the command",
         false,
         Road{Cmd(CALL_CMD_DOORBELL), Timeout(32), Timeout(32), Timeout(32)},
         Cmd(CALL_CMD_DOORBELL),
         {32},
         CALL_IDLE,
         1},
        {"SOS", false, kIdle, Cmd(CALL_CMD_CAMERA, 1), {38}, CALL_IDLE, 1},
        {"SOS acknowledged",
         false,
         Road{Cmd(CALL_CMD_CAMERA, 1)},
         Answer(166, 38, 0, {0, 0x11, 1}, {0}),
         {},
         CALL_IDLE,
         1,
         "msg=288 wParam=13 lParam=0"},
        {"SOS unanswered",
         false,
         Road{Cmd(CALL_CMD_CAMERA, 1), Timeout(38), Timeout(38)},
         Timeout(38),
         {},
         CALL_IDLE,
         1,
         "msg=288 wParam=13 lParam=1"},
        {"second call opens the monitor",
         false,
         kIdle,
         Order(160, kOwn, {0, 3, 1}, {1, 0, 7, 10}),
         {},
         CALL_IDLE,
         1,
         "msg=4049 wParam=21 lParam=0"},
        {"second call refused does nothing",
         false,
         kIdle,
         Order(160, kOwn, {0, 3, 1}, {0, 0, 7, 10}),
         {},
         CALL_IDLE,
         1},
        {"mute state of the flat",
         false,
         kIdle,
         Order(17, kOwn, kOwn, {1}),
         {},
         CALL_IDLE,
         1,
         "msg=288 wParam=15 lParam=1"},
        {"actuator", false, kIdle, Cmd(CALL_CMD_CAMERA, 2 | (3 << 8)), {23}, CALL_IDLE, 1},
        {"actuator 0 sends nothing", false, kIdle, Cmd(CALL_CMD_CAMERA, 2), {}, CALL_IDLE, 1},
        {"camera count query", false, kIdle, Cmd(CALL_CMD_CAMERA, 8 | (12 << 8)), {35}, CALL_IDLE, 1},
        {"camera count answer",
         false,
         kIdle,
         Order(163, kOwn, {0, 0x20, 3}, {4, 0x20, 0}),
         {},
         CALL_IDLE,
         1,
         "msg=4049 wParam=22 lParam=12"},
        {"video control is answered", false, kIdle, Order(35, kOwn, kDoor1, {0, 0}), {163}, CALL_IDLE, 1},
    };
    RunCases(cases);
}

// The bytes of the orders the user commands and the call operations put on the bus.
TEST_F(KeltixMachine, OrdersCarryTheirAddressesAndData) {
    // The parameter holds the type from bit 16 up, the flag in bit 8 and the room number in the
    // low byte. Here that is type 1, flag 1 and number 7, which becomes address {0, 1, 7} with
    // data bytes 1 and 2.
    Command(CALL_CMD_INTERCOM_EX, (1 << 16) | (1 << 8) | 7);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dstaddr, (Addr2{0, 1, 7}));
    EXPECT_EQ(sent[0].srcaddr, kOwn);
    EXPECT_EQ(sent[0].data[0], 1);
    EXPECT_EQ(sent[0].data[1], 2);  // flag bit: the same number
    // The call state must remember the very frame id that went out with the request.
    EXPECT_EQ(sg_stCallState.FrameId, sent[0].frameid);

    // SetUp alone is enough between the parts of this test: it resets the states and timers,
    // removes pending orders and empties both ports.
    SetUp();
    // Frame id 9 is used instead of the default 7 so that the check below proves the echo takes
    // its id from the call. The nine data bytes come back as eight, with the 0x15 in second place
    // left out.
    Run(BusEx(1, kOwn, kDoor1, {0x20, 0x15, 0x81, 30, 0x11, 5, 6, 7, 8}, 9));
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);  // the echo: the data without data[1]
    EXPECT_EQ(sent[0].order, 129);
    EXPECT_EQ(sent[0].len, 8);
    EXPECT_EQ(sent[0].frameid, 9);
    EXPECT_EQ(sent[0].dstaddr, kDoor1);
    EXPECT_EQ((std::vector<std::uint8_t>(sent[0].data.begin(), sent[0].data.begin() + 8)),
              (std::vector<std::uint8_t>{0x20, 0x81, 30, 0x11, 5, 6, 7, 8}));
    // The answer keeps all nine bytes, the 0x15 included, and changes two of them: the operation
    // goes from 0x81 to 0x83 and the byte after it from 30 to 120.
    Command(CALL_CMD_HOOKOFF);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);  // the newer-range answer repeats the call data
    EXPECT_EQ(sent[0].len, 9);
    EXPECT_EQ((std::vector<std::uint8_t>(sent[0].data.begin(), sent[0].data.begin() + 9)),
              (std::vector<std::uint8_t>{0x20, 0x15, 0x83, 120, 0x11, 5, 6, 7, 8}));

    SetUp();
    // The last byte is 0x21 here, two cameras with the first in use, so that there is a next
    // camera to switch to below.
    Run(BusEx(1, kOwn, kDoor1, {0x20, 0x15, 1, 30, 0x21}));
    Sent();
    EXPECT_EQ(GetCallVideoNum(), 2);
    Command(CALL_CMD_UNLOCK, 0);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].order, 14);
    // Derived from the caller's address: door {0, 2, 1} gives lock {0, 4, 1}, with the middle byte
    // changed and the number kept.
    EXPECT_EQ(sent[0].dstaddr, (Addr2{0, 4, 1}));           // the caller's lock
    EXPECT_EQ(sent[0].len, 3);                              // the safety key
    Command(CALL_CMD_CAMERA, 6 | (1 << 8) | (0x15 << 16));  // the next camera
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data[2], 6);
    // The count of two stays in the high digit while the camera in use moves from 1 to 2, so 0x21
    // becomes 0x22.
    EXPECT_EQ(sent[0].data[4], 0x22);
}

// Each caller the call shows has a record of its own (a station of the flat none), and what
// happens in the call (the answer, the unlock, the automatic unlock, the resident taking over the
// absence answer) goes to the record of the caller shown.
TEST_F(KeltixTable, TheRecordsFollowTheCallerShown) {
    // A record's name is the last address byte as two digits, so this door is "03". The actions in
    // the rows are 5 for a call not answered, 1 for one answered, 3 for one whose door was opened
    // and 7 for a monitored station. A ringing call already reads 5, and an unlock after the
    // answer turns the record into 3.
    constexpr Addr2 kDoor3{0x00, 0x02, 0x03};
    constexpr Addr2 kDoor4{0x00, 0x02, 0x04};
    constexpr Addr2 kFlatStation{0x00, 0x01, 0x05};  // our own number: a station of the flat
    struct RecordCase {
        const char* name;
        Road road;
        // The whole list is compared, so a surplus record fails the case as well; that is how the
        // repeated frame is shown to add none. The snapshot counts are left at 0 and are compared
        // too.
        std::vector<CallRecord> after;  // newest first
    };
    // clang-format off
    const RecordCase cases[] = {
        {"a second caller answered and let in has its own record; the first is missed",
         {DoorCall(kDoor3), DoorCall(kDoor2), Cmd(CALL_CMD_HOOKOFF), Ack(3, kDoor2), Cmd(CALL_CMD_UNLOCK, 0)},
         {{3, "02"}, {5, "03"}}},
        {"the door opened for the first caller stays with it",
         {DoorCall(kDoor3), Cmd(CALL_CMD_UNLOCK, 0), DoorCall(kDoor2)},
         {{5, "02"}, {3, "03"}}},
        {"the automatic unlock marks the caller whose door it opens",
         {DoorCall(kDoor3), DoorCall(kDoor2), Timeout(CALL_TIMEOUT_AUTOUNLOCK)},
         {{3, "02"}, {5, "03"}}},
        {"the resident taking over the absence answer answers the caller shown",
         {DoorCall(kDoor3), DoorCall(kDoor2), Timeout(CALL_TIMEOUT_AUTOHOOKOFF), Cmd(CALL_CMD_HOOKOFF)},
         {{1, "02"}, {5, "03"}}},
        {"a repeated call frame is the same call",
         {DoorCall(kDoor3), DoorCall(kDoor3, 1)},
         {{5, "03"}}},
        {"a station of the flat ringing in leaves the door's record as it was",
         {DoorCall(kDoor3), Order(1, kOwn, kFlatStation, {0x00, 0x02, 1, 30, 0x00}), Cmd(CALL_CMD_UNLOCK, 0)},
         {{5, "03"}}},
        {"the door opened while switching the monitored station is not the station's before",
         {Cmd(CALL_CMD_MONITOR_EX, 4), Answer(138, 10, 0, kDoor4, {1, 3}), Ack(2, kDoor4), Cmd(CALL_CMD_MONITOR_EX, 5), Cmd(CALL_CMD_UNLOCK, 0)},
         {{7, "04"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Every case needs an empty store, since records left by the case before would show up in
        // the comparison.
        FreshCallHistory(root);
        for (const auto& s : c.road) Do(s);
        // CallRecords first stops the call workers, so records still queued are written before
        // they are read. It must run while the history is open, hence before the clean-up below.
        EXPECT_EQ(CallRecords(), c.after);
        TearDown();
        CallHistoryDeInit();
    }
}

// A snapshot goes to the record of the caller shown when it was taken, even when it is filed
// after another caller rang in (the record of the caller it was taken of is still being added).
TEST_F(KeltixTable, ASnapshotGoesToTheRecordOfTheCallerShownWhenItWasTaken) {
    ASSERT_EQ(ABS_Media_Init(), 0);  // the snapshots' encoder
    FreshCallHistory(root);
    Do(DoorCall({0x00, 0x02, 0x03}));
    // The snapshot is started while door 3 is shown, and its report is awaited before door 2
    // rings. The count of 1 must therefore end up in the record "03", although "02" is the newest
    // record by the time they are read.
    ASSERT_EQ(TakeCallSnapshot(1), 0);
    EXPECT_TRUE(SnapshotReported<CALL_MSG_EX_S>(call));
    Do(DoorCall(kDoor2));
    EXPECT_EQ(CallRecords(), (std::vector<CallRecord>{{5, "02", 0}, {5, "03", 1}}));
    CallHistoryDeInit();
    ABS_Media_DeInit();
}

// A snapshot asked for while another is under way (the resident's key, a second caller's
// automatic one) is taken once that one is over.
TEST_F(KeltixTable, ASnapshotAskedForWhileAnotherIsUnderWayIsTakenOnceThatIsOver) {
    // The door calls can be built ahead, unlike answers and time-outs: their frame id is fixed and
    // building them has no side effect.
    const CALL_MSG_EX_S door1 = DoorCall(kDoor1).bus();
    const CALL_MSG_EX_S door2 = DoorCall(kDoor2).bus();
    // The message type has to be named because none of the arguments reveals it. RunSnapCases
    // switches the snapshots on and starts the media encoder itself, so this test supplies just
    // the machine: a fresh start, an event and an end.
    RunSnapCases<CALL_MSG_EX_S>(
        call,
        [&] {
            SetUp();
            FreshCallHistory(root);
        },
        [&](SnapEvent e) { Run(SnapMessage(e, door1, door2, PrivEx, TimeoutMsgEx)); },
        [&] {
            // The machine is stopped before its history is closed, the reverse of the order in
            // which they were started.
            TearDown();
            CallHistoryDeInit();
        });
}

}  // namespace
