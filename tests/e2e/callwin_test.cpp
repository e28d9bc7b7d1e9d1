// The call windows end to end: outdoor station 1 rings through the bus pty (both protocols), the
// incoming-call window opens over the door picture, and the station keys on the key FIFO answer,
// open the door and hang up through the call thread, whose orders the harness reads off the bus;
// under Keltix the resident calls a flat from the intercom view.
#include <gtest/gtest.h>

#include <thread>

#include "board_trace.h"
#include "gui_picture.h"
#include "sim_sound.h"
#include "station_on_bus.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

using callwintest::KeltixIntercom;
using callwintest::StationOnBus;

class CallInWindow : public StationOnBus, public testing::WithParamInterface<bool> {
protected:
    CallInWindow() : StationOnBus(GetParam()) {}
};

TEST_P(CallInWindow, ADoorCallOpensTheWindowOverTheDoorPicture) {
    Ring();
    ASSERT_TRUE(Said("[callwin 7]")) << app_->output();  // the picture's event reached the window
    ShotLike(std::string(CALLWIN_REF_DIR) + (keltix() ? "/callin_ring_keltix" : "/callin_ring_vallorn"), Page,
             kPageHeight, 600);
}

TEST_P(CallInWindow, StationKeysAnswerOpenTheDoorAndHangUp) {
    Ring();
    ASSERT_TRUE(Said(kTalkKeyTakenTrace)) << app_->output();
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_TALK));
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
    // Two taps in one write, so that the second comes too close to the first however loaded
    // the machine: it is ignored, and the new reference.
    ASSERT_TRUE(TapScreenPointsAtOnce(root_, {{200, 200}, {200, 200}}));
    EXPECT_EQ(ShotWhen([&](const Screenshot& s) { return s.at(700, 450) == picture; }).at(700, 450), picture)
        << "full screen: the picture under the status bar";
    std::this_thread::sleep_for(1s);               // well past the gap after the second tap
    ASSERT_TRUE(TapScreenPoint(root_, 200, 200));  // taken: back to the video rectangle
    EXPECT_NE(ShotWhen([&](const Screenshot& s) { return s.at(700, 450) != picture; }).at(700, 450), picture);
}

TEST_P(CallInWindow, MutingTheRingerCutsTheRingToFiveSeconds) {
    Ring();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    Key(STATION_KEY_MUTE);
    ASSERT_TRUE(Said("[callwin 7] msg=18 wParam=132")) << app_->output();
    // Left to itself the ring would last 30 s; cut, the window hangs up 5 s after the key.
    EXPECT_TRUE(WaitOrder(2, 1, 5s + kAnswerTimeout)) << app_->output();
}

TEST_P(CallInWindow, TheVolumeSelectorSetsTheRingVolume) {
    Ring();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(TouchDown(root_, 765, 101));  // the volume selector's right arrow
    ASSERT_TRUE(TouchUp(root_));
    std::string cfg;
    WaitUntil(
        [&] { return (cfg = root_.read("/usr/app/system.cfg")).find("RingVol=4") != std::string::npos; });
    EXPECT_NE(cfg.find("RingVol=4"), std::string::npos) << cfg;
    // The ring plays on at the new level: 4 is 82 of 100 on both sides.
    const auto until = DeadlineAfter(kAnswerTimeout);
    while (SimMixerLoad().volumeLeft != 82 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    const SimMixerState mixer = SimMixerLoad();
    EXPECT_EQ(mixer.volumeLeft, 82);
    EXPECT_EQ(mixer.volumeRight, 82);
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
    // The countdown runs from the window's opening, picture or not: on a starved machine the
    // door's picture may still be starting when a ring a tenth as long is over.
    EXPECT_TRUE(WaitOrder(2, 1, 5s + kAnswerTimeout)) << app_->output();
    Acknowledge(2, 130, keltix() ? Bytes{0} : Bytes{});
    EXPECT_TRUE(Said("[callwin 7] msg=4049 wParam=3")) << app_->output();
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, CallInWindowShortLimits, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });
INSTANTIATE_TEST_SUITE_P(BothProtocols, CallInWindow, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

TEST_F(KeltixIntercom, TheViewListsTheFlatsAndCallsTheChosenOne) {
    OpenIntercomView();
    ShotLike(std::string(CALLWIN_REF_DIR) + "/intercom_view_keltix", Page, kPageHeight, 600);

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
    ASSERT_TRUE(WaitOrder(1, 3)) << "three tries of the call operation";
    EXPECT_TRUE(Said("[callwin 9] msg=4049 wParam=8 lParam=1", kAnswerTimeout)) << app_->output();
    ASSERT_TRUE(WaitOrder(2)) << app_->output();
    EXPECT_EQ(DataOf(LastOrder(2)), (Bytes{0}));
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(Count(1), 3);
}

TEST_F(KeltixIntercom, AnEmptyListShowsTheHintAndCallDoesNothing) {
    RestartWithout("/usr/mnt/userdata/call_out_list.dat");
    OpenIntercomView();
    const Screenshot shot = ShotWhen([](const Screenshot& s) { return s.at(300, 200) == 0x1D2746u; });
    ASSERT_EQ(shot.width, 800);
    EXPECT_EQ(shot.at(300, 200), 0x1D2746u) << "no row";
    Tap(698, 372);  // Call
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Count(10), 0) << app_->output();
}

}  // namespace
