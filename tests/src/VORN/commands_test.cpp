// The command and read-request builders, as the records they put on the send queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "sim_home_module.h"
#include "temp_root.h"
#include "uart0.h"
#include "udp_listener.h"
#include "vorn_commands.h"
#include "vorn_devicemodel.h"

namespace {

using Bytes = SimHomeModule::Bytes;
using Package = SimHomeModule::Package;

// Calls the command and read-request senders and compares the records they leave on the send
// queue. A record is a type byte, a two-byte length and a payload; Queued() drains the queue
// behind the socket opened in SetUp() and cuts the packets back to their real length. Write() and
// Read() build expected records. Tests that depend on a channel's configuration first run
// Configure(), which stores packages, checks them and rebuilds the device model, in that order.
class Commands : public testing::Test {
protected:
    void SetUp() override {
        chdir(root_.path("/usr/app").c_str());
        ASSERT_EQ(InitUart0Socket(), 0);
    }
    void TearDown() override { CloseUart0Socket(); }

    // Every record queued so far: type, length and payload.
    static std::vector<Bytes> Queued() {
        std::vector<Bytes> out;
        std::uint8_t buf[VORN_CMD_PACKET_LEN];
        // Packets arrive at full size, so the length field decides how much is kept: 0x00 0x04
        // means 3 + 4 = 7 bytes. The loop ends when no whole packet comes within the wait, which
        // leaves the queue empty for the next step.
        while (ReceiveUart0QueuePacket(buf, 50) == static_cast<int>(VORN_CMD_PACKET_LEN))
            out.emplace_back(buf, buf + 3 + (buf[1] << 8 | buf[2]));
        return out;
    }

    static void Configure(const std::vector<Package>& packages) {
        ClearDisplayCfgRawData();
        for (const Package& p : packages) {
            const Bytes b = p.bytes();
            // Named channels are packages 0..15, the others take their own number.
            ASSERT_EQ(StoreVORNCfgPackage(p.channel, b.data(), static_cast<int>(b.size())), 1);
        }
        ASSERT_EQ(CheckDisplayCfgRawData(), 1);
        RebuildVORNDeviceModel(1);
    }

    TempRoot root_;
    // The comma expression calls UsePrivatePorts() while the fixture is constructed, so it has run
    // before SetUp() opens the socket.
    const int ports_ = (UsePrivatePorts(), 0);
};

// The length counts the 0x10, the channel and the function besides the data: Write(5, 129, {1}) is
// 01 00 04 10 05 81 01.
Bytes Write(std::uint8_t channel, std::uint8_t function, Bytes data) {
    Bytes r(6 + data.size(), 0x00);
    const std::uint8_t head[] = {0x01, 0x00,    static_cast<std::uint8_t>(3 + data.size()),
                                 0x10, channel, function};
    std::copy(std::begin(head), std::end(head), r.begin());
    std::copy(data.begin(), data.end(), r.begin() + 6);
    return r;
}

Bytes Read(std::uint8_t channel, std::uint8_t dp) {
    return {0x01, 0x00, 0x03, 0x11, channel, dp};
}

TEST_F(Commands, EachCommandQueuesItsPayload) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<Bytes> want;
    };
    // The on/off calls take 2 for on and 1 for off but send 1 and 0. Brightness is cut to its low
    // byte, 0x1FF to 0xFF, and a 32-bit value such as the colour goes out high byte first.
    const Case cases[] = {
        {"light on", [] { SendLightControlCommand(5, 2); }, {Write(5, 129, {1})}},
        {"light off", [] { SendLightControlCommand(5, 1); }, {Write(5, 129, {0})}},
        {"fan", [] { SendFanControlCommand(15, 2); }, {Write(15, 129, {1})}},
        {"appliance", [] { SendWhiteGoodsCommand(2, 1); }, {Write(2, 156, {0})}},
        {"split unit", [] { SendVRXOnOffCommand(2, 2); }, {Write(2, 140, {1})}},
        {"swing", [] { SendVRXSwingCommand(2, 2); }, {Write(2, 159, {1})}},
        {"unit mode", [] { SendVRXModeCommand(2, 5); }, {Write(2, 158, {5})}},
        {"fan step", [] { SendFanStepwiseControlCommand(2, 15); }, {Write(2, 157, {15})}},
        {"entry", [] { SendEntryControlCommand(93, 2); }, {Write(93, 144, {1})}},
        {"on/off", [] { SendOnOffCommand(40, 2); }, {Write(40, 129, {1})}},
        {"dim up 12", [] { SendDimmerStepwiseControlCommand(3, 3, 12); }, {Write(3, 130, {12})}},
        {"dim down 12", [] { SendDimmerStepwiseControlCommand(3, 5, 12); }, {Write(3, 130, {4})}},
        {"dim up 100", [] { SendDimmerStepwiseControlCommand(3, 3, 100); }, {Write(3, 130, {9})}},
        {"dim stops",
         [] {
             // A dim record is a step code, plus 8 for up. Above, 12 becomes code 4, so up sends
             // 12 and down sends 4, and 100 becomes code 1, so up sends 9. Stopping is code 0,
             // hence 8 for action 4 and 0 for action 6.
             SendDimmerStepwiseControlCommand(3, 4, 0);
             SendDimmerStepwiseControlCommand(3, 6, 0);
         },
         {Write(3, 130, {8}), Write(3, 130, {0})}},
        {"brightness", [] { SendDimmerValueCommand(3, 0x1FF); }, {Write(3, 131, {0xFF})}},
        {"blind",
         [] {
             // Actions 7 and 8 use function 132, 9 and 10 use 133; within a pair the first sends 1
             // and the second 0.
             for (int a = 7; a <= 10; ++a) SendBlindControlCommand(4, a);
         },
         {Write(4, 132, {1}), Write(4, 132, {0}), Write(4, 133, {1}), Write(4, 133, {0})}},
        {"timed", [] { SendTimedControlCommand(4, 77); }, {Write(4, 134, {1})}},
        {"force switch",
         [] {
             // The third argument selects the function: 0 gives 135, while 2 and 4 in the next row
             // give 141. The data changes with it: action 11 is 2 here and 3 there.
             SendForceControlCommand(4, 11, 0);
             SendForceControlCommand(4, 12, 0);
         },
         {Write(4, 135, {2}), Write(4, 135, {3})}},
        {"force blind",
         [] {
             SendForceControlCommand(4, 11, 2);
             SendForceControlCommand(4, 1, 4);
         },
         {Write(4, 141, {3}), Write(4, 141, {0})}},
        {"scene",
         [] {
             // Named channel 3 plays its scene through function 136, channel 20 through 130.
             // Saving sets bit 7 of the scene number: 0x80 + 7 = 0x87.
             SendPlaySceneCommand(3, 7);
             SendPlaySceneCommand(20, 7);
             SendSaveSceneCommand(3, 7);
         },
         {Write(3, 136, {7}), Write(20, 130, {7}), Write(3, 136, {0x87})}},
        {"set point", [] { SendRTCControlCommand_SPT(6, 21.5f); }, {Write(6, 137, {0x0C, 0x33})}},
        {"fan level",
         [] {
             // Two calls but one record: the last argument decides whether the level is sent. For
             // modes 17 and 18 below it decides whether a 140 record with data 1 goes ahead of the
             // mode: with 0 it does, with 1 the mode goes alone.
             SendRTCControlCommand_FanLevel(6, 3, 1);
             SendRTCControlCommand_FanLevel(6, 3, 0);
         },
         {Write(6, 138, {3})}},
        {"mode 17 off",
         [] { SendRTCControlCommand_StateIndication(6, 17, 0); },
         {Write(6, 140, {1}), Write(6, 139, {1})}},
        {"mode 18 on", [] { SendRTCControlCommand_StateIndication(6, 18, 1); }, {Write(6, 139, {0})}},
        {"thermostat off", [] { SendRTCControlCommand_StateIndication(6, 0, 1); }, {Write(6, 140, {0})}},
        {"colour", [] { SendHueColorCommand(7, 0x11223344); }, {Write(7, 142, {0x11, 0x22, 0x33, 0x44})}},
        {"colour temperature", [] { SendHueColorTempCommand(7, 200); }, {Write(7, 143, {200})}},
        {"media",
         [] {
             SendMediaPlayStatusCommand(8, 3);
             SendMediaModeCommand(8, 4);
             SendMediaMuteCommand(8, 2);
         },
         {Write(8, 148, {1}), Write(8, 149, {4}), Write(8, 150, {1})}},
        {"volume", [] { SendMediaAbsoluteVolumeControlCommand(8, 99); }, {Write(8, 151, {99})}},
        {"group", [] { SendMediaGroupSelectorCommand(8, 0x80000001); }, {Write(8, 153, {0x80, 0, 0, 1})}},
        {"favourite", [] { SendMediaPlayFavoriteCommand(8, 2); }, {Write(8, 154, {2})}},
        {"reads",
         [] {
             // The first argument picks the first payload byte: 0 gives 0x01, 9 gives the 0x11
             // that Read() expects, and 3 in the Ex form gives 0x31 with one more byte at the end.
             SendVORNReadRequest(0, 5, 11);
             SendVORNReadRequest(9, 5, 11);
             SendVORNReadRequestEx(3, 40, 1);
         },
         {{0x01, 0x00, 0x03, 0x01, 5, 11}, Read(5, 11), {0x01, 0x00, 0x04, 0x31, 40, 0x01, 1}}},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(Queued(), c.want) << c.what;
    }
}

TEST_F(Commands, RefusedCommandsQueueNothingAndTheMarkedOnesSaySo) {
    testing::internal::CaptureStdout();
    SendLightControlCommand(16, 2);
    SendLightControlCommand(5, 3);
    SendVRXModeCommand(2, 6);
    SendDimmerStepwiseControlCommand(3, 3, 10);
    SendDimmerStepwiseControlCommand(3, 7, 12);
    SendBlindControlCommand(3, 11);
    SendForceControlCommand(3, 3, 0);
    SendRTCControlCommand_StateIndication(6, 19, 0);
    SendMediaPlayStatusCommand(8, 4);
    // Four calls from here pass a channel outside 0 to 93, yet three messages are expected: one of
    // the first two is refused in silence.
    SendEntryControlCommand(94, 2);
    SendOnOffCommand(94, 2);
    SendOnOffSceneCommand(-1, 2);
    SendArmDisarmCommad(94, "123456", 1, 0, nullptr);
    EXPECT_EQ(SendVORNWriteCommand(3, 129, nullptr, 1), -1);
    // The colour command sends four bytes with function 142; five are refused.
    const std::uint8_t five[5] = {};
    EXPECT_EQ(SendVORNWriteCommand(3, 142, five, 5), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Queued(), std::vector<Bytes>{});
    EXPECT_EQ(out,
              "--ERROR: ChannelNumber=94 is invalid!  \n--ERROR: ChannelNumber=-1 is invalid!  \n"
              "--ERROR: ChannelNumber=94 is invalid!  \n");
}

TEST_F(Commands, SwitchWithSceneAlsoPlaysTheChannelsScene) {
    Package scene;
    scene.channel = 2;
    scene.at = {{60, 9}};  // the scene number of a named channel
    Package noScene;
    noScene.channel = 3;
    noScene.at = {{60, 0xFF}};
    Configure({scene, noScene});
    // Channel 2 sends its switch record and then scene 9; channel 3 has 0xFF for its scene number
    // and sends the switch record alone; state 0 sends neither.
    SendOnOffSceneCommand(2, 2);
    SendOnOffSceneCommand(3, 1);
    SendOnOffSceneCommand(2, 0);
    EXPECT_EQ(Queued(), (std::vector<Bytes>{Write(2, 129, {1}), Write(2, 136, {9}), Write(3, 129, {0})}));
}

TEST_F(Commands, ArmCommandIsOneEncryptedBlockUnderThePanelsKey) {
    std::uint8_t key[16];
    for (int i = 0; i < 16; ++i) key[i] = static_cast<std::uint8_t>(i);
    SendArmDisarmCommad(5, "123456", 0x11223344, 2, key);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    // The record's three header bytes are dropped, as the frame builder writes a length of its
    // own: 0x13 is 19, the bytes 0x10, 0x05 and 0x9B plus one 16-byte block.
    const Bytes payload(queued[0].begin() + 3, queued[0].end());
    // As a fresh link's first command.
    EXPECT_EQ(BuildVORNFrame(0xC1, payload),
              (Bytes{0xC1, 0x00, 0x13, 0x10, 0x05, 0x9B, 0x67, 0x24, 0x40, 0x34, 0xC0, 0x89,
                     0x9B, 0xC2, 0xDE, 0x5F, 0xD9, 0x01, 0x65, 0x17, 0xF6, 0xD9, 0x66, 0x58}));

    SendArmDisarmCommad(5, "12345", 0x11223344, 2, key);  // five digits
    SendArmDisarmCommad(5, nullptr, 0x11223344, 2, key);
    SendArmDisarmCommad(5, "123456", 0x11223344, 2, nullptr);
    EXPECT_EQ(Queued(), std::vector<Bytes>{});
}

TEST_F(Commands, StateReadsFollowTheDeviceTypes) {
    Package light, thermostat, arm, hidden;
    light.channel = 0;
    light.type = 48;
    thermostat.channel = 1;
    thermostat.type = 56;
    arm.channel = 2;
    arm.type = 132;
    // Window sensors at 30 and 31; 32 ends the list with option 0xFFFF, so 33 is not read.
    std::vector<Package> packages = {light, thermostat, arm};
    for (std::uint8_t c : {30, 31, 32, 33}) {
        Package w;
        w.channel = c;
        w.idField = 1024;
        w.type = c == 31 ? 48 : 75;
        const std::uint8_t option = c == 32 ? 0xFF : c;
        w.at = {{59, option}, {60, option}};
        packages.push_back(w);
    }
    Configure(packages);
    // The full read passes over 32 but goes on to 33, whereas the window read below stops at 32
    // and asks 30 alone, 31 being a light. Channel 29 has no package here and is still asked for
    // points 24 and 26 at the end.
    ReadVORNAllChannelStatus();
    const std::vector<Bytes> all = {
        Read(0, 1),   Read(0, 12),  Read(1, 10),
        Read(1, 11),  Read(1, 6),   Read(1, 7),
        Read(1, 8),   Read(1, 9),   Read(2, 38),
        Read(2, 39),  Read(2, 13),  {0x01, 0x00, 0x04, 0x11, 30, 0x01, 1},
        Read(31, 1),  Read(31, 12), {0x01, 0x00, 0x04, 0x11, 33, 0x01, 1},
        Read(29, 24), Read(29, 26),
    };
    EXPECT_EQ(Queued(), all);
    EXPECT_EQ(GetVORNReadStatus(), 0);
    ReadVORNWindowStatus();
    EXPECT_EQ(Queued(), (std::vector<Bytes>{{0x01, 0x00, 0x04, 0x11, 30, 0x01, 1}}));
}

}  // namespace
