// The station's version texts and records, and the main board's version asked from the bus
// interface (its local port stands in for the UART send thread).
#include "appver.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "buildstamp.h"
#include "bus_msg.h"
#include "main.h"
#include "temp_root.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks how version numbers are parsed, how the station's own texts and records are built for
// both protocols, and how the main board's version is obtained. Each protocol is selected and
// initialised before anything is read. The board's version travels as a query to the UART send
// port, where a local listener receives it, and returns through QueryVerStub, which stores it for
// later calls. The full version text depends on that stored reply and, once built with it, is not
// asked for again.
Bytes AsBytes(const char* p, std::size_t n) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(p), reinterpret_cast<const std::uint8_t*>(p) + n);
}

void Protocol(bool keltix) {
    SetSystemProtocol(keltix ? 1 : 0);
    // AppVerInit comes after the protocol is set, since its result reports which one it found. A
    // failed ASSERT returns from this helper only, so the calling test carries on.
    ASSERT_EQ(AppVerInit(), keltix ? 1 : 0);
}

std::string KernelLine() {
    std::ifstream in("/proc/version");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // If the file cannot be read the string is empty, and substr from position 0 then gives an
    // empty string instead of throwing.
    return all.substr(0, 35);
}

TEST(VersionText, ReadsByItsLength) {
    struct Case {
        const char* text;
        int high, low;
    };
    // The length picks the layout. In four characters the single minor digit counts as tens, so
    // V1.5 gives 50 and sorts below V1.56; five and six characters give two minor digits. Other
    // lengths, such as 2 or 7, give zeros.
    const Case cases[] = {{"V1.5", 1, 50}, {"V1.56", 1, 56},  {"V12.34", 12, 34},
                          {"V1", 0, 0},    {"V1.567x", 0, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        const VersionNumbers got = ParseVersionText(c.text, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(got.high, c.high) << c.text;
        EXPECT_EQ(got.low, c.low) << c.text;
    }
    // A null text gives zeros even though the length passed with it claims five characters.
    const VersionNumbers none = ParseVersionText(nullptr, 5);
    EXPECT_EQ(none.high + none.low, 0);
}

TEST(VersionText, DateGivesYearInCenturyMonthAndDay) {
    const DateNumbers d = ParseDateText("20211214");
    EXPECT_EQ(d.year, 21);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 14);
    const DateNumbers shortDate = ParseDateText("2021");  // never read past a short text
    EXPECT_EQ(shortDate.year + shortDate.month + shortDate.day, 0);
}

TEST(VersionText, SoftwareAndHardwareTextsOfBothProtocols) {
    TempRoot root;
    struct Case {
        bool keltix;
        const char* codec;  // sim/cx20707
        const char *sw, *hw;
    };
    const Case cases[] = {
        {true, "version 0\n", "KTV52_V1.56_20211214_MP_TIDM365", "KTV52_V1.00"},
        {false, "version 1\n", "RDW52-HA_V1.56_20211214_MP_TIDM365", "RDW52-HA_V1.30"},
        {false, "version 2\n", "RDW52-HA_V1.56_20211214_MP_TIDM365", "RDW52-HA_V1.00"},
    };
    for (const auto& c : cases) {
        Protocol(c.keltix);
        // The codec file is written after initialisation, so the hardware text has to reflect what
        // the file holds when it is asked for: version 1 gives V1.30 and version 2 gives V1.00.
        root.write("sim/cx20707", c.codec);
        EXPECT_STREQ(GetSwVer(), c.sw);
        EXPECT_STREQ(GetHwVer(), c.hw) << c.codec;
    }
}

TEST(VersionText, OwnRecordAndBcdVersion) {
    for (const bool keltix : {true, false}) {
        Protocol(keltix);
        std::array<char, APP_VER_RECORD_LEN> record{};
        // The 13 bytes are the version as two BCD bytes, so 1.56 is 0x01 0x56, then the date as
        // three BCD bytes, five letters of the name, two zeros and a closing slash. RDW52-HA is
        // therefore cut to RDW52.
        ASSERT_EQ(QueryVer(record.data()), 1);
        const Bytes want = keltix ? Bytes{0x01, 0x56, 0x21, 0x12, 0x14, 'K', 'T', 'V', '5', '2', 0, 0, '/'}
                                  : Bytes{0x01, 0x56, 0x21, 0x12, 0x14, 'R', 'D', 'W', '5', '2', 0, 0, '/'};
        EXPECT_EQ(AsBytes(record.data(), record.size()), want);
        const std::uint8_t* bcd = GetAppVerBCD();
        EXPECT_EQ(Bytes(bcd, bcd + 2), (Bytes{0x01, 0x56}));
    }
    EXPECT_EQ(QueryVer(nullptr), 0);
    EXPECT_EQ(GetVORNAppVersion(), 65);
}

TEST(MainBoardVersion, RepliesOutsideOneTo25BytesAreRefusedAndShortOnesPadded) {
    Protocol(false);
    // The array holds 26 bytes so that the refused length of 26 still describes real memory.
    const char reply[26] = {0x01, 0x23, 0x21};
    EXPECT_EQ(QueryVerStub(reply, 0), 0);
    EXPECT_EQ(QueryVerStub(reply, 26), 0);
    EXPECT_EQ(QueryVerStub(nullptr, 3), 0);
    ASSERT_EQ(QueryVerStub(reply, 3), 1);
    std::array<char, MAIN_PCB_VER_LEN> out{};
    // The stub has to accept its reply first, because this call is answered from the stored copy.
    ASSERT_EQ(QueryMainPCBVer(out.data()), 1);  // stored: nothing asked
    // Bytes the short reply did not supply are expected as slashes up to the full record length.
    Bytes want(MAIN_PCB_VER_LEN, '/');
    want[0] = 0x01, want[1] = 0x23, want[2] = 0x21;
    EXPECT_EQ(AsBytes(out.data(), out.size()), want);
    EXPECT_EQ(QueryMainPCBVer(nullptr), 0);
}

class FullVersion : public testing::Test {
protected:
    void SetUp() override {
        UsePrivatePorts();
        // The listener is created here and not as a plain member because the private ports must be
        // chosen before it binds.
        uart_.emplace(UDP_PORT_UARTSND);
        Protocol(true);
    }
    // The intra commands that reached the UART send thread's port within the wait.
    int QueriesSent(std::chrono::milliseconds wait) {
        int count = 0;
        while (auto got = uart_->receive(wait)) {
            if (IsVersionQuery(*got)) ++count;
            // The first message gets the full wait, later ones only 50 ms each, so the count ends
            // once the port falls quiet.
            wait = 50ms;
        }
        return count;
    }
    // The size is checked before the command byte is read, so a message no longer than its head is
    // simply not a query.
    static bool IsVersionQuery(const Bytes& message) {
        // Keltix internal message: its data follows the 11-byte head.
        return message.size() > CALL_MSG_EX_HEAD && message[CALL_MSG_EX_HEAD] == 2;
    }
    TempRoot root_;
    std::optional<UdpListener> uart_;
};

TEST_F(FullVersion, BuiltOnlyFromAStoredReplyAndKeptOnceBuilt) {
    const std::string head = std::string("KTV52_V1.56_20211214_MP_TIDM365 Debug \nBuild at ") + BuildTime() +
                             " " + BuildDate() + "\n";

    // Unanswered: no board part is made of the '/' bytes, and the next call asks again.
    const std::string unanswered = GetAppVer();
    // Counting also drains the port, so the board thread below meets only the next query.
    EXPECT_EQ(QueriesSent(100ms), 1);
    // The board's line stays in the text as an empty one when there is no reply.
    EXPECT_EQ(unanswered, head + "\n" + KernelLine());
    EXPECT_EQ(unanswered.find("Board"), std::string::npos);

    // The main board answers the next query.
    std::thread board([this] {
        // The thread is started before GetAppVer because that call waits for the reply, which must
        // therefore come from elsewhere.
        if (auto got = uart_->receive(2s); got && IsVersionQuery(*got)) {
            // 0x01 0x23 becomes V1.23 and 0x21 0x05 0x17 becomes 20210517; the name MAIN does not
            // appear in the text.
            const char reply[] = {0x01, 0x23, 0x21, 0x05, 0x17, 'M', 'A', 'I', 'N', '/'};
            QueryVerStub(reply, sizeof reply);
        }
    });
    const std::string answered = GetAppVer();
    board.join();
    EXPECT_EQ(answered, head + "Board_V1.23_20210517\n" + KernelLine());

    // Kept for the run: asked no more.
    EXPECT_EQ(GetAppVer(), answered);
    EXPECT_EQ(QueriesSent(100ms), 0);
}

TEST_F(FullVersion, AReplyAfterTheWaitServesTheNextCall) {
    const std::string first = GetAppVer();
    // This empties the port after the unanswered call, so the final count of zero speaks for the
    // second call alone.
    ASSERT_EQ(QueriesSent(100ms), 1);
    // Five bytes are enough, version and date without a name: 0x02 0x00 reads as V2.00 and 0x22
    // 0x01 0x31 as 20220131.
    const char late[] = {0x02, 0x00, 0x22, 0x01, 0x31};
    ASSERT_EQ(QueryVerStub(late, sizeof late), 1);
    const std::string second = GetAppVer();
    EXPECT_NE(second.find("Board_V2.00_20220131\n"), std::string::npos) << second;
    EXPECT_EQ(QueriesSent(100ms), 0);
}

}  // namespace
