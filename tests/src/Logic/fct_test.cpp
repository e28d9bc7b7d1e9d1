// The factory-test handshake: the device's audio commands and the tester's answer.
#include "fct.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "phone.h"
#include "protocol.h"
#include "testmode.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

// Local ports of this process only: other simulated units on the host keep theirs.
const int kFctPorts = (UsePrivatePorts(), 0);

// Puts the unit into test mode for one test and listens on the port where messages for the UART
// send thread arrive. A test can then call the handshake functions directly and read back what
// they would send to the bus.
class Handshake : public testing::Test {
protected:
    void SetUp() override { EnterPcbaTestMode(); }
    void TearDown() override { ExitPcbaTestMode(); }

    // The message starts zeroed, so bytes past the given data read 0. The frame id 77 and both
    // addresses are fixed; a test that depends on the id overwrites it. The list must fit m.data.
    static CALL_MSG_S Request(std::initializer_list<std::uint8_t> data) {
        CALL_MSG_S m{};
        m.order = FCT_ORDER;
        m.frameid = 77;
        m.srcaddr = {0x10, 0x09};
        m.dstaddr = {0x10, 0x01};
        m.len = static_cast<std::uint8_t>(data.size());
        std::copy(data.begin(), data.end(), m.data.begin());
        return m;
    }
    // The next message to the UART send thread, if one comes.
    std::optional<CALL_MSG_S> Sent(std::chrono::milliseconds wait = 2s) const {
        // A wait for silence lasts its full time, so such calls pass 150ms; where a message is
        // expected, the 2s is just an upper limit.
        const auto got = uart_.receive(wait);
        if (!got) return std::nullopt;
        CALL_MSG_S m;
        // Reads the datagram in the Vallorn layout, so this helper suits tests under that
        // protocol; the Keltix test below receives its CALL_MSG_EX_S itself.
        std::memcpy(&m, got->data(), sizeof m);
        return m;
    }

    UdpListener uart_{UDP_PORT_UARTSND};
};

TEST_F(Handshake, LeaveCommandIsEchoedBeforeTheTestModeEnds) {
    const auto cmd = Request({35, 8});
    DealFctCommand(&cmd);
    auto echo = Sent();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->data[0], 35);
    EXPECT_EQ(echo->data[1], 8);
    // Command 8 is recorded and leaves test mode on, so the state still reads 1. Command 10 below
    // is echoed too, but afterwards the state reads 0.
    EXPECT_EQ(GetCmdOpenCmdType(), 8);
    EXPECT_EQ(GetPcbaTestState(), 1);

    const auto leave = Request({35, 10});
    DealFctCommand(&leave);
    echo = Sent();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->data[1], 10);
    EXPECT_EQ(GetPcbaTestState(), 0);
}

TEST_F(Handshake, TesterAnswersOnlyAChallengeToItsOwnRecentRequest) {
    ASSERT_EQ(SendFctRequest(1, 9), 0);
    const auto request = Sent();
    ASSERT_TRUE(request);
    CALL_MSG_S challenge = Request({0, 0x12, 0x34});
    challenge.order = FCT_ANSWER;

    // The cast wraps 255 to 0, so the id differs from the request's whatever that was.
    challenge.frameid = static_cast<std::uint8_t>(request->frameid + 1);  // no request of ours
    AnswerFctChallenge(&challenge);
    EXPECT_FALSE(Sent(150ms));

    challenge.frameid = request->frameid;
    AnswerFctChallenge(&challenge);
    const auto response = Sent();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->order, FCT_ORDER);
    EXPECT_EQ(response->frameid, request->frameid);
    EXPECT_EQ(response->dstaddr, challenge.srcaddr);
    // The answer is the challenge, high byte first, XORed with the seed code. With a seed of
    // 0x0F0F, for example, 0x12 and 0x34 would become 0x1D and 0x3B, sent in data[1] and data[2]
    // behind a leading 1.
    const std::uint16_t want = 0x1234 ^ GetSeedRollCode();
    EXPECT_EQ(response->len, 3);
    EXPECT_EQ(response->data[0], 1);
    EXPECT_EQ(response->data[1] << 8 | response->data[2], want);

    AnswerFctChallenge(&challenge);  // one answer per request
    EXPECT_FALSE(Sent(150ms));
    const auto accepted = Request({1, 1});  // answers of length 2 are not challenges
    AnswerFctChallenge(&accepted);
    EXPECT_FALSE(Sent(150ms));
}

TEST_F(Handshake, KeltixRepliesCarryTheOwnOrderFlagAndGoToTheSender) {
    // The protocol is process-wide state, so the test sets it back to 0 at its end for the tests
    // that follow.
    SetSystemProtocol(1);
    CALL_MSG_EX_S req{};
    req.order = FCT_ORDER;
    req.frameid = 5;
    req.srcaddr = {0x00, 0x02, 0x07};
    req.len = 2;
    req.data[0] = 35;
    req.data[1] = 4;
    DealFctCommandEx(&req);
    const auto got = uart_.receive(2s);
    ASSERT_TRUE(got);
    // The size tells the Keltix layout from the Vallorn one, and it has to match before sizeof m
    // bytes are copied out.
    ASSERT_EQ(got->size(), sizeof(CALL_MSG_EX_S));
    CALL_MSG_EX_S m;
    std::memcpy(&m, got->data(), sizeof m);
    EXPECT_EQ(m.order, FCT_ANSWER);
    // The request left flag6 at 0, so the 1 comes from the reply code, while the frame id and the
    // data are taken over from the request.
    EXPECT_EQ(m.flag6, 1);
    EXPECT_EQ(m.dstaddr, req.srcaddr);
    EXPECT_EQ(m.frameid, 5);
    EXPECT_EQ(m.len, 2);
    EXPECT_EQ(m.data[1], 4);
    SetSystemProtocol(0);
}

TEST_F(Handshake, TesterRequestsAddressTheUnit) {
    ASSERT_EQ(SendFctRequest(1, 3), 0);
    auto m = Sent();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->dstaddr, (std::array<std::uint8_t, 2>{0x10, 3}));
    EXPECT_EQ(m->len, 1);
    ASSERT_EQ(SendFctRequest(2, 0), 0);  // the special unit
    m = Sent();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->dstaddr, (std::array<std::uint8_t, 2>{0x20, 1}));
    EXPECT_EQ(m->len, 3);
    EXPECT_EQ(m->data[0], 36);
}

TEST(RollCode, DrawingLeavesTheProcessGeneratorAloneAndNeverGivesByte255) {
    std::srand(42);
    const int first = std::rand();
    // The same seed gives the same first number again. Had MakeRollCode called rand, the next call
    // would return the second number of the sequence; had it called srand, a number of another
    // sequence.
    std::srand(42);
    MakeRollCode();
    EXPECT_EQ(std::rand(), first);
    std::set<std::uint16_t> seen;
    for (int i = 0; i < 2000; ++i) {
        MakeRollCode();
        const std::uint16_t code = GetSendRollCode();
        EXPECT_LE(code >> 8, 254);
        EXPECT_LE(code & 0xFF, 254);
        seen.insert(code);
    }
    // With bytes of 0 to 254 there are 255 * 255 = 65025 codes. 2000 even draws repeat about 30 of
    // them, which leaves some 1970 distinct codes, well above the limit.
    EXPECT_GT(seen.size(), 1900u);  // not one fixed code, not seeded anew from a coarse clock
}

// Factory orders reach the handshake only for our own number, the fixture also for the group.
TEST(FactoryOrders, GroupAddressedRequestDoesNotReachTheHandshake) {
    SetSystemProtocol(0);
    PhoneThreadInit();
    EnterPcbaTestMode();
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li.LocalAddr = {0x10, 0x01}; });
    UdpListener uart(UDP_PORT_UARTSND);
    const auto dispatch = [](std::array<std::uint8_t, 2> dst) {
        // The dispatcher is called directly with a hand-built frame. Everything behind 35, 8 is
        // zero, so no check byte is worked out, and the own-number case below still gets its
        // reply.
        std::array<std::uint8_t, UDP_MAX_DATAGRAM> f{0x55, 0xFF, 0x02, FCT_ORDER, dst[0], dst[1],
                                                     0x10, 0x09, 3,    35,        8};
        DealSystemMsgFun(f.data());
    };
    // Number 0xFF is the group: even in test mode the order brings no reply.
    dispatch({0x10, 0xFF});
    EXPECT_FALSE(uart.receive(150ms));
    dispatch({0x11, 0x01});  // same type nibble, own number
    EXPECT_TRUE(uart.receive(2s));
    ExitPcbaTestMode();
    dispatch({0x10, 0x01});  // outside test mode
    EXPECT_FALSE(uart.receive(150ms));
    PhoneThreadDeInit();
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li = {}; });
}

}  // namespace
