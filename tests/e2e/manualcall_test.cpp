// Monitoring without a door call end to end: the talk and snapshot keys on the key FIFO open the
// manual-call window of the protocol, whose monitor, talk, door and light commands the harness
// reads off the bus pty as call unit and outdoor stations; the camera list and the actuator
// window are opened by touch.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "station_on_bus.h"

using namespace std::chrono_literals;

namespace {

using callwintest::StationOnBus;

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
    // The outdoor station or camera takes the last monitor request and shows its picture.
    void AnswerMonitor() {
        const auto request = Last(10);
        ASSERT_TRUE(request.has_value());
        if (keltix()) {
            const int starts = Count(1);
            bus_->send(SimBus::KeltixFrame(138, kOwnKeltix, Addr3(request->dst), request->frameid, {1, 3}));
            ASSERT_TRUE(WaitOrder(1, starts + 1)) << app_->output();
            const auto start = Last(1);
            bus_->send(
                SimBus::KeltixFrame(129, kOwnKeltix, Addr3(start->dst), start->frameid, {0x21, 2, 15, 0x21}));
            return;
        }
        const int cameras = Count(4);
        bus_->send(SimBus::VallornFrame(138, kOwnVallorn, kCallUnit, request->frameid, {0x00}));
        ASSERT_TRUE(WaitOrder(4, cameras + 1)) << app_->output();
        const auto camera = Last(4);
        bus_->send(
            SimBus::VallornFrame(132, kOwnVallorn, {camera->dst[0], camera->dst[1]}, camera->frameid, {}));
    }
    static std::array<std::uint8_t, 3> Addr3(const Bytes& b) { return {b[0], b[1], b[2]}; }
};

// ---- Vallorn -------------------------------------------------------------------------------------

class VallornManualCall : public ManualCallOnBus {
protected:
    VallornManualCall() : ManualCallOnBus(false) {}

    void Connect(std::uint8_t station) {
        ASSERT_TRUE(WaitOrder(10)) << app_->output();
        EXPECT_EQ(Last(10)->data, (Bytes{4, 0x20, station}));
        AnswerMonitor();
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
    ShotLike(std::string(CALLWIN_REF_DIR) + "/manualcall_vallorn", Page, kPageHeight, 600);

    const int hangUps = Count(2);
    Tap(765, 191);  // the station selector's right arrow
    ASSERT_TRUE(WaitOrder(2, hangUps + 1)) << app_->output();
    EXPECT_EQ(Last(2)->dst, (Bytes{0x20, 0x01}));
    bus_->send(SimBus::VallornFrame(130, kOwnVallorn, {0x20, 0x01}, Last(2)->frameid, {}));
    ASSERT_TRUE(WaitOrder(10, 2)) << app_->output();
    EXPECT_EQ(Last(10)->data, (Bytes{4, 0x20, 0x02}));
}

TEST_F(VallornManualCall, TheLightWorksBeforeTheFirstResult) {
    OpenByTalkKey();
    PressKey(STATION_KEY_LIGHT);
    EXPECT_TRUE(WaitOrder(9)) << app_->output();
    EXPECT_TRUE(Said("[callwin 4] msg=18 wParam=133")) << app_->output();
}

TEST_F(VallornManualCall, TheUnlockKeyOpensTheDoorAndCutsTheCountdown) {
    OpenByTalkKey();
    Connect(1);
    ASSERT_TRUE(Connected()) << app_->output();
    PressKey(STATION_KEY_UNLOCK);
    EXPECT_TRUE(WaitOrder(13)) << app_->output();
    // Left alone the countdown runs two minutes; cut, the window hangs up 5 s later.
    EXPECT_TRUE(WaitOrder(2, 1, 5s + kAnswerTimeout)) << app_->output();
}

// With a stored monitor address the flat's doorbell opens the window of type 4 for it: its volume
// and station selectors stay off, and the mute key silences it and cuts the countdown.
class VallornDoorbellMonitor : public VallornManualCall {
protected:
    void SetUp() override {
        root_.write("/usr/app/system.cfg", "[monitorlist]\naddr=513\n");  // station 2, camera 1
        VallornManualCall::SetUp();
    }
};

TEST_F(VallornDoorbellMonitor, TheDoorbellWatchesTheStoredAddressAndMuteCutsTheCountdown) {
    bus_->send(SimBus::VallornFrame(CMD_PRIVATE, {0, 0}, {0, 0}, 0, {PRIV_CALL_DOORBELL}));
    ASSERT_TRUE(WaitOrder(17)) << app_->output();
    bus_->send(SimBus::VallornFrame(145, kOwnVallorn, kCallUnit, Last(17)->frameid, {1}));
    ASSERT_TRUE(Said("[desktop] msg=4049 wParam=21 lParam=0")) << app_->output();
    Connect(2);
    ASSERT_TRUE(Connected()) << app_->output();

    Tap(765, 191);  // the station selector's right arrow
    PressKey(STATION_KEY_MUTE);
    // Left alone the countdown runs two minutes; cut, the window hangs up 5 s later.
    EXPECT_TRUE(WaitOrder(2, 1, 5s + kAnswerTimeout)) << app_->output();
    EXPECT_EQ(Sends(10), 1) << "the station selector stepped";
}

// ---- Keltix ------------------------------------------------------------------------------------

class KeltixManualCall : public ManualCallOnBus {
protected:
    KeltixManualCall() : ManualCallOnBus(true) {}

    // Outdoor station 1 takes the monitor request and shows its picture; the window of type 1
    // then asks to talk, which the station takes as well.
    void Connect(bool talk) {
        ASSERT_TRUE(WaitOrder(10)) << app_->output();
        EXPECT_EQ(Last(10)->data, (Bytes{1, 3}));
        EXPECT_EQ(Last(10)->dst, (Bytes{0x00, 0x02, 0x01}));
        AnswerMonitor();
        if (!talk) return;
        ASSERT_TRUE(WaitOrder(1, 2)) << app_->output();
        const auto start = Last(1);
        ASSERT_GE(start->data.size(), 4u);
        EXPECT_EQ(Bytes(start->data.begin(), start->data.begin() + 4), (Bytes{0, 4, 3, 120}));
        bus_->send(SimBus::KeltixFrame(129, kOwnKeltix, kDoorKeltix, start->frameid, {0x21, 3, 120, 0x21}));
        ASSERT_TRUE(Said("[callwin 4] msg=4049 wParam=6 lParam=0")) << app_->output();
    }
    // The talk key held for a while on the key FIFO; `whileHeld` runs before the release.
    void HoldTalk(
        std::chrono::milliseconds held, const std::function<void()>& whileHeld = [] {}) {
        std::this_thread::sleep_for(600ms);
        ASSERT_TRUE(StationKey(root_, STATION_KEY_TALK, 1));
        std::this_thread::sleep_for(held);
        whileHeld();
        ASSERT_TRUE(StationKey(root_, STATION_KEY_TALK, 0));
    }
    // The talk key held while the station is busy (here: stopped): it reads the press only
    // together with the release.
    void HoldTalkWhileBusy(std::chrono::milliseconds held) {
        app_->signal(SIGSTOP);
        HoldTalk(held);
        app_->signal(SIGCONT);
    }
    static constexpr const char* kCountDownTick = "[callwin 4] msg=324 wParam=25001";
    // The station's forced-talk orders with this value.
    int ForcedTalk(std::uint8_t value) const { return ForcedTalkIn(bus_->dataFrames(), value); }
    static int ForcedTalkIn(const std::vector<SimBus::Frame>& frames, std::uint8_t value) {
        int n = 0;
        for (const auto& f : frames) {
            CALL_MSG_EX_S m{};
            if (f.isAck() || AnalyseBusFrameEx(f.bytes.data(), &m) == nullptr || m.order != 8 || m.len < 1)
                continue;
            n += m.data[0] == value ? 1 : 0;
        }
        return n;
    }
};

TEST_F(KeltixManualCall, TheTalkKeyTalksAtOnceAndHoldingItForcesTheTalk) {
    PressKey(STATION_KEY_TALK);
    Connect(true);
    ShotLike(std::string(CALLWIN_REF_DIR) + "/manualcall_keltix_talk", Page, kPageHeight, 600);

    HoldTalk(4s, [&] {
        ASSERT_TRUE(WaitOrder(8)) << app_->output();
        EXPECT_GE(ForcedTalk(1), 1);
        bus_->send(SimBus::KeltixFrame(136, kOwnKeltix, kDoorKeltix, Last(8)->frameid, {1}));
    });
    ASSERT_TRUE(WaitOrder(8, ForcedTalk(1) + 1)) << app_->output();
    EXPECT_GE(ForcedTalk(0), 1) << app_->output();
    EXPECT_EQ(Count(2), 0) << "the call goes on";

    HoldTalk(2s);
    EXPECT_TRUE(WaitOrder(2)) << app_->output();
}

// Held while the station is busy, the talk key still forces the talk, counted from when it went
// down, and its release switches forced talk off again; the call goes on.
TEST_F(KeltixManualCall, TheTalkKeyHeldWhileTheStationIsBusyForcesTheTalk) {
    PressKey(STATION_KEY_TALK);
    Connect(true);
    HoldTalkWhileBusy(4s);
    ASSERT_TRUE(bus_->waitFor([](const auto& frames) { return ForcedTalkIn(frames, 0) >= 1; }, kAnswerTimeout))
        << app_->output();
    EXPECT_GE(ForcedTalk(1), 1) << "switched on before";
    EXPECT_EQ(Count(2), 0) << "the call goes on";
}

// The outdoor station answers no forced-talk order: the release still switches forced talk off
// last, and the hang-up ends every retry of the call.
TEST_F(KeltixManualCall, AnUnansweredForcedTalkIsSwitchedOffLastAndEndsWithTheCall) {
    PressKey(STATION_KEY_TALK);
    Connect(true);
    HoldTalk(3s, [&] {
        ASSERT_TRUE(WaitOrder(8)) << app_->output();
        ASSERT_EQ(ForcedTalk(0), 0) << "switched on first";
    });
    ASSERT_TRUE(bus_->waitFor([](const auto& frames) { return ForcedTalkIn(frames, 0) >= 1; }, kAnswerTimeout))
        << app_->output();
    HoldTalk(100ms);
    ASSERT_TRUE(WaitOrder(2, 3)) << "the hang-up, unanswered as well\n" << app_->output();

    std::vector<std::pair<int, int>> sent;  // order and first data byte, as they went out
    for (const auto& f : bus_->dataFrames()) {
        CALL_MSG_EX_S m{};
        if (!f.isAck() && AnalyseBusFrameEx(f.bytes.data(), &m) != nullptr)
            sent.emplace_back(m.order, m.data[0]);
    }
    const auto off = std::find(sent.begin(), sent.end(), std::pair{8, 0});
    EXPECT_EQ(std::find(off, sent.end(), std::pair{8, 1}), sent.end())
        << "forced talk on again after the release";
    const auto hangUp = std::find_if(sent.begin(), sent.end(), [](const auto& o) { return o.first == 2; });
    EXPECT_TRUE(std::all_of(hangUp, sent.end(), [](const auto& o) { return o.first == 2; }))
        << "an order of the call after its hang-up";
}

TEST_F(KeltixManualCall, TheSnapshotKeyPreviewsForFifteenSecondsAndTheTalkKeyTalks) {
    PressKey(STATION_KEY_MONITOR);
    Connect(false);
    ASSERT_TRUE(Said("[callwin 4] msg=4049 wParam=5 lParam=0")) << app_->output();
    std::this_thread::sleep_for(300ms);
    const Screenshot shot = Shot();
    ASSERT_EQ(shot.width, 800);
    // A station too slow to take the screenshot within the first second shows "14s": not compared.
    if (!Said(kCountDownTick, 0ms))
        guitest::ExpectPicture(std::string(CALLWIN_REF_DIR) + "/manualcall_keltix_preview", Page(shot),
                               shot.width, kPageHeight, 8, 600);

    PressKey(STATION_KEY_TALK);
    ASSERT_TRUE(WaitOrder(1, 2)) << app_->output();
    const auto start = Last(1);
    ASSERT_GE(start->data.size(), 2u);
    EXPECT_EQ(start->data[1], 4) << "the talk request";

    // Talking, the page shows every selector as a talk begun at once does: none left blank.
    bus_->send(SimBus::KeltixFrame(129, kOwnKeltix, kDoorKeltix, start->frameid, {0x21, 3, 120, 0x21}));
    ASSERT_TRUE(Said("[callwin 4] msg=4049 wParam=6 lParam=0")) << app_->output();
    ShotLike(std::string(CALLWIN_REF_DIR) + "/manualcall_keltix_talk", Page, kPageHeight, 600);
}

class KeltixManualCallShortLimits : public KeltixManualCall {
protected:
    KeltixManualCallShortLimits() { env_["VALLORN_LIMIT_DIVISOR"] = "10"; }
};

TEST_F(KeltixManualCallShortLimits, ThePreviewEndsWithItsCountdown) {
    PressKey(STATION_KEY_MONITOR);
    Connect(false);
    ASSERT_TRUE(Said("[callwin 4] msg=4049 wParam=5 lParam=0")) << app_->output();
    EXPECT_TRUE(WaitOrder(2)) << app_->output();
    EXPECT_EQ(Sends(1), 1) << "no talk was asked for";
}

// ---- the camera list -------------------------------------------------------------------------

class CameraList : public ManualCallOnBus, public testing::WithParamInterface<bool> {
protected:
    CameraList() : ManualCallOnBus(GetParam()) {}
    void SetUp() override {
        root_.write("/usr/app/system.cfg", "[monitorlist]\nswitch=1\n");
        const int third = keltix() ? 0x0C01 : 0x0A02;
        root_.write(std::string("/usr/mnt/userdata/") + (keltix() ? "monitor_list.dat" : "monitor_list2.dat"),
                    ListFile({ListEntry(0x0101, 1), ListEntry(0x0201, 0), ListEntry(0x0302, 1),
                              ListEntry(third, 1)}));
        ManualCallOnBus::SetUp();
    }
    void OpenCameraList() {
        PressKey(STATION_KEY_MONITOR);
        std::this_thread::sleep_for(800ms);
    }
    // A monitor request for the station (Vallorn: 10 the flat's camera unit).
    bool MonitorRequestFor(int station) const {
        const Bytes keltixDoor{0x00, static_cast<std::uint8_t>(station < 10 ? 0x02 : 0x20),
                               static_cast<std::uint8_t>(station < 10 ? station : station - 9)};
        const Bytes vallornData{4, static_cast<std::uint8_t>(station < 10 ? 0x20 : 0x90)};
        return bus_->waitFor(
            [&](const std::vector<SimBus::Frame>& frames) {
                for (const auto& f : frames) {
                    if (f.isAck() || OrderOf(f) != 10) continue;
                    if (keltix()) {
                        CALL_MSG_EX_S m{};
                        AnalyseBusFrameEx(f.bytes.data(), &m);
                        if (Bytes(m.dstaddr.begin(), m.dstaddr.end()) == keltixDoor) return true;
                    } else {
                        CALL_MSG_S m{};
                        AnalyseBusFrame(f.bytes.data(), &m);
                        if (m.len >= 3 && Bytes(m.data.begin(), m.data.begin() + 2) == vallornData &&
                            (station >= 10 || m.data[2] == station))
                            return true;
                    }
                }
                return false;
            },
            3s);
    }
};

TEST_P(CameraList, ListsTheShownCamerasAndWatchesTheChosenOne) {
    OpenCameraList();
    ShotLike(std::string(CALLWIN_REF_DIR) + (keltix() ? "/monitor_view_keltix" : "/monitor_view_vallorn"),
             Page, kPageHeight, 600);

    Tap(270, 82 + 64 * 2 + 32);  // the third row
    Tap(698, 372);               // Surveillance
    ASSERT_TRUE(MonitorRequestFor(keltix() ? 12 : 10)) << app_->output();
    AnswerMonitor();
    ASSERT_TRUE(Said(
        keltix() ? "[callwin 4] msg=4049 wParam=5 lParam=0" : "[callwin 4] msg=4049 wParam=6 lParam=0", 6s))
        << app_->output();
    std::this_thread::sleep_for(300ms);
    Tap(765, 191);  // the station selector's right arrow: round to the first entry
    EXPECT_TRUE(MonitorRequestFor(1)) << app_->output();
}

TEST_P(CameraList, AnEmptyListShowsTheHintAndSurveillanceDoesNothing) {
    RestartWithout(std::string("/usr/mnt/userdata/") + (keltix() ? "monitor_list.dat" : "monitor_list2.dat"));
    OpenCameraList();
    const Screenshot shot = Shot();
    ASSERT_EQ(shot.width, 800);
    EXPECT_NE(shot.at(700, 180), 0x0E1632u) << "the hint text";
    Tap(698, 372);  // Surveillance
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Count(10), 0) << app_->output();
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, CameraList, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

// ---- the actuator window ---------------------------------------------------------------------

class KeltixActuators : public ManualCallOnBus {
protected:
    KeltixActuators() : ManualCallOnBus(true) {}
    void SetUp() override {
        root_.write("/usr/mnt/userdata/relay_list.dat",
                    ListFile({ListEntry(5, 0), ListEntry(199, 0, "Gate")}));
        ManualCallOnBus::SetUp();
    }
    void OpenActuators() {
        for (int i = 0; i < 3 && !Said("[desktop] msg=4059 wParam=", 300ms); ++i) Tap(698, 372);
    }
};

TEST_F(KeltixActuators, ActivateSwitchesTheSelectedActuator) {
    OpenActuators();
    ShotLike(std::string(CALLWIN_REF_DIR) + "/actuators_keltix", Page, kPageHeight, 600);
    for (int press = 1; press <= 2; ++press) {
        Tap(698, 372);  // Activate, on the first row
        ASSERT_TRUE(WaitOrder(23, press)) << app_->output();
        EXPECT_EQ(Last(23)->dst.back(), 5);
        EXPECT_EQ(Last(23)->data, (Bytes{0x00}));
    }
    Tap(270, 82 + 64 + 32);  // the second row
    Tap(698, 372);
    ASSERT_TRUE(WaitOrder(23, 3)) << app_->output();
    EXPECT_EQ(Last(23)->dst.back(), 199);
    EXPECT_EQ(Last(23)->data, (Bytes{0x00}));
}

}  // namespace
