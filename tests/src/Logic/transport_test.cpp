// The local transport of the call control: addresses, frame ids, posting and the receive loops.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <regex>
#include <set>
#include <thread>

#include "VallornProtocolAnalyse.h"
#include "bus_frame_log.h"
#include "bus_threads.h"
#include "callhistory.h"
#include "callnotify.h"
#include "callorders.h"
#include "draw_check.h"
#include "gui_drawcheck.h"
#include "miscellan.h"
#include "newwin.h"
#include "phone.h"
#include "phone_common.h"
#include "phonecall.h"
#include "protocol.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "uart.h"
#include "udp_listener.h"
#include "wait_bound.h"
#include "watchdog.h"

using namespace std::chrono_literals;

namespace {

TEST(Addr2, CompareAndBroadcast) {
    const auto A = [](std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
        const std::uint8_t bytes[3] = {b0, b1, b2};
        return GetAddr2Value(bytes);
    };
    struct Case {
        std::uint32_t own, frame;
        int want;
    };
    const Case cases[] = {
        {A(0x03, 0x10, 0x05), A(0x03, 0x10, 0xFF), 1},
        {A(0x03, 0x10, 0x05), A(0x03, 0x10, 0x05), 0},
        {A(0x03, 0x10, 0x05), A(0x03, 0x11, 0x05), -1},
        {A(0x03, 0x10, 0x05), A(0x04, 0x10, 0xFF), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareAddr2(c.own, c.frame), c.want) << std::hex << c.frame;
    EXPECT_EQ(IsBroadcastAddr2(A(0x00, 0xFF, 0xFF)), 1);
    EXPECT_EQ(IsBroadcastAddr2(A(0xFF, 0xFF, 0x00)), 0);
    std::uint8_t out[3] = {};
    SetAddr2Value(out, A(0x03, 0x10, 0x05));
    EXPECT_EQ(out[0], 0x03);
    EXPECT_EQ(out[1], 0x10);
    EXPECT_EQ(out[2], 0x05);
}

TEST(FrameId, NeverTwoHundredFiftyFive) {
    std::set<int> seen;
    for (int i = 0; i < 100000; ++i) {
        const int id = GetNewFrameId();
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 254);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 255u);
}

TEST(Posting, RefusedArgumentsSendNothing) {
    const std::uint8_t bytes[257] = {1};
    EXPECT_EQ(SendIntraCmd(bytes, 0), -1);
    EXPECT_EQ(SendIntraCmd(bytes, 64), -1);  // more than a bus frame carries
    EXPECT_EQ(SendIntraCmd(bytes, 257), -1);
    EXPECT_EQ(SendIntraCmd(nullptr, 1), -1);
    EXPECT_EQ(socket_send(UDP_PORT_CALL, nullptr, 4), -1);
    EXPECT_EQ(SendDesktopMsgToPhoneThr(8, nullptr), -1);
    EXPECT_EQ(SendDesktopMsgToPhoneThr(63, bytes), -1);
}

// The private frames of keys and window requests, as the phone thread receives them.
TEST(Posting, PrivateFramesToThePhoneThread) {
    UsePrivatePorts();
    UdpListener phone(UDP_PORT_PHONE);
    for (const bool keltix : {false, true}) {
        SetSystemProtocol(keltix ? 1 : 0);
        const std::size_t head = keltix ? 11 : 9;
        ASSERT_EQ(SendKeyMsgToPhoneThr(1, 131), 0);
        auto got = phone.receive(2s);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->size(), keltix ? 268u : 266u);
        EXPECT_EQ((*got)[0], 0x55);
        EXPECT_EQ((*got)[1], 0xFF);
        EXPECT_EQ((*got)[2], 3);
        EXPECT_EQ((*got)[head], PRIV_PHONE_KEY);
        EXPECT_EQ((*got)[head + 1], 1);
        EXPECT_EQ((*got)[head + 2], 131);

        const std::uint8_t req[8] = {1, 2, 4, 0, 0x10, 0x20, 0x30, 0x40};
        ASSERT_EQ(SendDesktopMsgToPhoneThr(8, req), 0);
        got = phone.receive(2s);
        ASSERT_TRUE(got);
        EXPECT_EQ((*got)[2], 9);
        EXPECT_EQ((*got)[head], PRIV_PHONE_DESKTOP);
        EXPECT_EQ(std::vector<std::uint8_t>(got->begin() + static_cast<std::ptrdiff_t>(head + 1),
                                            got->begin() + static_cast<std::ptrdiff_t>(head + 9)),
                  std::vector<std::uint8_t>(req, req + 8));
    }
    SetSystemProtocol(0);
}

TEST(Posting, ShowVideoReachesTheCallThreadOnlyDuringACallOrMonitoring) {
    UsePrivatePorts();
    UdpListener call(UDP_PORT_CALL);
    for (int state = 0; state <= 6; ++state) {
        SetSystemState(state);
        NotifyCallThrShowVideo(1);
        const auto got = call.receive(100ms);
        const bool want = state >= 2 && state <= 4;
        ASSERT_EQ(got.has_value(), want) << state;
        if (!got) continue;
        ASSERT_EQ(got->size(), sizeof(CALL_MSG_S));
        CALL_MSG_S m;
        std::memcpy(&m, got->data(), sizeof m);
        EXPECT_EQ(m.order, CMD_PRIVATE);
        EXPECT_EQ(m.len, 2);
        EXPECT_EQ(m.data[0], PRIV_CALL_VIDEO_SHOWN);
        EXPECT_EQ(m.data[1], 1);
    }
    SetSystemState(0);
    NotifyCallThrSpkBeenClosed();
    const auto got = call.receive(1s);
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)[8], PRIV_CALL_SPK_CLOSED);
}

// The three threads of the call control with the bus link on a simulated interface.
class Transport : public testing::TestWithParam<bool> {
protected:
    bool keltix() const { return GetParam(); }

    void SetUp() override {
        UsePrivatePorts();
        SetSystemProtocol(keltix() ? 1 : 0);
        bus_ = std::make_unique<SimBus>(keltix());
        link_.start({StartUartRxMain, StartRoomStateMain, StartRoomCallMain, StartUartSndMain});
    }

    void TearDown() override {
        link_.stop();
        SetSystemProtocol(0);
    }

    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    BusThreads link_;
};

// Whether a UDP socket could bind the address and local port now (it lets go at once).
bool Bindable(in_addr_t address, int localPort) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(localPort));
    a.sin_addr.s_addr = htonl(address);
    const bool free = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) close(fd);
    return free;
}

// The local addresses ("0100007F:13A8", "00000000:13A8" for all of them) that UDP sockets of
// this host are bound to on the local ports of these unit ports. Found by binding, since
// /proc/net/udp, read in pieces, skips a line that moves while other processes' sockets come
// and go.
std::set<std::string> BoundAddresses(std::initializer_list<int> unitPorts) {
    std::set<std::string> bound;
    for (const int unitPort : unitPorts) {
        const int port = LocalUdpPort(unitPort);
        if (Bindable(INADDR_ANY, port)) continue;
        const char* host = !Bindable(INADDR_LOOPBACK + 1, port) ? "00000000"
                           : !Bindable(INADDR_LOOPBACK, port)   ? "0100007F"
                                                                : "another address";
        char text[32];
        std::snprintf(text, sizeof text, "%s:%04X", host, port);
        bound.insert(text);
    }
    return bound;
}

std::string LoopbackAddress(int unitPort) {
    char text[16];
    std::snprintf(text, sizeof text, "0100007F:%04X", LocalUdpPort(unitPort));
    return text;
}

TEST_P(Transport, ReceiveSocketsListenOnLoopbackOnly) {
    std::set<std::string> want;
    for (const int port : {UDP_PORT_PHONE, UDP_PORT_CALL, UDP_PORT_UARTSND})
        want.insert(LoopbackAddress(port));
    EXPECT_EQ(BoundAddresses({UDP_PORT_PHONE, UDP_PORT_CALL, UDP_PORT_UARTSND}), want);
}

TEST_P(Transport, IntraCommandGoesOutAsAProbeShapedFrame) {
    const std::uint8_t query[] = {INTRA_CMD_QUERY_INDOOR_NUM};
    ASSERT_EQ(SendIntraCmd(query, 1), 0);
    ASSERT_TRUE(bus_->waitFor([](const auto& f) { return !f.empty(); }, 3s));
    // The own-address query of either protocol is the bus interface's well-known probe frame.
    const Bytes want = keltix() ? Bytes{0x55, 0xFF, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x80}
                                : Bytes{0x55, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0x01, 0xA2};
    EXPECT_EQ(bus_->dataFrames().at(0).bytes, want);
}

TEST_P(Transport, ShortDatagramsAreDroppedAndEveryReceiveStartsFromAClearBuffer) {
    const std::uint8_t five[5] = {3, 1, 0, 0, 0};
    ASSERT_EQ(socket_send_uart(five, 5), 0);  // shorter than any message header

    // A full message with ten data bytes, then one whose datagram ends after two of them.
    std::vector<std::uint8_t> full(keltix() ? sizeof(CALL_MSG_EX_S) : sizeof(CALL_MSG_S), 0xAA);
    const std::size_t head = keltix() ? CALL_MSG_EX_HEAD : CALL_MSG_HEAD;
    const std::size_t lenAt = keltix() ? 2 : 1, orderAt = keltix() ? 3 : 0;
    std::fill(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(head), 0);
    full[orderAt] = 7;
    full[lenAt] = 10;
    ASSERT_EQ(socket_send_uart(full.data(), static_cast<int>(full.size())), 0);
    ASSERT_TRUE(bus_->waitFor([](const auto& f) { return f.size() >= 1; }, 3s));
    ASSERT_EQ(socket_send_uart(full.data(), static_cast<int>(head + 2)), 0);
    ASSERT_TRUE(bus_->waitFor([](const auto& f) { return f.size() >= 2; }, 3s));

    auto frames = bus_->dataFrames();  // a late acknowledgement may have made the link repeat one
    frames.erase(std::unique(frames.begin(), frames.end(),
                             [](const auto& a, const auto& b) { return a.bytes == b.bytes; }),
                 frames.end());
    ASSERT_EQ(frames.size(), 2u);
    const std::size_t dataAt = keltix() ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD;
    const Bytes firstData(frames[0].bytes.begin() + static_cast<std::ptrdiff_t>(dataAt),
                          frames[0].bytes.end() - 1);
    const Bytes secondData(frames[1].bytes.begin() + static_cast<std::ptrdiff_t>(dataAt),
                           frames[1].bytes.end() - 1);
    EXPECT_EQ(firstData, Bytes(10, 0xAA));
    EXPECT_EQ(secondData, (Bytes{0xAA, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_P(Transport, BusReceivePhoneAndCallLoopsReportToTheWatchdog) {
    ASSERT_EQ(StartWatchDogEx((1 << 1) | (1 << 2) | (1 << 9)), 1);
    const int before = GetWatchDogFeedCount();
    // A pass of each loop: bytes on the bus, a datagram to the phone and one to the call thread.
    bus_->send(keltix() ? SimBus::KeltixFrame(1, {0, 0, 0}, {0, 0, 0}, 0, {})
                        : SimBus::VallornFrame(1, {0, 0}, {0, 0}, 0, {}));
    SendKeyMsgToPhoneThr(1, 130);
    NotifyCallThrSpkBeenClosed();
    const auto deadline = DeadlineAfter(10s);
    while (GetWatchDogFeedCount() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_NE(GetWatchDogFeedCount(), before);
    CloseWatchDog();
}

TEST_P(Transport, StopEndsEveryLoopPromptly) {
    socket_stop();
    StopBusLink();
    for (auto& t : link_.threads()) {
        auto joined = std::async(std::launch::async, [&t] { t.join(); });
        ASSERT_EQ(joined.wait_for(2s), std::future_status::ready);
    }
}

// A datagram from a local socket that is not the station's, to one of its ports.
void SendFromOutside(int port, const std::vector<std::uint8_t>& bytes) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(LocalUdpPort(port)));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// How often `text` occurs in `said`.
std::size_t Occurrences(const std::string& said, const std::string& text) {
    std::size_t n = 0;
    for (auto at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) ++n;
    return n;
}

// The foreign datagrams the station's lines in `said` count: "port P: datagram from ..." is one,
// "port P: K datagrams dropped ..." K. A line may follow another thread's unfinished one.
std::size_t DroppedDatagrams(const std::string& said) {
    static const std::regex kCount(
        R"(port \d+: (?:datagram from \S+|(\d+) datagrams) dropped, not from the station)");
    std::size_t n = 0;
    for (auto it = std::sregex_iterator(said.begin(), said.end(), kCount); it != std::sregex_iterator(); ++it)
        n += (*it)[1].matched ? std::stoul((*it)[1].str()) : 1;
    return n;
}

// What the station has said since the capture began, every count of foreign datagrams in it.
std::string CapturedWithCounts() {
    AwaitBusFrameLogWritten();
    return testing::internal::GetCapturedStdout();
}

// Another local process can neither put an order on the bus, nor pose as the bus interface,
// nor press a key or ask for a window through the phone thread.
TEST_P(Transport, OnlyTheStationsOwnSocketsReachTheBusAndThePhoneThread) {
    std::vector<std::uint8_t> order(keltix() ? sizeof(CALL_MSG_EX_S) : sizeof(CALL_MSG_S), 0);
    order[keltix() ? offsetof(CALL_MSG_EX_S, order) : offsetof(CALL_MSG_S, order)] = 13;  // a door-open
    const auto privateFrame = [&](const Bytes& data) {
        return keltix() ? SimBus::KeltixFrame(CMD_PRIVATE, {}, {}, 0, data)
                        : SimBus::VallornFrame(CMD_PRIVATE, {}, {}, 0, data);
    };
    const Bytes report = privateFrame({PRIV_PHONE_LOCALADDR, 0x10, 0x34, 0x01});
    Bytes window = {PRIV_PHONE_DESKTOP};
    for (const auto b : SerializeNewWinRequest({2, 2, 120, 1, WINFUNC_SETTINGS})) window.push_back(b);
    const std::vector<Bytes> toPhone = {report, privateFrame({PRIV_PHONE_KEY, 1, KEY_HARDMUTE}),
                                        privateFrame(window)};
    AwaitBusFrameLogWritten();
    testing::internal::CaptureStdout();
    SendFromOutside(UDP_PORT_UARTSND, order);
    for (const auto& frame : toPhone) SendFromOutside(UDP_PORT_PHONE, frame);
    EXPECT_FALSE(bus_->waitFor([](const auto& f) { return !f.empty(); }, 500ms));
    EXPECT_EQ(GetLocalIndoorNum(), 0);
    // The phone thread takes its datagrams in order: once the station's own report has been
    // taken, every foreign one before it was judged.
    ASSERT_EQ(socket_send_phone(report.data(), static_cast<int>(report.size())), 0);
    WaitFor([] { return GetLocalIndoorNum() != 0; }, kAnswerTimeout);
    const std::string said = CapturedWithCounts();
    EXPECT_EQ(GetLocalIndoorNum(), keltix() ? 0x34 : 34);
    EXPECT_EQ(DroppedDatagrams(said), 1 + toPhone.size()) << said;
    EXPECT_EQ(Occurrences(said, "[desktop] msg=" + std::to_string(MSG_KEYDOWN) + " "), 0u) << said;
    EXPECT_EQ(Occurrences(said, "[desktop] msg=" + std::to_string(MSG_PHONE2DSK_NEWWIN) + " "), 0u) << said;

    ASSERT_EQ(socket_send_uart(order.data(), static_cast<int>(order.size())), 0);
    EXPECT_TRUE(bus_->waitFor([](const auto& f) { return !f.empty(); }, 3s));
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
}

// A message of the call thread's layout.
template <typename Msg>
std::vector<std::uint8_t> CallThreadMessage(std::uint8_t order, const Bytes& data) {
    Msg m{};
    m.order = order;
    m.len = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.data.begin());
    std::vector<std::uint8_t> bytes(sizeof m);
    std::memcpy(bytes.data(), &m, sizeof m);
    return bytes;
}

// The orders of that kind on the bus, each counted once however often the link repeated it.
std::size_t DistinctOrders(const std::vector<SimBus::Frame>& frames, bool keltix, int order) {
    std::set<Bytes> seen;
    for (const auto& f : frames)
        if (!f.isAck() && f.order(keltix) == order) seen.insert(f.bytes);
    return seen.size();
}

// Keys and the commands of the call windows reach the call thread only from the station
// itself: another local process can press no key, answer or end no call, open no door and
// watch no station.
TEST_P(Transport, ForeignKeysAndCommandsToTheCallThreadAreDropped) {
    const auto toCall = [&](std::uint8_t order, const Bytes& data) {
        return keltix() ? CallThreadMessage<CALL_MSG_EX_S>(order, data)
                        : CallThreadMessage<CALL_MSG_S>(order, data);
    };
    // The command whose bus order shows whether it ran: the second lock's door-open under
    // Keltix, the light under Vallorn (which has no second lock).
    const std::uint8_t shown = keltix() ? CALL_CMD_UNLOCK2 : CALL_CMD_LIGHT;
    const int shownOrder = keltix() ? 12 : 9;
    const std::vector<std::vector<std::uint8_t>> foreign = {
        toCall(CMD_PRIVATE, {PRIV_PHONE_KEY, 0, KEY_SNAPSHOT}),
        toCall(CALL_CMD_FULLSCREEN, {1}),
        toCall(shown, {0}),
        toCall(CALL_CMD_UNLOCK, {0}),
        toCall(CALL_CMD_UNLOCK, {3}),  // a lock of the building
        toCall(CALL_CMD_HOOKOFF, {0}),
        toCall(CALL_CMD_HANGUP, {0}),
        toCall(CALL_CMD_TRANSFER, {0}),
        toCall(CALL_CMD_INTERCOM_EX, {0, 1, 0, 7}),
        toCall(CALL_CMD_DOORBELL, {0}),
        toCall(CALL_CMD_CAMERA, {1}),  // the call for help
        toCall(CALL_CMD_MONITOR, {1}),
        toCall(CALL_CMD_MONITOR_EX, {1}),
        toCall(CALL_CMD_CAMERA, {6, 1}),  // the next camera
    };
    AwaitBusFrameLogWritten();
    testing::internal::CaptureStdout();
    for (const auto& bytes : foreign) SendFromOutside(UDP_PORT_CALL, bytes);
    // The port takes its datagrams in order: once the station's own command has acted, every
    // foreign one before it was judged.
    ASSERT_EQ(phone_call(0, shown, 0), 0);
    EXPECT_TRUE(
        bus_->waitFor([&](const auto& f) { return DistinctOrders(f, keltix(), shownOrder) >= 1; }, 3s));
    const std::string said = CapturedWithCounts();
    EXPECT_EQ(DistinctOrders(bus_->dataFrames(), keltix(), shownOrder), 1u);
    // Door-open, doorbell, call and monitor requests and call for help of either protocol.
    for (const int order : {13, 14, 17, 32, 10, 38})
        EXPECT_EQ(DistinctOrders(bus_->dataFrames(), keltix(), order), 0u) << "order " << order;
    EXPECT_EQ(DroppedDatagrams(said), foreign.size()) << said;
}

// Another program flooding the station's ports fills no console: the port counts what it
// dropped and says so at most once a second, every datagram counted.
TEST_P(Transport, StrayDatagramsAreCountedAndSaidAtMostOnceASecond) {
    // Bursts small enough for the loopback's queue, each taken whole before the next: the
    // station's own address report after it comes through once every datagram before it was judged.
    constexpr int kBursts = 10, kBurst = 100;
    const auto report = [&](int number) {
        const std::uint8_t n = keltix() ? static_cast<std::uint8_t>(number)
                                        : static_cast<std::uint8_t>(number / 10 << 4 | number % 10);
        const Bytes data = {PRIV_PHONE_LOCALADDR, 0x10, n, 0x01};
        return keltix() ? SimBus::KeltixFrame(CMD_PRIVATE, {}, {}, 0, data)
                        : SimBus::VallornFrame(CMD_PRIVATE, {}, {}, 0, data);
    };
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const sockaddr_in to = LocalUdpAddress(UDP_PORT_PHONE);
    const Bytes stray = report(99);
    AwaitBusFrameLogWritten();
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    for (int burst = 1; burst <= kBursts; ++burst) {
        for (int i = 0; i < kBurst; ++i)
            sendto(fd, stray.data(), stray.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const Bytes own = report(burst);
        ASSERT_EQ(socket_send_phone(own.data(), static_cast<int>(own.size())), 0);
        const auto deadline = DeadlineAfter(5s);
        while (GetLocalIndoorNum() != burst && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        ASSERT_EQ(GetLocalIndoorNum(), burst);
    }
    close(fd);
    const std::string said = CapturedWithCounts();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(DroppedDatagrams(said), static_cast<std::size_t>(kBursts * kBurst));
    // The first at once, one a second after it, and the last count when asked for.
    EXPECT_LE(Occurrences(said, "dropped, not from the station"),
              static_cast<std::size_t>(seconds.count() + 2))
        << said.substr(0, 4000);
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
}

// The threads of this process, by id.
std::set<std::string> ThreadIds() {
    std::set<std::string> ids;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(e.path().filename().string());
    return ids;
}

// Every record queued during the call is written before the call thread (and with it the
// call history) ends, and no worker of the call logic is left running.
TEST_P(Transport, NoWorkerOfTheCallLogicOutlivesTheCallThread) {
    // Once the call thread has opened the call history, each record below is a real write.
    int written = 0;
    WaitFor([&] { return (written = CallHistory_AddRecord(5, 0, 0, "01")) != 0; }, kAnswerTimeout);
    ASSERT_EQ(written, 1);
    AwaitBusFrameLogWritten();  // the log's writer, made at its first use, lives as long as the process
    const auto before = ThreadIds();
    constexpr int kQueued = 60;
    for (int i = 0; i < kQueued; ++i) AddCallRecordAsync(5, 0, 0, "01");
    WakeScreenAsync();
    link_.stop();
    std::vector<std::string> left;
    const auto now = ThreadIds();
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(left));
    EXPECT_TRUE(left.empty()) << left.size() << " thread(s) started since still run";
    ASSERT_EQ(CallHistoryInit(), 1);
    EXPECT_EQ(CallHistoryGetNewTotal(), 1 + kQueued);
    CallHistoryDeInit();
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, Transport, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

// The start-up asks for the own address while the phone thread, which takes the answer, may
// not run yet: the answer must still reach the question.
TEST(TransportStart, OwnAddressQueryBeforeThePhoneThreadRuns) {
    UsePrivatePorts();
    TempRoot root;
    for (const bool keltix : {false, true}) {
        SetSystemProtocol(keltix ? 1 : 0);
        SimBus bus(keltix);
        bus.setOwnAddressReport({0x10, 0x12, 0x01});
        BusThreads link;
        link.start({StartUartRxMain, StartUartSndMain});
        auto number = std::async(std::launch::async, QueryIndoorStationNum);
        std::this_thread::sleep_for(100ms);  // well inside the 600 ms the query waits
        link.threads().emplace_back(StartRoomStateMain, nullptr);
        EXPECT_EQ(number.get(), keltix ? 0x12 : 12) << keltix;  // Vallorn reads the byte as BCD
        link.stop();
        UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
    }
    SetSystemProtocol(0);
}

// What the phone thread is asked on the windows' behalf (a key passed on, a window asked for)
// keeps the station busy in its window tree until the thread is done with it: whoever waits for
// the station to be at rest does not act before the answer has come back to the windows.
TEST(TransportStart, ARequestToThePhoneThreadIsWorkLeftUntilItIsHandled) {
    setenv("VALLORN_DRAW_CHECK", "1", 1);
    UsePrivatePorts();
    TempRoot root;
    SimBus bus(false);
    BusThreads link;
    link.start({StartUartRxMain, StartUartSndMain});
    const auto busy = [&] {
        gui::WriteWindowTree();
        return ReadWindowTree(root.path("sim/windows.tsv")).busy;
    };
    ASSERT_EQ(busy(), 0);
    ASSERT_EQ(SendKeyMsgToPhoneThr(0, 130), 0);
    EXPECT_GT(busy(), 0) << "asked, and not yet handled";
    link.threads().emplace_back(StartRoomStateMain, nullptr);
    EXPECT_TRUE(WaitFor([&] { return busy() == 0; }, 5s));
    link.stop();
}

// A receive port another local program holds when the station starts is named and waited for:
// the other ports work, nothing of the station's goes to that program, and the thread binds the
// port once it is free.
TEST(TransportStart, APortAnotherProgramHoldsIsTakenOnceFree) {
    UsePrivatePorts();
    TempRoot root;
    const std::uint8_t byte = 1;
    for (const int port : {UDP_PORT_PHONE, UDP_PORT_CALL, UDP_PORT_UARTSND}) {
        SCOPED_TRACE(port);
        auto holder = std::make_unique<UdpListener>(port);
        SimBus bus(false);
        BusThreads link;
        testing::internal::CaptureStdout();
        link.start({StartUartRxMain, StartRoomStateMain, StartRoomCallMain, StartUartSndMain});
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("port " + std::to_string(LocalUdpPort(port)) + " of the "), std::string::npos)
            << said;
        EXPECT_EQ(BoundAddresses({UDP_PORT_PHONE, UDP_PORT_CALL, UDP_PORT_UARTSND}).size(), 3u)
            << "the others";
        EXPECT_EQ(socket_send(port, &byte, 1), -1);
        EXPECT_FALSE(holder->receive(300ms).has_value()) << "checking that nothing comes";

        holder.reset();
        const auto deadline = DeadlineAfter(5s);
        while (!BoundAddresses({port}).contains(LoopbackAddress(port)) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(BoundAddresses({port}).contains(LoopbackAddress(port))) << "taken by the station";
        EXPECT_EQ(socket_send(port, &byte, 1), 0);
        link.stop();
    }
}

// What the station asks and tells the bus interface over a port another program holds is lost:
// once the port is free, the own address is asked again and the screen state told again.
TEST(TransportStart, WhatAHeldPortLostIsAskedAndToldOnceItIsFree) {
    UsePrivatePorts();
    TempRoot root;
    SetSystemProtocol(0);
    SimBus bus(false);
    bus.setOwnAddressReport({0x10, 0x12, 0x01});
    // The screen states told so far, in order.
    const auto screenStates = [](const std::vector<SimBus::Frame>& frames) {
        Bytes states;
        for (const auto& f : frames) {
            CALL_MSG_S m{};
            if (!f.isAck() && AnalyseBusFrame(f.bytes.data(), &m) != nullptr && m.order == CMD_PRIVATE &&
                m.data[0] == INTRA_CMD_SCREEN_STATE)
                states.push_back(m.data[1]);
        }
        return states;
    };
    {  // The bus interface knows the screen is on.
        BusThreads link;
        link.start({StartUartRxMain, StartRoomStateMain, StartUartSndMain});
        NotifyBusScreenState(0);
        NotifyBusScreenState(1);
        ASSERT_TRUE(bus.waitFor(
            [&](const std::vector<SimBus::Frame>& frames) {
                const Bytes states = screenStates(frames);
                return !states.empty() && states.back() == 1;
            },
            3s));
    }
    const std::size_t told = screenStates(bus.dataFrames()).size();

    auto holder = std::make_unique<UdpListener>(UDP_PORT_UARTSND);
    BusThreads link;
    link.start({StartUartRxMain, StartRoomStateMain, StartUartSndMain});
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
    EXPECT_EQ(QueryIndoorStationNum(), 0);
    NotifyBusScreenState(0);
    EXPECT_FALSE(holder->receive(300ms).has_value()) << "checking that nothing comes";

    holder.reset();
    EXPECT_TRUE(bus.waitFor(
        [&](const std::vector<SimBus::Frame>& frames) { return screenStates(frames).size() > told; }, 5s));
    EXPECT_EQ(screenStates(bus.dataFrames()).back(), 0);
    const auto deadline = DeadlineAfter(5s);
    while (GetLocalIndoorNum() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(GetLocalIndoorNum(), 12);
    link.stop();
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
}

}  // namespace
