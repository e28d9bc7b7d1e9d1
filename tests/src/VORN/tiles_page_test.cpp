// The page of tiles built from the device model and where each channel status goes: the tile
// factory's cells, ids and counts, the records' callbacks as the commands they queue, the scene
// broadcast, the routing table, the clock and the door-entry functions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "DictionaryCfg.h"
#include "bus_msg.h"
#include "main.h"
#include "osa_Time.h"
#include "sim_home_module.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "tile_kit.h"
#include "uart0.h"
#include "udp_listener.h"
#include "vorn_desktop.h"
#include "vorn_devicemodel.h"
#include "zel_arm_basic.h"
#include "zel_blind_basic.h"
#include "zel_dimmer_basic.h"
#include "zel_fan_basic.h"
#include "zel_force_basic.h"
#include "zel_hue_basic.h"
#include "zel_rtc_basic.h"
#include "zel_sonos_basic.h"
#include "zel_vrx_basic.h"
#include "zel_whitegoods_basic.h"

using namespace controlstest;
using namespace std::chrono_literals;

namespace {

using Channel = SimHomeModule::Channel;
using PageBytes = SimHomeModule::Bytes;

// Builds a page of tiles from a simulated download and checks both directions between tiles and
// module. Build turns channel descriptions into configuration packages, the device model and then
// the tiles. Touches leave as command packets on a socket queue, which Queued empties; statuses
// enter through UpdateVORN_ControlStatus, are taken by the page during Settle, and are read back
// from the tile's record. The model, the queue, the system protocol and the registered control
// classes are global, so SetUp and TearDown frame each test. A test that looks at commands first
// calls Queued once to drop those already waiting.
class TilePage : public TileTest {
protected:
    // The base class comes first, as the page and the root directory are its. The private ports
    // are chosen before the queue's socket is opened, and the control classes have to be
    // registered before Build can make a tile of them.
    void SetUp() override {
        TileTest::SetUp();
        chdir(Root().path("/usr/app").c_str());
        UsePrivatePorts();
        ASSERT_EQ(InitUart0Socket(), 0);
        RegisterVORNTileControls();
    }
    // The tiles go before the classes they were made from, and the base class, whose page they sit
    // on, comes last. Protocol 0 is put back because the door-entry test switches it to 1.
    void TearDown() override {
        DestroyAllControls(page);
        UnregisterVORNTileControls();
        CloseUart0Socket();
        SetSystemProtocol(0);
        TileTest::TearDown();
    }
    // The model of a download of these channels, and the page built from it.
    int Build(const std::vector<Channel>& channels) {
        // The packages are numbered from 0 on each call, so those of an earlier Build have to be
        // gone first.
        ClearDisplayCfgRawData();
        int n = 0;
        for (const Channel& c : channels) {
            const PageBytes b = SimHomeModule::ChannelPackage(c).bytes();
            EXPECT_EQ(StoreVORNCfgPackage(n++, b.data(), static_cast<int>(b.size())), 1) << int{c.channel};
        }
        // The model is rebuilt from the raw packages, so they are checked for completeness before
        // it is.
        EXPECT_EQ(CheckDisplayCfgRawData(), 1);
        RebuildVORNDeviceModel(1);
        // A test may build twice; the tiles of the former model are removed before the new ones
        // take the same cells and ids.
        DestroyAllControls(page);
        const int made = CreateVORN_AllControls(page);
        Settle();
        return made;
    }
    // The write commands queued so far: channel, function code, data.
    static std::vector<PageBytes> Queued() {
        // Reads until no whole packet arrives within 50 ms, so the queue is empty afterwards.
        // Bytes 1 and 2 hold the payload length, high byte first, and the payload starts at byte
        // 3. Only payloads starting with 0x10 are kept, without that byte: length 4 with 10 00 81
        // 01 gives {0, 0x81, 1}. Packets of another kind are taken off the queue and dropped.
        std::vector<PageBytes> out;
        std::uint8_t buf[VORN_CMD_PACKET_LEN];
        while (ReceiveUart0QueuePacket(buf, 50) == static_cast<int>(VORN_CMD_PACKET_LEN)) {
            const int n = buf[1] << 8 | buf[2];
            if (n >= 3 && buf[3] == 0x10) out.emplace_back(buf + 4, buf + 3 + n);
        }
        return out;
    }
    static RECT Where(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
    static ZEL_LIGHT* LightOf(int channel) { return ZEL_Record<ZEL_LIGHT>(GetVORN_Control(channel)); }
    static ZEL_SCENE* SceneOf(int channel) { return ZEL_Record<ZEL_SCENE>(GetVORN_Control(channel)); }
    // The update only queues a message for the page; without Settle the record would still hold
    // the old value.
    void Status(int channel, int datapoint, LPARAM value) {
        UpdateVORN_ControlStatus(channel, datapoint, value);
        Settle();
    }
    // A status of a channel's station datapoint, and what the tile then holds.
    struct StatusCase {
        int channel, datapoint;
        LPARAM value;
        std::function<int()> read;
        int want;
    };
    // The cases run in order on the same tiles, so a case may rest on what an earlier one left.
    // The value is read only after its status has settled.
    void ExpectStatuses(std::span<const StatusCase> cases) {
        for (const StatusCase& c : cases) {
            Status(c.channel, c.datapoint, c.value);
            EXPECT_EQ(c.read(), c.want) << c.channel << " dp " << c.datapoint;
        }
    }
    // The order the call thread was handed, -1 when none came.
    static int CallOrder(const UdpListener& call, std::vector<std::uint8_t>* data = nullptr) {
        // The wait also bounds the cases where no order is expected: they take the full 300 ms.
        // The bytes are copied into a structure, as the datagram's buffer need not be aligned for
        // one, and only the first len bytes of the data field are handed on.
        const auto d = call.receive(300ms);
        if (!d || d->size() < sizeof(CALL_MSG_S)) return -1;
        CALL_MSG_S m{};
        std::memcpy(&m, d->data(), sizeof m);
        if (data != nullptr) data->assign(m.data.begin(), m.data.begin() + m.len);
        return m.order;
    }
};

Channel Named(std::uint8_t channel, std::uint16_t type, std::string name = "Tile", std::uint16_t sub = 0) {
    return {.channel = channel, .type = type, .subType = sub, .name = std::move(name)};
}

}  // namespace

// Types 30 and 75 have no tile and channel 16 is out of range, which leaves channels 0, 3, 5 and
// 15. Four tiles make a row, with steps of 199 across and 98 down from 6, 34: channel 5 is column
// 1, row 1, so its corner is 6 + 199 = 205 and 34 + 98 = 132. The id is 10800 plus the channel.
TEST_F(TilePage, TilesSitInTheirCellsWithTheirIdsAndTypesWithoutATileMakeNone) {
    EXPECT_EQ(Build({Named(0, 48), Named(1, 30), Named(2, 75), Named(3, 55), Named(5, 48, "Five"),
                     Named(15, 52), Named(16, 26)}),
              4);
    EXPECT_EQ(GetVORN_ControlCount(), 4);
    EXPECT_EQ(GetVORN_Control(1), 0u);
    EXPECT_EQ(GetVORN_Control(2), 0u);
    EXPECT_EQ(GetVORN_Control(16), 0u) << "only channels 0..15 make tiles";
    const HWND five = GetVORN_Control(5);
    EXPECT_EQ(GetDlgCtrlID(five), 10805);
    const RECT r = Where(five);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({205, 132, 396, 222}));
    const RECT last = Where(GetVORN_Control(15));
    EXPECT_EQ(std::vector<int>({last.left, last.top, last.right, last.bottom}),
              std::vector<int>({603, 328, 794, 418}));
    EXPECT_STREQ(GetWindowCaption(five), "Five");
    // A channel whose tile fails (its class is missing) counts, but its tile is neither counted nor shown.
    UnregisterZELDimmerControl();
    EXPECT_EQ(Build({Named(0, 48), Named(5, 49)}), 1);
    EXPECT_EQ(GetVORN_ControlCount(), 2);
    // The class is put back at once, so that the registration is whole again when TearDown removes
    // it.
    RegisterZELDimmerControl();
    ShowVORN_AllControls(SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(GetVORN_Control(0)));
    ShowVORN_AllControls(SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(GetVORN_Control(0)));
}

// Types 48, 81 and 82 send the opposite state on each touch, 1 and then 0. Type 52 sends 1 both
// times, as its command does not carry a state to switch to.
TEST_F(TilePage, EachLightKindSendsItsOwnCommand) {
    Build({Named(0, 48), Named(1, 52), Named(2, 81), Named(3, 82), Named(4, 55)});
    // Drops whatever was queued up to here, so that the first case sees its own command alone.
    Queued();
    struct Case {
        int channel;
        std::vector<PageBytes> first, second;  // the first touch (off), then the second
    };
    const Case cases[] = {
        {0, {{0, 0x81, 1}}, {{0, 0x81, 0}}},
        {1, {{1, 0x86, 1}}, {{1, 0x86, 1}}},
        {2, {{2, 0x90, 1}}, {{2, 0x90, 0}}},
        {3, {{3, 0x90, 1}}, {{3, 0x90, 0}}},
    };
    for (const Case& c : cases) {
        const RECT r = Where(GetVORN_Control(c.channel));
        Touch(r);
        EXPECT_EQ(Queued(), c.first) << c.channel;
        Hold(400);
        Touch(r);
        EXPECT_EQ(Queued(), c.second) << c.channel;
        Hold(400);
    }
    EXPECT_EQ(LightOf(1)->iconindex, 4);
    EXPECT_EQ(LightOf(2)->iconindex, 10);
}

// The broadcast names the channel that was lit. From a scene it puts out each other scene tile,
// also channel 3, which was given no scene number; from a light it does nothing. The touch at the
// end shows that the command carries the scene's number, 7, and not the channel's.
TEST_F(TilePage, ASceneLitPutsTheOtherScenesOutAndALightsClickPutsOutNone) {
    Channel s0 = Named(0, 55, "Evening"), s1 = Named(1, 55, "Morning");
    s0.scene = 7;
    s1.scene = 9;
    Build({s0, s1, Named(2, 48), Named(3, 55)});
    SetSCOnOff(GetVORN_Control(1), 1);
    SetSCOnOff(GetVORN_Control(3), 1);
    BroadcastSceneControlOFF(2);  // a light's channel
    Settle();
    EXPECT_EQ(SceneOf(1)->on, 1);
    BroadcastSceneControlOFF(0);
    Settle();
    EXPECT_EQ(SceneOf(0)->on, 0);
    EXPECT_EQ(SceneOf(1)->on, 0);
    EXPECT_EQ(SceneOf(3)->on, 0);
    SetSCOnOff(GetVORN_Control(0), 1);
    BroadcastSceneControlOFF(0);
    Settle();
    EXPECT_EQ(SceneOf(0)->on, 1) << "never its own tile";
    Queued();
    Touch(Where(GetVORN_Control(0)));
    EXPECT_EQ(Queued(), (std::vector<PageBytes>{{0, 0x88, 7}}));
}

TEST_F(TilePage, StatusesReachTheirTileWithTheFeedbackMarkOfTheirDatapoint) {
    Build({Named(0, 48), Named(1, 52), Named(2, 55), Named(3, 81)});
    struct Case {
        int channel, datapoint, value;
        int on, forced;  // of the tile afterwards
    };
    // The rows build on each other. Datapoints 0 and 14 are the plain on and forced states, 40 and
    // 45 the same with the feedback mark. Once channel 0 has had a marked status, the plain 0 no
    // longer switches it off, but the marked one does. Channel 3 shows the reverse: type 81 takes
    // the plain value and ignores datapoint 40.
    const Case cases[] = {
        {0, 0, 1, 1, 0},  {0, 14, 1, 1, 1}, {0, 45, 0, 1, 0},  // forced, then released with the mark
        {0, 0, 0, 1, 0},                                       // confirmed: an unmarked value is dropped
        {0, 40, 0, 0, 0}, {1, 40, 1, 1, 0}, {3, 0, 1, 1, 0},  {3, 40, 0, 1, 0},  // no feedback row for 81
    };
    for (const Case& c : cases) {
        Status(c.channel, c.datapoint, c.value);
        EXPECT_EQ(LightOf(c.channel)->on, c.on) << c.channel << " dp " << c.datapoint;
        EXPECT_EQ(LightOf(c.channel)->tile.forced, c.forced) << c.channel << " dp " << c.datapoint;
    }
    EXPECT_EQ(LightOf(0)->tile.feedback, 1);
    // Datapoints without a row for the type, or past the table, change nothing; nor does a
    // status for a channel without a tile, or one of another kind's messages.
    for (int dp : {1, 3, 7, 8, 37, 38, 39, 50, 52, 57, 71, 200}) Status(1, dp, 0);
    Status(5, 0, 1);
    Status(2, 0, 1);
    // Sent straight to the tiles, past the routing table: a scene tile has to ignore a light's
    // message by itself.
    SendMessage(GetVORN_Control(2), MSG_LT_SETONOFF, 1, 0);
    SendMessage(GetVORN_Control(0), MSG_SC_SETONOFF, 0, 0);
    EXPECT_EQ(SceneOf(2)->on, 0);
    EXPECT_EQ(LightOf(1)->on, 1);
    EXPECT_EQ(LightOf(0)->on, 0);
}

// Both take 0..255 to 0..100 and round to the nearest: 127 is 49.8 % and gives 50. They part at
// the low end, where 1 is 0.4 %: VORNPercent keeps it at 1, so a value that is not zero does not
// read as zero, while VORNScaled gives 0.
TEST_F(TilePage, PercentAndScaledValues) {
    struct Case {
        int value, percent, scaled;
    };
    for (const Case& c : {Case{255, 100, 100}, {128, 50, 50}, {127, 50, 50}, {1, 1, 0}, {0, 0, 0}}) {
        EXPECT_EQ(VORNPercent(c.value), c.percent) << c.value;
        EXPECT_EQ(VORNScaled(c.value), c.scaled) << c.value;
    }
}

// The time packs hour, minute and second into one byte each: 0x0E1E00 is 14:30:00. The hour has
// only the low five bits of its byte, so 0x4E is 14 as well. The date packs day, month and a
// two-digit year: 0x0C0517 is 12 May 2023, and year 0x5F, 95, is 1995.
TEST_F(TilePage, TheModulesClockSetsOnlyARealTimeOrDateWhileTimeSynchronisationIsOn) {
    Build({Named(0, 48)});
    DATE_TIME_S start{2024, 3, 10, 9, 15, 0, DAY_SUNDAY};
    struct Case {
        int sync, datapoint, value;
        std::vector<int> want;  // year, month, day, hour, minute, second
    };
    const Case cases[] = {
        {1, 16, 0x0E1E00, {2024, 3, 10, 14, 30, 0}},
        {1, 16, 0x4E1E00, {2024, 3, 10, 14, 30, 0}},  // the weekday bits do not count
        {1, 16, 0x191E00, {2024, 3, 10, 9, 15, 0}},   // hour 25
        {1, 16, 0x0E3C00, {2024, 3, 10, 9, 15, 0}},   // minute 60
        {0, 16, 0x0E1E00, {2024, 3, 10, 9, 15, 0}},
        {1, 17, 0x0C0517, {2023, 5, 12, 9, 15, 0}},
        {1, 17, 0x0C055F, {1995, 5, 12, 9, 15, 0}},
        {1, 17, 0x0C0017, {2024, 3, 10, 9, 15, 0}},  // month 0
        {1, 17, 0x1E0217, {2024, 3, 10, 9, 15, 0}},  // 30 February
        {1, 17, 0x1D0218, {2024, 2, 29, 9, 15, 0}},  // a leap day
    };
    for (const Case& c : cases) {
        // Each case starts from the same moment, so a refused value shows as the start time and
        // not as the result of the case before.
        ASSERT_EQ(SetSystemDateTime(&start), 1);
        SetTimeSyncStatus(c.sync);
        // The page has no tile for channel 29: the clock is set from the status itself.
        Status(29, c.datapoint, c.value);
        DATE_TIME_S now{};
        GetSystemDateTime(&now);
        // The seconds are left out, as the clock may tick between setting and reading it.
        EXPECT_EQ(std::vector<int>({now.u16Year, now.u16Month, now.u16Day, now.u16Hour, now.u16Minute}),
                  std::vector<int>(c.want.begin(), c.want.begin() + 5))
            << std::hex << c.value;
    }
}

// These channels have no tile; a status on their datapoint 0 becomes an order to the call thread.
// The value does not matter for type 26: 0 and 1 both give 226. The listener is opened before the
// first status, since a datagram sent to a port without a listener would be lost.
TEST_F(TilePage, DoorEntryChannelsOpenLocksAndSendTheirOrders) {
    UdpListener call(UDP_PORT_CALL);
    Build({Named(0, 48), Named(16, 26), Named(17, 26), Named(19, 26), Named(20, 26), Named(22, 29),
           Named(23, 33)});
    std::vector<std::uint8_t> data;
    struct Case {
        int channel, value, order;
    };
    for (const Case& c :
         {Case{16, 0, 226}, {17, 1, 226}, {19, 0, 226}, {20, 1, 226}, {22, 0, 237}, {23, 1, 225}}) {
        Status(c.channel, 0, c.value);
        EXPECT_EQ(CallOrder(call), c.order) << c.channel;
    }
    // The protocol changes which orders go out: channel 23 gave 225 above and now gives none.
    // TearDown sets it back.
    SetSystemProtocol(1);
    Status(23, 0, 1);
    EXPECT_EQ(CallOrder(call), -1) << "no stair light under Keltix";
    Status(22, 0, 1);
    EXPECT_NE(CallOrder(call), -1) << "the door order goes in Keltix too";
}

// Points are relative to the tile, which is 191 wide: x 32 is its left zone, 95 the middle and 158
// the right. A press of 100 ms is a step and one of 1200 ms a hold. For the dimmer and the fan a
// hold gives two commands, for the blind a single one with another function code than the step's.
// No status comes back in between, so the dimmer still stands at 0 when its left zone is touched.
TEST_F(TilePage, TheSteppingKindsTurnTouchesIntoTheirCommands) {
    Channel forcedBlind = Named(9, 54), thermostat = Named(6, 56);
    thermostat.option = 1;
    Build({Named(1, 49), Named(2, 51), Named(5, 57), thermostat, Named(8, 53), forcedBlind});
    Queued();
    struct Case {
        int channel, x, y, ms;
        std::vector<PageBytes> sent;
    };
    const Case cases[] = {
        {1, 158, 60, 100, {{1, 0x82, 0x0E}}},
        {1, 95, 60, 100, {{1, 0x81, 0x01}}},
        {1, 158, 60, 1200, {{1, 0x82, 0x09}, {1, 0x82, 0x08}}},
        {1, 32, 60, 100, {}},  // at 0 % the left zone is refused
        {2, 32, 60, 1200, {{2, 0x84, 0x01}}},
        {2, 158, 60, 1200, {{2, 0x84, 0x00}}},
        {2, 32, 60, 100, {{2, 0x85, 0x01}}},
        {2, 158, 60, 100, {{2, 0x85, 0x00}}},
        {5, 158, 60, 100, {{5, 0x9D, 0x0F}}},
        {5, 158, 60, 1200, {{5, 0x9D, 0x09}, {5, 0x9D, 0x00}}},
        {5, 95, 60, 100, {{5, 0x81, 0x01}}},
        {8, 95, 60, 100, {{8, 0x87, 0x03}}},
        {9, 95, 60, 100, {{9, 0x8D, 0x02}}},
        {6, 168, 84, 100, {{6, 0x8C, 0x01}, {6, 0x8B, 0x01}}},  // off to eco switches on first
    };
    for (const Case& c : cases) {
        const RECT r = Where(GetVORN_Control(c.channel));
        Down(r.left + c.x, r.top + c.y);
        Hold(c.ms);
        Up();
        EXPECT_EQ(Queued(), c.sent) << c.channel << " at " << c.x << "," << c.y << " held " << c.ms;
        Hold(600);
    }
    // In eco, once on: the right arrow selects the normal mode alone, the left one switches off.
    Status(6, 10, 16 << 16);
    // The mode travels in the upper 16 bits of the status. These two take the place of the
    // module's answer to the commands sent above.
    Status(6, 10, 17 << 16);
    const RECT r = Where(GetVORN_Control(6));
    for (const auto& [x, sent] : {std::pair{168, PageBytes{6, 0x8B, 0x00}}, {23, PageBytes{6, 0x8C, 0x00}}}) {
        Down(r.left + x, r.top + 84);
        Up();
        EXPECT_EQ(Queued(), std::vector<PageBytes>{sent}) << x;
        Hold(600);
    }
}

// The lambdas fetch the tile's record anew on each call. Percent values come in as 0..255, so 128
// and 127 both read as 50. For the blind's movement 2 and 1 are directions, and 3 falls back to 0;
// it stands between them so that each row has a change to show.
TEST_F(TilePage, StatusesReachTheSteppingKinds) {
    Channel thermostat = Named(6, 56);
    thermostat.option = 1;
    Build({Named(1, 49), Named(2, 51), Named(5, 57), thermostat, Named(8, 53), Named(9, 54)});
    const auto dimmer = [] { return ZEL_Record<ZEL_DIMMER>(GetVORN_Control(1)); };
    const auto blind = [] { return ZEL_Record<ZEL_BLIND>(GetVORN_Control(2)); };
    const auto fan = [] { return ZEL_Record<ZEL_FAN>(GetVORN_Control(5)); };
    const auto rtc = [] { return ZEL_Record<ZEL_RTC>(GetVORN_Control(6)); };
    const auto force = [](int ch) { return ZEL_Record<ZEL_FORCE>(GetVORN_Control(ch)); };
    // Temperatures are two-byte floats with an exponent and a mantissa in hundredths: 0x0C33 has
    // exponent 1 and mantissa 0x433, 1075, so 1075 * 2 / 100 is 21.5 degrees, compared as 215
    // tenths. The thermostat's datapoint 10 carries the mode in its upper half and heating or
    // cooling in bit 0.
    const StatusCase cases[] = {
        {1, 1, 128, [&] { return dimmer()->value; }, 50},
        {1, 41, 255, [&] { return dimmer()->value; }, 100},
        {1, 14, 1, [&] { return dimmer()->tile.forced; }, 0},  // dropped after the marked brightness
        {1, 45, 1, [&] { return dimmer()->tile.forced; }, 1},
        {2, 3, 127, [&] { return blind()->pos; }, 50},
        {2, 2, 2, [&] { return blind()->direction; }, 2},
        {2, 2, 3, [&] { return blind()->direction; }, 0},
        {2, 2, 1, [&] { return blind()->direction; }, 1},
        {2, 15, 1, [&] { return blind()->error; }, 1},
        {2, 45, 1, [&] { return blind()->tile.forced; }, 1},
        {5, 8, 128, [&] { return fan()->level; }, 50},
        {5, 45, 1, [&] { return fan()->tile.forced; }, 1},
        {5, 60, 255, [&] { return fan()->level; }, 100},  // after a marked forced state too
        {6, 10, 16 << 16, [&] { return rtc()->mode; }, 16},
        {6, 10, 18 << 16 | 1, [&] { return rtc()->heatcool; }, 1},
        {6, 8, 200, [&] { return rtc()->fannow; }, 3},
        {6, 5, 0x0C33, [&] { return static_cast<int>(rtc()->displaytemp * 10); }, 215},
        {8, 0, 1, [&] { return force(8)->on; }, 1},
        {8, 45, 1, [&] { return force(8)->forced; }, 1},
        {8, 0, 0, [&] { return force(8)->on; }, 0},  // after a marked forced state too
        {9, 3, 127, [&] { return force(9)->pos; }, 50},
        {9, 2, 2, [&] { return force(9)->direction; }, 2},
    };
    ExpectStatuses(cases);
}

// A movement status that comes right after a position, before the tile has taken the position,
// leaves the tile at that position: the module's last report is what the tile shows, whatever
// order its statuses are applied in.
TEST_F(TilePage, ABlindStoppedRightAfterItsPositionShowsThatPosition) {
    Build({Named(2, 51), Named(9, 54)});
    // The type picks the record to read: the two kinds keep their position in different
    // structures, and the wrong one would read other memory.
    const auto position = [](int channel, int type) {
        const HWND tile = GetVORN_Control(channel);
        return type == 51 ? ZEL_Record<ZEL_BLIND>(tile)->pos : ZEL_Record<ZEL_FORCE>(tile)->pos;
    };
    struct Case {
        int channel, type;
        int positionDatapoint, movementDatapoint;
    };
    // The second row repeats the first with the datapoints that carry the feedback mark, 43 and 42
    // for 3 and 2.
    for (const Case& c : {Case{2, 51, 3, 2}, {2, 51, 43, 42}, {9, 54, 3, 2}}) {
        for (const int stop : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "channel " << c.channel << " dp " << c.positionDatapoint << " stop " << stop);
            Status(c.channel, c.positionDatapoint, 0);
            Status(c.channel, c.movementDatapoint, 2);  // moving
            // The new position and the stop, in both orders, before the page takes either.
            UpdateVORN_ControlStatus(c.channel, c.positionDatapoint, 255);
            // No Settle between the two updates: both messages have to wait in the queue together,
            // or the order under test would not arise.
            UpdateVORN_ControlStatus(c.channel, c.movementDatapoint, stop);
            Settle();
            EXPECT_EQ(position(c.channel, c.type), 100) << "position, then the stop";
            UpdateVORN_ControlStatus(c.channel, c.movementDatapoint, 2);
            UpdateVORN_ControlStatus(c.channel, c.movementDatapoint, stop);
            UpdateVORN_ControlStatus(c.channel, c.positionDatapoint, 127);
            Settle();
            EXPECT_EQ(position(c.channel, c.type), 50) << "the stop, then the position";
        }
    }
}

// The kinds with a dialog, the arming tile and the appliance share one table, and again the order
// counts: the colour light's mode 0 comes before the colour, and its mode 1 before the colour
// temperature that then takes effect. One media status sets two fields, 1 | 4 giving play status 1
// and play mode 4. The group mask 7 counts 2, as the own zone is left out, and favourite 2 is kept
// as 3, counted from 1. The arming status 0 is held as mode 1.
TEST_F(TilePage, StatusesReachTheDialogKindsTheArmingAndTheApplianceTiles) {
    Channel media = Named(11, 96, "Kitchen");  // zone 1
    Channel arming = Named(10, 132, "Alarm");
    arming.option = 2;
    Build({Named(6, 58), arming, media, Named(12, 163), Named(13, 149)});
    const auto hue = [] { return ZEL_Record<ZEL_HUE>(GetVORN_Control(6)); };
    const auto arm = [] { return ZEL_Record<ZEL_ARM>(GetVORN_Control(10)); };
    const auto sonos = [] { return ZEL_Record<ZEL_SONOS>(GetVORN_Control(11)); };
    const auto vrx = [] { return ZEL_Record<ZEL_VRX>(GetVORN_Control(12)); };
    const auto wg = [] { return ZEL_Record<ZEL_WHITEGOODS>(GetVORN_Control(13)); };
    const StatusCase cases[] = {
        {6, 0, 1, [&] { return hue()->brightness; }, 100},
        {6, 1, 128, [&] { return hue()->brightness; }, 50},
        {6, 7, 0, [&] { return hue()->mode; }, 0},
        {6, 18, 0x0000FFFF, [&] { return hue()->arccolour; }, 0xFF0000},
        {6, 19, 0, [&] { return hue()->colourtemp; }, 127},  // unchanged: not in white mode
        {6, 7, 1, [&] { return hue()->mode; }, 1},
        {6, 19, 127, [&] { return hue()->arccolour; }, 0xFFFFFA},
        {6, 40, 0, [&] { return hue()->brightness; }, 0},
        {6, 41, 255, [&] { return hue()->brightness; }, 100},
        {11, 27, 1 | 4, [&] { return sonos()->playStatus; }, 1},
        {11, 27, 1 | 4, [&] { return sonos()->playMode; }, 4},
        {11, 29, 1, [&] { return sonos()->mute; }, 1},
        {11, 30, 255, [&] { return sonos()->volume; }, 100},
        {11, 31, 3, [&] { return sonos()->playFlags; }, 3},
        {11, 32, 7, [&] { return sonos()->groupCount; }, 2},
        {11, 33, 2, [&] { return sonos()->favorite; }, 3},
        {12, 69, 0x1F, [&] { return vrx()->functions; }, 0x1F},
        {12, 70, 0x21, [&] { return vrx()->on; }, 1},
        {12, 6, 0x0C1A, [&] { return static_cast<int>(vrx()->setpoint * 10); }, 210},
        {12, 5, 0x0C33, [&] { return static_cast<int>(vrx()->displaytemp * 10); }, 215},
        {10, 35, 4, [&] { return arm()->armmode; }, 4},
        {10, 35, 0, [&] { return arm()->armmode; }, 1},
        {10, 36, 125, [&] { return arm()->arming.running; }, 1},
        {13, 0, 1, [&] { return wg()->on; }, 1},
        {13, 53, 5, [&] { return wg()->stateCode; }, 5},
        {13, 56, 1, [&] { return wg()->doorOpen; }, 1},
        {13, 58, 0x0C33, [&] { return wg()->hasTemp1; }, 1},
    };
    ExpectStatuses(cases);
    // Kinds without the datapoint leave it: a media group on the split unit, a split status on
    // the colour light.
    Status(12, 32, 0xFF);
    Status(6, 70, 0);
    EXPECT_EQ(vrx()->on, 1);
    EXPECT_EQ(hue()->brightness, 100);
}

// The panel's dictionary ids are 16-bit and its keys 32-bit: an id with its top bit set, read
// back as a negative number from the entry, still names its arming tile.
TEST_F(TilePage, APanelEntryReachesTheArmingTileOfItsIdAndKeyAlone) {
    ASSERT_EQ(DictionaryCfgInit(), 1);
    Channel mine = Named(10, 132, "Alarm"), other = Named(11, 132, "Garage");
    mine.option = other.option = 2;
    mine.dictId = 0x8007;
    mine.dictKey = 0x80000001;
    // The second tile has the same key, and its id differs in the top bit alone, so a match by key
    // only, or by an id that lost that bit, would start its refusal as well.
    other.dictId = 0x0007;
    other.dictKey = 0x80000001;
    Build({mine, other});
    const auto arm = [](int channel) { return ZEL_Record<ZEL_ARM>(GetVORN_Control(channel)); };
    // The tile keeps the id as the positive 0x8007, while the entry below is set up with the same
    // 16 bits as a signed number, -32761.
    ASSERT_EQ(arm(10)->dictId, 0x8007);
    // A refusal of 30 s with code 3 for the first entry.
    DICT_ENTRY* entry = DictionaryCfgSetState(static_cast<std::int16_t>(0x8007),
                                              static_cast<std::int32_t>(0x80000001), 30, 3);
    ASSERT_NE(entry, nullptr);
    // The status carries the entry's address and not a copy, so the dictionary has to stay open
    // until the page has taken the message; it is closed only at the end.
    Status(10, 51, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(arm(10)->refusal.running, 1);
    EXPECT_EQ(arm(10)->refusalcode, 3);
    EXPECT_EQ(arm(11)->refusal.running, 0) << "another id, the same key";
    DictionaryCfgDeInit();
}
