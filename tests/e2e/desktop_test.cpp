// The desktop of the running station, for both protocols: the start page it draws, and the
// station keys and taps it answers, driven through the key and touch FIFOs only.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "VallornProtocolAnalyse.h"
#include "gui_picture.h"
#include "input_events.h"
#include "main.h"
#include "process_runner.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"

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
        ASSERT_TRUE(app_->waitForOutput("station ready", 10s)) << app_->output();
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(10s), 0) << app_->output();
        SetSystemProtocol(0);
    }
    Screenshot Shot() {
        std::filesystem::remove(root_.path("sim/screen.png"));
        app_->signal(SIGUSR1);
        Screenshot shot;
        for (int i = 0; i < 200 && (shot = ReadScreenshot(root_.path("sim/screen.png"))).width == 0; ++i)
            std::this_thread::sleep_for(20ms);
        return shot;
    }
    int OrderOf(const SimBus::Frame& f) const {
        if (keltix()) {
            CALL_MSG_EX_S m{};
            return AnalyseBusFrameEx(f.bytes.data(), &m) != nullptr ? m.order : -1;
        }
        CALL_MSG_S m{};
        return AnalyseBusFrame(f.bytes.data(), &m) != nullptr ? m.order : -1;
    }
    bool Sends(int order) const {
        return bus_->waitFor(
            [&](const std::vector<SimBus::Frame>& frames) {
                for (const auto& f : frames)
                    if (!f.isAck() && OrderOf(f) == order) return true;
                return false;
            },
            3s);
    }

    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

TEST_P(Desktop, TheStartPageShowsItsPanelPictureAndButtons) {
    const Screenshot shot = Shot();
    ASSERT_EQ(shot.width, 800);
    EXPECT_EQ(shot.at(10, 50), 0x3F455Bu);    // the panel
    EXPECT_EQ(shot.at(490, 200), 0x0E1632u);  // the page beside it
    EXPECT_EQ(shot.at(400, 450), 0x0E1632u);  // the status bar
    // Text may shift by a grey level between font builds.
    guitest::ExpectPicture(
        std::string(DESKTOP_REF_DIR) + (keltix() ? "/start_page_keltix" : "/start_page_vallorn"), shot.pixels,
        shot.width, shot.height, 8, 400);
}

TEST_P(Desktop, TheUnlockKeyOpensTheDoorOnTheBus) {
    ASSERT_TRUE(StationKey(root_, STATION_KEY_UNLOCK, 1));
    ASSERT_TRUE(StationKey(root_, STATION_KEY_UNLOCK, 0));
    EXPECT_TRUE(Sends(keltix() ? 14 : 13)) << app_->output();
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, Desktop, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

}  // namespace
