// The desktop of the running station, for both protocols: the start page it draws, and the
// station keys and taps it answers, driven through the key and touch FIFOs only.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "VallornProtocolAnalyse.h"
#include "gui_picture.h"
#include "input_events.h"
#include "main.h"
#include "miscellan.h"
#include "newwin.h"
#include "process_runner.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

class Desktop : public testing::TestWithParam<bool> {
protected:
    bool keltix() const { return GetParam(); }
    void SetUp() override {
        UsePrivatePorts();
        SetSystemProtocol(keltix() ? 1 : 0);
        bus_ = std::make_unique<SimBus>(keltix());
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});
        ASSERT_TRUE(SetFixedStationClock());  // the status bar shows the date and time
        app_ = std::make_unique<RunningStation>(
            std::vector<std::string>{keltix() ? "1" : "0"},
            std::map<std::string, std::string>{{"VALLORN_GUI", "headless"}}, root_.path("/usr/app"));
        ASSERT_TRUE(WaitStationReady(*app_)) << app_->output();
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
        SetSystemProtocol(0);
    }
    Screenshot Shot() { return TakeScreenshot(*app_, root_.path("sim/screen.png")); }
    int OrderOf(const SimBus::Frame& f) const { return f.order(keltix()); }
    bool Sends(int order) const {
        return bus_->waitFor(
            [&](const std::vector<SimBus::Frame>& frames) {
                for (const auto& f : frames)
                    if (!f.isAck() && OrderOf(f) == order) return true;
                return false;
            },
            kAnswerTimeout);
    }

    bool Said(const std::string& text) const { return app_->waitForOutput(text, kAnswerTimeout); }
    std::size_t Times(const std::string& text) const {
        const std::string out = app_->output();
        std::size_t n = 0;
        for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    }
    // The phone thread's answer to a window request, as the desktop gets it.
    static std::string Granted(std::uint32_t function, std::uint32_t packed) {
        return "[desktop] msg=" + std::to_string(MSG_PHONE2DSK_NEWWIN) +
               " wParam=" + std::to_string(function) +
               " lParam=" + std::to_string(static_cast<std::int32_t>(packed)) + "\n";
    }
    static std::string KeyToDesktop(int message, int key) {
        return "[desktop] msg=" + std::to_string(message) + " wParam=" + std::to_string(key) + " ";
    }
    static std::string KeyToManualCall(int message, int key) {
        return "[callwin 4] msg=" + std::to_string(message) + " wParam=" + std::to_string(key) + " ";
    }

    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

TEST_P(Desktop, TheStartPageShowsItsPanelPictureAndButtons) {
    const std::string ref =
        std::string(DESKTOP_REF_DIR) + (keltix() ? "/start_page_keltix" : "/start_page_vallorn");
    // The page is drawn in its own time after the station says it is ready.
    const Screenshot shot = TakeScreenshotWhen(*app_, root_.path("sim/screen.png"), [&](const Screenshot& s) {
        return guitest::LooksLike(ref, s.pixels, s.width, s.height, 8, 400);
    });
    ASSERT_EQ(shot.width, 800);
    EXPECT_EQ(shot.at(10, 50), 0x3F455Bu);    // the panel
    EXPECT_EQ(shot.at(490, 200), 0x0E1632u);  // the page beside it
    EXPECT_EQ(shot.at(400, 450), 0x0E1632u);  // the status bar
    // Text may shift by a grey level between font builds.
    guitest::ExpectPicture(ref, shot.pixels, shot.width, shot.height, 8, 400);
}

TEST_P(Desktop, TheUnlockKeyOpensTheDoorOnTheBus) {
    ASSERT_TRUE(StationKey(root_, STATION_KEY_UNLOCK, 1));
    ASSERT_TRUE(StationKey(root_, STATION_KEY_UNLOCK, 0));
    EXPECT_TRUE(Sends(keltix() ? 14 : 13)) << app_->output();
}

// Once ready, the desktop's once-a-second tick reports its loop, and the watchdog goes on being
// fed (it is fed only when every watched loop has reported; idle loops report every few seconds).
TEST_P(Desktop, TheWatchdogIsStillFedAfterTheStationIsReady) {
    const auto feeds = [&] {
        const std::string log = root_.read("sim/watchdog");
        return std::count(log.begin(), log.end(), '\n');
    };
    const auto before = feeds();
    EXPECT_TRUE(WaitFor([&] { return feeds() >= before + 2; }, std::chrono::seconds(20)))
        << root_.read("sim/watchdog");
}

// The key device's press, auto-repeat and release of the talk key, and a second press within
// the repeat time, reach the phone thread as one press and one release. The talk key asks for
// the manual-call window; under Vallorn that holds the station, and the phone thread then keeps
// the settings key from the desktop.
TEST_P(Desktop, ATalkKeyPressedTwiceQuicklyCountsOnceAndAutoRepeatIsIgnored) {
    // In one write: the repeat time runs from when the station reads the first press.
    ASSERT_TRUE(StationKeys(root_, {{STATION_KEY_TALK, 1},
                                    {STATION_KEY_TALK, 2},
                                    {STATION_KEY_TALK, 0},
                                    {STATION_KEY_TALK, 1},
                                    {STATION_KEY_TALK, 0}}));
    const std::uint32_t manual = keltix() ? WINFUNC_MANUALCALL2 : WINFUNC_MANUALCALL;
    ASSERT_TRUE(Said(Granted(manual, 0x01020401))) << app_->output();  // at default station 1

    // The manual-call window takes the station keys once it has asked to watch the station: the
    // call logic has entered the call before the request goes out.
    ASSERT_TRUE(Sends(10)) << app_->output();
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_SETTINGS));
    ASSERT_TRUE(StationKey(root_, STATION_KEY_UNLOCK, 1));  // every key before it has arrived
    ASSERT_TRUE(Said(KeyToManualCall(MSG_KEYDOWN, KEY_UNLOCK))) << app_->output();
    EXPECT_EQ(Times(KeyToDesktop(MSG_KEYDOWN, KEY_TALK)), 1u) << app_->output();
    EXPECT_EQ(Times(KeyToDesktop(MSG_KEYUP, KEY_TALK)), 1u) << app_->output();
    EXPECT_EQ(Times(KeyToManualCall(MSG_KEYUP, KEY_SETTINGS)), 1u) << app_->output();
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, Desktop, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

// The Keltix start page's buttons, tapped and held on the touch FIFO.
class KeltixDesktop : public Desktop {
protected:
    static constexpr int kButtonX = 603 + 95;
    static constexpr int kSosY = 42 + 30;
    static constexpr int kIntercomY = 192 + 30;
    static constexpr std::array<std::uint8_t, 3> kOwn{0x00, 0x01, 0x12};  // the reported address
    static constexpr std::array<std::uint8_t, 3> kPeer{0x00, 0x03, 0x01};

    void SetUp() override {
        Desktop::SetUp();
        ASSERT_TRUE(Said("g_strLocalInfo.LocalAddr2(0x1, 0x12)")) << app_->output();
        ASSERT_TRUE(Said(kBootScreenClosed)) << app_->output();  // the buttons get the pointer
        page_ = Shot();
    }
    void Hold(int x, int y, std::chrono::milliseconds time) {
        ASSERT_TRUE(TouchDown(root_, x, y));
        std::this_thread::sleep_for(time);
        ASSERT_TRUE(TouchUp(root_));
    }
    // The SOS orders the station sent (resends included), each checked.
    static std::vector<CALL_MSG_EX_S> SosOrdersIn(const std::vector<SimBus::Frame>& frames) {
        std::vector<CALL_MSG_EX_S> orders;
        for (const auto& f : frames) {
            CALL_MSG_EX_S m{};
            if (f.isAck() || AnalyseBusFrameEx(f.bytes.data(), &m) == nullptr || m.order != 38) continue;
            EXPECT_EQ(Bytes(m.data.begin(), m.data.begin() + m.len), (Bytes{2, 0}));
            orders.push_back(m);
        }
        return orders;
    }
    std::vector<CALL_MSG_EX_S> SosOrders() const { return SosOrdersIn(bus_->frames()); }
    Screenshot page_;  // the start page
    bool SosOrdersReach(std::size_t n, std::chrono::milliseconds timeout) const {
        return bus_->waitFor([&](const auto& frames) { return SosOrdersIn(frames).size() >= n; }, timeout);
    }
};

TEST_P(KeltixDesktop, HoldingSosThreeSecondsCallsForHelpOnceUntilThePeerAnswers) {
    Hold(kButtonX, kSosY, 1s);  // a tap, however slow, is no call for help
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(SosOrders().empty());

    ASSERT_TRUE(TouchDown(root_, kButtonX, kSosY));
    ASSERT_TRUE(SosOrdersReach(1, 3s + kAnswerTimeout)) << app_->output();
    ASSERT_TRUE(TouchUp(root_));
    // Held again at once, on the button the order disabled; the answer, in before the order's
    // resends run out, enables it while the pen is down: that press stays without effect.
    ASSERT_TRUE(TouchDown(root_, kButtonX, kSosY));
    ASSERT_TRUE(TouchTaken(root_));
    bus_->send(SimBus::KeltixFrame(166, kOwn, kPeer, SosOrders().front().frameid, {0}));
    EXPECT_TRUE(Said(Granted(WINFUNC_POPWIN_SOS, 0x0001CA01))) << app_->output();
    std::this_thread::sleep_for(500ms);  // a resend already under way has gone out
    const std::size_t answered = SosOrders().size();
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(TouchUp(root_));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(SosOrders().size(), answered);

    // The answer's notice stands over the page until its OK (centred low in the box) is tapped.
    ASSERT_TRUE(TapScreenPoint(root_, 400, 235));
    const auto noticeGone = [&](const Screenshot& s) { return s.at(400, 30) == page_.at(400, 30); };
    ASSERT_TRUE(noticeGone(TakeScreenshotWhen(*app_, root_.path("sim/screen.png"), noticeGone)));
    Hold(kButtonX, kSosY, 3500ms);
    EXPECT_TRUE(SosOrdersReach(answered + 1, kAnswerTimeout)) << app_->output();
}

TEST_P(KeltixDesktop, TheIntercomButtonAsksForTheIntercomWindow) {
    ASSERT_TRUE(TapScreenPoint(root_, kButtonX, kIntercomY));
    EXPECT_TRUE(Said(Granted(WINFUNC_INTERCOM, 0x05021600))) << app_->output();
}

INSTANTIATE_TEST_SUITE_P(Keltix, KeltixDesktop, testing::Values(true));

}  // namespace
