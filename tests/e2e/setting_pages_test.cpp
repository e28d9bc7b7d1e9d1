// The settings menu's list pages end to end: the station keys, touch and bus of a running station
// drive the intercom setting page and its entry dialog, the camera list's refresh over the bus, and
// the programmable key; the lists' files and the orders on the bus show what happened.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "VallornProtocolAnalyse.h"
#include "gui_picture.h"
#include "input_events.h"
#include "main.h"
#include "newwin.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

constexpr int kPageHeight = 420;
constexpr std::array<std::uint8_t, 3> kOwnKeltix{0x00, 0x01, 0x12};
constexpr std::array<std::uint8_t, 3> kDoorKeltix{0x00, 0x02, 0x01};
constexpr std::array<std::uint8_t, 2> kDoorVallorn{0x20, 0x01};

class SettingPagesOnBus : public testing::TestWithParam<bool> {
protected:
    bool keltix() const { return GetParam(); }
    void SetUp() override {
        UsePrivatePorts();
        SetSystemProtocol(keltix() ? 1 : 0);
    }
    // The station started on the root as it stands, its own address reported by the bus.
    void Start(std::map<std::string, std::string> env = {}) {
        env["VALLORN_GUI"] = "headless";
        bus_ = std::make_unique<SimBus>(keltix());
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});
        app_ = std::make_unique<RunningStation>(std::vector<std::string>{keltix() ? "1" : "0"}, env,
                                                root_.path("/usr/app"));
        ASSERT_TRUE(WaitStationReady(*app_)) << app_->output();
        if (keltix()) {
            ASSERT_TRUE(app_->waitForOutput("g_strLocalInfo.LocalAddr2(0x1, 0x12)", kAnswerTimeout))
                << app_->output();
        } else {
            bus_->send(SimBus::VallornFrame(CMD_PRIVATE, {0, 0}, {0, 0}, 0,
                                            {PRIV_PHONE_LOCALADDR, 0x10, 0x01, 0x01}));
            ASSERT_TRUE(app_->waitForOutput("g_strLocalInfo.DefaultOSAddr=", kAnswerTimeout)) << app_->output();
        }
    }
    void TearDown() override {
        if (app_) {
            app_->signal(SIGTERM);
            EXPECT_EQ(app_->wait(10s), 0) << app_->output();
        }
        SetSystemProtocol(0);
    }
    // The station's orders on the bus, with their data.
    std::vector<std::pair<int, Bytes>> Orders() const {
        std::vector<std::pair<int, Bytes>> out;
        for (const auto& f : bus_->dataFrames()) {
            if (f.isAck()) continue;
            if (keltix()) {
                CALL_MSG_EX_S m{};
                if (AnalyseBusFrameEx(f.bytes.data(), &m) != nullptr)
                    out.push_back({m.order, Bytes(m.data.begin(),
                                                  m.data.begin() + std::min<int>(m.len, m.data.size()))});
            } else {
                CALL_MSG_S m{};
                if (AnalyseBusFrame(f.bytes.data(), &m) != nullptr)
                    out.push_back({m.order, Bytes(m.data.begin(),
                                                  m.data.begin() + std::min<int>(m.len, m.data.size()))});
            }
        }
        return out;
    }
    int Count(int order) const {
        int n = 0;
        for (const auto& [o, data] : Orders()) n += o == order ? 1 : 0;
        return n;
    }
    bool WaitOrder(int order, int times = 1, std::chrono::milliseconds timeout = 3s) const {
        const auto end = DeadlineAfter(timeout);
        while (Count(order) < times && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        return Count(order) >= times;
    }
    void Tap(int x, int y) {
        ASSERT_TRUE(TouchDown(root_, x, y));
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(TouchUp(root_));
        std::this_thread::sleep_for(600ms);
    }
    void Key(int code) {
        std::this_thread::sleep_for(600ms);  // the input engine takes a key once in 500 ms
        ASSERT_TRUE(PressStationKey(root_, code));
    }
    // The settings key until the desktop runs the menu (the first press may only wake the screen).
    void OpenSettings() {
        const std::string granted = "[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SETTINGS) + " ";
        for (int i = 0; i < 3 && !app_->waitForOutput(granted, 500ms); ++i) Key(STATION_KEY_SETTINGS);
        ASSERT_TRUE(app_->waitForOutput(granted, kAnswerTimeout)) << app_->output();
        std::this_thread::sleep_for(500ms);
    }
    // The menu's row `row` of the visible page chosen and opened with "Adjust…".
    void OpenRow(int visibleRow) {
        Tap(300, 82 + 64 * visibleRow + 32);
        Tap(698, 372);
    }
    // The page above the status bar once it looks like the reference picture (a page the
    // station opens takes its time), compared with it.
    void ExpectPage(const std::string& name) {
        const std::string ref = std::string(SETTINGS_REF_DIR) + "/" + name;
        const auto page = [](const Screenshot& s) {
            return std::vector<std::uint32_t>(s.pixels.begin(), s.pixels.begin() + 800 * kPageHeight);
        };
        const Screenshot shot =
            TakeScreenshotWhen(*app_, root_.path("sim/screen.png"), [&](const Screenshot& s) {
                return s.width == 800 && guitest::LooksLike(ref, page(s), 800, kPageHeight, 8, 600);
            });
        ASSERT_EQ(shot.width, 800);
        guitest::ExpectPicture(ref, page(shot), 800, kPageHeight, 8, 600);
    }

    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

class KeltixSettings : public SettingPagesOnBus {};

// The numeric keypad of the entry dialogs: key centres by label.
POINT KeypadKey(char label) {
    constexpr int kLeft = 205, kTop = 162, kW = 82, kH = 55, kGap = 6;
    const int k = label == '<' ? 9 : label == '0' ? 10 : label - '1';
    return {kLeft + (k % 3) * (kW + kGap) + kW / 2, kTop + (k / 3) * (kH + kGap) + kH / 2};
}

TEST_P(KeltixSettings, AnIntercomEntryIsAddedFromTheSettingsMenu) {
    Start();
    OpenSettings();
    Tap(698, 372);  // "Adjust…" on the first row, "Intercom setting"
    ExpectPage("intercom_setting_keltix");
    Tap(698, 147);  // "Add"
    ExpectPage("intercom_add_keltix");
    Tap(100, 100);  // the name field opens the name editor on the proposed name
    ExpectPage("edit_name_keltix");
    Tap(698, 297);  // "Back": the proposal stays
    for (const char key : {'<', '<', '<', '1', '2'}) {
        const POINT p = KeypadKey(key);
        Tap(p.x, p.y);
    }
    Tap(698, 372);  // "OK"
    std::string want("HC\x05\xC0\x01\x00\x08\x00", 8);
    want += std::string(144, '\0') + std::string("\x0C\x00\x00\x00\x00\x00\x00\x00", 8);
    EXPECT_EQ(root_.read("/usr/mnt/userdata/call_out_list.dat"), want);
    ExpectPage("intercom_added_keltix");
}

TEST_P(KeltixSettings, TheProgrammableKeySwitchesTheChosenActuator) {
    root_.write("/usr/mnt/userdata/relay_list.dat", std::string("HC\x05\xC0\x01\x00\x08\x00", 8) +
                                                        std::string(144, '\0') +
                                                        std::string("\x05\x00\x00\x00\x00\x00\x00\x00", 8));
    Start();
    OpenSettings();
    OpenRow(2);                  // "Program Button"
    Tap(300, 82 + 64 * 2 + 32);  // the actuator, below the two fixed rows
    Tap(698, 372);               // "OK"
    ASSERT_NE(root_.read("/usr/app/system.cfg").find("index=2"), std::string::npos)
        << root_.read("/usr/app/system.cfg");
    Tap(698, 297);  // "Back" of the menu
    Key(STATION_KEY_LIGHT);
    ASSERT_TRUE(WaitOrder(23)) << app_->output();
    for (const auto& f : bus_->dataFrames()) {
        CALL_MSG_EX_S m{};
        if (f.isAck() || AnalyseBusFrameEx(f.bytes.data(), &m) == nullptr || m.order != 23) continue;
        EXPECT_EQ(m.dstaddr[2], 5) << "actuator 5";
        EXPECT_EQ(m.data[0], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Keltix, KeltixSettings, testing::Values(true),
                         [](const auto&) { return std::string("Keltix"); });

class CameraListRefresh : public SettingPagesOnBus {};

TEST_P(CameraListRefresh, TheRefreshAsksEveryStationAndTheListReopens) {
    const std::string listFile =
        keltix() ? "/usr/mnt/userdata/monitor_list.dat" : "/usr/mnt/userdata/monitor_list2.dat";
    // No screen saver: half a minute after the refresh's tap it would close the page and end the
    // poll, which a loaded machine's station, losing timer ticks, may not have finished by then.
    root_.write("/usr/app/system.cfg", "[screensaver]\nscreensavertime=3\n");
    Start({{"VALLORN_LIMIT_DIVISOR", "2"}});
    OpenSettings();
    if (keltix()) {
        Tap(567, 392);  // the scroll bar's page down, twice: "Camera List" comes into view
        Tap(567, 392);
    }
    std::this_thread::sleep_for(300ms);
    OpenRow(keltix() ? 1 : 4);
    ExpectPage(keltix() ? "camera_list_keltix" : "camera_list_vallorn");  // no camera listed yet
    // The refresh.
    Tap(572, 62);
    const int order = keltix() ? 35 : 81;
    ASSERT_TRUE(WaitOrder(order)) << app_->output();
    if (keltix())
        bus_->send(SimBus::KeltixFrame(163, kOwnKeltix, kDoorKeltix, 9, {4, 0x20}));
    else
        bus_->send(SimBus::VallornFrame(209, {0x10, 0x01}, kDoorVallorn, 9, {2}));
    const int slots = keltix() ? 18 : 46;
    ASSERT_TRUE(WaitOrder(order, slots, 30s)) << app_->output();
    // The poll's last ticks, then the page opens again.
    ExpectPage(keltix() ? "camera_list_refreshed_keltix" : "camera_list_refreshed_vallorn");

    // Both cameras come ticked; the tap on row 2's tick unticks the second.
    const std::string secondUnticked("\x02\x01\x00\x00\x00\x00\x00\x00", 8);
    Tap(40, 82 + 64 + 32);
    const auto stored = DeadlineAfter(kAnswerTimeout);
    while (root_.read(listFile).find(secondUnticked) == std::string::npos &&
           std::chrono::steady_clock::now() < stored)
        std::this_thread::sleep_for(50ms);
    const std::string list = root_.read(listFile);
    ASSERT_EQ(list.size(), 8u + 2 * 152);
    EXPECT_EQ(list.substr(8 + 144, 8), std::string("\x01\x01\x00\x00\x01\x00\x00\x00", 8));
    EXPECT_EQ(list.substr(8 + 152 + 144, 8), secondUnticked);
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, CameraListRefresh, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

}  // namespace
