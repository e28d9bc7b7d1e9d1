// The Keltix call roads on a device root: the application runs as on the unit, the harness
// plays the bus interface and the other stations on the bus pseudo-terminal, the station keys
// and the touches go in on the key and touch FIFOs.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "board_trace.h"
#include "input_events.h"
#include "main.h"
#include "phone_common.h"
#include "phonecall.h"
#include "process_runner.h"
#include "running_station.h"
#include "sim_bus.h"
#include "sound_files.h"
#include "temp_root.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

using Addr2 = std::array<std::uint8_t, 3>;
constexpr Addr2 kOwn{0x00, 0x01, 0x12};  // what the bus interface reports below
constexpr Addr2 kDoor1{0x00, 0x02, 0x01};
constexpr Addr2 kRoom7{0x00, 0x01, 0x07};
constexpr Addr2 kRoom8{0x00, 0x01, 0x08};

class KeltixCall : public testing::Test {
protected:
    void SetUp() override {
        UsePrivatePorts();     // the application inherits the offset
        SetSystemProtocol(1);  // the layout of what this test posts
        bus_ = std::make_unique<SimBus>(true);
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});  // indoor 18, master, default station 1
        app_ = std::make_unique<RunningStation>(std::vector<std::string>{"1"},
                                                std::map<std::string, std::string>{}, root_.path("/usr/app"));
        ASSERT_TRUE(WaitStationReady(*app_)) << app_->output();
        ASSERT_TRUE(app_->waitForOutput("g_strLocalInfo.LocalAddr2(0x1, 0x12)", kAnswerTimeout))
            << app_->output();
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
        SetSystemProtocol(0);
    }

    // A frame of another station to the station.
    void Send(std::uint8_t order, Addr2 dst, Addr2 src, const Bytes& data, std::uint8_t frameid = 1) {
        bus_->send(SimBus::KeltixFrame(order, dst, src, frameid, data));
    }

    // The orders the station put on the bus, decoded.
    static std::vector<CALL_MSG_EX_S> OrdersIn(const std::vector<SimBus::Frame>& frames, std::uint8_t order) {
        std::vector<CALL_MSG_EX_S> out;
        for (const auto& f : frames) {
            CALL_MSG_EX_S m{};
            if (!f.isAck() && AnalyseBusFrameEx(f.bytes.data(), &m) != nullptr && m.order == order)
                out.push_back(m);
        }
        return out;
    }
    std::vector<CALL_MSG_EX_S> Orders(std::uint8_t order) const {
        return OrdersIn(bus_->dataFrames(), order);
    }
    // Waits for the n-th frame of the order (1-based) and gives it.
    std::optional<CALL_MSG_EX_S> Wait(std::uint8_t order, std::size_t n = 1,
                                      std::chrono::milliseconds timeout = kAnswerTimeout) const {
        bus_->waitFor([&](const auto& frames) { return OrdersIn(frames, order).size() >= n; }, timeout);
        const auto all = Orders(order);
        if (all.size() < n) return std::nullopt;
        return all[n - 1];
    }
    static Bytes DataOf(const CALL_MSG_EX_S& m) { return Bytes(m.data.begin(), m.data.begin() + m.len); }

    bool Said(const std::string& text, std::chrono::milliseconds timeout = kAnswerTimeout) const {
        return app_->waitForOutput(text, timeout);
    }

    // The talk key of the incoming-call window, once the call logic takes it (after the
    // first second of ringing).
    void AnswerWithTheTalkKey() {
        ASSERT_TRUE(Said(kTalkKeyTakenTrace)) << app_->output();
        ASSERT_TRUE(PressStationKey(root_, STATION_KEY_TALK));
    }
    // The bus interface reports that the flat's doorbell was pressed.
    void DoorbellPressed() { Send(CMD_PRIVATE, {}, {}, {PRIV_CALL_DOORBELL}, 0); }

    PlayedSound Speaker() const { return ReadPlayedSound(root_.path("sim/speaker.wav")); }
    // The loudspeaker once `enough` holds for what it played.
    PlayedSound SpeakerWhen(const std::function<bool(const PlayedSound&)>& enough) const {
        return WaitPlayedSound(root_.path("sim/speaker.wav"), enough);
    }

    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

TEST_F(KeltixCall, DoorCallRingsIsAnsweredOpensTheDoorAndEnds) {
    Send(1, kOwn, kDoor1, {0x20, 0x15, 1, 30, 0x21}, 5);
    const auto ack = Wait(129);
    ASSERT_TRUE(ack) << app_->output();
    EXPECT_EQ(ack->dstaddr, kDoor1);
    EXPECT_EQ(ack->frameid, 5);
    EXPECT_EQ(DataOf(*ack), (Bytes{0x21, 1, 30, 0x21}));
    EXPECT_TRUE(Said("[desktop] msg=4049 wParam=1 lParam=1"));

    AnswerWithTheTalkKey();
    const auto answer = Wait(1);
    ASSERT_TRUE(answer) << app_->output();
    EXPECT_EQ(DataOf(*answer), (Bytes{0, 0x15, 3, 120, 0x21}));
    Send(129, kOwn, kDoor1, {0x21, 3, 120, 0x21}, answer->frameid);
    ASSERT_TRUE(WaitChipValue("misc_control", "bus_audio", 1)) << root_.read("sim/misc_control");  // talking
    std::this_thread::sleep_for(400ms);  // a repeat would be under way
    EXPECT_EQ(Orders(1).size(), 1u) << "the accepted answer is not repeated";

    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_UNLOCK));
    const auto unlock = Wait(14);
    ASSERT_TRUE(unlock);
    EXPECT_EQ(unlock->dstaddr, (Addr2{0, 4, 1}));  // the caller's lock
    Send(142, kOwn, {0, 4, 1}, {1}, unlock->frameid);

    ASSERT_TRUE(PressStationKeyAgain(root_, STATION_KEY_TALK));
    const auto hangup = Wait(2);
    ASSERT_TRUE(hangup);
    EXPECT_EQ(hangup->dstaddr, kDoor1);
    Send(130, kOwn, kDoor1, {0}, hangup->frameid);
    EXPECT_TRUE(Said("[callwin 7] msg=4049 wParam=3 lParam=0"));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(Orders(2).size(), 1u) << "the acknowledged hang-up is not repeated";
    EXPECT_EQ(Orders(14).size(), 1u);
}

// The talk key held while the station is busy (here: stopped), which reads the press only with
// the release: counted from when the key went down, the hold forces the talk, and the release
// switches forced talk off again; the call goes on.
TEST_F(KeltixCall, TheTalkKeyHeldWhileTheStationIsBusyForcesTheTalk) {
    Send(1, kOwn, kDoor1, {0x20, 0x15, 1, 30, 0x21}, 5);
    ASSERT_TRUE(Wait(129)) << app_->output();
    AnswerWithTheTalkKey();
    const auto answer = Wait(1);
    ASSERT_TRUE(answer) << app_->output();
    Send(129, kOwn, kDoor1, {0x21, 3, 120, 0x21}, answer->frameid);
    ASSERT_TRUE(WaitChipValue("misc_control", "bus_audio", 1)) << root_.read("sim/misc_control");  // talking

    std::this_thread::sleep_for(600ms);  // past the answer's repeat filter
    app_->signal(SIGSTOP);
    ASSERT_TRUE(StationKey(root_, STATION_KEY_TALK, 1));
    std::this_thread::sleep_for(4s);
    ASSERT_TRUE(StationKey(root_, STATION_KEY_TALK, 0));
    app_->signal(SIGCONT);
    const auto switchedOff = [](const std::vector<SimBus::Frame>& frames) {
        for (const auto& m : OrdersIn(frames, 8))
            if (m.len > 0 && m.data[0] == 0) return true;
        return false;
    };
    ASSERT_TRUE(bus_->waitFor(switchedOff, kAnswerTimeout)) << app_->output();
    EXPECT_EQ(Orders(8).front().data[0], 1) << "switched on first";
    EXPECT_TRUE(Orders(2).empty()) << "the call goes on";
}

// A master station with the absence mode and the call transfer both on, and room for a
// visitor's message on the user volume.
class KeltixAbsence : public KeltixCall {
protected:
    void SetUp() override {
        root_.write("/usr/app/system.cfg",
                    "[AbsenceSetting]\nswitch=1\n[CallTransfer]\nstatus=1\nCallTransferTimer=5\n");
        KeltixCall::SetUp();
    }
};

TEST_F(KeltixAbsence, AbsenceModeAnswersTheDoorCallItselfAndTransfersNothing) {
    const auto rang = std::chrono::steady_clock::now();
    Send(1, kOwn, kDoor1, {0x20, 0x15, 1, 30, 0x21}, 5);
    ASSERT_TRUE(Wait(129)) << app_->output();
    const auto answer = Wait(1, 1, 15s);
    ASSERT_TRUE(answer) << app_->output();
    EXPECT_GE(std::chrono::steady_clock::now() - rang, 9500ms);
    EXPECT_EQ(answer->dstaddr, kDoor1);
    EXPECT_EQ(DataOf(*answer), (Bytes{0, 0x15, 3, 120, 0x21}));
    EXPECT_TRUE(Orders(5).empty()) << "the call was handed over instead";
}

TEST_F(KeltixCall, DoorCallRingsAndShowsTheDoorUntilAnswered) {
    Send(1, kOwn, kDoor1, {0x20, 0x15, 1, 30, 0x21}, 5);
    ASSERT_TRUE(Wait(129)) << app_->output();
    EXPECT_TRUE(Said("[callwin 7] msg=4049 wParam=7 lParam=0")) << app_->output();  // the door's picture
    EXPECT_EQ(SimChipValue("misc_control", "video_in"), 1);
    const PlayedSound ringing =
        SpeakerWhen([](const PlayedSound& s) { return s.valid && s.Seconds() >= 1.0; });
    EXPECT_TRUE(ringing.valid);
    EXPECT_GE(ringing.Seconds(), 1.0);
    EXPECT_GT(ringing.Rms(), 0.01);

    AnswerWithTheTalkKey();
    const auto answer = Wait(1);
    ASSERT_TRUE(answer) << app_->output();
    Send(129, kOwn, kDoor1, {0x21, 3, 120, 0x21}, answer->frameid);
    ASSERT_TRUE(WaitChipValue("misc_control", "bus_audio", 1)) << root_.read("sim/misc_control");
    const double rangFor = Speaker().Seconds();
    std::this_thread::sleep_for(700ms);
    EXPECT_NEAR(Speaker().Seconds(), rangFor, 0.05) << "the ring tone goes on while talking";

    ASSERT_TRUE(PressStationKeyAgain(root_, STATION_KEY_TALK));
    const auto hangup = Wait(2);
    ASSERT_TRUE(hangup);
    Send(130, kOwn, kDoor1, {0}, hangup->frameid);
    EXPECT_TRUE(Said("[callwin 7] msg=4049 wParam=3 lParam=0")) << app_->output();
    EXPECT_TRUE(WaitChipValue("misc_control", "video_in", 0));
    EXPECT_TRUE(WaitChipValue("misc_control", "bus_video", 0));
}

TEST_F(KeltixCall, StartUpLoadsTheVoiceMessagesAndMakesTheirEmptyList) {
    const std::string list = "/usr/mnt/userdata/audio/mleaveword/voice_message_list.dat";
    ASSERT_TRUE(std::filesystem::exists(root_.path(list)));
    EXPECT_EQ(root_.read(list), "");
}

TEST_F(KeltixCall, SnapshotKeyWhileTalkingKeepsThePictureAndSoundsTheShutter) {
    Send(1, kOwn, kDoor1, {0x20, 0x15, 1, 30, 0x21}, 5);
    ASSERT_TRUE(Wait(129)) << app_->output();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7 lParam=0")) << app_->output();
    AnswerWithTheTalkKey();
    const auto answer = Wait(1);
    ASSERT_TRUE(answer) << app_->output();
    Send(129, kOwn, kDoor1, {0x21, 3, 120, 0x21}, answer->frameid);
    ASSERT_TRUE(WaitChipValue("misc_control", "bus_audio", 1));
    const std::size_t before = root_.list("/usr/mnt/userdata/photo/snapshot").size();
    std::filesystem::remove(root_.path("sim/speaker.wav"));  // what the ring tone left

    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_MONITOR));  // the snapshot key in a call
    std::vector<std::string> shots;
    WaitFor([&] { return (shots = root_.list("/usr/mnt/userdata/photo/snapshot")).size() > before; },
            kAnswerTimeout);
    // An automatic snapshot of the ringing may still land beside it; only the key's freezes
    // the picture and sounds the shutter once the file is on the card.
    ASSERT_GT(shots.size(), before) << app_->output();
    const PlayedSound shutter = SpeakerWhen([](const PlayedSound& s) { return s.valid && s.Rms() > 0.01; });
    EXPECT_TRUE(shutter.valid) << app_->output();
    EXPECT_GT(shutter.Rms(), 0.01);
}

TEST_F(KeltixCall, PeerHangsUpAndIsAcknowledged) {
    Send(1, kOwn, kDoor1, {0x20, 0x15, 1, 30, 0x11}, 5);
    ASSERT_TRUE(Wait(129));
    Send(2, kOwn, kDoor1, {0}, 6);
    const auto ack = Wait(130);
    ASSERT_TRUE(ack) << app_->output();
    EXPECT_EQ(ack->frameid, 6);
    EXPECT_TRUE(Said("[callwin 7] msg=4049 wParam=3 lParam=0"));
}

TEST_F(KeltixCall, IntercomInIsGrantedAndRings) {
    Send(11, kOwn, kRoom7, {1, 1}, 3);
    const auto grant = Wait(139);
    ASSERT_TRUE(grant) << app_->output();
    EXPECT_EQ(grant->dstaddr, kRoom7);
    EXPECT_EQ(grant->frameid, 3);
    EXPECT_EQ(DataOf(*grant), (Bytes{1, 1}));
    Send(1, kOwn, kRoom7, {0, 1, 1, 30, 0}, 4);
    ASSERT_TRUE(Wait(129));
    EXPECT_TRUE(Said("[desktop] msg=4049 wParam=1 lParam=7"));
}

TEST_F(KeltixCall, MonitoringTalkAndNextCamera) {
    // The snapshot key opens the manual-call window's preview of outdoor station 1.
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_MONITOR));
    const auto request = Wait(10);
    ASSERT_TRUE(request) << app_->output();
    EXPECT_EQ(request->dstaddr, kDoor1);
    EXPECT_EQ(DataOf(*request), (Bytes{1, 3}));
    Send(138, kOwn, kDoor1, {1, 3}, request->frameid);
    const auto start = Wait(1);
    ASSERT_TRUE(start) << app_->output();
    EXPECT_EQ(DataOf(*start), (Bytes{0, 3, 2, 15, 1}));
    Send(129, kOwn, kDoor1, {0x21, 2, 15, 0x21}, start->frameid);  // picture, two cameras
    // The selector takes taps once the window has the monitor's answer.
    ASSERT_TRUE(Said("[callwin 4] msg=4049 wParam=5 lParam=0")) << app_->output();

    // The station selector's right arrow: the station's next camera.
    ASSERT_TRUE(Said(kBootScreenClosed)) << app_->output();  // the pointer reaches the window
    ASSERT_TRUE(TouchDown(root_, 765, 191));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(TouchUp(root_));
    const auto step = Wait(1, 2);
    ASSERT_TRUE(step) << app_->output();
    // The step to the second camera, marked as the preview's, with the seconds it has left.
    const Bytes stepData = DataOf(*step);
    ASSERT_EQ(stepData.size(), 5u);
    EXPECT_EQ(Bytes(stepData.begin(), stepData.begin() + 3), (Bytes{0, 3, 6}));
    EXPECT_EQ(stepData[4], 0x22);
    Send(129, kOwn, kDoor1, {0x21, 6, 15, 0x22}, step->frameid);
    // Logged as the station passes it on, so that the key comes after it.
    ASSERT_TRUE(Said("[bus] recv camera step acknowledged")) << app_->output();

    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_TALK));  // talk while monitoring
    const auto talk = Wait(1, 3);
    ASSERT_TRUE(talk) << app_->output();
    EXPECT_EQ(DataOf(*talk), (Bytes{0, 4, 3, 120, 0x22}));
    Send(129, kOwn, kDoor1, {0x21, 3, 120, 0x22}, talk->frameid);
    EXPECT_TRUE(Said("[callwin 4] msg=4049 wParam=6 lParam=0")) << app_->output();
}

TEST_F(KeltixCall, SecondCallOpensTheMonitorAndSosIsAcknowledged) {
    DoorbellPressed();
    const auto bell = Wait(32);
    ASSERT_TRUE(bell) << app_->output();
    EXPECT_EQ(bell->dstaddr, (Addr2{0, 3, 1}));
    Send(160, kOwn, {0, 3, 1}, {1, 0, 7, 10}, bell->frameid);
    EXPECT_TRUE(Said("[desktop] msg=4049 wParam=21 lParam=0")) << app_->output();

    // The start page's SOS button, held until it calls for help.
    constexpr int kSosX = 603 + 95, kSosY = 42 + 30;
    ASSERT_TRUE(Said(kBootScreenClosed)) << app_->output();  // the pointer reaches the page
    ASSERT_TRUE(TouchDown(root_, kSosX, kSosY));
    const auto sos = Wait(38, 1, 6s);
    ASSERT_TRUE(TouchUp(root_));
    ASSERT_TRUE(sos) << app_->output();
    EXPECT_EQ(sos->dstaddr, (Addr2{0xFF, 0x11, 0xFF}));
    Send(166, kOwn, {0, 0x11, 1}, {1}, sos->frameid);
    EXPECT_TRUE(Said("[desktop] msg=288 wParam=13 lParam=0"));
}

TEST_F(KeltixCall, UnansweredSecondCallDoesNotBlockTheDoorbell) {
    bus_->setAutoAck(true);
    DoorbellPressed();
    ASSERT_TRUE(Wait(32, 3, kAnswerTimeout)) << app_->output();
    std::this_thread::sleep_for(1000ms);  // the third try's time runs out
    DoorbellPressed();
    EXPECT_TRUE(Wait(32, 4, kAnswerTimeout)) << "the doorbell command works again";
}

TEST_F(KeltixCall, OpenDoorBlinksTheKeyLightUntilItCloses) {
    // The key-panel light 2 (bit 0x04) blinks while a door of the building reports itself open.
    const auto blinks = [](const std::vector<BoardRequest>& requests) {
        int on = 0, off = 0;
        for (const auto& r : requests) {
            if (r.chip != "misc_control" || r.request != 0xAF16) continue;
            on += r.arg == 0x44 ? 1 : 0;
            off += r.arg == 0x40 ? 1 : 0;
        }
        return std::pair{on, off};
    };
    BoardTrace trace(root_);
    Send(38, kOwn, kDoor1, {0, 1, 1}, 7);
    int on = 0, off = 0;
    WaitFor(
        [&] {
            const auto [moreOn, moreOff] = blinks(trace.Take());
            on += moreOn;
            off += moreOff;
            return on >= 3 && off >= 3;
        },
        kAnswerTimeout);
    EXPECT_GE(on, 3);
    EXPECT_GE(off, 3);

    Send(38, kOwn, kDoor1, {0, 1, 0}, 8);
    // The blink thread ends and leaves the light off: half a second without a blink.
    WaitFor(
        [&] {
            std::this_thread::sleep_for(500ms);
            return blinks(trace.Take()) == std::pair{0, 0};
        },
        kAnswerTimeout);
    EXPECT_EQ(SimChipValue("misc_control", "key_lights").value_or(0) & 0x04, 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(blinks(trace.Take()), (std::pair{0, 0}));
}

// The station as installed with room 7 on its black list.
class KeltixCallBlackList : public KeltixCall {
protected:
    void SetUp() override {
        const std::string head("\x01\x00\x04\x00", 4);                                 // one entry
        const std::string room7 = std::string(4, '\0') + "7" + std::string(11, '\0');  // kind 0, "7"
        root_.write("/usr/mnt/userdata/blackwhitelist/blacklist.dat", head + room7);
        KeltixCall::SetUp();
    }
};

TEST_F(KeltixCallBlackList, BlackListedRoomIsRefusedAndOthersAreGranted) {
    Send(11, kOwn, kRoom7, {1, 1}, 3);
    const auto refusal = Wait(139);
    ASSERT_TRUE(refusal) << app_->output();
    EXPECT_EQ(refusal->dstaddr, kRoom7);
    EXPECT_EQ(DataOf(*refusal), (Bytes{0, 1}));
    Send(11, kOwn, kRoom8, {1, 1}, 4);
    const auto grant = Wait(139, 2);
    ASSERT_TRUE(grant) << app_->output();
    EXPECT_EQ(grant->dstaddr, kRoom8);
    EXPECT_EQ(DataOf(*grant), (Bytes{1, 1}));
}

}  // namespace
