// tests/e2e/station_on_bus.h — what the call-window tests share: the station running on a
// device root with SimBus as bus interface, call unit and outdoor stations (either protocol) and
// one grey door picture, the station's orders read off the bus, the keys and taps of the
// resident, address-list files, screenshots, and a Keltix station with an intercom list.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "board_trace.h"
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

namespace callwintest {

using namespace std::chrono_literals;

constexpr int kFrameWidth = 720, kFrameHeight = 480;

// The status bar's icon at x, 60 x 60 at y 420.
inline std::vector<std::uint32_t> StatusIcon(const Screenshot& shot, int x) {
    std::vector<std::uint32_t> px;
    for (int y = 420; y < 480; ++y)
        for (int c = x; c < x + 60; ++c) px.push_back(shot.at(c, y));
    return px;
}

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
        ASSERT_TRUE(WaitStationReady(*app_)) << app_->output();
        if (!keltix()) {
            bus_->send(SimBus::VallornFrame(CMD_PRIVATE, {0, 0}, {0, 0}, 0,
                                            {PRIV_PHONE_LOCALADDR, 0x10, 0x01, 0x01}));
            ASSERT_TRUE(app_->waitForOutput("g_strLocalInfo.DefaultOSAddr=", kAnswerTimeout))
                << app_->output();
        } else {
            ASSERT_TRUE(app_->waitForOutput("g_strLocalInfo.LocalAddr2(0x1, 0x12)", kAnswerTimeout))
                << app_->output();
        }
        ASSERT_TRUE(Said(kBootScreenClosed)) << app_->output();  // taps reach the windows from now on
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
        SetSystemProtocol(0);
    }
    // The station stopped and started again without that file of its device root.
    void RestartWithout(const std::string& path) {
        std::filesystem::remove(root_.path(path));
        app_->signal(SIGTERM);
        ASSERT_EQ(app_->wait(kStartStopTimeout), 0);
        StationOnBus::SetUp();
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
    int OrderOf(const SimBus::Frame& f) const { return f.order(keltix()); }
    int Count(int order) const {
        int n = 0;
        for (const auto& f : bus_->dataFrames()) n += !f.isAck() && OrderOf(f) == order ? 1 : 0;
        return n;
    }
    // The station's orders of that kind, each once however often it went out: a try the bus
    // interface acknowledged too late is written again, and the call logic repeats an order whose
    // answer it has not taken in time, the same bytes but for the repeat mark (the length byte's
    // top bit). A new order has a frame id of its own.
    int Sends(int order) const {
        std::set<Bytes> sends;
        for (const auto& f : bus_->dataFrames()) {
            if (OrderOf(f) != order) continue;
            Bytes unmarked(f.bytes.begin(), f.bytes.end() - 1);  // nor the check byte
            unmarked[2] &= 0x7F;
            sends.insert(unmarked);
        }
        return static_cast<int>(sends.size());
    }
    bool WaitOrder(int order, int times = 1, std::chrono::milliseconds timeout = kAnswerTimeout) const {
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
    // Taps a point of the screen and gives the station time to act on it.
    void Tap(int x, int y) {
        ASSERT_TRUE(TouchDown(root_, x, y));
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(TouchUp(root_));
        std::this_thread::sleep_for(700ms);
    }
    // The settings key until the desktop runs the settings menu (the first press may only wake
    // the screen).
    void OpenSettings() {
        const std::string granted = "[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SETTINGS) + " ";
        for (int i = 0; i < 3 && !Said(granted, 500ms); ++i) Key(STATION_KEY_SETTINGS);
        ASSERT_TRUE(Said(granted)) << app_->output();
        std::this_thread::sleep_for(500ms);
    }
    // An address-list file (call-out, relay or monitor list) with these entries.
    static std::string ListFile(const std::vector<std::string>& entries) {
        std::string file("HC\x05\xC0", 4);
        file += static_cast<char>(entries.size() & 0xFF);
        file += static_cast<char>(entries.size() >> 8);
        file += std::string("\x08\x00", 2);
        for (const std::string& e : entries) file += e;
        return file;
    }
    static std::string ListEntry(int address, int type, const std::string& name = "") {
        std::string e = name;
        e.resize(144, '\0');
        for (const int v : {address, type})
            for (int shift = 0; shift < 32; shift += 8) e += static_cast<char>(v >> shift);
        return e;
    }
    Screenshot Shot() { return TakeScreenshot(*app_, root_.path("sim/screen.png")); }
    Screenshot ShotWhen(const std::function<bool(const Screenshot&)>& want) {
        return TakeScreenshotWhen(*app_, root_.path("sim/screen.png"), want);
    }
    // The screen once `area` of it (w x h) looks like the reference picture, compared with it.
    using Area = std::vector<std::uint32_t> (*)(const Screenshot&);
    Screenshot ShotLike(const std::string& refBase, Area area, int h, int maxOff) {
        const Screenshot shot = ShotWhen([&](const Screenshot& s) {
            return s.width == 800 && guitest::LooksLike(refBase, area(s), 800, h, 8, maxOff);
        });
        EXPECT_EQ(shot.width, 800);
        if (shot.width == 800) guitest::ExpectPicture(refBase, area(shot), 800, h, 8, maxOff);
        return shot;
    }
    // The page above the status bar, whose clock changes.
    static std::vector<std::uint32_t> Page(const Screenshot& shot) {
        return {shot.pixels.begin(), shot.pixels.begin() + 800 * kPageHeight};
    }
    static constexpr int kPageHeight = 420;
    // An SD card in the slot (its files in sim/sdcard).
    void InsertCard() const {
        root_.write("dev/mmcblk0", "");
        root_.write("dev/mmcblk0p1", "");
    }
    // Whether `done` came to hold within the time (what the station does shows in its own time).
    static bool WaitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds within = kAnswerTimeout) {
        return WaitFor(done, within);
    }
    bool Said(const std::string& text, std::chrono::milliseconds timeout = kAnswerTimeout) const {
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

// A Keltix station whose intercom list holds a nameless flat 12, a nameless flat 5 and the
// internal call.
class KeltixIntercom : public StationOnBus {
protected:
    KeltixIntercom() : StationOnBus(true) {}
    void SetUp() override {
        root_.write("/usr/mnt/userdata/call_out_list.dat",
                    ListFile({ListEntry(12, 0), ListEntry(5, 0), ListEntry(0, 1)}));
        StationOnBus::SetUp();
    }
    // The start page's Intercom.
    void OpenIntercomView() {
        Tap(698, 221);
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

}  // namespace callwintest
