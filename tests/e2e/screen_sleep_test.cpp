// The running station left alone with the screen saver switched off: the screen goes dark after
// 30 idle seconds on the real clock, the bus interface hears the screen state once, and the
// screen stays dark until something happens.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <thread>

#include "board_trace.h"
#include "bus_msg.h"
#include "main.h"
#include "running_station.h"
#include "sim_bus.h"
#include "sim_chip.h"
#include "temp_root.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

class ScreenSleep : public testing::Test {
protected:
    void SetUp() override {
        UsePrivatePorts();
        SetSystemProtocol(0);
        root_.write("/usr/app/system.cfg", "[screensaver]\nswitch=0\n");
        bus_ = std::make_unique<SimBus>(false);
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});
        app_ = std::make_unique<RunningStation>(
            std::vector<std::string>{"0"}, std::map<std::string, std::string>{{"VALLORN_GUI", "headless"}},
            root_.path("/usr/app"));
        ASSERT_TRUE(app_->waitForOutput("station ready", 10s)) << app_->output();
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(10s), 0) << app_->output();
    }
    // The screen-state commands among the station's frames, by their state byte.
    static std::vector<int> ScreenStates(const std::vector<SimBus::Frame>& frames) {
        std::vector<int> states;
        for (const auto& f : frames)
            if (f.bytes.size() > BUS_FRAME_HEAD + 1 && f.bytes[3] == CMD_PRIVATE &&
                f.bytes[BUS_FRAME_HEAD] == INTRA_CMD_SCREEN_STATE)
                states.push_back(f.bytes[BUS_FRAME_HEAD + 1]);
        return states;
    }

    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

TEST_F(ScreenSleep, WithoutTheSaverTheScreenGoesDarkAfterThirtyIdleSeconds) {
    ASSERT_EQ(SimChipValue("misc_control", "lcd_power_2"), 1);
    // Never earlier: a slow machine only makes it later.
    std::this_thread::sleep_for(25s);
    EXPECT_EQ(SimChipValue("misc_control", "lcd_power_2"), 1) << "dark before 30 idle seconds";
    ASSERT_TRUE(WaitChipValue("misc_control", "lcd_power_2", 0, 30s)) << app_->output();
    EXPECT_EQ(SimChipValue("misc_control", "lcd_power_1"), 0);
    ASSERT_TRUE(bus_->waitFor([](const auto& frames) { return !ScreenStates(frames).empty(); }, 3s));
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(ScreenStates(bus_->dataFrames()), std::vector<int>{0})
        << "told once, and only of the dark screen";
    EXPECT_EQ(SimChipValue("misc_control", "lcd_power_2"), 0) << "it stays dark";
}

}  // namespace
