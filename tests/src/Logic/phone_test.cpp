// The phone thread's dispatchers of both protocols: system state, own address, window gate,
// key routing and which bus orders reach the call thread.
#include "phone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "callstate.h"
#include "newwin.h"
#include "phone2.h"
#include "phone_common.h"
#include "protocol.h"
#include "sim_bus.h"
#include "systemConfig.h"
#include "temp_root.h"
#include "testmode.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

// Local ports of this process only: other simulated units on the host keep theirs.
const int kPorts = (UsePrivatePorts(), 0);

// One message posted to the desktop, as read back from its log line. The defaulted comparison lets
// a test compare whole lists, so a missing, extra or reordered message fails it.
struct DesktopMsg {
    int msg;
    unsigned long wParam;
    long lParam;
    bool operator==(const DesktopMsg&) const = default;
};

// GoogleTest finds this through the argument's namespace and prints the three fields on a mismatch
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const DesktopMsg& m) {
    return os << "{" << m.msg << ", " << m.wParam << ", " << m.lParam << "}";
}

// The messages the dispatcher posted to the desktop while `run` ran.
std::vector<DesktopMsg> ToDesktop(const std::function<void()>& run) {
    // The simulated desktop logs its messages on stdout, so the helper captures stdout while `run`
    // runs and parses the log. GoogleTest allows one stdout capture at a time, so `run` must not
    // capture or call ToDesktop itself.
    testing::internal::CaptureStdout();
    run();
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<DesktopMsg> got;
    // A line "[desktop] msg=16 wParam=133 lParam=0" becomes {16, 133, 0}. Other output is skipped,
    // and only lParam may be negative.
    const std::regex line(R"(\[desktop\] msg=(\d+) wParam=(\d+) lParam=(-?\d+))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        got.push_back({std::stoi((*it)[1]), std::stoul((*it)[2]), std::stol((*it)[3])});
    return got;
}

// The phone thread sees every datagram as a bus frame of the running protocol.
class Dispatcher : public testing::TestWithParam<bool> {
protected:
    bool keltix() const { return GetParam(); }

    // Protocol, system state, ready flag and own address are process-wide and outlast a test, so
    // each test starts from the same point: idle, phone ready, address blank. Tests that need
    // something else change it afterwards.
    void SetUp() override {
        SetSystemProtocol(keltix() ? 1 : 0);
        PhoneThreadInit();
        SetSystemState(SYSTEM_IDLE);
        SetPhoneReadyFlag(1);
        UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
    }
    // Leaves the process blocked, not ready, out of test mode, without an address and under
    // Vallorn, so that nothing set here leaks into tests that don't use this fixture.
    void TearDown() override {
        PhoneThreadDeInit();
        SetSystemState(SYSTEM_BLOCKED);
        SetPhoneReadyFlag(0);
        ExitPcbaTestMode();
        UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
        SetSystemProtocol(0);
    }

    // Builds the frame in the layout of the running protocol. Vallorn addresses have two bytes, so
    // the third byte of dst is dropped there. Without a dst the frame goes to an all-zero address.
    Bytes Frame(std::uint8_t order, const Bytes& data, std::array<std::uint8_t, 3> dst = {},
                std::uint8_t frameid = 0) const {
        if (keltix()) return SimBus::KeltixFrame(order, dst, {0x00, 0x20, 0x01}, frameid, data);
        return SimBus::VallornFrame(order, {dst[0], dst[1]}, {0x21, 0x01}, frameid, data);
    }
    void Dispatch(const Bytes& frame) const {
        // The dispatchers get a bare pointer without a length, so the bytes behind the frame must
        // exist and be zero as they are in the thread's own buffer.
        Bytes buf(UDP_MAX_DATAGRAM, 0);  // the phone thread's cleared receive buffer
        std::copy(frame.begin(), frame.end(), buf.begin());
        if (keltix())
            DealSystemMsgFunEx(buf.data());
        else
            DealSystemMsgFun(buf.data());
    }
    // Order byte of the message the call thread got, or -1 when none came.
    TempRoot root_;  // keys wake the screen: the backlight is a simulated device

    // The size of the datagram tells the layout: in a CALL_MSG_EX_S the order is byte 3, in the
    // Vallorn message byte 0. -1 cannot be mistaken for an order, which is 0 to 255. The short
    // default wait suits checks that nothing comes; checks that expect a message pass 2s.
    static int CallThreadOrder(const UdpListener& call, std::chrono::milliseconds wait = 150ms) {
        const auto got = call.receive(wait);
        if (!got) return -1;
        return (*got)[got->size() == sizeof(CALL_MSG_EX_S) ? 3 : 0];
    }
    // Type 1 is a press and reaches the desktop as message 16, type 0 is a release and arrives as
    // message 18.
    void Key(int type, int code) const {
        Dispatch(Frame(CMD_PRIVATE,
                       {PRIV_PHONE_KEY, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(code)}));
    }
    // Sends a window request through the dispatcher and returns what the desktop got. The fixed
    // values 3, 2 and 1 around the window id come back packed in lParam, where the test below
    // checks them.
    std::vector<DesktopMsg> Window(std::uint8_t winid, std::uint32_t function) const {
        const auto req = SerializeNewWinRequest({3, 2, winid, 1, function});
        Bytes data = {PRIV_PHONE_DESKTOP};
        data.insert(data.end(), req.begin(), req.end());
        return ToDesktop([&] { Dispatch(Frame(CMD_PRIVATE, data)); });
    }
};

TEST_P(Dispatcher, WindowRequestsPassOnlyInIdleAndStateFiveWithAKnownFunction) {
    struct Case {
        int state;
        std::uint8_t winid;
        std::uint32_t function;
        bool accepted;
    };
    // The rows change one thing at a time. In idle the function decides: a registered one passes,
    // an unknown one and WINFUNC_NONE don't. In state 5 the window id counts too, as
    // WINFUNC_CALLOUT passes for window 9 but not for 7. In the last three states even the request
    // that idle accepts is refused.
    const Case cases[] = {
        {SYSTEM_IDLE, 120, WINFUNC_SETTINGS, true},
        {SYSTEM_IDLE, 120, 0x00401234, false},  // not a function of the registry
        {SYSTEM_IDLE, 120, WINFUNC_NONE, false},
        {SYSTEM_STATE_5, 9, WINFUNC_CALLOUT, true},
        {SYSTEM_STATE_5, 4, WINFUNC_MANUALCALL, false},
        {SYSTEM_STATE_5, 7, WINFUNC_CALLOUT, false},
        {SYSTEM_BLOCKED, 120, WINFUNC_SETTINGS, false},
        {SYSTEM_IN_CALL, 120, WINFUNC_SETTINGS, false},
        {SYSTEM_PRE_CALL, 120, WINFUNC_SETTINGS, false},
    };
    for (const auto& c : cases) {
        SetSystemState(c.state);
        const auto got = Window(c.winid, c.function);
        // One byte per field, high to low: window 120 (0x78) gives 0x03027801, window 9 gives
        // 0x03020901.
        const long packed = 3L << 24 | 2L << 16 | static_cast<long>(c.winid) << 8 | 1;
        // A refused request is still posted as message 4059, but with function 0, so a refusal
        // shows as a message and not as silence.
        const std::vector<DesktopMsg> want = {{4059, c.accepted ? c.function : 0u, packed}};
        EXPECT_EQ(got, want) << "state " << c.state << " window " << int(c.winid);
    }
}

TEST_P(Dispatcher, ManualCallWindowFromIdleHoldsFurtherRequestsUnderVallornOnly) {
    ASSERT_EQ(Window(4, WINFUNC_MANUALCALL).at(0).wParam, WINFUNC_MANUALCALL);
    // The accepted request itself moves Vallorn from idle to the pre-call state, and there the
    // same request is refused, so its function comes back as 0. Keltix stays idle and accepts it
    // again.
    EXPECT_EQ(GetSystemState(), keltix() ? SYSTEM_IDLE : SYSTEM_PRE_CALL);
    EXPECT_EQ(Window(4, WINFUNC_MANUALCALL).at(0).wParam, keltix() ? WINFUNC_MANUALCALL : 0u);
}

TEST_P(Dispatcher, CallOrdersWaitForAReadyPhoneButTheSafetyBroadcastNeverWaits) {
    UdpListener call(UDP_PORT_CALL);
    // Order 1 needs both a ready phone and a state that isn't blocked, so the test takes away one
    // condition at a time and then grants both. Order 21 gets through while the phone is not
    // ready.
    SetPhoneReadyFlag(0);
    Dispatch(Frame(1, {}));
    EXPECT_EQ(CallThreadOrder(call), -1);
    Dispatch(Frame(21, {1, 2, 3}));
    EXPECT_EQ(CallThreadOrder(call, 2s), 21);

    SetPhoneReadyFlag(1);
    SetSystemState(SYSTEM_BLOCKED);
    Dispatch(Frame(1, {}));
    EXPECT_EQ(CallThreadOrder(call), -1);
    SetSystemState(SYSTEM_IDLE);
    Dispatch(Frame(1, {}));
    EXPECT_EQ(CallThreadOrder(call, 2s), 1);
}

TEST_P(Dispatcher, EachProtocolPassesItsOwnOrders) {
    UdpListener call(UDP_PORT_CALL);
    struct Case {
        std::uint8_t order;
        bool vallorn, keltix;
    };
    // 133, 5 and 208 belong to Keltix, 3, 7, 209 and 210 to Vallorn, 80 and 145 to both. 211, 6
    // and 0xB0 pass under neither.
    const Case cases[] = {
        {3, true, false},   {133, false, true}, {7, true, false},   {5, false, true},
        {209, true, false}, {208, false, true}, {210, true, false}, {211, false, false},
        {6, false, false},  {80, true, true},   {145, true, true},  {0xB0, false, false},
    };
    for (const auto& c : cases) {
        Dispatch(Frame(c.order, {}));
        const bool want = keltix() ? c.keltix : c.vallorn;
        // Each row reads at most one message. One that arrived late or twice would stay queued on
        // the socket and be read by a later row.
        EXPECT_EQ(CallThreadOrder(call, want ? 2s : 100ms), want ? c.order : -1) << int(c.order);
    }
}

TEST_P(Dispatcher, BusInterfaceReportsReachTheCallThreadByProtocol) {
    UdpListener call(UDP_PORT_CALL);
    struct Case {
        std::uint8_t sub;
        bool vallorn, keltix;
    };
    // A row holds the sub-command and whether each protocol passes it on. 65 passes under neither,
    // so an unlisted sub-command has to be dropped.
    const Case cases[] = {{PRIV_CALL_DOORBELL, true, true},
                          {PRIV_CALL_BUS_CMD, true, false},
                          {PRIV_CALL_ANSWER_FAILED, false, true},
                          {PRIV_CALL_FULLSCREEN, true, true},
                          {135, false, true},
                          {65, false, false}};
    for (const auto& c : cases) {
        Dispatch(Frame(CMD_PRIVATE, {c.sub}));
        const bool want = keltix() ? c.keltix : c.vallorn;
        const auto got = call.receive(want ? 2s : 100ms);
        ASSERT_EQ(got.has_value(), want) << int(c.sub);
        if (got) {
            // The sub-command is the first data byte, and the data starts behind a head whose
            // length depends on the protocol.
            EXPECT_EQ((*got)[(keltix() ? CALL_MSG_EX_HEAD : CALL_MSG_HEAD)], c.sub);
        }
    }
}

TEST_P(Dispatcher, KeysDuringACallGoToTheCallThreadAndOtherwiseToTheDesktop) {
    UdpListener call(UDP_PORT_CALL);
    SetSystemState(SYSTEM_IN_CALL);
    // During a call key 130 goes to the call thread under both protocols, still wrapped as a
    // private command, so the order read back is CMD_PRIVATE.
    Key(1, 130);
    EXPECT_EQ(CallThreadOrder(call, 2s), CMD_PRIVATE);
    // The programmable key stays with the desktop during a Keltix call.
    const auto got = ToDesktop([&] { Key(1, 133); });
    if (keltix())
        EXPECT_EQ(got, (std::vector<DesktopMsg>{{16, 133, 0}}));
    else
        EXPECT_TRUE(got.empty());
    // A message sent while the desktop output was captured waits on the socket, so it can be read
    // here. Under Vallorn key 133 took this way; under Keltix the desktop has it and nothing may
    // arrive.
    EXPECT_EQ(CallThreadOrder(call, keltix() ? 100ms : 2s), keltix() ? -1 : CMD_PRIVATE);

    SetSystemState(SYSTEM_IDLE);
    EXPECT_EQ(ToDesktop([&] { Key(0, 131); }), (std::vector<DesktopMsg>{{18, 131, 0}}));
    EXPECT_EQ(CallThreadOrder(call), -1);
}

// Bool() runs every Dispatcher test with false and then true, and the lambda names the runs after
// the protocol.
INSTANTIATE_TEST_SUITE_P(BothProtocols, Dispatcher, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

// Checks the routing decision by itself, without frames or sockets: protocol, state and key code
// go in, the destination comes out.
TEST(KeyRouting, ByProtocolStateAndCode) {
    using R = KeyRoute;
    struct Case {
        bool keltix;
        int state, code;
        R want;
    };
    // The same key changes its way with the state: 133 under Vallorn is dropped in state 0 and
    // goes to the call thread in state 2, while Keltix sends it to the desktop in state 2. Codes
    // 129 and 136 lie just outside the routed range 130 to 135 and are dropped.
    const Case cases[] = {
        {false, 0, 132, R::Desktop},    {false, 0, 130, R::Drop},       {false, 0, 131, R::Drop},
        {false, 0, 133, R::Drop},       {false, 0, 134, R::Desktop},    {false, 0, 135, R::Drop},
        {false, 1, 135, R::Desktop},    {false, 6, 135, R::Drop},       {false, 6, 130, R::Desktop},
        {false, 2, 133, R::CallThread}, {false, 4, 135, R::CallThread}, {false, 3, 130, R::Desktop},
        {false, 1, 136, R::Drop},       {false, 2, 129, R::Drop},       {true, 0, 133, R::Drop},
        {true, 2, 133, R::Desktop},     {true, 3, 130, R::CallThread},  {true, 3, 135, R::CallThread},
        {true, 6, 135, R::Drop},        {true, 1, 135, R::Desktop},     {true, 0, 132, R::Desktop},
        {true, 4, 134, R::CallThread},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteStationKey(c.keltix, c.state, c.code), c.want)
            << (c.keltix ? "Keltix" : "Vallorn") << " state " << c.state << " key " << c.code;
}

// Takes over set-up and helpers unchanged, and thus starts with a blank address. As a suite of its
// own it needs its own instantiation below.
class OwnAddress : public Dispatcher {};

TEST_P(OwnAddress, ReportFillsTheAddressAndWakesTheQuery) {
    // Opened before the query goes out, so the query waits on the socket even if the answering
    // thread starts late.
    UdpListener uart(UDP_PORT_UARTSND);
    // Answers the query the way the bus interface does, on a thread of its own.
    std::thread bus([&] {
        const auto query = uart.receive(2s);
        if (!query) return;
        Dispatch(Frame(CMD_PRIVATE, {PRIV_PHONE_LOCALADDR, 0x10, 0x12, 0x2C}));
    });
    std::vector<DesktopMsg> desktop;
    int num = -1;
    // QueryIndoorStationNum blocks this thread until the report is in, so the report has to come
    // from the other one. The capture covers the whole process and therefore includes what the
    // dispatcher posts on that thread.
    desktop = ToDesktop([&] { num = QueryIndoorStationNum(); });
    // The bus thread writes the address and uses `uart`, so it must have ended before the address
    // is checked and before `uart` goes away.
    bus.join();
    // The report carries the number as 0x12. Vallorn reads the digits, 1 * 10 + 2 = 12; Keltix
    // takes the byte as it is, which is 18.
    EXPECT_EQ(num, keltix() ? 0x12 : 12);  // Vallorn numbers are two BCD digits
    EXPECT_EQ(g_strLocalInfo.IsSlaveFlag, 2);
    EXPECT_EQ(GetDefaultOSAddr(), keltix() ? 0 : 1);  // 12 is above 9
    if (keltix()) {
        EXPECT_EQ(g_strLocalInfo.LocalAddr2[1], 1);
        EXPECT_EQ(IsIndoorNumBySoftware(), 0);
        EXPECT_EQ(desktop, (std::vector<DesktopMsg>{{288, 17, 0}, {288, 18, 0}}));
    } else {
        EXPECT_EQ(g_strLocalInfo.LocalAddr[0], 0x10);
        EXPECT_TRUE(desktop.empty());
    }
}

TEST_P(OwnAddress, NoAnswerLeavesTheAddressUnknownAndTheNextCallAsksAgain) {
    UdpListener uart(UDP_PORT_UARTSND);
    // The second round shows that a time-out is not remembered as an answer: the call has to wait
    // again and send a new query.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(QueryIndoorStationNum(), 0);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 550ms);
        // The query was sent while the call was blocking and has been waiting on the socket since.
        // Reading one per round keeps the first from passing for the second.
        const auto query = uart.receive(1s);
        ASSERT_TRUE(query);
        EXPECT_EQ((*query)[keltix() ? CALL_MSG_EX_HEAD : CALL_MSG_HEAD], INTRA_CMD_QUERY_INDOOR_NUM);
        EXPECT_EQ(g_strLocalInfo.LocalAddr, (std::array<std::uint8_t, 2>{}));
        EXPECT_EQ(g_strLocalInfo.LocalAddr2, (std::array<std::uint8_t, 3>{}));
    }
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, OwnAddress, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

TEST(OwnAddressKeltix, ReportWithoutANumberTakesTheConfiguredOneAndTellsTheBusInterface) {
    TempRoot root;
    SetSystemProtocol(1);
    PhoneThreadInit();
    // Has to be set before the report is dispatched, because the dispatcher falls back on it when
    // the reported number is 0.
    SetIndoorStationAddr(7);
    UdpListener uart(UDP_PORT_UARTSND);
    const Bytes frame = SimBus::KeltixFrame(CMD_PRIVATE, {}, {}, 0, {PRIV_PHONE_LOCALADDR, 0x10, 0x00, 0x0C});
    Bytes buf(UDP_MAX_DATAGRAM, 0);
    std::copy(frame.begin(), frame.end(), buf.begin());
    const auto desktop = ToDesktop([&] { DealSystemMsgFunEx(buf.data()); });
    // The 1 in the first message goes with a number set by software; in the test above, where the
    // bus interface reported a number, both this value and IsIndoorNumBySoftware are 0.
    EXPECT_EQ(desktop, (std::vector<DesktopMsg>{{288, 17, 1}, {288, 18, 0}}));
    EXPECT_EQ(IsIndoorNumBySoftware(), 1);
    EXPECT_EQ(GetDefaultOSAddr(), 0);
    const auto sent = uart.receive(2s);
    ASSERT_TRUE(sent);
    CALL_MSG_EX_S m;
    std::memcpy(&m, sent->data(), sizeof m);
    EXPECT_EQ(m.order, CMD_PRIVATE);
    EXPECT_EQ(m.len, 2);
    EXPECT_EQ(m.data[0], INTRA_CMD_SET_INDOOR_NUM);
    // The configured number goes back to the bus interface, and the unit's own address takes it
    // too, although the report said 0.
    EXPECT_EQ(m.data[1], 7);
    EXPECT_EQ(GetLocalAddr2Num(), 7);
    PhoneThreadDeInit();
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
    SetSystemProtocol(0);
}

TEST(OwnAddressKeltix, LongPressedKeyReachesTheDesktopMarkedOnce) {
    TempRoot root;
    OSA_InitTimer();  // the long-press time runs on the OSA timer service
    SetSystemProtocol(1);
    SetSystemState(SYSTEM_IDLE);
    const auto key = [](int type, int code) {
        const Bytes frame = SimBus::KeltixFrame(
            CMD_PRIVATE, {}, {}, 0,
            {PRIV_PHONE_KEY, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(code)});
        Bytes buf(UDP_MAX_DATAGRAM, 0);
        std::copy(frame.begin(), frame.end(), buf.begin());
        return ToDesktop([&] { DealSystemMsgFunEx(buf.data()); });
    };
    EXPECT_EQ(key(1, 131), (std::vector<DesktopMsg>{{16, 131, 0}}));
    std::this_thread::sleep_for(1600ms);  // held past the long-press time
    // The release after a long hold carries 0xFF as its mark. The quick press and release that
    // follow must give 0 again, so the mark doesn't stick to the key.
    EXPECT_EQ(key(0, 131), (std::vector<DesktopMsg>{{18, 131, 0xFF}}));
    EXPECT_EQ(key(1, 131), (std::vector<DesktopMsg>{{16, 131, 0}}));
    EXPECT_EQ(key(0, 131), (std::vector<DesktopMsg>{{18, 131, 0}}));
    SetSystemState(SYSTEM_BLOCKED);
    SetSystemProtocol(0);
    OSA_DeinitTimer();
}

TEST(SystemState, IdleClearsTheNewCallFlag) {
    s_bRecvNewCall = 1;
    // Entering a call keeps the flag and going idle clears it. The test ends in the blocked state,
    // the one the fixture above leaves behind as well.
    SetSystemState(SYSTEM_IN_CALL);
    EXPECT_EQ(s_bRecvNewCall, 1);
    SetSystemState(SYSTEM_IDLE);
    EXPECT_EQ(s_bRecvNewCall, 0);
    SetSystemState(SYSTEM_BLOCKED);
}

}  // namespace
