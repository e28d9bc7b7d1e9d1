// The Vallorn call state machine as a table: a road to a state, one event, the orders it
// sends and the states it leaves.
#include <gtest/gtest.h>

#include "VallornProtocolAnalyse.h"
#include "call_fixture.h"
#include "call_records.h"
#include "call_snapshots.h"
#include "callnotify.h"
#include "cameranum.h"
#include "phonecall.h"

using namespace std::chrono_literals;

namespace {

// A step of a road: a bus order, or a user command through phone_call.
struct Step {
    // An empty function marks a user command: Do() tests it, and reads cmd and param only when it
    // is empty.
    std::function<CALL_MSG_S()> bus;  // built when it runs (frame ids of pending orders)
    int cmd = 0;
    int param = 0;
};

// The lambda copies its arguments, because the roads below are constants whose steps run long
// after this call has returned.
Step Order(std::uint8_t order, Addr dst, Addr src, std::vector<std::uint8_t> data = {}) {
    return {[=] { return Bus(order, dst, src, data); }};
}
// An answer carrying the frame id of our pending order.
Step Answer(std::uint8_t order, int pending, Addr src, std::vector<std::uint8_t> data = {}) {
    // The frame id is looked up when the step runs, not when the road is built: in kTalk the
    // pending order 3 exists only after the hook-off command before it has run. An answer's number
    // is the order's plus 128, so 131 answers 3 and 138 answers 10.
    return {[=] { return Bus(order, kOwn, src, data, GetResendFrameId(pending)); }};
}
Step Cmd(int cmd, int param = 0) {
    return {{}, cmd, param};
}
Step Timeout(int code) {
    // A timeout reaches the machine as a message, like a bus order, so it fills bus and Do() needs
    // no third branch.
    return {[=] { return TimeoutMsg(code); }};
}

using Road = std::vector<Step>;
// No steps, so the event meets the machine just as SetUp() and the slave flag leave it.
const Road kIdle{};
const Road kRinging{Order(1, kOwn, kDoor1)};
const Road kHookOffSent{Order(1, kOwn, kDoor1), Cmd(CALL_CMD_HOOKOFF)};
// Talk begins only with the peer's 131, and the state it leaves is CALL_PREHOOKON. The answer
// carries no data here; the table shows that a first byte of 1 refuses instead.
const Road kTalk{Order(1, kOwn, kDoor1), Cmd(CALL_CMD_HOOKOFF), Answer(131, 3, kDoor1)};
const Road kHangUpSent{Order(1, kOwn, kDoor1), Cmd(CALL_CMD_HOOKOFF), Answer(131, 3, kDoor1),
                       Cmd(CALL_CMD_HANGUP)};
// On a master the hand-over only sends order 6 and the call stays in talk until 134 arrives, so
// this road ends in CALL_PREHOOKON. A slave would already be ringing again after the last step.
const Road kHandOverSent{Order(1, kOwn, kDoor1), Cmd(CALL_CMD_HOOKOFF), Answer(131, 3, kDoor1),
                         Cmd(CALL_CMD_TRANSFER)};
const Road kMonitorReq{Cmd(CALL_CMD_MONITOR, 4)};
// The byte 0x00 grants the request. The table's 0x10 and 0x12 refuse it, with notices that differ.
const Road kMonitorAcked{Cmd(CALL_CMD_MONITOR, 4), Answer(138, 10, kCallUnit, {0x00})};
// The grant comes from kCallUnit, but the camera answer 132 comes from the station itself, here
// {0x20, 0x04} for station 4.
const Road kMonitoring{Cmd(CALL_CMD_MONITOR, 4), Answer(138, 10, kCallUnit, {0x00}),
                       Answer(132, 4, {0x20, 0x04})};
// The second monitor command sends only a hang-up to station 4. Order 10 for station 5 waits until
// that hang-up is acknowledged with 130.
const Road kMonitorSwitch{Cmd(CALL_CMD_MONITOR, 4), Answer(138, 10, kCallUnit, {0x00}),
                          Answer(132, 4, {0x20, 0x04}), Cmd(CALL_CMD_MONITOR, 5)};

// One row: the road is run first and its orders thrown away, then the event alone is judged
// against the remaining fields.
struct Case {
    const char* name;
    bool slave;
    Road road;
    Step event;
    // Compared as a whole list, so an extra, absent or reordered order fails the row. The
    // automatic unlock while ringing must send {13, 2}: the door is opened before the hang-up.
    std::vector<int> orders;  // sent by the event, in order
    int state;
    int system;
    // Searched for as a substring, so a row may name just the parameters that matter to it.
    const char* notice = "";  // part of what the desktop was told
};

class CallTable : public CallMachine {
protected:
    // Returns the text of what the desktop was told during this one step, which the table matches
    // with the notice.
    std::string Do(const Step& s) { return s.bus ? Run(s.bus()) : Command(s.cmd, s.param); }
};

// Rows are independent: each gets a fresh machine, so they can be added or reordered freely. The
// expected system state goes with the call state: 1 when idle, 2 in a door call, 4 while
// monitoring.
TEST_F(CallTable, EachStateAnswersEachEvent) {
    // clang-format off
    const Case cases[] = {
        // door call
        {"call rings on the master", false, kIdle, Order(1, kOwn, kDoor1), {129}, CALL_RINGING, 2, "msg=4049 wParam=1 lParam=1"},
        {"call rings on a slave unacknowledged", true, kIdle, Order(1, kOwn, kDoor1), {}, CALL_RINGING, 2},
        {"call marked not to acknowledge is ignored when idle", false, kIdle, Order(1, kOwn, kDoor1, {0x80}), {}, CALL_IDLE, 1},
        {"call to another flat is ignored", false, kIdle, Order(1, kOtherFlat, kDoor1), {}, CALL_IDLE, 1},
        {"repeated call frame is acknowledged again", false, kRinging, {[] { return Bus(1, kOwn, kDoor1, {}, 9, 1); }}, {129}, CALL_RINGING, 2},
        {"second caller rings in", false, kRinging, Order(1, kOwn, kDoor2), {129}, CALL_RINGING, 2, "wParam=2 lParam=2"},
        {"answer sends order 3", false, kRinging, Cmd(CALL_CMD_HOOKOFF), {3}, CALL_HOOKOFF_SENT, 2},
        {"answer outside ringing does nothing", false, kIdle, Cmd(CALL_CMD_HOOKOFF), {}, CALL_IDLE, 1},
        {"answer acknowledged starts talk", false, kHookOffSent, Answer(131, 3, kDoor1), {}, CALL_PREHOOKON, 2},
        {"answer refused ends the call", false, kHookOffSent, Answer(131, 3, kDoor1, {1}), {}, CALL_IDLE, 1, "wParam=3"},
        {"late answer acknowledgement is ignored", false, kHookOffSent, {[] { return Bus(131, kOwn, kDoor1, {}, GetResendFrameId(3) + 1); }}, {}, CALL_HOOKOFF_SENT, 2},
        {"hang-up from talk", false, kTalk, Cmd(CALL_CMD_HANGUP), {2}, CALL_HANGUP_SENT, 2},
        {"hang-up acknowledged ends the call", false, kHangUpSent, Order(130, kOwn, kDoor1), {}, CALL_IDLE, 1, "wParam=3"},
        {"hang-up while idle does nothing", false, kIdle, Cmd(CALL_CMD_HANGUP), {}, CALL_IDLE, 1},
        {"peer hangs up while ringing", false, kRinging, Order(2, kOwn, kDoor1, {0}), {130}, CALL_IDLE, 1, "wParam=3"},
        {"slave does not acknowledge the peer's hang-up", true, kRinging, Order(2, kOwn, kDoor1, {0}), {}, CALL_IDLE, 1},
        {"ring limit hangs up", false, kRinging, Timeout(CALL_TIMEOUT_CALL), {2}, CALL_HANGUP_SENT, 2, "wParam=3"},
        {"talk limit hangs up", false, kTalk, Timeout(CALL_TIMEOUT_CALL), {2}, CALL_HANGUP_SENT, 2},
        {"call limit while idle does nothing", false, kIdle, Timeout(CALL_TIMEOUT_CALL), {}, CALL_IDLE, 1},
        // busy and flat rules
        {"call during talk is refused silently", false, kTalk, Order(1, kOwn, kDoor2, {0x01, 0x30}), {}, CALL_PREHOOKON, 2},
        {"call during an answer in flight is refused", false, kHookOffSent, Order(1, kOwn, kDoor2), {}, CALL_HOOKOFF_SENT, 2},
        {"call while our hang-up is out is ignored", false, kHangUpSent, Order(1, kOwn, kDoor2), {}, CALL_HANGUP_SENT, 2},
        {"another unit of the flat answered", false, kRinging, Order(3, kDoor1, kOwn), {}, CALL_IDLE, 1, "wParam=3"},
        {"another call took the bus", false, kRinging, Order(129, kDoor2, kOtherFlat), {}, CALL_IDLE, 1},
        {"slave rings on the master's acknowledgement", true, kIdle, Order(129, kDoor1, kOwn, {0}), {}, CALL_RINGING, 2, "wParam=1 lParam=1"},
        {"order 12 is answered by the master", false, kIdle, Order(12, kOwn, kOtherFlat), {140}, CALL_IDLE, 1},
        {"order 12 is not answered by a slave", true, kIdle, Order(12, kOwn, kOtherFlat), {}, CALL_IDLE, 1},
        // hand-over
        {"master hands over and waits in talk", false, kTalk, Cmd(CALL_CMD_TRANSFER), {6}, CALL_PREHOOKON, 2},
        {"slave hands over at once", true, kTalk, Cmd(CALL_CMD_TRANSFER), {7}, CALL_RINGING, 2, "wParam=4 lParam=1"},
        {"hand-over answered puts the call back to ringing", false, kHandOverSent, Answer(134, 6, kCallUnit), {7}, CALL_RINGING, 2, "wParam=4 lParam=1"},
        {"hand-over outside talk does nothing", false, kRinging, Cmd(CALL_CMD_TRANSFER), {}, CALL_RINGING, 2},
        {"unit of the flat rings when a call is handed to it", false, kIdle, Order(7, kDoor1, kOwn), {}, CALL_RINGING, 2, "wParam=1 lParam=1"},
        {"stray hand-over answer while idle does nothing", false, kIdle, Order(134, kOwn, kOtherFlat), {}, CALL_IDLE, 1},
        // monitoring
        {"monitor request from idle", false, kIdle, Cmd(CALL_CMD_MONITOR, 4), {10}, CALL_MONITOR_REQ, 4},
        {"monitor granted asks for the camera", false, kMonitorReq, Answer(138, 10, kCallUnit, {0x00}), {4}, CALL_MONITOR_ACKED, 4},
        {"monitor refused with reason 0", false, kMonitorReq, Answer(138, 10, kCallUnit, {0x10}), {}, CALL_IDLE, 1, "wParam=6 lParam=1"},
        {"monitor refused with another reason", false, kMonitorReq, Answer(138, 10, kCallUnit, {0x12}), {}, CALL_IDLE, 1, "wParam=6 lParam=2"},
        {"camera answer starts monitoring", false, kMonitorAcked, Answer(132, 4, {0x20, 0x04}), {}, CALL_MONITORING, 4},
        {"monitor command switches station", false, kMonitoring, Cmd(CALL_CMD_MONITOR, 5), {2}, CALL_MONITOR_SWITCH, 4},
        {"switch hang-up acknowledged asks the next station", false, kMonitorSwitch, Order(130, kOwn, {0x20, 0x04}), {10}, CALL_MONITOR_REQ, 4},
        {"door call replaces monitoring", false, kMonitoring, Order(1, kOwn, kDoor1), {129}, CALL_RINGING, 2, "wParam=1 lParam=1"},
        {"door call frees a monitor request", false, kMonitorReq, Order(1, kOwn, kDoor1), {129}, CALL_RINGING, 2},
        {"monitor command during a door call is refused", false, kRinging, Cmd(CALL_CMD_MONITOR, 4), {}, CALL_RINGING, 2, "wParam=6 lParam=2"},
        {"plain hang-up does not end a monitor request", false, kMonitorReq, Order(2, kOwn, {0x20, 0x04}, {0}), {}, CALL_MONITOR_REQ, 4},
        {"final hang-up ends a monitor request", false, kMonitorReq, Order(2, kOwn, {0x20, 0x04}, {1}), {}, CALL_IDLE, 1},
        {"monitor hung up by the station", false, kMonitoring, Order(2, kOwn, {0x20, 0x04}, {0}), {130}, CALL_IDLE, 1},
        // doors, lights, doorbell
        {"unlock while ringing opens the caller's lock", false, kRinging, Cmd(CALL_CMD_UNLOCK, 0), {13}, CALL_RINGING, 2},
        {"light", false, kIdle, Cmd(CALL_CMD_LIGHT), {9}, CALL_IDLE, 1},
        {"doorbell request", false, kIdle, Cmd(CALL_CMD_DOORBELL), {17}, CALL_IDLE, 1},
        {"doorbell answer opens the monitor", false, kIdle, Order(145, kOwn, kCallUnit, {1}), {}, CALL_IDLE, 1, "msg=4049 wParam=21"},
        // automatic unlock
        {"auto unlock while ringing opens and hangs up", false, kRinging, Timeout(CALL_TIMEOUT_AUTOUNLOCK), {13, 2}, CALL_HANGUP_SENT, 2},
        {"auto unlock after the answer never opens", false, kTalk, Timeout(CALL_TIMEOUT_AUTOUNLOCK), {}, CALL_PREHOOKON, 2},
        {"auto unlock after a rejected call never opens", false, kIdle, Timeout(CALL_TIMEOUT_AUTOUNLOCK), {}, CALL_IDLE, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The failure text names the row, since the checks below share the same lines for the
        // whole table.
        SCOPED_TRACE(c.name);
        // Called by hand for each row, on top of the calls gtest makes around the whole test. The
        // first SetUp() and the last TearDown() therefore run twice in a row, and the fixture has
        // to bear that.
        SetUp();
        // Set before the road, because the road itself depends on it: a slave does not acknowledge
        // the first call with 129.
        UpdateLocalInfo([&c](LOCAL_INFO_S& li) { li.IsSlaveFlag = c.slave ? 1 : 0; });
        for (const auto& s : c.road) Do(s);
        // Drops what the road sent. A hang-up from talk must show {2} alone, not the 129 and 3
        // that led to talk.
        Drain();
        const std::string said = Do(c.event);
        EXPECT_EQ(SentOrders(), c.orders);
        EXPECT_EQ(GetCallState(), c.state);
        EXPECT_EQ(GetSystemState(), c.system);
        EXPECT_NE(said.find(c.notice), std::string::npos) << said;
        TearDown();
    }
}

// A hang-up's first data byte: 0 leaves the exchange open (it is acknowledged, and a monitor
// request goes on), any other value ends it for good, in the call machine and in the receive
// thread's hook-on flag alike.
TEST_F(CallTable, OnlyAZeroHangUpLeavesTheExchangeOpen) {
    // Each flag value is tried three times, on a ringing call, on a monitor request and on the
    // receive thread's check, so that the three cannot drift apart.
    struct FlagCase {
        std::uint8_t flag;
        std::vector<int> ackWhileRinging;
        int stateAfterMonitorRequest;
        int hookOn;
    };
    // 2 and 0xFF are there beside 1 to show that the test is for zero and not for one particular
    // value or bit.
    const FlagCase cases[] = {
        {0, {130}, CALL_MONITOR_REQ, 0},
        {1, {}, CALL_IDLE, 1},
        {2, {}, CALL_IDLE, 1},
        {0xFF, {}, CALL_IDLE, 1},
    };
    for (const auto& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be written as a character.
        SCOPED_TRACE(int(c.flag));
        SetUp();
        for (const auto& s : kRinging) Do(s);
        Drain();
        // A ringing call ends whatever the flag is. Only the acknowledgement differs: 130 goes out
        // for 0 and nothing for the others.
        Do(Order(2, kOwn, kDoor1, {c.flag}));
        EXPECT_EQ(SentOrders(), c.ackWhileRinging);
        EXPECT_EQ(GetCallState(), CALL_IDLE);
        TearDown();

        // A new machine, as the hang-up above has already ended the call of the first one.
        SetUp();
        for (const auto& s : kMonitorReq) Do(s);
        Drain();
        // The hang-up comes from station 4, the one kMonitorReq asked for. Here the flag decides
        // the state itself: 0 leaves CALL_MONITOR_REQ standing.
        Do(Order(2, kOwn, {0x20, 0x04}, {c.flag}));
        EXPECT_EQ(GetCallState(), c.stateAfterMonitorRequest);
        TearDown();

        SetUp();
        BusFrameBuf frame{};
        // CheckHookOnFrame() works on raw frame bytes, so the message is laid out as a bus frame
        // first instead of going through Do().
        BuildBusFrame(Bus(2, kOwn, kDoor1, {c.flag}), kDoor1, frame);
        // Cleared first, as a 1 left from before would fail the zero row and let the others pass
        // without the check doing anything.
        sg_iRecvHookOnFlag = 0;
        CheckHookOnFrame(frame.data());
        EXPECT_EQ(sg_iRecvHookOnFlag.load(), c.hookOn);
        TearDown();
    }
}

// Each caller the call shows has a record of its own, and what the resident does in the call
// (the answer, the unlock, the automatic unlock) goes to the record of the caller shown.
TEST_F(CallTable, TheRecordsFollowTheCallerShown) {
    // The second address byte is the number the records show, so a call from {0x20, 0x03} is
    // expected as "3".
    constexpr Addr kDoor3{0x20, 0x03};
    constexpr Addr kDoor4{0x20, 0x04};
    struct RecordCase {
        const char* name;
        std::vector<CallRecord> before;  // records of earlier calls, oldest first
        Road road;
        // The opposite order to before: when door 3 rings and then door 2, the record of door 2
        // stands first.
        std::vector<CallRecord> after;  // newest first
    };
    // clang-format off
    const RecordCase cases[] = {
        {"a second caller answered and let in has its own record; the first is missed", {},
         {Order(1, kOwn, kDoor3), Order(1, kOwn, kDoor2), Cmd(CALL_CMD_HOOKOFF), Answer(131, 3, kDoor2), Cmd(CALL_CMD_UNLOCK, 0)},
         {{3, "2"}, {5, "3"}}},
        {"the door opened for the first caller stays with it", {},
         {Order(1, kOwn, kDoor3), Cmd(CALL_CMD_UNLOCK, 0), Order(1, kOwn, kDoor2)},
         {{5, "2"}, {3, "3"}}},
        {"the automatic unlock marks the caller whose door it opens", {},
         {Order(1, kOwn, kDoor3), Order(1, kOwn, kDoor2), Timeout(CALL_TIMEOUT_AUTOUNLOCK)},
         {{3, "2"}, {5, "3"}}},
        {"a repeated call frame is the same call", {},
         {Order(1, kOwn, kDoor3), {[] { return Bus(1, kOwn, {0x20, 0x03}, {}, 9, 1); }}},
         {{5, "3"}}},
        {"a call handed to this unit changes no record of an earlier call", {{5, "4"}},
         {Order(7, kDoor1, kOwn), Cmd(CALL_CMD_HOOKOFF), Answer(131, 3, kDoor1), Cmd(CALL_CMD_UNLOCK, 0)},
         {{5, "4"}}},
        {"the door opened while switching the monitored station is not the station's before", {},
         {Cmd(CALL_CMD_MONITOR, 4), Answer(138, 10, kCallUnit, {0x00}), Answer(132, 4, kDoor4), Cmd(CALL_CMD_MONITOR, 5), Cmd(CALL_CMD_UNLOCK, 0)},
         {{7, "4"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Must come before the road, whose steps write to this history. It also keeps the records
        // of the row before out of this one.
        FreshCallHistory(root, c.before);
        for (const auto& s : c.road) Do(s);
        // The whole list is compared, so a record too many fails as well. That is how the repeated
        // call frame is shown to add none.
        EXPECT_EQ(CallRecords(), c.after);
        TearDown();
        // Closes the history that FreshCallHistory() opened for this row, once the machine that
        // writes to it is torn down.
        CallHistoryDeInit();
    }
}

// A snapshot goes to the record of the caller shown when it was taken, even when it is filed
// after another caller rang in; a caller without a record keeps no snapshot.
TEST_F(CallTable, ASnapshotGoesToTheRecordOfTheCallerShownWhenItWasTaken) {
    // The road is split in two around the moment of the snapshot, so that the caller shown can
    // change between taking and filing it.
    struct SnapshotCase {
        const char* name;
        std::vector<CallRecord> before;  // records of earlier calls, oldest first
        Road shown;                      // the road to the caller the snapshot is taken of
        Road then;                       // bus orders once it is taken, before it is filed
        std::vector<CallRecord> after;   // newest first
        // Counted on disk apart from the records, so that a file no record refers to would also be
        // noticed.
        std::size_t files;               // snapshot files kept
    };
    const SnapshotCase cases[] = {
        {"taken of door 3, filed once door 2 rang in",
         {},
         {Order(1, kOwn, {0x20, 0x03})},
         {Order(1, kOwn, kDoor2)},
         {{5, "2", 0}, {5, "3", 1}},
         1},
        {"taken in a call handed to this unit", {{5, "4"}}, {Order(7, kDoor1, kOwn)}, {}, {{5, "4", 0}}, 0},
    };
    // Fatal on failure, since each row needs the encoder. It is started once for the loop and
    // stopped after it.
    ASSERT_EQ(ABS_Media_Init(), 0);  // the snapshots' encoder
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FreshCallHistory(root, c.before);
        for (const auto& s : c.shown) Do(s);
        // Expected to succeed in the handed-over call too, although no record can take the
        // snapshot. There the refusal shows only in the records and the file count.
        ASSERT_EQ(TakeCallSnapshot(1), 0);
        EXPECT_TRUE(SnapshotReported<CALL_MSG_S>(call));
        // The second caller is let in only after the snapshot's report was seen, while the history
        // is read only after that caller.
        for (const auto& s : c.then) Do(s);
        EXPECT_EQ(CallRecords(), c.after);
        EXPECT_EQ(root.list("/usr/mnt/userdata/photo/snapshot").size(), c.files);
        TearDown();
        CallHistoryDeInit();
        // The first row leaves one file and the second expects none, so the directory has to go
        // between them.
        std::filesystem::remove_all(root.path("/usr/mnt/userdata/photo/snapshot"));
    }
    ABS_Media_DeInit();
}

// A snapshot asked for while another is under way (the resident's key, a second caller's
// automatic one) is taken once that one is over.
TEST_F(CallTable, ASnapshotAskedForWhileAnotherIsUnderWayIsTakenOnceThatIsOver) {
    const CALL_MSG_S door1 = Bus(1, kOwn, kDoor1);
    const CALL_MSG_S door2 = Bus(1, kOwn, kDoor2);
    // The helper drives the machine through three hooks: one prepares it with an empty history,
    // one turns a SnapEvent into a message and runs it, and one clears up in the reverse order.
    RunSnapCases<CALL_MSG_S>(
        call,
        [&] {
            SetUp();
            FreshCallHistory(root);
        },
        [&](SnapEvent e) { Run(SnapMessage(e, door1, door2, Priv, TimeoutMsg)); },
        [&] {
            TearDown();
            CallHistoryDeInit();
        });
}

}  // namespace
