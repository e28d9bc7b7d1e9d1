// The running station left alone with the screen saver switched off: the screen goes dark after
// 30 idle seconds (run fast on the unit clock), the bus interface hears the screen state once,
// and the screen stays dark until something happens. And a card without a usable picture for a saver
// that asks for pictures: the station says so.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "board_trace.h"
#include "bus_msg.h"
#include "gui_picture.h"
#include "input_events.h"
#include "main.h"
#include "newwin.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "sim_chip.h"
#include "temp_root.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

class ScreenSleep : public testing::Test {
protected:
    explicit ScreenSleep(const std::vector<std::string>& rootOptions = {}, std::string settings = "switch=0")
        : root_(rootOptions), settings_(std::move(settings)) {}
    void SetUp() override {
        UsePrivatePorts();
        SetSystemProtocol(0);
        root_.write("/usr/app/system.cfg", "[screensaver]\n" + settings_ + "\n");
        bus_ = std::make_unique<SimBus>(false);
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});
        app_ = std::make_unique<RunningStation>(
            std::vector<std::string>{"0"}, std::map<std::string, std::string>{{"VALLORN_GUI", "headless"}},
            root_.path("/usr/app"));
        ASSERT_TRUE(WaitStationReady(*app_)) << app_->output();
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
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

    // Whether any pixel of the picture is lit: a dark panel shows none.
    static bool AnyPixelLit(const Screenshot& s) {
        return std::any_of(s.pixels.begin(), s.pixels.end(),
                           [](std::uint32_t px) { return (px & 0xFFFFFF) != 0; });
    }

    TempRoot root_;
    const std::string settings_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

TEST_F(ScreenSleep, WithoutTheSaverTheScreenGoesDarkAfterThirtyIdleSeconds) {
    ASSERT_EQ(SimChipValue("misc_control", "lcd_power_2"), 1);
    const auto dark = [] { return SimChipValue("misc_control", "lcd_power_2") == 0; };
    // The idle seconds run fast on the unit clock; never dark earlier than 30 of them.
    EXPECT_FALSE(AdvanceStationClockUntil(dark, 20)) << "dark before 30 idle seconds";
    ASSERT_TRUE(AdvanceStationClockUntil(dark, 60)) << app_->output();
    EXPECT_EQ(SimChipValue("misc_control", "lcd_power_1"), 0);
    ASSERT_TRUE(
        bus_->waitFor([](const auto& frames) { return !ScreenStates(frames).empty(); }, kAnswerTimeout));
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(ScreenStates(bus_->dataFrames()), std::vector<int>{0})
        << "told once, and only of the dark screen";
    EXPECT_EQ(SimChipValue("misc_control", "lcd_power_2"), 0) << "it stays dark";

    // A screenshot shows what the user sees: the dark panel, not the page the planes still hold.
    const Screenshot shot = TakeScreenshot(*app_, root_.path("sim/screen.png"));
    ASSERT_EQ(shot.width, 800) << app_->output();
    EXPECT_FALSE(AnyPixelLit(shot)) << "a lit pixel on the dark panel";
    // A touch lights it again, and the page is seen.
    ASSERT_TRUE(TapScreenPoint(root_, 400, 200));
    ASSERT_TRUE(AdvanceStationClockUntil([] { return SimChipValue("misc_control", "lcd_power_2") == 1; }, 5))
        << app_->output();
    const Screenshot lit = TakeScreenshot(*app_, root_.path("sim/screen.png"));
    EXPECT_TRUE(AnyPixelLit(lit)) << "the page after the touch";
}

// The clock saver, after 30 idle seconds: a screenshot shows it, as the user sees it.
class WithTheSaver : public ScreenSleep {
protected:
    WithTheSaver() : ScreenSleep({}, "switch=1") {}
};

TEST_F(WithTheSaver, AScreenshotShowsTheSaverWhileItRuns) {
    const Screenshot page = TakeScreenshot(*app_, root_.path("sim/screen.png"));
    ASSERT_EQ(page.width, 800) << app_->output();
    const std::string saverOpened = "[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SCREENSAVER) + " ";
    ASSERT_TRUE(
        AdvanceStationClockUntil([&] { return app_->output().find(saverOpened) != std::string::npos; }, 60))
        << app_->output();
    const Screenshot saver =
        TakeScreenshotWhen(*app_, root_.path("sim/screen.png"),
                           [&](const Screenshot& s) { return s.width == 800 && s.pixels != page.pixels; });
    ASSERT_EQ(saver.width, 800) << "the page stays on the screenshot";
    EXPECT_EQ(SimChipValue("misc_control", "lcd_power_2"), 1) << "the saver runs on the lit panel";
    EXPECT_TRUE(AnyPixelLit(saver)) << "the saver's clock";
}

// The saver asks for the card's pictures; the card holds none that can be shown.
class CardWithoutPictures : public ScreenSleep {
protected:
    CardWithoutPictures() : ScreenSleep({}, "method=1") {}
    void SetUp() override {
        root_.write("sim/sdcard/DCIM/holiday.jpg", "not a picture");
        root_.write("sim/sdcard/DCIM/notes.txt", "x");
        ScreenSleep::SetUp();
        // Inserted once the station is idle.
        root_.write("/dev/mmcblk0", "");
        root_.write("/dev/mmcblk0p1", "");
    }
};

TEST_F(CardWithoutPictures, TheStationSaysTheCardCannotBeRead) {
    constexpr int kBoxLeft = 177, kBoxTop = 27, kBoxW = 446, kBoxH = 244;
    // The card is mounted shortly after the start; the notice, with its red title band, follows.
    auto redBand = [&](const Screenshot& shot) {
        const std::uint32_t px = shot.at(kBoxLeft + 10, kBoxTop + 5);
        return (px >> 16) > 0xC0 && ((px >> 8) & 0xFF) < 0x40;
    };
    Screenshot shot = TakeScreenshotWhen(*app_, root_.path("sim/screen.png"), redBand);
    ASSERT_EQ(shot.width, 800);
    ASSERT_TRUE(redBand(shot)) << app_->output();
    // Then until the box has drawn all of itself: two screens alike.
    shot = TakeScreenshotWhen(*app_, root_.path("sim/screen.png"), [&](const Screenshot& next) {
        const bool settled = next.pixels == shot.pixels;
        shot = next;
        return settled;
    });
    std::vector<std::uint32_t> box;
    for (int y = kBoxTop; y < kBoxTop + kBoxH; ++y)
        for (int x = kBoxLeft; x < kBoxLeft + kBoxW; ++x) box.push_back(shot.at(x, y));
    guitest::ExpectPicture(std::string(SCREEN_SLEEP_REF_DIR) + "/sd_card_read_failed", box, kBoxW, kBoxH, 8,
                           400);
}

}  // namespace
