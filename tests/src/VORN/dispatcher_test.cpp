// The receive task's dispatcher, driven in-process on its own clock: the configuration
// download, the module's version and serial number, the channel statuses and the paging of
// the security panel's tables. What it queues is read off the send queue; what it tells the
// desktop off the printed messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "DictionaryCfg.h"
#include "home_model.h"
#include "sim_home_module.h"
#include "statusbar.h"
#include "temp_root.h"
#include "uart0.h"
#include "udp_listener.h"
#include "vorn_devattr_file.h"
#include "vorn_devicemodel.h"
#include "vorn_thread.h"
#include "vorn_values.h"

using namespace std::chrono_literals;

namespace {

using Bytes = SimHomeModule::Bytes;
using Package = SimHomeModule::Package;
using Module = SimHomeModule;

// Fixture for driving the dispatcher by hand. googletest builds a new object for each test, so the
// root, the ports and the clock start afresh, but the dispatcher and the home model belong to the
// process and have to be reset in SetUp. A test feeds frames with Feed, lets time pass with
// Advance and reads the commands with Queued.
class Dispatcher : public testing::Test {
protected:
    void SetUp() override {
        chdir(root_.path("/usr/app").c_str());
        ASSERT_EQ(InitUart0Socket(), 0);
        ResetVORNDispatcher();
        ResetHomeModel();
        ASSERT_EQ(DictionaryCfgInit(), 1);  // empty in this root
        SetSTInfoPresent(ST_ICON_BUSY, 0);  // no window contacts known yet
        // Tests start in the running state, where channel statuses are dispatched and a single
        // configuration package is applied at once. A test that needs another state sets it
        // itself.
        SetVORNCfgState(VORN_CFG_RUNNING);
    }
    void TearDown() override { CloseUart0Socket(); }

    // Dispatches the frames and returns the messages to the desktop.
    std::string Feed(const std::vector<Bytes>& frames) {
        // Messages are caught only while the frames are dispatched. What a paging tick prints in
        // Advance is not part of the returned text.
        testing::internal::CaptureStdout();
        for (const Bytes& f : frames) {
            // The dispatcher gets a full-size buffer padded with zeros, so the frame's own length
            // field has to tell where it ends. A frame fed here must not be longer than
            // VORN_RECV_PACKET_LEN.
            Bytes packet(VORN_RECV_PACKET_LEN, 0);
            std::copy(f.begin(), f.end(), packet.begin());
            // The clock stands still within one Feed, so a list of frames arrives at a single
            // instant.
            VORNDispatch(packet, now_);
        }
        std::istringstream lines(testing::internal::GetCapturedStdout());
        std::string messages;
        // Other output lines are dropped, and the newline that getline removes is put back so that
        // the text compares equal to a chain of Msg() strings.
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("[desktop]")) messages += line + "\n";
        return messages;
    }
    // Moves the clock on and lets the paging send what is due.
    void Advance(VornClock::duration by) {
        // One jump gives one tick, however long it is. Where several requests are due one after
        // another, a test has to advance in several steps.
        now_ += by;
        VORNPagingTick(now_);
    }
    // Empties the send queue: a second call returns only what was queued in between, and a call
    // whose result is ignored discards what earlier steps left there.
    static std::vector<Bytes> Queued() {
        std::vector<Bytes> out;
        std::uint8_t buf[VORN_CMD_PACKET_LEN];
        // Bytes 1 and 2 hold the big-endian count of the bytes after the three-byte head, which
        // cuts the padding off the fixed-size packet. For kInfoRequest that is 3 + 0x0007 = 10
        // bytes.
        while (ReceiveUart0QueuePacket(buf, 20) == static_cast<int>(VORN_CMD_PACKET_LEN))
            out.emplace_back(buf, buf + 3 + (buf[1] << 8 | buf[2]));
        return out;
    }

    TempRoot root_;
    // The comma expression is there for its side effect: the ports are switched while the fixture
    // is constructed, which is before SetUp opens the socket.
    const int ports_ = (UsePrivatePorts(), 0);
    // Starts at the real time but then moves only in Advance, so waits of many seconds cost the
    // tests nothing.
    VornClock::time_point now_ = VornClock::now();
};

// The default idField, 1144, is the value that raises no version notice (see
// FirstPackageTellsWhetherTheModulesVersionDiffers), so other tests need not expect message 4103.
Package NamedModule(std::uint8_t channel, std::uint16_t type, std::uint16_t idField = 1144) {
    Package p;
    p.channel = channel;
    p.type = type;
    p.idField = idField;
    p.name = "Hall";
    return p;
}

// A place without a device, and the units package (byte 17: 1 Celsius, else Fahrenheit).
Package Place(std::uint8_t channel) {
    Package p;
    p.channel = channel;
    p.type = 0xFFFF;
    return p;
}
Package Units(std::uint8_t temperature) {
    Package p;
    p.channel = 29;
    p.idField = 448;
    p.type = 26;
    p.at = {{17, temperature}};
    return p;
}

// Has to match the printed line character for character. lParam is signed, so a status value of
// 0x80000001 is expected as -2147483647. For statuses wParam is the channel times 65536 plus the
// datapoint: channel 3, datapoint 1 gives 196609.
std::string Msg(int msg, unsigned wParam, int lParam) {
    return "[desktop] msg=" + std::to_string(msg) + " wParam=" + std::to_string(wParam) +
           " lParam=" + std::to_string(lParam) + "\n";
}

// Expected when a download ends with the wrong package count, and once in the running state after
// system messages.
const Bytes kInfoRequest = {0x00, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41};
// Expected after a run frame whose count was right, both when the packages are accepted and when
// their check fails.
const Bytes kCmd30 = {0x00, 0x00, 0x01, 0x30};

// ---- download ----

TEST_F(Dispatcher, DownloadBuildsTheModelAndWritesItsFile) {
    const std::string out = Feed({Module::ClearFrame(), Module::ConfigFrame(NamedModule(0, 48).bytes()),
                                  Module::ConfigFrame(NamedModule(1, 49).bytes()),
                                  Module::ConfigFrame(NamedModule(4, 56).bytes())});
    // Message 9063 reports the download's progress in wParam: 1 when it begins, 2 when a
    // configuration has been applied, 3 when a complete one failed its check.
    EXPECT_EQ(out, Msg(9063, 1, 0));
    EXPECT_EQ(GetVORNCfgState(), VORN_CFG_DOWNLOAD);
    EXPECT_EQ(GetVORNDeviceType(0), 0xFFFF);                  // nothing is applied before the end
    EXPECT_EQ(Feed({Module::ChannelStatus(0, 1, {1})}), "");  // no statuses during a download
    // The run frame carries the number of packages sent, not the highest channel: channels 0, 1
    // and 4 make three.
    EXPECT_EQ(Feed({Module::RunFrame(3)}), Msg(9063, 2, 0));
    EXPECT_EQ(GetVORNCfgState(), VORN_CFG_RUNNING);
    EXPECT_EQ(GetVORNDeviceType(4), 56);
    EXPECT_EQ(Queued(), std::vector<Bytes>{kCmd30});
    EXPECT_EQ(root_.read("/usr/app/VORNDevAttr.cfg").size(), VORN_DEVATTR_FILE);
}

TEST_F(Dispatcher, WrongCountOrFailedCheckKeepsTheModelAndItsFile) {
    Feed({Module::ClearFrame(), Module::ConfigFrame(NamedModule(0, 48).bytes()), Module::RunFrame(1)});
    const std::string file = root_.read("/usr/app/VORNDevAttr.cfg");
    // Discards the command that the successful first download queued, so that the next comparison
    // sees only the answer to the abandoned one.
    Queued();

    // Four announced after three: abandoned, the module is asked again.
    std::string out = Feed({Module::ClearFrame(), Module::ConfigFrame(NamedModule(0, 49).bytes()),
                            Module::ConfigFrame(NamedModule(1, 49).bytes()),
                            Module::ConfigFrame(NamedModule(2, 49).bytes()), Module::RunFrame(4)});
    // A wrong count is reported neither as applied (2) nor as refused (3). The state still returns
    // to running and channel 0 keeps type 48, although the abandoned packages said 49.
    EXPECT_EQ(out, Msg(9063, 1, 0));
    EXPECT_EQ(Queued(), std::vector<Bytes>{kInfoRequest});
    EXPECT_EQ(GetVORNCfgState(), VORN_CFG_RUNNING);
    EXPECT_EQ(GetVORNDeviceType(0), 48);

    // A package of an unknown device type fails the check: what the station shows stays, the
    // bar's offers and the units of the refused package 29 included.
    for (const int icon : {ST_ICON_DOORBELL, ST_ICON_BUSY, ST_ICON_LIGHT}) SetSTInfoPresent(icon, 1);
    // The units package below asks for the opposite of the current setting, so an unchanged value
    // proves that the refused package was not applied, and a changed one later that the accepted
    // one was.
    const int fahrenheit = IsVORNTempFahrenheit();
    // Only channel 0's type, 47, is at fault here. Channel 0, the places 1 to 28 and the units
    // package 29 make 30 packages, which matches the run frame, so the download gets past the
    // count and reaches the check.
    std::vector<Bytes> refused = {Module::ClearFrame(), Module::ConfigFrame(NamedModule(0, 47).bytes())};
    for (std::uint8_t n = 1; n < 29; ++n) refused.push_back(Module::ConfigFrame(Place(n).bytes()));
    refused.push_back(Module::ConfigFrame(Units(fahrenheit != 0 ? 1 : 2).bytes()));
    refused.push_back(Module::RunFrame(30));
    out = Feed(refused);
    EXPECT_EQ(out, Msg(9063, 1, 0) + Msg(9063, 3, 0));
    EXPECT_EQ(GetVORNDeviceType(0), 48);
    EXPECT_EQ(root_.read("/usr/app/VORNDevAttr.cfg"), file);
    // The module is not asked again after a failed check. That happens only for a wrong count, as
    // above.
    EXPECT_EQ(Queued(), std::vector<Bytes>{kCmd30});
    for (const int icon : {ST_ICON_DOORBELL, ST_ICON_BUSY, ST_ICON_LIGHT})
        EXPECT_EQ(GetSTInfoPresent(icon), 1) << "icon " << icon;
    EXPECT_EQ(IsVORNTempFahrenheit(), fahrenheit);

    // An accepted one takes its units and makes the bar wait for the new data.
    refused[1] = Module::ConfigFrame(NamedModule(0, 48).bytes());
    // Element 0 is the clear frame, so element 1 is channel 0's package. With that one type
    // corrected, the same list is accepted.
    Feed(refused);
    for (const int icon : {ST_ICON_DOORBELL, ST_ICON_BUSY, ST_ICON_LIGHT})
        EXPECT_EQ(GetSTInfoPresent(icon), 0) << "icon " << icon;
    EXPECT_NE(IsVORNTempFahrenheit(), fahrenheit);
}

TEST_F(Dispatcher, RepeatedPackageIsNotCountedAndAChannelUpdateRebuildsAtOnce) {
    const Bytes light = Module::ConfigFrame(NamedModule(0, 48).bytes());
    // The package sent twice counts once, so a run frame announcing two does not match and the
    // download is abandoned.
    EXPECT_EQ(Feed({Module::ClearFrame(), light, light, Module::RunFrame(2)}), Msg(9063, 1, 0));
    EXPECT_EQ(Queued(), std::vector<Bytes>{kInfoRequest});
    EXPECT_EQ(GetVORNDeviceType(0), 0xFFFF);

    // While running, one package updates its channel and keeps the others.
    Feed({Module::ClearFrame(), light, Module::RunFrame(1)});
    // Outside a download a package needs neither a clear frame nor a run frame around it, and its
    // message is the one for an applied configuration.
    EXPECT_EQ(Feed({Module::ConfigFrame(NamedModule(1, 49).bytes())}), Msg(9063, 2, 0));
    EXPECT_EQ(GetVORNDeviceType(0), 48);
    EXPECT_EQ(GetVORNDeviceType(1), 49);
}

TEST_F(Dispatcher, FirstPackageTellsWhetherTheModulesVersionDiffers) {
    struct Case {
        std::uint16_t version;
        std::string notice;
    };
    // The first package's idField is compared with 1144: a higher one gives notice 1, a lower one
    // notice 2, and an equal one none.
    const Case cases[] = {{1145, Msg(4103, 1, 0)}, {1143, Msg(4103, 2, 0)}, {1144, ""}};
    for (const Case& c : cases) {
        // The second package carries 1150, which would raise a notice of its own if it were
        // compared too. No run frame follows, so each round's clear frame starts over on an
        // unfinished download.
        const std::string out =
            Feed({Module::ClearFrame(), Module::ConfigFrame(NamedModule(0, 48, c.version).bytes()),
                  Module::ConfigFrame(NamedModule(1, 48, 1150).bytes())});
        EXPECT_EQ(out, Msg(9063, 1, 0) + c.notice) << c.version;
    }
    // A system-information reply before the first package settles the version for this download.
    const std::string out = Feed({Module::ClearFrame(), Module::SystemInfoReply(1, 2, 3, 1, 1),
                                  Module::ConfigFrame(NamedModule(0, 48, 1150).bytes())});
    // The same 1150, now in the first package, gives no notice because the reply came before it.
    EXPECT_EQ(out, Msg(9063, 1, 0));
}

TEST_F(Dispatcher, SystemInformationGivesTheInterfaceTexts) {
    Feed({Module::SystemInfoReply(1, 2, 3, 0x0001, 0x00000001)});
    // Pins the simulator's own frame, so that the texts below are tested against known bytes. The
    // length 0x000D covers the 13 bytes after the head, and two more close the frame. Version
    // 1.2.3 travels as 0x90 0x03.
    EXPECT_EQ(Module::SystemInfoReply(1, 2, 3, 1, 1),
              (Bytes{0xC0, 0x00, 0x0D, 0x10, 0x00, 0x00, 0x00, 0x00, 0x90, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
                     0x01, 0x18, 0x2E}));
    EXPECT_STREQ(GetVORNInterfaceVersion(), "havelux: 1.2.3");
    EXPECT_STREQ(GetVORNInterfaceSN(), "S/N: 000100000001 (KUR)");
    EXPECT_STREQ(GetVORNInterfaceVersionHex(), "010203");
    EXPECT_STREQ(GetVORNInterfaceSNCode(), "000100000001KUR");
    Feed({Module::SystemInfoReply(0, 0, 0x1FF, 0x1234, 0x56789ABC)});
    EXPECT_STREQ(GetVORNInterfaceSNCode(), "123456789ABCQWN");
    EXPECT_STREQ(GetVORNInterfaceVersionHex(), "00001FF");  // a patch above 255 takes three digits

    // Two replies that must leave the texts empty: one whose lower serial-number part is 0
    // although the upper is not, and one that breaks off inside the version.
    for (const Bytes& empty :
         {Module::SystemInfoReply(1, 2, 3, 0x1234, 0), Module::SystemFrame({0x10, 0, 0, 0, 0, 0x90})}) {
        // A good reply goes first, so the empty strings show that the texts were cleared and not
        // merely never set.
        Feed({Module::SystemInfoReply(1, 2, 3, 1, 1), empty});
        EXPECT_STREQ(GetVORNInterfaceVersion(), "");
        EXPECT_STREQ(GetVORNInterfaceSNCode(), "");
    }
}

TEST_F(Dispatcher, SystemMessagesAskForInformationOnlyOnceRunning) {
    SetVORNCfgState(VORN_CFG_STARTING);
    // Before the module is running, the system messages produce neither a desktop message nor a
    // request.
    EXPECT_EQ(Feed({Module::SystemFrame({0x30}), Module::SystemFrame({0x00})}), "");
    EXPECT_EQ(Queued(), std::vector<Bytes>{});
    SetVORNCfgState(VORN_CFG_RUNNING);
    const std::string out =
        Feed({Module::SystemFrame({0x30}), Module::SystemFrame({0x40}), Module::SystemFrame({0x41})});
    EXPECT_EQ(out, Msg(9064, 0, 0) + Msg(9064, 1, 0));
    // Three system frames lead to a single information request.
    EXPECT_EQ(Queued(), std::vector<Bytes>{kInfoRequest});
}

// ---- statuses ----

TEST_F(Dispatcher, StatusesBecomeStationDatapoints) {
    struct Case {
        Bytes frame;
        std::string message;  // "" when the frame is dropped
        std::vector<Bytes> queued;
    };
    // Multi-byte values are big-endian: 0x0C, 0x33 becomes 0x0C33. Status 10 with value 1 on
    // channel 5 also queues a command that names channel 5 and status 0x0B, the status the
    // following rows send. The same status code can mean another datapoint elsewhere: status 2 is
    // datapoint 1 on channel 3, 16 on channel 29 and 26 on channel 40.
    const Case cases[] = {
        {Module::ChannelStatus(3, 2, {200}), Msg(9065, 0x00030001, 200), {}},
        {Module::ChannelStatus(3, 6, {0x0C, 0x33}), Msg(9065, 0x00030005, 0x0C33), {}},
        {{0xF1, 0x00, 0x04, 0x18, 0x05, 0x0A, 0x01, 0x8C, 0xF3},
         Msg(9065, 0x0005000A, 0x00100000),
         {{0x01, 0x00, 0x03, 0x01, 0x05, 0x0B}}},
        {Module::ChannelStatus(5, 10, {0}), Msg(9065, 0x0005000A, 0), {}},
        {Module::ChannelStatus(5, 11, {0x21}), Msg(9065, 0x0005000A, 0x00120001), {}},
        {Module::ChannelStatus(5, 11, {0x10}), Msg(9065, 0x0005000A, 0x00140001), {}},
        {Module::ChannelStatus(5, 11, {0x04}), Msg(9065, 0x0005000A, 0x00110000), {}},
        {Module::ChannelStatus(5, 11, {0x02}), "", {}},
        {Module::ChannelStatus(29, 2, {0x0E, 0x1E, 0x00}), Msg(9065, 29 << 16 | 16, 0x0E1E00), {}},
        {Module::ChannelStatus(3, 13, {0x80, 0, 0, 1}),
         Msg(9065, 0x0003000F, static_cast<int>(0x80000001)),
         {}},
        {Module::ChannelStatus(40, 2, {50}), Msg(9065, 40 << 16 | 26, 50), {}},
        {Module::ChannelStatus(40, 3, {50}), "", {}},
        {Module::ChannelStatus(94, 1, {1}), "", {}},
        {Module::ChannelStatus(3, 28, {1}), "", {}},
        // Too short for their datapoint: dropped.
        {Module::ChannelStatus(3, 2, {}), "", {}},
        {Module::ChannelStatus(3, 6, {0x0C}), "", {}},
        {Module::ChannelStatus(29, 2, {0x0E, 0x1E}), "", {}},
        {Module::ChannelStatus(3, 13, {0, 0, 1}), "", {}},
        {Module::ChannelStatus(5, 10, {}), "", {}},
        {Module::ChannelStatus(29, 24, Bytes(9, 1)), "", {}},
        {Module::ChannelStatus(29, 25, Bytes(8, 1)), "", {}},
        {Module::ChannelStatus(29, 26, Bytes(21, 1)), "", {}},
        {Module::StatusFrame({0x00, 0x03}), "", {}},
    };
    // Each frame is fed alone and the queue emptied after it, so a stray command is blamed on the
    // row that caused it.
    for (const Case& c : cases) {
        EXPECT_EQ(Feed({c.frame}), c.message) << testing::PrintToString(c.frame);
        EXPECT_EQ(Queued(), c.queued) << testing::PrintToString(c.frame);
    }
    // The value survives the later status 2 frame without data, so a dropped frame does not
    // overwrite what is stored.
    EXPECT_EQ(GetVORNStatusValue(3, 1), 200.0f);
    // Datapoint 5 reads 0 although its message carried 0x0C33: that value is passed on but not
    // found here.
    EXPECT_EQ(GetVORNStatusValue(3, 5), 0.0f);
    EXPECT_EQ(DictionaryCfgGetCount(), 0);  // no short security status stored anything
}

TEST_F(Dispatcher, TextStatusesGoThroughARingOfBuffers) {
    testing::internal::CaptureStdout();
    // Statuses 30 and 37 take turns, so the reuse below shows that both draw on the same ring. The
    // second text is 100 bytes long, the others 10.
    for (int i = 0; i < 33; ++i) {
        const Bytes f = Module::ChannelStatus(8, i % 2 == 0 ? 30 : 37, Bytes(i == 1 ? 100 : 10, 'a'));
        Bytes packet(VORN_RECV_PACKET_LEN, 0);
        std::copy(f.begin(), f.end(), packet.begin());
        VORNDispatch(packet, now_);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lParams;  // the buffers' addresses, as far as the line shows them
    // Takes the text between "lParam=", which is seven characters long, and the end of the line.
    for (std::size_t at = out.find("lParam="); at != std::string::npos; at = out.find("lParam=", at + 1))
        lParams.push_back(out.substr(at + 7, out.find('\n', at) - at - 7));
    ASSERT_EQ(lParams.size(), 33u);
    // The ring has 32 places, and text number 32, counted from 0, lands on place 0 again. A
    // pointer sent to the desktop therefore keeps its text only until the 32nd text after it
    // arrives.
    EXPECT_EQ(lParams[32], lParams[0]);  // the 33rd text reuses the first buffer
    EXPECT_NE(lParams[1], lParams[0]);
    EXPECT_NE(out.find("msg=9065 wParam=" + std::to_string(8 << 16 | 34)), std::string::npos);
}

TEST_F(Dispatcher, SecurityStatusesFillTheDictionary) {
    // Four bytes of value, two of the first lookup number (7) and four of the second (0x01020304),
    // all big-endian. These ten bytes are the least accepted: the status table above drops nine.
    const Bytes value = {0x11, 0x22, 0x33, 0x44, 0x00, 0x07, 0x01, 0x02, 0x03, 0x04};
    // The key status has the two lookup numbers first and then 16 key bytes, 22 in all. The status
    // table above shows 21 being dropped.
    Bytes key = {0x00, 0x07, 0x01, 0x02, 0x03, 0x04};
    for (int i = 0; i < 16; ++i) key.push_back(static_cast<std::uint8_t>(i));
    const std::string out =
        Feed({Module::ChannelStatus(29, 24, value), Module::ChannelStatus(29, 26, key),
              Module::ChannelStatus(29, 25, {0x00, 0x05, 0x00, 0x00, 0x07, 0x01, 0x02, 0x03, 0x04})});
    EXPECT_NE(out.find("msg=9065 wParam=" + std::to_string(29 << 16 | 50) + " lParam="), std::string::npos)
        << out;
    EXPECT_NE(out.find("wParam=" + std::to_string(29 << 16 | 52)), std::string::npos) << out;
    EXPECT_EQ(out.find("lParam=0\n"), std::string::npos) << out;  // every one points to its entry
    std::uint32_t v = 0;
    ASSERT_EQ(DictionaryCfgGetValue(7, 0x01020304, &v), 1);
    EXPECT_EQ(v, 0x11223344u);
    // Starts zeroed, so finding 15 in the last byte shows that the key was copied to its end.
    std::uint8_t cipher[16] = {};
    ASSERT_EQ(DictionaryCfgGetKey(7, 0x01020304, cipher), 1);
    EXPECT_EQ(cipher[15], 15);
}

TEST_F(Dispatcher, ApplianceTextIsKeptForTileChannelsOnly) {
    const std::string longName(60, 'n');
    const std::string out = Feed({Module::ChannelStatus(2, 41, Bytes(longName.begin(), longName.end())),
                                  Module::ChannelStatus(16, 41, {'x'})});
    // Both channels receive status 41, but only channel 2's becomes a message, with datapoint 54.
    EXPECT_NE(out.find("wParam=" + std::to_string(2 << 16 | 54)), std::string::npos) << out;
    EXPECT_EQ(out.find("wParam=" + std::to_string(16 << 16 | 54)), std::string::npos) << out;
}

// ---- paging ----

Bytes Page(int entry, int type) {
    // The requested entry is byte 9 and the type byte 10. The length 0x0008 counts what follows
    // the three-byte head, 11 bytes in total.
    return {0x02,
            0x00,
            0x08,
            0xF8,
            0x00,
            0x00,
            0x01,
            0x06,
            0x00,
            static_cast<std::uint8_t>(entry),
            static_cast<std::uint8_t>(type)};
}

// The six requests sent around a paging, one for each type except 5. Head 0xF8 with kind 0x83
// opens it, and 0xF7 with 0x01 closes it.
std::vector<Bytes> InfoRequests(std::uint8_t head, std::uint8_t kind) {
    std::vector<Bytes> out;
    for (const std::uint8_t t : {1, 2, 3, 4, 6, 7})
        out.push_back({0x02, 0x00, 0x08, head, 0x00, 0x00, 0x01, 0x06, kind, 0x00, t});
    return out;
}

// Adds the two steps the paging tests share: Start brings a paging to its first page request, and
// Answer plays the panel's part for one reply.
class Paging : public Dispatcher {
protected:
    // Starts a paging and lets its opening requests and first page request go out.
    void Start() {
        RequestVORNAlarmInfo(0);
        // The first opening request goes out at once. The six steps of 100 ms then bring the other
        // five and the page request, seven in all. They have to be separate ticks, since requests
        // go out one by one.
        Advance(0ms);
        for (int i = 0; i < 6; ++i) Advance(100ms);
        std::vector<Bytes> want = InfoRequests(0xF8, 0x83);
        want.push_back(Page(1, 1));
        ASSERT_EQ(Queued(), want);
    }
    // The panel's answer, then the time until the next request is out.
    std::vector<Bytes> Answer(const Bytes& frame, VornClock::duration wait = 200ms) {
        // The default wait of 200 ms is the pause between an answer and the next page request. The
        // next test checks that boundary with 199 ms and 1 ms more.
        Feed({frame});
        Advance(wait);
        return Queued();
    }
};

TEST_F(Paging, RequestsGoOutOneByOneWithTheirPauses) {
    RequestVORNAlarmInfo(0);
    Advance(0ms);
    EXPECT_EQ(Queued().size(), 1u);  // returns at once; the rest waits for its turn
    // Two halves of the 100 ms pause: nothing after the first, the second request after the other.
    Advance(50ms);
    EXPECT_EQ(Queued().size(), 0u);
    Advance(50ms);
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(Paging, EachTypeIsPagedToItsLastEntryAndFiveIsSkipped) {
    Start();
    // The first argument tells whether more entries of the type follow: with 1 the next request is
    // for entry 2 of the same type, with 0 for entry 1 of the next type. The 128 used for type 3
    // below moves on like 0.
    EXPECT_EQ(Answer(Module::SecurityInfo(1, 1, 1, 3, '2', "Upper"), 199ms), std::vector<Bytes>{});
    Advance(1ms);
    EXPECT_EQ(Queued(), std::vector<Bytes>{Page(2, 1)});
    // The done-when frame: entry 2 of 1... here as entry 1 of a fresh paging of type 1, last.
    EXPECT_EQ(Module::SecurityInfo(0, 1, 1, 5, '5', "Ground", 0),
              (Bytes{0xC2, 0x00, 0x11, 0xF9, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01,
                     0x05, 0x00, 0x35, 0x47, 0x72, 0x6F, 0x75, 0x6E, 0x64, 0xBD, 0x0A}));
    EXPECT_EQ(Answer(Module::SecurityInfo(0, 2, 1, 5, '5', "Ground")), std::vector<Bytes>{Page(1, 2)});
    int key = 0;
    // Both entries of type 1 are counted, but the first window entry is the second one received:
    // Ground, marked '5' and numbered 5, not Upper, marked '2'.
    ASSERT_EQ(GetVORNWindowEntry(0, 0, &key, nullptr, nullptr), 1);
    EXPECT_EQ(key, 0x0501);
    EXPECT_EQ(GetVORNInfoCount1(), 2);
    EXPECT_EQ(GetSTInfoPresent(ST_ICON_BUSY), 0);
    EXPECT_EQ(Answer(Module::SecurityInfo(0, 1, 2, 1, '5', "Kitchen")), std::vector<Bytes>{Page(1, 3)});
    EXPECT_EQ(GetSTInfoPresent(ST_ICON_BUSY), 1);  // the bar may offer the window contacts
    EXPECT_EQ(Answer(Module::SecurityInfo(128, 1, 3, 1, '1', "Zone")), std::vector<Bytes>{Page(1, 4)});
    EXPECT_EQ(Answer(Module::SecurityInfo(0, 1, 4, 1, 0, "Second")), std::vector<Bytes>{Page(1, 6)});
    EXPECT_EQ(Answer(Module::SecurityInfo(0, 1, 6, 1, 0, "Media")), std::vector<Bytes>{Page(1, 7)});
    Feed({Module::SecurityInfo(0, 1, 7, 1, 0, "Fav")});
    // The closing requests have pauses between them too, so the clock is stepped and not moved in
    // one jump.
    for (int i = 0; i < 7; ++i) Advance(100ms);
    EXPECT_EQ(Queued(), InfoRequests(0xF7, 0x01));
    char name[VORN_INFO_TEXT];
    int number = 0;
    ASSERT_EQ(GetVORNInfoList7Entry(0, &number, name), 1);
    EXPECT_STREQ(name, "Fav");
}

TEST_F(Paging, ShortAnswersAndTheLastEntryNumberStopWhereTheyShould) {
    Start();
    Advance(1s);
    // A short frame (no entry of the asked type) moves on without skipping five.
    const Bytes none = Module::SecurityFrame({0xF9, 0, 0, 0, 0, 0x80});
    EXPECT_EQ(Answer(none), std::vector<Bytes>{Page(1, 2)});
    EXPECT_EQ(Answer(Module::SecurityInfo(0, 1, 2, 1, '5', "A")), std::vector<Bytes>{Page(1, 3)});
    EXPECT_EQ(Answer(none), std::vector<Bytes>{Page(1, 4)});
    // After a short answer to type 4 comes type 5, whereas in the test above the last entry of
    // type 4 leads straight to type 6.
    EXPECT_EQ(Answer(none), std::vector<Bytes>{Page(1, 5)});
    // Entry 64 with "more" asks for nothing further.
    EXPECT_EQ(Answer(Module::SecurityInfo(1, 64, 5, 1, 0, "x")), std::vector<Bytes>{});
    // Frames too short for what they carry change nothing.
    EXPECT_EQ(Answer(Module::SecurityFrame({0xF9, 0, 0, 0, 0})), std::vector<Bytes>{});
    // Neither frame counts as an answer. The 0xF9 one before this has five bytes, one fewer than
    // the short frame that does move the paging on.
    EXPECT_EQ(Answer(Module::SecurityFrame({0xF7, 0, 0, 0, 0, 0, 2})), std::vector<Bytes>{});
}

TEST_F(Paging, TheLastTypesAnswerEndsThePagingWithTheClosingRequests) {
    const Bytes none = Module::SecurityFrame({0xF9, 0, 0, 0, 0, 0x80});
    // An entry of a type that was not asked for, marked as the last of its type. It must not be
    // taken for the end of type 7.
    const Bytes typeEight = Module::SecurityInfo(0, 1, 8, 1, 0, "Eight");
    struct Case {
        const char* name;
        std::vector<Bytes> answers;  // to the request for type 7
        bool closed;
    };
    const Case cases[] = {
        {"no type-7 entries", {none}, true},
        {"its last entry", {Module::SecurityInfo(0, 1, 7, 1, 0, "Fav")}, true},
        {"an entry of type 8", {typeEight}, false},
        {"an entry of type 8, then no type-7 entries", {typeEight, none}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third case leaves its paging open, so the fourth also checks that a new request
        // starts over in the middle of an unfinished paging.
        Start();
        // Six short answers lead from the request for type 1 to the one for type 7, where the
        // cases differ.
        for (int type = 2; type <= 7; ++type) ASSERT_EQ(Answer(none), std::vector<Bytes>{Page(1, type)});
        Feed(c.answers);
        for (int i = 0; i < 7; ++i) Advance(100ms);
        EXPECT_EQ(Queued(), c.closed ? InfoRequests(0xF7, 0x01) : std::vector<Bytes>{});
        // Ended, a notice pages its own table and no other after it.
        if (!c.closed) continue;
        EXPECT_EQ(Answer(Module::SecurityNotice(3), 0ms), std::vector<Bytes>{Page(1, 3)});
        EXPECT_EQ(Answer(Module::SecurityInfo(0, 1, 3, 4, '4', "Zone")), std::vector<Bytes>{});
        // Longer than the 10 s after which an unanswered request is repeated, so nothing is still
        // waiting for a reply.
        Advance(30s);
        EXPECT_EQ(Queued(), std::vector<Bytes>{});
    }
}

TEST_F(Paging, LostReplyIsAskedOnceMoreThenItsTypeIsGivenUp) {
    Start();
    // The wait runs from the page request that Start's last tick sent: after 9.9 s nothing
    // happens, and at 10 s the request is due again. The extra tick without any time passing gives
    // the repeated request its turn to go out.
    Advance(9900ms);
    EXPECT_EQ(Queued(), std::vector<Bytes>{});
    Advance(100ms);
    Advance(0ms);
    EXPECT_EQ(Queued(), std::vector<Bytes>{Page(1, 1)});
    Advance(10s);
    Advance(0ms);
    // After a second 10 s without a reply the paging goes on with the next type and does not ask a
    // third time.
    EXPECT_EQ(Queued(), std::vector<Bytes>{Page(1, 2)});
    // Type 7 given up twice over: the closing requests.
    EXPECT_EQ(Answer(Module::SecurityInfo(0, 1, 6, 1, 0, "Media")), std::vector<Bytes>{Page(1, 7)});
    // The first 10 s bring the repeated request for type 7, the second end the type. With the six
    // closing requests that makes the seven checked below.
    Advance(10s);
    Advance(0ms);
    Advance(10s);
    Advance(0ms);
    for (int i = 0; i < 6; ++i) Advance(100ms);
    const auto sent = Queued();
    // Has to stop the test on a wrong count, because the next lines use the first element and the
    // range after it.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0], Page(1, 7));
    EXPECT_EQ(std::vector<Bytes>(sent.begin() + 1, sent.end()), InfoRequests(0xF7, 0x01));
}

TEST_F(Paging, NoticePagesOneTableAgain) {
    // Entries are stored even though no paging was started here.
    Feed({Module::SecurityInfo(0, 1, 3, 4, '4', "Zone"), Module::SecurityInfo(0, 1, 4, 4, 0, "Two")});
    int type = 0;
    EXPECT_EQ(GetVORNZoneInfo(4, &type, nullptr, nullptr), 1);
    // A notice empties its own table and asks for it without the usual pause, so zone 4 is unknown
    // until the panel has answered.
    EXPECT_EQ(Answer(Module::SecurityNotice(3), 0ms), std::vector<Bytes>{Page(1, 3)});
    EXPECT_EQ(GetVORNZoneInfo(4, &type, nullptr, nullptr), 0);
    // The type's last entry ends it: no other type follows.
    EXPECT_EQ(Answer(Module::SecurityInfo(0, 1, 3, 4, '4', "Zone")), std::vector<Bytes>{});
    // A notice for type 8 asks for nothing.
    EXPECT_EQ(Answer(Module::SecurityNotice(8), 0ms), std::vector<Bytes>{});
}

}  // namespace
