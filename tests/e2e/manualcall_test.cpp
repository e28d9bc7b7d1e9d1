// Monitoring without a door call end to end: the talk and snapshot keys on the key FIFO open the
// manual-call window of the protocol, whose monitor, talk, door and light commands the harness
// reads off the bus pty as call unit and outdoor stations; the camera list and the actuator
// window are opened by touch.
#include <gtest/gtest.h>

#include <optional>

#include "station_on_bus.h"

using namespace std::chrono_literals;

namespace {

constexpr std::array<std::uint8_t, 2> kOwnVallorn{0x10, 0x01};
constexpr std::array<std::uint8_t, 2> kCallUnit{0x30, 0x00};
constexpr std::array<std::uint8_t, 3> kOwnKeltix{0x00, 0x01, 0x12};

class ManualCallOnBus : public StationOnBus {
protected:
    using StationOnBus::StationOnBus;

    // The station's last order of that kind: its data and frame id.
    struct Order {
        Bytes data;
        std::uint8_t frameid = 0;
        Bytes dst;
    };
    std::optional<Order> Last(int order) const {
        std::optional<Order> found;
        for (const auto& f : bus_->dataFrames()) {
            if (f.isAck() || OrderOf(f) != order) continue;
            if (keltix()) {
                CALL_MSG_EX_S m{};
                AnalyseBusFrameEx(f.bytes.data(), &m);
                found = Order{{m.data.begin(), m.data.begin() + m.len},
                              m.frameid,
                              {m.dstaddr.begin(), m.dstaddr.end()}};
            } else {
                CALL_MSG_S m{};
                AnalyseBusFrame(f.bytes.data(), &m);
                found = Order{{m.data.begin(), m.data.begin() + m.len},
                              m.frameid,
                              {m.dstaddr.begin(), m.dstaddr.end()}};
            }
        }
        return found;
    }
    void PressKey(int code) {
        std::this_thread::sleep_for(600ms);
        ASSERT_TRUE(PressStationKey(root_, code));
    }
    int Times(const std::string& text) const {
        const std::string out = app_->output();
        int n = 0;
        for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    }
};

// ---- Vallorn -------------------------------------------------------------------------------------

class VallornManualCall : public ManualCallOnBus {
protected:
    VallornManualCall() : ManualCallOnBus(false) {}

    // The call unit takes the monitor request for the station and the station its camera order;
    // without a picture report the call logic counts the monitor as connected after 3 s.
    void Connect(std::uint8_t station) {
        ASSERT_TRUE(WaitOrder(10, Count(10))) << app_->output();
        const auto request = Last(10);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->data, (Bytes{4, 0x20, station}));
        bus_->send(SimBus::VallornFrame(138, kOwnVallorn, kCallUnit, request->frameid, {0x00}));
        ASSERT_TRUE(WaitOrder(4, Count(4) + 1)) << app_->output();
        const std::array<std::uint8_t, 2> door{0x20, station};
        bus_->send(SimBus::VallornFrame(132, kOwnVallorn, door, Last(4)->frameid, {}));
    }
    void OpenByTalkKey() {
        PressKey(STATION_KEY_TALK);
        ASSERT_TRUE(WaitOrder(10)) << app_->output();
    }
    bool Connected(std::chrono::milliseconds timeout = 6s) const {
        return Said("[callwin 4] msg=4049 wParam=6 lParam=0", timeout);
    }
};

TEST_F(VallornManualCall, TheTalkKeyWatchesTheDefaultStationAndTheArrowStepsToTheNext) {
    OpenByTalkKey();
    Connect(1);
    ASSERT_TRUE(Connected()) << app_->output();
    std::this_thread::sleep_for(500ms);
    const Screenshot shot = Shot();
    ASSERT_EQ(shot.width, 800);
    guitest::ExpectPicture(std::string(CALLWIN_REF_DIR) + "/manualcall_vallorn", Page(shot), shot.width,
                           kPageHeight, 8, 600);

    const int hangUps = Count(2);
    Tap(765, 191);  // the station selector's right arrow
    ASSERT_TRUE(WaitOrder(2, hangUps + 1)) << app_->output();
    EXPECT_EQ(Last(2)->dst, (Bytes{0x20, 0x01}));
    bus_->send(SimBus::VallornFrame(130, kOwnVallorn, {0x20, 0x01}, Last(2)->frameid, {}));
    ASSERT_TRUE(WaitOrder(10, 2)) << app_->output();
    EXPECT_EQ(Last(10)->data, (Bytes{4, 0x20, 0x02}));
}

TEST_F(VallornManualCall, OnlyTheLightWorksBeforeTheFirstResult) {
    OpenByTalkKey();
    PressKey(STATION_KEY_LIGHT);
    EXPECT_TRUE(WaitOrder(9)) << app_->output();
    for (const int key : {STATION_KEY_TALK, STATION_KEY_UNLOCK, STATION_KEY_MUTE}) PressKey(key);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Count(13), 0) << app_->output();
    EXPECT_EQ(Count(2), 0) << app_->output();
    EXPECT_EQ(Times("[callwin 4] msg=4049 wParam=3"), 0) << "the window stays open";
}

TEST_F(VallornManualCall, TheUnlockKeyOpensTheDoorAndCutsTheCountdown) {
    OpenByTalkKey();
    Connect(1);
    ASSERT_TRUE(Connected()) << app_->output();
    PressKey(STATION_KEY_UNLOCK);
    EXPECT_TRUE(WaitOrder(13)) << app_->output();
    // Left alone the countdown runs two minutes; cut, the window hangs up 5 s later.
    EXPECT_TRUE(WaitOrder(2, 1, 8s)) << app_->output();
}

}  // namespace
