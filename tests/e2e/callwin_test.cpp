// The call windows end to end: outdoor station 1 rings through the bus pty (both protocols), the
// incoming-call window opens over the door picture, and the station keys on the key FIFO answer,
// open the door and hang up through the call thread, whose orders the harness reads off the bus;
// under Keltix the resident calls a flat from the intercom view.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "VallornProtocolAnalyse.h"
#include "board_trace.h"
#include "gui_picture.h"
#include "input_events.h"
#include "main.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

constexpr int kFrameWidth = 720, kFrameHeight = 480;

class StationOnBus : public testing::Test {
protected:
    explicit StationOnBus(bool keltix) : keltix_(keltix) {}
    bool keltix() const { return keltix_; }

    void SetUp() override {
        UsePrivatePorts();
        SetSystemProtocol(keltix() ? 1 : 0);
        // One grey door picture, so that the screen can be compared with a reference.
        std::string frame;
        for (int i = 0; i < kFrameWidth * kFrameHeight / 2; ++i) frame += "\x80\x90\x80\x90";
        root_.write("sim/camera.uyvy", frame);
        bus_ = std::make_unique<SimBus>(keltix());
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});
        app_ = std::make_unique<RunningStation>(std::vector<std::string>{keltix() ? "1" : "0"}, env_,
                                                root_.path("/usr/app"));
        ASSERT_TRUE(app_->waitForOutput("station ready", 10s)) << app_->output();
        if (!keltix()) {
            bus_->send(SimBus::VallornFrame(CMD_PRIVATE, {0, 0}, {0, 0}, 0,
                                            {PRIV_PHONE_LOCALADDR, 0x10, 0x01, 0x01}));
            ASSERT_TRUE(app_->waitForOutput("g_strLocalInfo.DefaultOSAddr=", 5s)) << app_->output();
        } else {
            ASSERT_TRUE(app_->waitForOutput("g_strLocalInfo.LocalAddr2(0x1, 0x12)", 5s)) << app_->output();
        }
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(10s), 0) << app_->output();
        SetSystemProtocol(0);
    }

    // Outdoor station 1 calls the station.
    void Ring() {
        if (keltix())
            bus_->send(SimBus::KeltixFrame(1, {0x00, 0x01, 0x12}, kDoorKeltix, 5, {0x20, 0x15, 1, 30, 0x11}));
        else
            bus_->send(SimBus::VallornFrame(1, {0x10, 0x01}, kDoorVallorn, 0x21, {}));
        ASSERT_TRUE(WaitOrder(129)) << app_->output();
    }
    // The station's orders of that kind on the bus.
    int OrderOf(const SimBus::Frame& f) const {
        if (keltix()) {
            CALL_MSG_EX_S m{};
            return AnalyseBusFrameEx(f.bytes.data(), &m) != nullptr ? m.order : -1;
        }
        CALL_MSG_S m{};
        return AnalyseBusFrame(f.bytes.data(), &m) != nullptr ? m.order : -1;
    }
    int Count(int order) const {
        int n = 0;
        for (const auto& f : bus_->dataFrames()) n += !f.isAck() && OrderOf(f) == order ? 1 : 0;
        return n;
    }
    bool WaitOrder(int order, int times = 1, std::chrono::milliseconds timeout = 3s) const {
        return bus_->waitFor(
            [&](const std::vector<SimBus::Frame>& frames) {
                int n = 0;
                for (const auto& f : frames) n += !f.isAck() && OrderOf(f) == order ? 1 : 0;
                return n >= times;
            },
            timeout);
    }
    // The peer's answer to the station's frames of that order.
    void Acknowledge(int order, std::uint8_t answer, const Bytes& data) {
        for (const auto& f : bus_->dataFrames()) {
            if (f.isAck() || OrderOf(f) != order) continue;
            if (keltix()) {
                CALL_MSG_EX_S m{};
                AnalyseBusFrameEx(f.bytes.data(), &m);
                bus_->send(SimBus::KeltixFrame(answer, {0x00, 0x01, 0x12}, kDoorKeltix, m.frameid, data));
            } else {
                CALL_MSG_S m{};
                AnalyseBusFrame(f.bytes.data(), &m);
                bus_->send(SimBus::VallornFrame(answer, {0x10, 0x01}, kDoorVallorn, m.frameid, data));
            }
        }
    }
    // A station key pressed and released, apart from the one before (the input engine takes a
    // key once in 500 ms).
    void Key(int code) {
        std::this_thread::sleep_for(600ms);
        ASSERT_TRUE(PressStationKey(root_, code));
    }
    Screenshot Shot() { return TakeScreenshot(*app_, root_.path("sim/screen.png")); }
    // The page above the status bar, whose clock changes.
    static std::vector<std::uint32_t> Page(const Screenshot& shot) {
        return {shot.pixels.begin(), shot.pixels.begin() + 800 * kPageHeight};
    }
    static constexpr int kPageHeight = 420;
    bool Said(const std::string& text, std::chrono::milliseconds timeout = 3s) const {
        return app_->waitForOutput(text, timeout);
    }

    static constexpr std::array<std::uint8_t, 3> kDoorKeltix{0x00, 0x02, 0x01};
    static constexpr std::array<std::uint8_t, 2> kDoorVallorn{0x20, 0x01};
    const bool keltix_;
    std::map<std::string, std::string> env_{{"VALLORN_GUI", "headless"}};
    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

class CallInWindow : public StationOnBus, public testing::WithParamInterface<bool> {
protected:
    CallInWindow() : StationOnBus(GetParam()) {}
};

TEST_P(CallInWindow, ADoorCallOpensTheWindowOverTheDoorPicture) {
    Ring();
    ASSERT_TRUE(Said("[callwin 7]")) << app_->output();  // the picture's event reached the window
    std::this_thread::sleep_for(300ms);
    const Screenshot shot = Shot();
    ASSERT_EQ(shot.width, 800);
    guitest::ExpectPicture(
        std::string(CALLWIN_REF_DIR) + (keltix() ? "/callin_ring_keltix" : "/callin_ring_vallorn"),
        Page(shot), shot.width, kPageHeight, 8, 600);
}

TEST_P(CallInWindow, StationKeysAnswerOpenTheDoorAndHangUp) {
    Ring();
    std::this_thread::sleep_for(500ms);  // the call logic takes the talk key after a second
    Key(STATION_KEY_TALK);
    ASSERT_TRUE(Said("[callwin 7] msg=18 wParam=130")) << app_->output();
    const int answerOrder = keltix() ? 1 : 3;
    ASSERT_TRUE(WaitOrder(answerOrder)) << app_->output();
    if (keltix())
        Acknowledge(1, 129, {0x21, 3, 120, 0x11});
    else
        Acknowledge(3, 131, {});
    ASSERT_TRUE(WaitChipValue("misc_control", "bus_audio", 1)) << root_.read("sim/misc_control");

    Key(STATION_KEY_UNLOCK);
    EXPECT_TRUE(WaitOrder(keltix() ? 14 : 13)) << app_->output();

    Key(STATION_KEY_TALK);
    EXPECT_TRUE(WaitOrder(2)) << app_->output();
    Acknowledge(2, 130, keltix() ? Bytes{0} : Bytes{});
    EXPECT_TRUE(Said("[callwin 7] msg=4049 wParam=3")) << app_->output();
}

TEST_P(CallInWindow, ATapOnThePictureFillsTheScreenAndTapsTooCloseAreIgnored) {
    Ring();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();  // the picture is shown
    std::this_thread::sleep_for(400ms);
    const std::uint32_t picture = Shot().at(200, 200);
    auto tap = [&] {
        ASSERT_TRUE(TouchDown(root_, 200, 200));
        ASSERT_TRUE(TouchUp(root_));
    };
    tap();
    std::this_thread::sleep_for(250ms);
    tap();  // too close to the one before: ignored, and the new reference
    const auto second = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Shot().at(700, 450), picture) << "full screen: the picture under the status bar";
    std::this_thread::sleep_until(second + 300ms);
    tap();  // taken: back to the video rectangle
    std::this_thread::sleep_for(600ms);
    EXPECT_NE(Shot().at(700, 450), picture);
}

TEST_P(CallInWindow, MutingTheRingerCutsTheRingToFiveSeconds) {
    Ring();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    Key(STATION_KEY_MUTE);
    ASSERT_TRUE(Said("[callwin 7] msg=18 wParam=132")) << app_->output();
    // Left to itself the ring would last 30 s; cut, the window hangs up 5 s after the key.
    EXPECT_TRUE(WaitOrder(2, 1, 8s)) << app_->output();
}

TEST_P(CallInWindow, TheVolumeSelectorSetsTheRingVolume) {
    Ring();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(TouchDown(root_, 765, 101));  // the volume selector's right arrow
    ASSERT_TRUE(TouchUp(root_));
    std::string cfg;
    for (int i = 0; i < 100 && cfg.find("RingVol=4") == std::string::npos; ++i) {
        std::this_thread::sleep_for(50ms);
        cfg = root_.read("/usr/app/system.cfg");
    }
    EXPECT_NE(cfg.find("RingVol=4"), std::string::npos) << cfg;
}

class KeltixTwoCameras : public StationOnBus {
protected:
    KeltixTwoCameras() : StationOnBus(true) {}
};

TEST_F(KeltixTwoCameras, TheCameraSelectorStepsToTheNextCamera) {
    bus_->send(SimBus::KeltixFrame(1, {0x00, 0x01, 0x12}, kDoorKeltix, 5, {0x20, 0x15, 1, 30, 0x21}));
    ASSERT_TRUE(WaitOrder(129)) << app_->output();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(TouchDown(root_, 765, 191));  // the camera selector's right arrow
    ASSERT_TRUE(TouchUp(root_));
    ASSERT_TRUE(WaitOrder(1)) << app_->output();
    for (const auto& f : bus_->dataFrames()) {
        CALL_MSG_EX_S m{};
        if (f.isAck() || AnalyseBusFrameEx(f.bytes.data(), &m) == nullptr || m.order != 1) continue;
        ASSERT_GE(m.len, 5);
        EXPECT_EQ(m.data[0], 0x00);
        EXPECT_EQ(m.data[1], 0x15);
        EXPECT_EQ(m.data[2], 0x06);
        EXPECT_EQ(m.data[4], 0x22) << "two cameras, the second shown";
    }
}

class CallInWindowShortLimits : public CallInWindow {
protected:
    static constexpr int kDivisor = 10;
    CallInWindowShortLimits() { env_["VALLORN_LIMIT_DIVISOR"] = std::to_string(kDivisor); }
};

TEST_P(CallInWindowShortLimits, AnUnansweredCallEndsWithTheWindowsCountdown) {
    Ring();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    EXPECT_TRUE(WaitOrder(2, 1, 10s)) << app_->output();
    Acknowledge(2, 130, keltix() ? Bytes{0} : Bytes{});
    EXPECT_TRUE(Said("[callwin 7] msg=4049 wParam=3")) << app_->output();
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, CallInWindowShortLimits, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });
INSTANTIATE_TEST_SUITE_P(BothProtocols, CallInWindow, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

// A Keltix station whose intercom list holds a nameless flat 12, a nameless flat 5 and the
// internal call.
class KeltixIntercom : public StationOnBus {
protected:
    KeltixIntercom() : StationOnBus(true) {}
    void SetUp() override {
        root_.write("/usr/mnt/userdata/call_out_list.dat",
                    std::string("HC\x05\xC0\x03\x00\x08\x00", 8) + Entry(12, 0) + Entry(5, 0) + Entry(0, 1));
        StationOnBus::SetUp();
    }
    static std::string Entry(int address, int type) {
        std::string e(144, '\0');
        for (const int v : {address, type})
            for (int shift = 0; shift < 32; shift += 8) e += static_cast<char>(v >> shift);
        return e;
    }
    // Taps a point of the screen and gives the station time to act on it.
    void Tap(int x, int y) {
        ASSERT_TRUE(TouchDown(root_, x, y));
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(TouchUp(root_));
        std::this_thread::sleep_for(700ms);
    }
    // The start page's Intercom; a touch that only wakes the screen is not taken, so it is
    // tapped again until the desktop is asked for the view (a tap there falls on no control).
    void OpenIntercomView() {
        for (int i = 0; i < 3 && !Said("[desktop] msg=4059 wParam=5 ", 300ms); ++i) Tap(698, 221);
        ASSERT_TRUE(Said("[desktop] msg=4059 wParam=5 ")) << app_->output();
    }
    // The station's last order of that kind on the bus.
    CALL_MSG_EX_S LastOrder(int order) const {
        CALL_MSG_EX_S m{};
        for (const auto& f : bus_->dataFrames())
            if (!f.isAck() && OrderOf(f) == order) AnalyseBusFrameEx(f.bytes.data(), &m);
        return m;
    }
    static Bytes DataOf(const CALL_MSG_EX_S& m) { return Bytes(m.data.begin(), m.data.begin() + m.len); }
    static constexpr std::array<std::uint8_t, 3> kOwn{0x00, 0x01, 0x12};
    static constexpr std::array<std::uint8_t, 3> kRoom12{0x00, 0x01, 12};
};

TEST_F(KeltixIntercom, TheViewListsTheFlatsAndCallsTheChosenOne) {
    OpenIntercomView();
    const Screenshot shot = Shot();
    ASSERT_EQ(shot.width, 800);
    guitest::ExpectPicture(std::string(CALLWIN_REF_DIR) + "/intercom_view_keltix", Page(shot), shot.width,
                           kPageHeight, 8, 600);

    Tap(698, 372);  // Call, on the first row
    ASSERT_TRUE(WaitOrder(10)) << app_->output();
    const CALL_MSG_EX_S request = LastOrder(10);
    EXPECT_EQ(request.dstaddr, kRoom12);
    EXPECT_EQ(DataOf(request), (Bytes{1, 1}));  // an indoor station of another flat

    // The flat is free and rings, then answers; the talk key ends the call at once.
    bus_->send(SimBus::KeltixFrame(138, kOwn, kRoom12, request.frameid, {1, 1}));
    ASSERT_TRUE(WaitOrder(1)) << app_->output();
    const CALL_MSG_EX_S call = LastOrder(1);
    EXPECT_EQ(call.dstaddr, kRoom12);
    EXPECT_EQ(DataOf(call), (Bytes{0, 1, 1, 30, 0}));
    Acknowledge(1, 129, {1, 1, 30, 0});
    ASSERT_TRUE(Said("[callwin 9] msg=4049 wParam=8 lParam=0")) << app_->output();
    bus_->send(SimBus::KeltixFrame(1, kOwn, kRoom12, 9, {1, 1, 3, 120, 0}));
    ASSERT_TRUE(WaitOrder(129)) << app_->output();
    EXPECT_EQ(DataOf(LastOrder(129)), (Bytes{1, 3, 120, 0}));
    ASSERT_TRUE(Said("[callwin 9] msg=4049 wParam=9 lParam=0")) << app_->output();
    Key(STATION_KEY_TALK);
    EXPECT_TRUE(WaitOrder(2)) << app_->output();
    EXPECT_TRUE(Said("[callwin 9] msg=18 wParam=130")) << app_->output();
}

TEST_F(KeltixIntercom, AFlatThatNeverAnswersTheCallIsGivenUp) {
    OpenIntercomView();
    Tap(698, 372);  // Call, on the first row
    ASSERT_TRUE(WaitOrder(10)) << app_->output();
    bus_->send(SimBus::KeltixFrame(138, kOwn, kRoom12, LastOrder(10).frameid, {1, 1}));
    ASSERT_TRUE(WaitOrder(1, 3, 5s)) << "three tries of the call operation";
    EXPECT_TRUE(Said("[callwin 9] msg=4049 wParam=8 lParam=1", 5s)) << app_->output();
    ASSERT_TRUE(WaitOrder(2)) << app_->output();
    EXPECT_EQ(DataOf(LastOrder(2)), (Bytes{0}));
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(Count(1), 3);
}

TEST_F(KeltixIntercom, AnEmptyListShowsTheHintAndCallDoesNothing) {
    std::filesystem::remove(root_.path("/usr/mnt/userdata/call_out_list.dat"));
    app_->signal(SIGTERM);
    ASSERT_EQ(app_->wait(10s), 0);
    StationOnBus::SetUp();
    OpenIntercomView();
    const Screenshot shot = Shot();
    ASSERT_EQ(shot.width, 800);
    EXPECT_EQ(shot.at(300, 200), 0x1D2746u) << "no row";
    Tap(698, 372);  // Call
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Count(10), 0) << app_->output();
}

}  // namespace
