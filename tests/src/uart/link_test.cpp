// The bus link against a simulated bus interface on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "VallornProtocolAnalyse.h"
#include "bus_frame_log.h"
#include "pf_console.h"
#include "phone.h"
#include "protocol.h"
#include "pty_pair.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "traces_on.h"
#include "uart.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

class BusLink : public testing::TestWithParam<bool> {
protected:
    bool keltix() const { return GetParam(); }

    void SetUp() override {
        SetSystemProtocol(keltix() ? 1 : 0);
        bus_ = std::make_unique<SimBus>(keltix());
        rx_ = std::thread([] { StartUartRxMain(nullptr); });
        // The link is up once a frame of the bus has been acknowledged.
        bus_->send(Other(7));
        ASSERT_TRUE(bus_->waitFor([](const auto& f) { return !f.empty(); }, 5s));
        ASSERT_TRUE(phone_.receive(2s));
        bus_->clear();
    }

    void TearDown() override {
        StopBusLink();
        rx_.join();
    }

    // A frame of another station, addressed to a third one.
    Bytes Other(std::uint8_t frameid, Bytes data = {0x01, 0x02}) const {
        return keltix() ? SimBus::KeltixFrame(1, {0x03, 0x10, 0x07}, {0x02, 0x20, 0x01}, frameid, data)
                        : SimBus::VallornFrame(1, {0x10, 0x07}, {0x20, 0x01}, frameid, data);
    }

    std::size_t Writes(const std::vector<SimBus::Frame>& frames) const {
        return static_cast<std::size_t>(
            std::count_if(frames.begin(), frames.end(), [](const auto& f) { return !f.isAck(); }));
    }

    // Waits until the station has written n data frames (repeats included).
    bool WaitWrites(std::size_t n, std::chrono::milliseconds timeout = 3s) const {
        return bus_->waitFor([this, n](const auto& f) { return Writes(f) >= n; }, timeout);
    }

    // No frame is written again once its acknowledgement is out: a repeat may only come from
    // an attempt whose 300 ms ran out before the acknowledgement could arrive.
    void ExpectNoRepeatAfterAck() const {
        const auto acks = bus_->acksSent();
        for (const auto& f : bus_->dataFrames()) {
            const auto ack = std::find_if(acks.begin(), acks.end(),
                                          [&](const auto& a) { return a.bytes == SimBus::Ack(f.bytes); });
            ASSERT_NE(ack, acks.end());
            EXPECT_LT(f.at - ack->at, 250ms) << "written again after its acknowledgement";
        }
    }

    TempRoot root_;
    const int ports_ = (UsePrivatePorts(), 0);
    UdpListener phone_{UDP_PORT_PHONE};
    std::unique_ptr<SimBus> bus_;
    std::thread rx_;
};

TEST_P(BusLink, EveryIntactFrameIsAcknowledgedAndForwardedRepeatsToo) {
    const Bytes f = Other(9);
    bus_->send(f);
    bus_->send(f);
    ASSERT_TRUE(bus_->waitFor([](const auto& fr) { return fr.size() >= 2; }, 2s));
    for (const auto& a : bus_->acks()) EXPECT_EQ(a.bytes, SimBus::Ack(f));
    for (int i = 0; i < 2; ++i) {
        const auto got = phone_.receive(2s);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, f);
    }
}

TEST_P(BusLink, BrokenFramesAreNeitherAcknowledgedNorForwarded) {
    Bytes broken = Other(3);
    broken.back() ^= 0x01;
    Bytes badAckLike = {0x55, 0xAA, 0x01, 0x02, 0x00};
    bus_->send(broken);
    bus_->send(badAckLike);
    const Bytes good = Other(4);
    bus_->send(good);
    const auto got = phone_.receive(2s);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, good);
    EXPECT_FALSE(phone_.receive(200ms));
    ASSERT_EQ(bus_->acks().size(), 1u);
    EXPECT_EQ(bus_->acks()[0].bytes, SimBus::Ack(good));
}

TEST_P(BusLink, FramesSplitAndJoinedAcrossReads) {
    const Bytes a = Other(1), b = Other(2, Bytes(63, 0x55));
    Bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    bus_->send(joined);
    // The second copy comes in two reads, its start cut between 55 and FF: no frame is under
    // way before the FF, so the line may rest there.
    bus_->send({a[0]});
    std::this_thread::sleep_for(20ms);
    bus_->send(Bytes(a.begin() + 1, a.end()));
    for (const auto& want : {a, b, a}) {
        const auto got = phone_.receive(2s);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, want);
    }
}

TEST_P(BusLink, PauseInsideAFrameDropsIt) {
    const Bytes cut = Other(5), next = Other(6);
    bus_->send(Bytes(cut.begin(), cut.begin() + 6));
    std::this_thread::sleep_for(50ms);  // far more than five byte times
    Bytes rest(cut.begin() + 6, cut.end());
    rest.insert(rest.end(), next.begin(), next.end());
    bus_->send(rest);
    const auto got = phone_.receive(2s);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, next);
    EXPECT_FALSE(phone_.receive(200ms));
    ASSERT_EQ(bus_->acks().size(), 1u);
    EXPECT_EQ(bus_->acks()[0].bytes, SimBus::Ack(next));
}

// A line that damages 1 % of its bytes loses the frames it hits, and almost none of the
// others. Each frame is written whole, so only a damaged frame can straddle a pause.
TEST_P(BusLink, DamagedBytesCostOnlyTheFramesTheyHit) {
    std::mt19937 rng(17);
    constexpr int kFrames = 3000;
    std::map<std::pair<std::uint8_t, std::uint8_t>, int> intactByAck;  // (order, check byte)
    int intact = 0;
    for (int i = 0; i < kFrames; ++i) {
        Bytes data(rng() % 24);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        const auto order = static_cast<std::uint8_t>(1 + rng() % 200);
        const auto frameid = static_cast<std::uint8_t>(rng());
        Bytes f = keltix() ? SimBus::KeltixFrame(order, {0x03, 0x10, 0x07}, {0x02, 0x20, 0x01}, frameid, data)
                           : SimBus::VallornFrame(order, {0x10, 0x07}, {0x20, 0x01}, frameid, data);
        bool hit = false;
        for (auto& b : f)
            if (rng() % 100 == 0) {
                b = static_cast<std::uint8_t>(b ^ (1 + rng() % 255));
                hit = true;
            }
        if (!hit) {
            ++intact;
            ++intactByAck[{f[3], f.back()}];
        }
        bus_->send(f);
    }
    // Intact frames acknowledged, each acknowledgement counted for at most the intact frames it
    // can stand for (a damaged frame may check out by chance and be acknowledged too).
    const auto acknowledged = [&](const std::vector<SimBus::Frame>& frames) {
        std::map<std::pair<std::uint8_t, std::uint8_t>, int> acks;
        for (const auto& a : frames)
            if (a.isAck()) ++acks[{a.bytes[2], a.bytes[3]}];
        int n = 0;
        for (const auto& [key, count] : intactByAck) n += std::min(count, acks[key]);
        return n;
    };
    bus_->waitFor([&](const auto& frames) { return frames.size() >= static_cast<std::size_t>(intact); }, 20s);
    std::this_thread::sleep_for(300ms);  // the last ones
    const int got = acknowledged(bus_->frames());
    EXPECT_GE(got * 1000, intact * 999) << got << " of " << intact << " intact frames acknowledged";
    EXPECT_GT(intact, kFrames * 3 / 4);
}

TEST_P(BusLink, AcknowledgedFrameIsNotWrittenAgain) {
    CALL_MSG_S v{};
    CALL_MSG_EX_S k{};
    v.order = k.order = 3;
    v.len = k.len = 1;
    keltix() ? SendFrameToBus(&k) : SendFrameToBus(&v);  // returns once acknowledged
    std::this_thread::sleep_for(400ms);
    ExpectNoRepeatAfterAck();
}

TEST_P(BusLink, UnacknowledgedFrameIsWrittenThreeTimesAbout300msApart) {
    bus_->setAutoAck(false);
    CALL_MSG_S v{};
    CALL_MSG_EX_S k{};
    v.order = k.order = 3;
    const auto start = std::chrono::steady_clock::now();
    keltix() ? SendFrameToBus(&k) : SendFrameToBus(&v);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 850ms);
    EXPECT_LT(took, 3s);
    ASSERT_TRUE(WaitWrites(3));
    std::this_thread::sleep_for(300ms);
    const auto frames = bus_->dataFrames();
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].bytes, frames[0].bytes);
        EXPECT_GE(frames[i].at - frames[i - 1].at, 250ms);
    }
}

TEST_P(BusLink, AcknowledgementWithWrongCheckByteIsIgnored) {
    bus_->setAutoAck(false);
    CALL_MSG_S v{};
    CALL_MSG_EX_S k{};
    v.order = k.order = 4;
    auto sender = std::async(std::launch::async, [&] { keltix() ? SendFrameToBus(&k) : SendFrameToBus(&v); });
    ASSERT_TRUE(bus_->waitFor([](const auto& f) { return !f.empty(); }, 2s));
    Bytes ack = SimBus::Ack(bus_->dataFrames()[0].bytes);
    ack[4] ^= 0xFF;
    bus_->send(ack);
    sender.get();
    ASSERT_TRUE(WaitWrites(3));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(bus_->dataFrames().size(), 3u);
}

TEST_P(BusLink, AcknowledgementRightAfterTheWriteReachesTheSender) {
    // The interface answers at once, every time: no frame may go out again after its answer.
    for (int i = 0; i < 20; ++i) {
        CALL_MSG_S v{};
        CALL_MSG_EX_S k{};
        v.order = k.order = 5;
        v.frameid = k.frameid = static_cast<std::uint8_t>(i);
        keltix() ? SendFrameToBus(&k) : SendFrameToBus(&v);
    }
    ASSERT_TRUE(WaitWrites(20));
    std::this_thread::sleep_for(400ms);
    ExpectNoRepeatAfterAck();
}

TEST_P(BusLink, MessageWithMoreThan63DataBytesIsRefused) {
    CALL_MSG_S v{};
    CALL_MSG_EX_S k{};
    v.order = k.order = 6;
    v.len = k.len = 64;
    keltix() ? SendFrameToBus(&k) : SendFrameToBus(&v);
    v.len = k.len = 63;
    keltix() ? SendFrameToBus(&k) : SendFrameToBus(&v);
    ASSERT_TRUE(WaitWrites(1));
    for (const auto& f : bus_->dataFrames()) EXPECT_EQ(f.bytes.size(), keltix() ? 75u : 73u);
}

TEST_P(BusLink, SourceAddressOfTheStationsOwnOrders) {
    UpdateLocalInfo([](LOCAL_INFO_S& li) {
        li.LocalAddr = {0x11, 0x23};
        li.LocalAddr2 = {0x03, 0x10, 0x05};
    });
    struct Case {
        std::uint8_t order;
        bool givenSrc;
        Bytes wantSrc;  // on the wire
    };
    const std::vector<Case> cases =
        keltix() ? std::vector<Case>{{0, true, {0x81, 0x20, 0x07}},   // private: the destination again
                                     {1, true, {0x01, 0x30, 0x09}},   // given source
                                     {1, false, {0x81, 0x10, 0x05}}}  // own address
                 : std::vector<Case>{{0, true, {0x02, 0x30}},         // private: given source
                                     {1, true, {0x10, 0x23}}};        // own orders: 0x10, own number
    for (const auto& c : cases) {
        bus_->clear();
        if (keltix()) {
            CALL_MSG_EX_S m{};
            m.order = c.order;
            m.dstaddr = {0x03, 0x20, 0x07};
            if (c.givenSrc) m.srcaddr = {0x02, 0x30, 0x09};
            SendFrameToBus(&m);
        } else {
            CALL_MSG_S m{};
            m.order = c.order;
            m.dstaddr = {0x20, 0x07};
            m.srcaddr = {0x02, 0x30};
            SendFrameToBus(&m);
        }
        ASSERT_TRUE(WaitWrites(1));
        const auto frames = bus_->dataFrames();
        const std::size_t at = keltix() ? 7 : 6;
        EXPECT_EQ(Bytes(frames[0].bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        frames[0].bytes.begin() + static_cast<std::ptrdiff_t>(at + c.wantSrc.size())),
                  c.wantSrc)
            << int(c.order);
    }
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
}

// The frame log in full; the environment changes only while the link is down, for its
// threads read it.
using VerboseBusLink = BusLink;  // test programs run verbose

TEST_P(VerboseBusLink, FrameLogLines) {
    testing::internal::CaptureStdout();
    const Bytes secret = keltix()
                             ? SimBus::KeltixFrame(0x31, {0, 0x10, 1}, {0, 0x10, 2}, 0, {0x01, 0xAB, 0xCD})
                             : SimBus::VallornFrame(0x31, {0x10, 1}, {0x10, 2}, 0, {0x01, 0xAB, 0xCD});
    bus_->send(secret);
    ASSERT_TRUE(phone_.receive(2s));
    ASSERT_TRUE(bus_->waitFor([](const auto& f) { return !f.empty(); }, 2s));
    AwaitBusFrameLogWritten();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string data =
        keltix() ? "55 ff 03 31 00 10 01 00 10 02 00 ** ** ** " : "55 ff 03 31 10 01 10 02 00 ** ** ** ";
    char check[8];
    std::snprintf(check, sizeof check, "%02x ]", secret.back());
    EXPECT_NE(out.find("],uartrecv data(" + std::to_string(secret.size()) + "): [ " + data + check + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n[time ="), std::string::npos);
    EXPECT_NE(out.find("],uartsend data(05): [ 55 aa 31 "), std::string::npos) << out;
    EXPECT_NE(out.find("[bus] recv "), std::string::npos) << "the readable line as well";
    EXPECT_EQ(out.find("ab cd"), std::string::npos);
}

// The console is quiet before the link's threads start and until they have ended, for they read
// the setting.
class QuietConsoleFirst {
    const ScopedQuietConsole quiet_;
};
class QuietBusLink : private QuietConsoleFirst, public BusLink {};

TEST_P(QuietBusLink, FramesAreReadableLinesUnlessVerbose) {
    testing::internal::CaptureStdout();
    const Bytes secret = keltix() ? SimBus::KeltixFrame(14, {0, 1, 1}, {0, 1, 2}, 7, {0x01, 0xAB, 0xCD})
                                  : SimBus::VallornFrame(13, {0x10, 1}, {0x10, 2}, 7, {0x01, 0xAB, 0xCD});
    bus_->send(secret);
    ASSERT_TRUE(phone_.receive(2s));
    ASSERT_TRUE(bus_->waitFor([](const auto& f) { return !f.empty(); }, 2s));
    AwaitBusFrameLogWritten();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[bus] recv unlock (" + std::to_string(secret[3]) +
                       ") indoor station 2 -> indoor station 1, id 07, data ** ** **\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[time ="), std::string::npos) << "no byte dump";
    EXPECT_EQ(out.find("ack of"), std::string::npos) << "no line for the acknowledgement";
}

TEST_P(BusLink, AFailedWriteIsLoggedAsAFailure) {
    bus_.reset();  // the bus interface hangs up: writes to the line fail
    const Bytes frame = Other(9);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SendDataByUart(frame.data(), static_cast<std::uint16_t>(frame.size())), 0);
    AwaitBusFrameLogWritten();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[bus] send failed (0 of " + std::to_string(frame.size()) + " bytes written: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(", id 09"), std::string::npos) << "the frame that was not sent: " << out;
    EXPECT_EQ(out.find("[bus] sent"), std::string::npos) << out;
}

constexpr auto kLinkProtocolName = [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; };
INSTANTIATE_TEST_SUITE_P(BothProtocols, BusLink, testing::Bool(), kLinkProtocolName);
INSTANTIATE_TEST_SUITE_P(BothProtocols, VerboseBusLink, testing::Bool(), kLinkProtocolName);
INSTANTIATE_TEST_SUITE_P(BothProtocols, QuietBusLink, testing::Bool(), kLinkProtocolName);

TEST(BusLinkClosed, WritesBeforeThePortOpensAreRefused) {
    const Bytes ack = {0x55, 0xAA, 0, 0, 0};
    EXPECT_EQ(SendDataByUart(ack.data(), 5), 0);
    EXPECT_EQ(SendDataByUart(nullptr, 5), 0);
}

TEST(BusLinkClosed, PortThatCannotBeOpenedEndsTheReceiveThread) {
    TempRoot root;  // no /dev/ttyS1 in it
    auto done = std::async(std::launch::async, [] { return StartUartRxMain(nullptr); });
    EXPECT_EQ(done.wait_for(5s), std::future_status::ready);
}

// A Vallorn link on a line of its own whose far end the test plays frame by frame; the receive
// thread runs while the fixture lives.
class BusLinkBusy : public testing::Test {
protected:
    static Bytes Frame(std::uint8_t id) {
        return SimBus::VallornFrame(1, {0x10, 0x07}, {0x20, 0x01}, id, {0x01, 0x02});
    }

    const int protocol_ = (SetSystemProtocol(0), 0);
    TempRoot root_;
    const int ports_ = (UsePrivatePorts(), 0);
    const UdpListener phone{UDP_PORT_PHONE};
    const PtyPair line;
    const int linked_ = (line.linkAs("/dev/ttyS1"), 0);
    struct Receiving {
        std::thread rx{[] { StartUartRxMain(nullptr); }};
        ~Receiving() {
            StopBusLink();
            rx.join();
        }
    } receiving_;
};

// A far end that sends its next frame as soon as the last one is acknowledged keeps the line
// busy; each frame still reaches the phone thread before the next one is acknowledged, not only
// once the line falls quiet.
TEST_F(BusLinkBusy, EachFrameIsForwardedBeforeTheNextIsAcknowledged) {
    for (std::uint8_t id = 1; id <= 20; ++id) {
        line.write(Frame(id));
        ASSERT_EQ(line.read(BUS_ACK_LEN, 5s), SimBus::Ack(Frame(id))) << "frame " << int{id};
        if (id == 1) continue;
        const auto forwarded = phone.receive(0ms);
        ASSERT_TRUE(forwarded) << "frame " << id - 1 << " not yet forwarded when frame " << int{id}
                               << " was acknowledged";
        EXPECT_EQ(*forwarded, Frame(id - 1));
    }
}

// Standard output into a pipe that nobody reads, filled up: a write to it waits until the pipe
// is read. While it lives nothing may assert, for the test's own report would wait too.
class StalledConsole {
public:
    StalledConsole() {
        AwaitBusFrameLogWritten();
        std::fflush(stdout);
        if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
        const char fill = '.';
        while (write(pipe_[1], &fill, 1) == 1) {
        }
        fcntl(pipe_[1], F_SETFL, 0);
        saved_ = dup(1);
        dup2(pipe_[1], 1);
    }
    ~StalledConsole() { Release(); }

    // Reads the pipe to its end, standard output back where it was: what was written after the
    // fill.
    std::string Release() {
        if (saved_ < 0) return {};
        std::string read;
        std::thread reader([&] {
            fcntl(pipe_[0], F_SETFL, 0);
            char buf[4096];
            for (ssize_t n; (n = ::read(pipe_[0], buf, sizeof buf)) > 0;)
                read.append(buf, static_cast<std::size_t>(n));
        });
        AwaitBusFrameLogWritten();
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
        close(pipe_[1]);
        reader.join();
        close(pipe_[0]);
        const std::size_t written = read.find_first_not_of('.');
        return written == std::string::npos ? std::string() : read.substr(written);
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};

// A console that takes nothing (a full pipe, a stalled serial console) holds up no frame: each
// is acknowledged and forwarded while the log waits. The log keeps its lines in order up to
// its bound and then counts what it had to leave out.
TEST_F(BusLinkBusy, EachFrameIsAcknowledgedWhileTheConsoleTakesNothing) {
    constexpr int kFrames = static_cast<int>(kBusFrameLogLines) + 20;
    std::vector<int> unanswered, unforwarded;
    StalledConsole console;
    for (int id = 1; id <= kFrames; ++id) {
        const auto f = Frame(static_cast<std::uint8_t>(id));
        line.write(f);
        if (line.read(BUS_ACK_LEN, 5s) != SimBus::Ack(f)) {
            unanswered.push_back(id);
            break;
        }
        if (phone.receive(5s) != f) unforwarded.push_back(id);
    }
    const std::string out = console.Release();
    EXPECT_EQ(unanswered, std::vector<int>{}) << "frames not acknowledged while the console took nothing";
    EXPECT_EQ(unforwarded, std::vector<int>{});

    // The lines written are in the frames' order, and each frame left out is counted where it
    // would have been.
    std::vector<int> logged;
    int acks = 0, left = 0;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        if (l.starts_with("[bus] recv ")) {
            const std::size_t id = l.find(", id ");
            ASSERT_NE(id, std::string::npos) << l;
            logged.push_back(std::stoi(l.substr(id + 5, 2), nullptr, 16));
        } else if (l.find("],uartsend data(05)") != std::string::npos) {
            ++acks;  // verbose, each acknowledgement has its line too
        } else if (l.ends_with(" frames not logged: the console is slow")) {
            left += std::stoi(l.substr(6));
        }
    }
    ASSERT_FALSE(logged.empty()) << out;
    EXPECT_EQ(logged.front(), 1);
    EXPECT_TRUE(std::is_sorted(logged.begin(), logged.end(), std::less_equal<>())) << out;
    EXPECT_GT(left, 0) << out;
    EXPECT_EQ(static_cast<int>(logged.size()) + acks + left, kFrames * (PF_Verbose() ? 2 : 1)) << out;
}

TEST(AckWait, OnlyTheOwnOrderAndCheckBytePairWakesAWaiter) {
    std::atomic<bool> done{false};
    auto right = std::async(std::launch::async, [&] {
        int r;
        while ((r = WaitFrameAck(3, 0x40)) != 0 && !done) {
        }
        return r;
    });
    auto wrong = std::async(std::launch::async, [] { return WaitFrameAck(4, 0x40); });
    // A signal before the wait has begun finds no slot: signal until the waiter has it.
    while (right.wait_for(1ms) != std::future_status::ready) {
        SignalFrameAck(4, 0x41);
        SignalFrameAck(3, 0x40);
    }
    done = true;
    EXPECT_EQ(right.get(), 0);
    EXPECT_EQ(wrong.get(), -1);
}

TEST(EndAckWait, ResultsByWhatAnswers) {
    auto full = std::async(std::launch::async, [] { return WaitEndAck(1, 2, 3); });
    auto other = std::async(std::launch::async, [] { return WaitEndAck(5, 6, 7); });
    // An answer given before its waiter waits is lost: each is given until its waiter has one.
    const auto answer = [](std::future<int>& waiter, std::uint8_t type, std::uint8_t acktype, int channel) {
        while (waiter.wait_for(10ms) != std::future_status::ready) SingalToWaitEndAck(type, acktype, channel);
    };
    answer(full, 1, 2, 3);
    answer(other, 9, 6, 4);  // same acknowledgement type, another channel: error 4
    EXPECT_EQ(full.get(), 0);
    EXPECT_EQ(other.get(), -2 - 4);
    EXPECT_EQ(WaitEndAck(8, 8, 8), -1);  // nobody answers within 3 s
}

}  // namespace
