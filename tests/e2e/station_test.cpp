// The application on a device root, for both protocols: the harness plays the bus interface
// and the other stations on the bus pseudo-terminal and presses the station keys on the key
// FIFO.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "input_events.h"
#include "main.h"
#include "newwin.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "station_log.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

class Station : public testing::TestWithParam<bool> {
protected:
    bool keltix() const { return GetParam(); }

    void SetUp() override {
        UsePrivatePorts();                    // the station inherits them
        SetSystemProtocol(keltix() ? 1 : 0);  // the layout of what this test posts
        bus_ = std::make_unique<SimBus>(keltix());
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});
    }
    void TearDown() override {
        if (app_) {
            app_->signal(SIGTERM);
            EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
        }
        SetSystemProtocol(0);
    }

    void Start(const std::map<std::string, std::string>& env = {}) {
        app_ = std::make_unique<RunningStation>(std::vector<std::string>{keltix() ? "1" : "0"}, env,
                                                root_.path("/usr/app"));
        ASSERT_TRUE(WaitStationReady(*app_)) << app_->output();
    }

    // A frame of another station: an outdoor station calling indoor station 5.
    Bytes CallOrder(std::uint8_t order, std::uint8_t frameid = 1) const {
        if (keltix())
            return SimBus::KeltixFrame(order, {0x00, 0x01, 0x05}, {0x00, 0x02, 0x01}, frameid, {0x80, 2});
        return SimBus::VallornFrame(order, {0x10, 0x05}, {0x20, 0x01}, frameid, {1});
    }
    std::size_t AcksOf(const Bytes& frame) const {
        const Bytes ack = SimBus::Ack(frame);
        std::size_t n = 0;
        for (const auto& f : bus_->acks()) n += f.bytes == ack ? 1 : 0;
        return n;
    }
    bool WaitAcks(const Bytes& frame, std::size_t n) const {
        const Bytes ack = SimBus::Ack(frame);
        return bus_->waitFor(
            [&](const auto& frames) {
                std::size_t got = 0;
                for (const auto& f : frames) got += f.bytes == ack ? 1 : 0;
                return got >= n;
            },
            kAnswerTimeout);
    }
    bool Said(const std::string& text) const { return app_->waitForOutput(text, kAnswerTimeout); }
    static bool DataFrame(const SimBus::Frame& f) { return !f.isAck(); }
    // The times (ms of uptime) the station logged for its writes of data frames, in order.
    std::vector<long> DataWriteTimesMs() const {
        std::vector<long> times;
        for (const LoggedBusFrame& f : LoggedBusFrames(app_->output()))
            if (f.sent && f.bytes.size() != BUS_ACK_LEN) times.push_back(f.ms);
        return times;
    }

    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

TEST_P(Station, StartsLearnsItsOwnAddressAndStopsOnInterrupt) {
    Start();
    EXPECT_TRUE(Said(keltix() ? "The current system protocol is Keltix."
                              : "The current system protocol is Vallorn."));
    // The answer may come with a resent query, after start-up has finished.
    EXPECT_TRUE(Said(keltix() ? "g_strLocalInfo.LocalAddr2(0x1, 0x12)" : "g_strLocalInfo.LocalAddr[1]=12"))
        << app_->output();
    app_->signal(SIGINT);
    EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
    EXPECT_NE(app_->output().find("stopped"), std::string::npos);
    app_.reset();
}

// What someone running the station reads: its messages and one line per bus frame, without
// the traces of its threads and devices or the bytes of the home-automation link.
TEST_P(Station, ItsConsoleShowsEventsAndLeavesTracesToVerbose) {
    Start({{"VALLORN_VERBOSE", "0"}});
    const Bytes call = CallOrder(1);
    bus_->send(call);
    ASSERT_TRUE(WaitAcks(call, 1));
    EXPECT_TRUE(Said("[bus] recv ")) << app_->output();
    const std::string out = app_->output();
    EXPECT_NE(out.find(keltix() ? "The current system protocol is Keltix."
                                : "The current system protocol is Vallorn."),
              std::string::npos);
    EXPECT_NE(out.find("-----------------------------------------newprio="), std::string::npos) << out;
    for (const char* trace : {"[desktop] msg=", "[home] ", "g_strLocalInfo", "socket init", "SaveCfgFile",
                              "memory freeing", "==========", "[time ="})
        EXPECT_EQ(out.find(trace), std::string::npos) << trace << " in:\n" << out;
}

TEST_P(Station, ScreenSignalWritesTheScreenAndNeverStopsTheStation) {
    Start();
    for (int round = 0; round < 2; ++round) {  // again after a first picture
        std::filesystem::remove(root_.path("sim/screen.png"));
        app_->signal(SIGUSR1);
        Screenshot shot;
        WaitFor([&] { return (shot = ReadScreenshot(root_.path("sim/screen.png"))).width != 0; },
                kAnswerTimeout);
        EXPECT_EQ(shot.width, 800);
        EXPECT_EQ(shot.height, 480);
    }
    // Still running: TearDown stops it with exit status 0.
}

// Ctrl-C in scripts/run reaches the station, and the script's stop follows: the second signal
// arrives while the station shuts down, and must not end it on the way.
TEST_P(Station, StopSignalDuringTheShutDownLetsItFinish) {
    Start();
    app_->signal(SIGUSR1);  // its screenshot helper runs
    app_->signal(SIGINT);
    ASSERT_TRUE(app_->waitForOutput("stopping on signal", kAnswerTimeout)) << app_->output();
    app_->signal(SIGTERM);
    EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
    EXPECT_NE(app_->output().find("stopped"), std::string::npos) << app_->output();
    app_.reset();
}

TEST_P(Station, AcknowledgesEveryIntactFrameAndIgnoresBrokenOnes) {
    Start({{"VALLORN_VERBOSE", "1"}});  // the frame log
    const Bytes call = CallOrder(1);
    bus_->send(call);
    ASSERT_TRUE(WaitAcks(call, 1));
    bus_->send(call);  // a repeat is acknowledged again
    ASSERT_TRUE(WaitAcks(call, 2));

    Bytes broken = CallOrder(2);
    broken.back() ^= 0x01;
    bus_->send(broken);
    const Bytes other = CallOrder(3);
    // Split across reads between its 55 and FF (the line may rest there, not inside a frame),
    // then two frames in one write.
    bus_->send(Bytes(other.begin(), other.begin() + 1));
    std::this_thread::sleep_for(100ms);
    Bytes joined(other.begin() + 1, other.end());
    const Bytes hangup = CallOrder(2, 9);
    joined.insert(joined.end(), hangup.begin(), hangup.end());
    bus_->send(joined);
    ASSERT_TRUE(WaitAcks(other, 1));
    ASSERT_TRUE(WaitAcks(hangup, 1));
    EXPECT_EQ(AcksOf(broken), 0u);

    // Every frame received is logged as given.
    std::string hex;
    for (const auto b : call) {
        char two[4];
        std::snprintf(two, sizeof two, "%02x ", b);
        hex += two;
    }
    char head[64];
    std::snprintf(head, sizeof head, "],uartrecv data(%02zu): [ ", call.size());
    EXPECT_TRUE(std::regex_search(
        app_->output(),
        std::regex("\n\\[time =\\d+" +
                   std::regex_replace(std::string(head), std::regex(R"([\[\]\(\)])"), R"(\$&)") + hex +
                   "\\]\n")))
        << app_->output();
}

TEST_P(Station, OwnOrdersAreResentThreeTimesWhenNotAcknowledged) {
    bus_->setAutoAck(false);
    Start();  // the own-address query goes out at start-up; each try is answered, none acknowledged
    const auto sentAtLeast = [&](long n) {
        return bus_->waitFor(
            [n](const auto& frames) { return std::count_if(frames.begin(), frames.end(), DataFrame) >= n; },
            kAnswerTimeout);
    };
    ASSERT_TRUE(sentAtLeast(3)) << app_->output();
    // A door station rings it: one thread writes the station's frames, so its answer comes after
    // the tries, and the frame after the third shows that no fourth try came.
    bus_->send(keltix() ? SimBus::KeltixFrame(1, {0x00, 0x01, 0x12}, {0x00, 0x02, 0x01}, 5,
                                              {0x20, 0x15, 1, 30, 0x11})
                        : SimBus::VallornFrame(1, {0x10, 0x12}, {0x20, 0x01}, 0x21, {}));
    ASSERT_TRUE(sentAtLeast(4)) << app_->output();
    const auto frames = bus_->dataFrames();
    EXPECT_EQ(frames[1].bytes, frames[0].bytes);
    EXPECT_EQ(frames[2].bytes, frames[0].bytes);
    EXPECT_NE(frames[3].bytes, frames[0].bytes);
    // The tries' gaps as the station timed its writes: arrivals here also hold the bus reader's
    // delays, which a loaded machine makes long enough to shrink a gap.
    const auto end = DeadlineAfter(kAnswerTimeout);
    std::vector<long> written;
    while ((written = DataWriteTimesMs()).size() < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_GE(written.size(), 3u) << app_->output();
    // Each try waits 300 ms for its acknowledgement, then the next goes out.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_GE(written[i] - written[i - 1], 300) << app_->output();
        EXPECT_LE(written[i] - written[i - 1], 700) << app_->output();
    }
}

TEST_P(Station, RoutesBusOrdersAndStationKeys) {
    Start();
    // The unlock safety key broadcast reaches the call thread, which keeps the key.
    bus_->send(keltix() ? SimBus::KeltixFrame(21, {0xFF, 0xFF, 0xFF}, {0x00, 0x02, 0x01}, 1, {7, 8, 9})
                        : SimBus::VallornFrame(21, {0xFF, 0xFF}, {0x20, 0x01}, 1, {7, 8, 9}));
    const auto keyKept = [&] { return root_.read("usr/app/.__safety") == std::string("\x07\x08\x09"); };
    EXPECT_TRUE(WaitFor(keyKept, kAnswerTimeout)) << app_->output();
    // Order 6 reaches neither protocol's call thread.
    bus_->send(CallOrder(6));
    ASSERT_TRUE(WaitAcks(CallOrder(6), 1));

    // Idle, the settings key goes to the desktop, whose request for the settings window the
    // phone thread grants.
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_SETTINGS));
    EXPECT_TRUE(Said("[desktop] msg=16 wParam=135 lParam=0")) << app_->output();
    EXPECT_TRUE(Said("[desktop] msg=18 wParam=135 lParam=0")) << app_->output();
    EXPECT_TRUE(Said("[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SETTINGS) + " "))
        << app_->output();
    EXPECT_EQ(app_->output().find("[call] order=6"), std::string::npos);
}

TEST_P(Station, AnswersTheHomeAutomationModulesFrames) {
    Start();
    SimHomeModule& home = app_->home();
    home.send(SimHomeModule::SystemFrame({0x20}));  // C0 00 01 20 AA E7
    home.send(SimHomeModule::Broken(SimHomeModule::SystemFrame({0x20}, 1)));
    ASSERT_TRUE(home.waitFor([](const auto&, const auto& acks) { return acks.size() >= 2; }, kAnswerTimeout));
    EXPECT_EQ(home.acks()[0].bytes, Bytes{0x07});
    EXPECT_EQ(home.acks()[1].bytes, Bytes{0x0E});
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, Station, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

}  // namespace
