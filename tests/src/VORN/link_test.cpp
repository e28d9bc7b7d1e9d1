// The serial link against the simulated home-automation module on a pseudo-terminal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "bus_frame_log.h"
#include "phone_common.h"
#include "sim_home_module.h"
#include "temp_root.h"
#include "uart0.h"
#include "udp_listener.h"
#include "vorn_frame.h"

using namespace std::chrono_literals;

namespace {

using Bytes = SimHomeModule::Bytes;
using Answer = SimHomeModule::Answer;
using Records = std::vector<SimHomeModule::Record>;

const Bytes kInfoRecord = {0x00, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41};
const Bytes kLightRecord = {0x01, 0x00, 0x04, 0x10, 0x05, 0x81, 0x01};
const Bytes kReadRecord = {0x01, 0x00, 0x03, 0x11, 0x03, 0x0C};
const std::string kLinkFail = "[desktop] msg=9062 wParam=0 lParam=0";
constexpr std::chrono::milliseconds kAckWait{100};    // an attempt's wait for its answer
constexpr std::chrono::milliseconds kBusyPause{100};  // after a BUSY, before the next attempt
// The longest a queued command may wait for the line: a read before it, made again while its
// answers come late, holds the line for up to four attempts 1.5 s apart.
constexpr std::chrono::milliseconds kLineHeld{10000};

Bytes Payload(const Bytes& record) {
    return Bytes(record.begin() + 3, record.end());
}

// A frame or answer as the station logged it: a frame when its thread wrote or read it, an answer
// when it decided the attempt on the line (between that attempt's write and the next), on the
// station's steady clock. An answer that decided no attempt is left out. In the order of those
// times: the two threads' lines may come out in another.
struct Logged {
    std::chrono::microseconds at;
    bool sent;
    std::size_t size;
    std::uint8_t first;  // a frame's control byte, or the answer
};
std::vector<Logged> HomeLog(const std::string& out) {
    static const std::regex kLine(R"(\[home\] (\d+)\.(\d{3}) ms (sent|recv)((?: [0-9a-f]{2})+)\n)");
    std::vector<Logged> log;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), kLine); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        log.push_back(
            {std::chrono::milliseconds(std::stoll(m[1])) + std::chrono::microseconds(std::stoll(m[2])),
             m[3] == "sent", static_cast<std::size_t>(m[4].length() / 3),
             static_cast<std::uint8_t>(std::stoi(m[4].str().substr(1, 2), nullptr, 16))});
    }
    std::stable_sort(log.begin(), log.end(), [](const Logged& a, const Logged& b) { return a.at < b.at; });
    return log;
}

// Each command in the station's log ended at the ACK it took, or with its fourth attempt, and
// not before: an attempt is made again only when no ACK was taken for the one before (on a
// loaded machine one may come after the attempt's wait), never after one was.
void ExpectCommandsEndAtTheirAck(const std::string& out) {
    constexpr std::uint8_t kAckBits = 7;
    bool ended = true;
    for (const Logged& l : HomeLog(out)) {
        if (l.sent) {
            EXPECT_EQ(l.first >> 6 == 3, ended) << out;  // a first attempt, or one made again
            ended = l.first >> 6 == 0;
        } else if (l.size == 1 && (l.first & 7) == kAckBits) {
            ended = true;
        }
    }
}

class HomeLink : public testing::Test {
protected:
    void SetUp() override { Start(Answer::Ack); }
    void TearDown() override {
        DeInitUart0();
        CloseVORNSocket();
    }

    void Start(Answer usual) {
        DeInitUart0();
        module_ = std::make_unique<SimHomeModule>(usual);
        ASSERT_EQ(InitVORNSocket(), 0);
        ASSERT_EQ(InitUart0(), 0);
    }

    static int Queue(const Bytes& record) {
        return SendDataToUart0Queue(record.data(), static_cast<int>(record.size()));
    }

    bool WaitFrames(std::size_t n, std::chrono::milliseconds timeout = 3s) const {
        return module_->waitFor([n](const Records& f, const Records&) { return f.size() >= n; }, timeout);
    }
    // The commands as the module got them, each by its first attempt.
    Records Commands() const {
        Records firsts;
        for (const auto& f : module_->frames())
            if (SimHomeModule::FirstAttempt(f)) firsts.push_back(f);
        return firsts;
    }
    bool WaitCommands(std::size_t n, std::chrono::milliseconds timeout = kLineHeld) const {
        return module_->waitFor(
            [n](const Records& f, const Records&) {
                return static_cast<std::size_t>(
                           std::count_if(f.begin(), f.end(), SimHomeModule::FirstAttempt)) >= n;
            },
            timeout);
    }
    Bytes Command(std::size_t i) const { return Commands().at(i).bytes; }
    bool WaitAcks(std::size_t n, std::chrono::milliseconds timeout = 2s) const {
        return module_->waitFor([n](const Records&, const Records& a) { return a.size() >= n; }, timeout);
    }
    Bytes Frame(std::size_t i) const { return module_->frames().at(i).bytes; }
    SimHomeModule::Clock::time_point Arrival(std::size_t i) const { return module_->frames().at(i).at; }
    std::chrono::milliseconds Gap(std::size_t a, std::size_t b) const {
        const auto f = module_->frames();
        return std::chrono::duration_cast<std::chrono::milliseconds>(f.at(b).at - f.at(a).at);
    }

    // The next datagram on the receive task's socket.
    static Bytes Forwarded(int timeoutMs = 2000) {
        std::uint8_t buf[VORN_RECV_PACKET_LEN];
        if (ReceiveVORNPacket(buf, timeoutMs) != static_cast<int>(VORN_RECV_PACKET_LEN)) return {};
        return Bytes(buf, buf + VORN_RECV_PACKET_LEN);
    }
    static Bytes Padded(const Bytes& frame) {
        Bytes p(VORN_RECV_PACKET_LEN, 0);
        std::copy(frame.begin(), frame.end(), p.begin());
        return p;
    }

    TempRoot root_;
    const int ports_ = (UsePrivatePorts(), 0);
    std::unique_ptr<SimHomeModule> module_;
};

TEST_F(HomeLink, PortIsSetUpRawAt57600) {
    const int fd = open(module_->slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(cfgetispeed(&t), B57600);
    EXPECT_EQ(cfgetospeed(&t), B57600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    EXPECT_NE(t.c_iflag & INPCK, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 1);
}

TEST_F(HomeLink, UnansweredCommandIsTriedFourTimesThenReportedAndTheNextTakesTheNextSequence) {
    module_->script({Answer::Silence, Answer::Silence, Answer::Silence, Answer::Silence});
    testing::internal::CaptureStdout();
    const auto queued = SimHomeModule::Clock::now();
    ASSERT_EQ(Queue(kInfoRecord), 0);
    ASSERT_TRUE(WaitFrames(4));
    ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_TRUE(WaitFrames(5));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::uint8_t controls[] = {0xC0, 0x80, 0x40, 0x00};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Frame(i), BuildVORNFrame(controls[i], Payload(kInfoRecord)));
    EXPECT_EQ(Frame(0), (Bytes{0xC0, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41, 0xEC, 0xA6}));
    EXPECT_EQ(Frame(3), (Bytes{0x00, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41, 0x7A, 0x88}));
    // Each attempt waits 100 ms for its answer before the next goes out. Timed from the command's
    // queueing, which comes before the first attempt: the module notes an arrival when its reader
    // gets to it, so a reader held up on a loaded machine can only add to these times, while a
    // gap between two arrivals would shrink.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_GE(Arrival(i) - queued, static_cast<int>(i) * kAckWait) << i;
    const auto failAt = out.find(kLinkFail);
    ASSERT_NE(failAt, std::string::npos) << out;
    EXPECT_EQ(out.find(kLinkFail, failAt + 1), std::string::npos);
    EXPECT_EQ(Frame(4), (Bytes{0xC9, 0x00, 0x04, 0x10, 0x05, 0x81, 0x01, 0x04, 0x72}));
}

// A write whose first attempt went unanswered is made again: still one write of the module.
TEST_F(HomeLink, AWriteMadeAgainIsOneWriteOfTheModule) {
    module_->script({Answer::Silence});
    ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_EQ(module_->writes(), (std::vector<SimHomeModule::Write>{{0x05, 0x81, {0x01}}}));
}

TEST_F(HomeLink, OnlyTheAttemptsOwnAckEndsIt) {
    // NACK: the next attempt; BUSY: the next after a pause; an ACK of another sequence number or
    // with its high bits set: the attempt times out.
    module_->script({Answer::Nack, Answer::Busy, Answer::WrongSequence, Answer::HighBits});
    testing::internal::CaptureStdout();
    const auto queued = SimHomeModule::Clock::now();
    ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_TRUE(WaitFrames(4));
    ASSERT_EQ(Queue(kLightRecord), 0);  // acknowledged at its first attempt
    ASSERT_EQ(Queue(kLightRecord), 0);  // begun once the one before is over
    ASSERT_TRUE(WaitCommands(3));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(kLinkFail), std::string::npos) << out;
    ExpectCommandsEndAtTheirAck(out);
    // The NACK's retry goes out at once, timed from the NACK's taking to the retry's write as the
    // station's two threads noted them: no pause such as a BUSY's, nor the rest of the attempt's
    // wait for its answer.
    const auto log = HomeLog(out);
    const auto nack =
        std::find_if(log.begin(), log.end(), [](const Logged& l) { return !l.sent && l.size == 1; });
    ASSERT_NE(nack, log.end()) << out;
    const auto retry = std::find_if(nack, log.end(), [](const Logged& l) { return l.sent; });
    ASSERT_NE(retry, log.end()) << out;
    EXPECT_LT(retry->at - nack->at, kAckWait / 2) << out;
    // The BUSY one's pause, timed from the BUSY's taking to the next write as the station noted
    // them: a loaded machine can only lengthen the gap. From the log, since a BUSY that came late
    // decides the attempt after the one it answered.
    const auto busy = std::find_if(
        log.begin(), log.end(), [](const Logged& l) { return !l.sent && l.size == 1 && (l.first & 7) == 5; });
    ASSERT_NE(busy, log.end()) << out;
    const auto afterBusy = std::find_if(busy, log.end(), [](const Logged& l) { return l.sent; });
    ASSERT_NE(afterBusy, log.end()) << out;
    EXPECT_GE(afterBusy->at - busy->at, kBusyPause) << out;
    // The BUSY one's pause and the wrong ACK's wait, timed from the queueing as above.
    EXPECT_GE(Arrival(2) - queued, kAckWait);
    EXPECT_GE(Arrival(3) - queued, 2 * kAckWait);
    EXPECT_EQ(Frame(3)[0], 0x01);
    EXPECT_EQ(Frame(4)[0], 0xC9);

    // On a fresh line, where no answer of the commands above can come late: an attempt NACKed,
    // made again and acknowledged.
    Start(Answer::Ack);
    module_->script({Answer::Nack});
    testing::internal::CaptureStdout();
    ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_TRUE(WaitCommands(2));
    ExpectCommandsEndAtTheirAck(testing::internal::GetCapturedStdout());
    EXPECT_EQ(Frame(0)[0], 0xC1);
    EXPECT_EQ(Frame(1)[0], 0x81);
}

TEST_F(HomeLink, SequenceNumbersRunZeroToSevenAndAgain) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_TRUE(WaitCommands(1));
    EXPECT_EQ(Frame(0), (Bytes{0xC1, 0x00, 0x04, 0x10, 0x05, 0x81, 0x01, 0x97, 0xDF}));
    for (int i = 1; i < 10; ++i) ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_TRUE(WaitCommands(10));  // the tenth has begun: the nine before it are over
    const std::string out = testing::internal::GetCapturedStdout();
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ((Command(i)[0] >> 3) & 7, static_cast<int>(i % 8)) << i;
    ExpectCommandsEndAtTheirAck(out);  // each acknowledged once, sent once
}

TEST_F(HomeLink, ReadRequestsArePacedAndGiveWayToCommands) {
    ASSERT_EQ(Queue(kReadRecord), 0);
    ASSERT_TRUE(WaitCommands(1));
    EXPECT_EQ(Command(0), (Bytes{0xC1, 0x00, 0x03, 0x11, 0x03, 0x0C, 0xB1, 0xFE}));
    ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_TRUE(WaitCommands(2));
    const auto commands = Commands();
    EXPECT_GE(commands[1].at - commands[0].at, 1450ms);  // acknowledged at once, yet the line stays quiet

    // A light queued while the first of five reads is on the line goes out next.
    module_->clear();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Queue(kReadRecord), 0);
    ASSERT_TRUE(WaitCommands(1));
    ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_TRUE(WaitCommands(2));
    EXPECT_EQ(Command(1)[3], 0x10);
    ASSERT_TRUE(WaitCommands(3));
    EXPECT_EQ(Command(2)[3], 0x11);
}

TEST_F(HomeLink, FailedReadHoldsTheLineForItsFourPacedAttempts) {
    module_->script({Answer::Silence, Answer::Silence, Answer::Silence, Answer::Silence});
    ASSERT_EQ(Queue(kReadRecord), 0);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_EQ(Queue(kLightRecord), 0);
    ASSERT_TRUE(WaitFrames(5, kLineHeld));
    EXPECT_GE(Gap(0, 4), 6300ms);
    EXPECT_EQ(Frame(3)[0], 0x01);
    EXPECT_EQ(Frame(4)[3], 0x10);
}

TEST_F(HomeLink, QueueTakesOnlyWholeCommandsOfItsOwnSender) {
    Bytes longest(63, 0);
    longest[0] = 1;
    longest[2] = 60;
    EXPECT_EQ(Queue(longest), 0);
    EXPECT_EQ(Queue(Bytes(64, 0)), -1);
    EXPECT_EQ(SendDataToUart0Queue(nullptr, 3), -1);
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_EQ(Frame(0).size(), 65u);

    Bytes tooLong = longest;
    tooLong[2] = 61;
    EXPECT_EQ(Queue(tooLong), 0);  // queued, but never framed
    Bytes packet(VORN_CMD_PACKET_LEN, 0);
    std::copy(kLightRecord.begin(), kLightRecord.end(), packet.begin());
    for (std::size_t size :
         {VORN_CMD_PACKET_LEN, std::size_t{10}}) {  // another sender: dropped whatever its size
        const sockaddr_in to = LocalUdpAddress(UART0_SEND_PORT);
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_EQ(sendto(fd, packet.data(), size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(size));
        close(fd);
    }
    EXPECT_FALSE(WaitCommands(2, 300ms));
    ASSERT_EQ(Queue(kReadRecord), 0);
    ASSERT_TRUE(WaitCommands(2));
    EXPECT_EQ(Command(1), BuildVORNFrame(0xC9, Payload(kReadRecord)));  // sequence 1: nothing else was sent
}

// A datagram another program sends to one of the link's local ports is dropped and said, as the
// bus ports say theirs: the send queue's and the receive task's.
TEST_F(HomeLink, ADatagramOfAnotherProgramIsDroppedAndSaid) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t fromLen = sizeof from;
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&from), &fromLen), 0);
    const auto sendFromOutside = [fd](int port, Bytes packet) {
        const sockaddr_in to = LocalUdpAddress(port);
        EXPECT_EQ(
            sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(packet.size()));
    };
    Bytes command(VORN_CMD_PACKET_LEN, 0);
    std::copy(kLightRecord.begin(), kLightRecord.end(), command.begin());
    AwaitBusFrameLogWritten();
    testing::internal::CaptureStdout();
    sendFromOutside(UART0_SEND_PORT, command);
    // The queue takes its datagrams in order: once our own command is on the line, the other
    // program's before it was judged.
    ASSERT_EQ(Queue(kReadRecord), 0);
    ASSERT_TRUE(WaitCommands(1));
    sendFromOutside(VORN_RECV_PORT, Padded(SimHomeModule::Frame(0, {0x20}, 1)));
    std::uint8_t forwarded[VORN_RECV_PACKET_LEN];
    EXPECT_EQ(ReceiveVORNPacket(forwarded, 2000), 0);
    AwaitBusFrameLogWritten();
    const std::string said = testing::internal::GetCapturedStdout();
    close(fd);
    EXPECT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Command(0),
              BuildVORNFrame(0xC1, Payload(kReadRecord)));  // sequence 0: the other program's went nowhere
    for (const int port : {UART0_SEND_PORT, VORN_RECV_PORT})
        EXPECT_NE(said.find("port " + std::to_string(LocalUdpPort(port)) + ": datagram from 127.0.0.1:" +
                            std::to_string(ntohs(from.sin_port)) + " dropped, not from the station\n"),
                  std::string::npos)
            << said;
}

TEST_F(HomeLink, ModuleFramesAreAnsweredAndForwarded) {
    const Bytes system = {0xC0, 0x00, 0x01, 0x20, 0xAA, 0xE7};
    const Bytes channel = {0xE9, 0x00, 0x04, 0x00, 0x03, 0x02, 0xC8, 0xC5, 0x2D};
    struct Case {
        Bytes frame;
        std::uint8_t answer;
    };
    const Case cases[] = {{system, 0x07}, {channel, 0x2F}, {system, 0x07}};  // a repeat too
    std::size_t n = 0;
    for (const auto& c : cases) {
        module_->send(c.frame);
        ASSERT_TRUE(WaitAcks(++n));
        EXPECT_EQ(module_->acks().back().bytes, Bytes{c.answer});
        EXPECT_EQ(Forwarded(), Padded(c.frame));
    }
}

TEST_F(HomeLink, BrokenFrameIsRefusedAndWhatFollowsItUnreadIsDropped) {
    Bytes burst = {0xC0, 0x00, 0x01, 0x20, 0xAA, 0xE6};
    const Bytes good = {0xC0, 0x00, 0x01, 0x20, 0xAA, 0xE7};
    burst.insert(burst.end(), good.begin(), good.end());
    module_->send(burst);
    ASSERT_TRUE(WaitAcks(1));
    EXPECT_EQ(module_->acks()[0].bytes, Bytes{0x06});
    EXPECT_FALSE(WaitAcks(2, 300ms));
    EXPECT_EQ(Forwarded(300), Bytes{});
    module_->send(good);
    ASSERT_TRUE(WaitAcks(2));
    EXPECT_EQ(module_->acks()[1].bytes, Bytes{0x07});
    EXPECT_EQ(Forwarded(), Padded(good));
}

// Sends the case's bytes, then after a pause a frame of sequence 5 (answered 2F); the number
// of answers the station gave.
std::size_t AnswersBeforeNext(SimHomeModule& module, const Bytes& bytes) {
    module.clear();
    module.send(bytes);
    std::this_thread::sleep_for(150ms);  // a frame cut short is dropped by now
    module.send(SimHomeModule::Frame(0, {0x21}, 5));
    const bool next = module.waitFor(
        [](const Records&, const Records& a) { return !a.empty() && a.back().bytes == Bytes{0x2F}; }, 2s);
    return next ? module.acks().size() - 1 : 99;
}

TEST_F(HomeLink, FrameLengthsAndStrayBytes) {
    Bytes twoInOneRead = SimHomeModule::Frame(0, {0x20}, 1);
    const Bytes zeroControl = BuildVORNFrame(0x00, Bytes{0x20});
    twoInOneRead.insert(twoInOneRead.end(), zeroControl.begin(), zeroControl.end());
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t answers;
    };
    const Case cases[] = {
        {"502 payload bytes", SimHomeModule::Frame(1, Bytes(502, 0x11)), 1},
        {"503 payload bytes", SimHomeModule::Frame(1, Bytes(503, 0x11)), 0},
        {"no payload", SimHomeModule::Frame(1, {}), 0},
        {"an idle read starting with 00", zeroControl, 0},
        {"00 later in a read", twoInOneRead, 2},
        {"a byte with 4 in its low bits", {0x04}, 0},
        {"a frame cut short", Bytes(zeroControl.begin(), zeroControl.begin() + 4), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswersBeforeNext(*module_, c.bytes), c.answers) << c.what;
}

TEST_F(HomeLink, FrameSplitAcrossReadsIsAssembled) {
    const Bytes f = SimHomeModule::Frame(1, {0x00, 0x03, 0x02, 0xC8}, 5);
    module_->send(Bytes(f.begin(), f.begin() + 3));
    std::this_thread::sleep_for(20ms);
    module_->send(Bytes(f.begin() + 3, f.end()));
    ASSERT_TRUE(WaitAcks(1));
    EXPECT_EQ(module_->acks()[0].bytes, Bytes{0x2F});
    EXPECT_EQ(Forwarded(), Padded(f));
}

TEST_F(HomeLink, HungUpLineIsReportedOnceAndStopsCleanly) {
    testing::internal::CaptureStdout();
    module_.reset();  // the module's end of the line goes away
    std::this_thread::sleep_for(400ms);
    DeInitUart0();
    const std::string err = testing::internal::GetCapturedStdout();
    const auto at = err.find("Unexpect error...");
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("Unexpect error...", at + 1), std::string::npos) << err;
    EXPECT_EQ(SendDataByUart0(kLightRecord.data(), 1), 0);  // the port is closed
    EXPECT_EQ(Queue(kLightRecord), -1);
}

// The module's line as the station finds it after a restart: configured already and still open
// at the module's end.
TEST_F(HomeLink, TheSameLineIsTakenAgainAfterARestart) {
    for (int restart = 0; restart < 2; ++restart) {
        DeInitUart0();
        ASSERT_EQ(InitUart0(), 0) << restart;
        ASSERT_EQ(Queue(kLightRecord), 0);
        ASSERT_TRUE(WaitCommands(static_cast<std::size_t>(restart) + 1)) << restart;
    }
    EXPECT_EQ(Command(1), Command(0)) << "each start counts from sequence 0";
}

// A line that cannot be opened is said once and waited for: once it is there, the module is
// asked for its configuration.
TEST(HomeLinkStart, AMissingPortIsSaidOnceAndTakenWhenItAppears) {
    TempRoot root;
    UsePrivatePorts();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(InitUart0(), 0);
    std::this_thread::sleep_for(2500ms);  // longer than a retry
    const std::string said = testing::internal::GetCapturedStderr();
    const auto at = said.find("cannot open /dev/ttyS0: No such file or directory");
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("cannot open", at + 1), std::string::npos) << said;

    SimHomeModule module;
    EXPECT_TRUE(module.waitFor([](const Records& f, const Records&) { return !f.empty(); }, 5s));
    DeInitUart0();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("/dev/ttyS0 opened"), std::string::npos);
    ASSERT_FALSE(module.frames().empty());
    EXPECT_EQ(module.frames()[0].bytes, BuildVORNFrame(0xC0, Payload(kInfoRecord)));
}

}  // namespace
