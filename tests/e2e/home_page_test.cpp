// The home-automation page of the running station: a configuration downloaded from the module
// on its pseudo-terminal makes the page of tiles; taps on the touch device send the tiles'
// commands on that line, statuses from the module redraw them, and the door-entry channels
// open locks on the bus, switch the automatic unlock and set the clock.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "station_on_bus.h"

using namespace callwintest;

namespace {

using Module = SimHomeModule;
using Channel = SimHomeModule::Channel;

constexpr std::uint32_t kIconOn = 0xFFD95A;  // the colour of a lit tile's icon

// The centre of a channel's cell.
int CellX(int channel) {
    return 6 + 199 * (channel % 4) + 95;
}
int CellY(int channel) {
    return 34 + 98 * (channel / 4) + 45;
}

// Whether the icon of the channel's tile shows its lit colour.
bool Lit(const Screenshot& shot, int channel) {
    const int left = 6 + 199 * (channel % 4), top = 34 + 98 * (channel / 4);
    for (int y = top + 36; y < top + 76; ++y)
        for (int x = left + 75; x < left + 115; ++x)
            if ((shot.at(x, y) & 0xFFFFFF) == kIconOn) return true;
    return false;
}

class HomePage : public StationOnBus {
protected:
    HomePage() : StationOnBus(false) {}
    void SetUp() override {
        root_.write("/usr/app/system.cfg", "[TimeAndDate]\nTimeSync=1\n");
        StationOnBus::SetUp();
    }
    Module& home() { return app_->home(); }
    void Status(std::uint8_t channel, std::uint8_t datapoint, const Module::Bytes& data) {
        home().send(Module::ChannelStatus(channel, datapoint, data, ++seq_));
    }
    bool Writes(std::uint8_t channel, std::uint8_t function, std::uint8_t data) {
        return home().waitForWrite({channel, function, {data}}, kAnswerTimeout);
    }
    Screenshot ShotOf(const std::function<bool(const Screenshot&)>& want) { return ShotWhen(want); }
    std::string Settings() { return root_.read("/usr/app/system.cfg"); }
    // The value of a key of a section of the settings file, "" when missing.
    std::string Setting(const std::string& section, const std::string& key) {
        const std::string cfg = Settings();
        const auto at = cfg.find("[" + section + "]");
        if (at == std::string::npos) return "";
        const auto end = cfg.find('[', at + 1);
        const auto k = cfg.find("\n" + key + "=", at);
        if (k == std::string::npos || k > end) return "";
        const auto v = k + key.size() + 2;
        return cfg.substr(v, cfg.find('\n', v) - v);
    }
    // Waits until the two switches are saved with these values.
    bool Switches(const std::string& unlock, const std::string& snapshots) {
        for (int i = 0; i < 100; ++i) {
            if (Setting("AutoDoorUnlock", "switch") == unlock &&
                Setting("AutosnapSetting", "switch") == snapshots)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // The unit's clock: the host's plus the offset the station keeps in sim/clock.
    std::tm UnitTime() {
        timeval now{};
        gettimeofday(&now, nullptr);
        const long long offset = std::atoll(root_.read("sim/clock").c_str());
        const std::time_t t =
            static_cast<std::time_t>((now.tv_sec * 1000000LL + now.tv_usec + offset) / 1000000LL);
        std::tm tm{};
        gmtime_r(&t, &tm);
        return tm;
    }
    int seq_ = 0;
};

}  // namespace

TEST_F(HomePage, ADownloadedConfigurationMakesThePageWhoseTilesWorkTheirChannels) {
    ASSERT_TRUE(home().waitFor([](const auto& f, const auto&) { return f.size() >= 2; }, kAnswerTimeout));
    Channel evening{.channel = 0, .type = 55, .subType = 12, .name = "Evening"};
    evening.scene = 7;
    Channel morning{.channel = 1, .type = 55, .subType = 60, .name = "Morning"};
    morning.scene = 8;
    const std::vector<Channel> channels = {
        evening,
        morning,
        {.channel = 3, .type = 48, .subType = 1, .name = "Hall"},
        {.channel = 4, .type = 52, .subType = 0, .name = "Stairs"},
        {.channel = 5, .type = 81, .subType = 0, .name = "Door light"},
        {.channel = 6, .type = 49, .subType = 0, .name = "Dimmer"},
        {.channel = 16, .type = 26, .subType = 0, .name = ""},
        {.channel = 17, .type = 26, .subType = 0, .name = ""},
        {.channel = 18, .type = 26, .subType = 0, .name = ""},
        {.channel = 19, .type = 26, .subType = 0, .name = ""},
        {.channel = 20, .type = 26, .subType = 0, .name = ""},
        {.channel = 21, .type = 32, .subType = 0, .name = ""},
    };
    const auto frames = Module::Download(channels);
    seq_ = static_cast<int>(frames.size());
    for (const auto& f : frames) home().send(f);
    ASSERT_TRUE(Said("[desktop] msg=9063 wParam=2 lParam=0")) << app_->output();
    // The page is built before the desktop reads every channel's state.
    ASSERT_TRUE(home().waitFor(
        [](const auto& f, const auto&) {
            return std::any_of(f.begin(), f.end(),
                               [](const auto& r) { return r.bytes.size() > 3 && r.bytes[3] == 0x11; });
        },
        10s))
        << app_->output();

    ShotLike(std::string(E2E_REF_DIR) + "/home_page", Page, kPageHeight, 2500);

    Status(3, 1, {1});  // Hall is on
    EXPECT_EQ(ShotOf([](const Screenshot& s) { return Lit(s, 3); }).width, 800) << "Hall lit";
    Tap(CellX(3), CellY(3));
    EXPECT_TRUE(Writes(3, 0x81, 0)) << app_->output();

    Tap(CellX(1), CellY(1));
    EXPECT_TRUE(Writes(1, 0x88, 8));
    EXPECT_TRUE(Lit(ShotOf([](const Screenshot& s) { return Lit(s, 1); }), 1));
    Tap(CellX(3), CellY(3));  // a light's click puts no scene out
    Tap(CellX(0), CellY(0));
    EXPECT_TRUE(Writes(0, 0x88, 7));
    const Screenshot scenes = ShotOf([](const Screenshot& s) { return Lit(s, 0) && !Lit(s, 1); });
    EXPECT_TRUE(Lit(scenes, 0));
    EXPECT_FALSE(Lit(scenes, 1)) << "the other scene went out";

    // The automatic door unlock, switched from the home-automation system.
    Status(21, 1, {1});
    EXPECT_TRUE(Writes(21, 0x81, 1));
    EXPECT_TRUE(Switches("1", "0")) << Settings();
    Status(21, 1, {0});
    EXPECT_TRUE(Writes(21, 0x81, 0));
    EXPECT_TRUE(Switches("0", "1")) << Settings();

    // The module's time of day, time synchronisation on.
    home().send({0xF9, 0x00, 0x06, 0x00, 0x1D, 0x02, 0x0E, 0x1E, 0x00, 0x50, 0xAA});
    EXPECT_TRUE(WaitUntil([&] {
        const std::tm t = UnitTime();
        return t.tm_hour == 14 && t.tm_min == 30;
    })) << root_.read("sim/clock");

    // A lock: channel 17 opens lock 2.
    Status(17, 1, {1});
    EXPECT_TRUE(WaitOrder(13)) << app_->output();
    // Channel 20 with the incoming-call window open: that window's unlock.
    const int before = Count(13);
    Ring();
    ASSERT_TRUE(Said("[callwin 7]")) << app_->output();
    Status(20, 1, {1});
    EXPECT_TRUE(WaitOrder(13, before + 1)) << app_->output();
}

namespace {

// Whether the thermostat's heating icon shows in the tile of the channel (two cells high).
bool Heating(const Screenshot& shot, int channel) {
    const int left = 6 + 199 * (channel % 4), top = 34 + 98 * (channel / 4);
    for (int y = top + 44; y < top + 84; ++y)
        for (int x = left + 75; x < left + 115; ++x) {
            const std::uint32_t p = shot.at(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 0xE0 && g > 0x70 && g < 0xA0 && b < 0x50) return true;
        }
    return false;
}

}  // namespace

TEST_F(HomePage, TheSteppingTilesShowTheModulesStatusesAndSendTheirCommands) {
    ASSERT_TRUE(home().waitFor([](const auto& f, const auto&) { return f.size() >= 2; }, kAnswerTimeout));
    // The thermostat on 6 takes the cell of 10 too: the download has no channel 10.
    const std::vector<Channel> channels = {
        {.channel = 1, .type = 49, .subType = 0, .name = "Dimmer"},
        {.channel = 2, .type = 51, .subType = 3, .name = "Blind"},
        {.channel = 5, .type = 57, .subType = 0, .name = "Fan coil"},
        {.channel = 6, .type = 56, .subType = 0, .name = "Thermostat", .option = 1},
        {.channel = 8, .type = 53, .subType = 0, .name = "Forced switch"},
        {.channel = 9, .type = 54, .subType = 0, .name = "Forced blind"},
    };
    const auto frames = Module::Download(channels);
    seq_ = static_cast<int>(frames.size());
    for (const auto& f : frames) home().send(f);
    ASSERT_TRUE(Said("[desktop] msg=9063 wParam=2 lParam=0")) << app_->output();
    // A read of the channel (`header` 0x11 those after a download, 0x01 a follow-up), of the
    // datapoint unless it is -1.
    const auto reads = [](std::uint8_t header, std::uint8_t channel, int datapoint) {
        return [=](const std::vector<Module::Record>& f, const auto&) {
            return std::any_of(f.begin(), f.end(), [&](const auto& r) {
                return r.bytes.size() > 5 && r.bytes[3] == header && r.bytes[4] == channel &&
                       (datapoint < 0 || r.bytes[5] == datapoint);
            });
        };
    };
    // The page is built before the desktop reads the channels' states, one read a frame: the
    // thermostat's follow-up read waits behind them.
    ASSERT_TRUE(home().waitFor(reads(0x11, 9, -1), 4 * kAnswerTimeout)) << app_->output();
    Tap(700, 400);  // an empty place: the screen, dark after the long wait, wakes

    // Payloads 00 01 02 80, 00 02 04 7F and 00 06 06 0C 33, in the frames' sequence.
    Status(1, 2, {0x80});        // the dimmer at 50 %
    Status(2, 4, {0x7F});        // the blind half down
    Status(6, 6, {0x0C, 0x33});  // 21.5 in the room
    Status(6, 10, {1});          // on: the station asks for the mode byte
    ASSERT_TRUE(home().waitFor(reads(0x01, 6, 0x0B), kAnswerTimeout)) << app_->output();
    Status(6, 11, {0x21});       // normal mode, heating
    Status(6, 7, {0x0C, 0x1A});  // set-point 21.0, taken once the thermostat is on
    ASSERT_EQ(ShotOf([](const Screenshot& s) { return Heating(s, 6); }).width, 800) << app_->output();
    ShotLike(std::string(E2E_REF_DIR) + "/home_stepping_tiles", Page, kPageHeight, 400);

    Tap(205 + 158, 34 + 60);  // the dimmer's right zone
    EXPECT_TRUE(Writes(1, 0x82, 0x0E)) << app_->output();
    ASSERT_TRUE(TouchDown(root_, 404 + 32, 34 + 60));  // the blind's left zone, held
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(TouchUp(root_));
    EXPECT_TRUE(Writes(2, 0x84, 0x01)) << app_->output();
    Tap(404 + 143, 132 + 157);  // the thermostat's plus
    EXPECT_TRUE(home().waitForWrite({6, 0x89, {0x0C, 0x33}}, kAnswerTimeout)) << app_->output();
}
