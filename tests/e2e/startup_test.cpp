// The application's start-up and shut-down on device roots: the protocol its first argument
// chooses, what it prints, the clock it corrects, the key device it needs, and the stop signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "buildstamp.h"
#include "bus_msg.h"
#include "input_events.h"
#include "pf_clock.h"
#include "phone_common.h"
#include "process_runner.h"
#include "running_station.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

// A root of its own and ports of its own: several stations start side by side.
struct Station {
    std::unique_ptr<TempRoot> root;
    std::unique_ptr<RunningStation> app;
};

// Each station holds its ports once it prints the priority line: the next one then finds
// ports of its own.
Station Start(const std::vector<std::string>& args) {
    Station s;
    s.root = std::make_unique<TempRoot>();
    UsePrivatePorts();
    s.app = std::make_unique<RunningStation>(
        args, std::map<std::string, std::string>{{"VALLORN_ROOT", s.root->dir()}}, s.root->path("/usr/app"));
    EXPECT_TRUE(s.app->waitForOutput("newprio=", kStartStopTimeout)) << s.app->output();
    return s;
}

// Roots restore the environment in the reverse order of their making.
void StopAll(std::vector<Station>& stations) {
    while (!stations.empty()) stations.pop_back();
}

TEST(StartUp, TheFirstArgumentChoosesTheProtocolAndAStopSignalEndsTheRunCleanly) {
    struct Case {
        std::vector<std::string> args;
        bool keltix;
    };
    const std::vector<Case> cases = {
        {{}, false},   {{"0"}, false}, {{"2"}, false}, {{"abc"}, false}, {{""}, false},
        {{"1"}, true}, {{"+1"}, true}, {{"01"}, true}, {{"1x"}, true},   {{" 1"}, true},
    };
    constexpr std::size_t kSideBySide = 10;
    for (std::size_t first = 0; first < cases.size(); first += kSideBySide) {
        std::vector<Station> stations;
        const std::size_t end = std::min(cases.size(), first + kSideBySide);
        for (std::size_t i = first; i < end; ++i) stations.push_back(Start(cases[i].args));
        for (std::size_t i = first; i < end; ++i) {
            const Case& c = cases[i];
            RunningProgram& app = *stations[i - first].app;
            const std::string name = c.args.empty() ? "(none)" : "'" + c.args[0] + "'";
            const std::string line =
                std::string("The current system protocol is ") + (c.keltix ? "Keltix." : "Vallorn.");
            ASSERT_TRUE(app.waitForOutput(line, kStartStopTimeout)) << name << app.output();
            // Stopped while it still starts (in its 3 s pause) or once it is up.
            if (i % 2 == 0) {
                ASSERT_TRUE(WaitStationReady(app)) << name << app.output();
            }
            app.signal(i % 3 == 0 ? SIGINT : SIGTERM);
            EXPECT_EQ(app.wait(kStartStopTimeout), 0) << name << app.output();
            const std::string out = app.output();
            EXPECT_EQ(out.find(c.keltix ? "Vallorn." : "Keltix."), std::string::npos) << name;
            // The station's own stamp: this test may be compiled on a later day than the station.
            const std::string build = std::string("\n Build at: ") + BuildDate() + " ";
            const auto firstBuild = out.find(build);
            ASSERT_NE(firstBuild, std::string::npos) << name << out;
            EXPECT_NE(out.find(build, firstBuild + 1), std::string::npos) << name << out;  // both streams
            EXPECT_NE(out.find("-----------------------------------------newprio="), std::string::npos)
                << name;
            EXPECT_NE(out.find("stopped"), std::string::npos) << name;
        }
        StopAll(stations);
    }
}

TEST(StartUp, WithoutTheKeyDeviceTheProgramEndsWithStatusOne) {
    TempRoot root;
    std::filesystem::remove(root.path("/dev/input/event1"));
    const ProgramResult r = RunStation({"0"}, {}, kStartStopTimeout, root.path("/usr/app"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Unable to open /dev/input/event1"), std::string::npos) << r.output;
}

// A local program that holds the phone thread's port when the station starts: the station names
// the port and runs on, hands that program none of its frames or keys, and takes the port once it
// is free.
TEST(StartUp, APortAnotherProgramHoldsIsTakenOnceFree) {
    TempRoot root;
    UsePrivatePorts();
    auto holder = std::make_unique<UdpListener>(UDP_PORT_PHONE);
    SimBus bus(false);
    RunningStation app({"0"}, {}, root.path("/usr/app"));
    const std::string port = "port " + std::to_string(LocalUdpPort(UDP_PORT_PHONE)) + " of the phone thread";
    ASSERT_TRUE(app.waitForOutput(port + " cannot be bound (Address already in use)", kStartStopTimeout))
        << app.output();
    ASSERT_TRUE(WaitStationReady(app)) << app.output();
    const std::vector<std::uint8_t> ownAddress = {PRIV_PHONE_LOCALADDR, 0x10, 0x01, 0x01};
    bus.send(SimBus::VallornFrame(CMD_PRIVATE, {0, 0}, {0, 0}, 0, ownAddress));
    ASSERT_TRUE(PressStationKey(root, STATION_KEY_LIGHT));
    EXPECT_FALSE(holder->receive(2s).has_value()) << "checking that nothing comes";
    EXPECT_EQ(app.output().find("g_strLocalInfo.DefaultOSAddr="), std::string::npos) << app.output();

    holder.reset();
    ASSERT_TRUE(app.waitForOutput(port + " is bound now", kAnswerTimeout)) << app.output();
    bus.send(SimBus::VallornFrame(CMD_PRIVATE, {0, 0}, {0, 0}, 0, ownAddress));
    EXPECT_TRUE(app.waitForOutput("g_strLocalInfo.DefaultOSAddr=", kAnswerTimeout)) << app.output();
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(kStartStopTimeout), 0) << app.output();
}

// One of the station's bus ports held by another local program until the station is ready,
// then let go: what the start-up could not ask over it (the own address) is asked once the port
// is free, and the next door call is acknowledged and shown.
class HeldAtStart : public testing::TestWithParam<std::tuple<bool, int>> {
protected:
    bool keltix() const { return std::get<0>(GetParam()); }
    int port() const { return std::get<1>(GetParam()); }
};

TEST_P(HeldAtStart, ADoorCallIsTakenOnceThePortIsFree) {
    TempRoot root;
    UsePrivatePorts();
    auto holder = std::make_unique<UdpListener>(port());
    SimBus bus(keltix());
    bus.setOwnAddressReport(keltix() ? Bytes{0x10, 0x12, 0x01} : Bytes{0x10, 0x01, 0x01});
    RunningStation app({keltix() ? "1" : "0"}, {}, root.path("/usr/app"));
    const std::string named = "port " + std::to_string(LocalUdpPort(port())) + " of the ";
    ASSERT_TRUE(app.waitForOutput(named, kStartStopTimeout)) << app.output();
    // The start-up has asked for the own address before the start page is drawn.
    ASSERT_TRUE(WaitStationReady(app)) << app.output();
    holder.reset();
    ASSERT_TRUE(app.waitForOutput(" is bound now", kAnswerTimeout)) << app.output();
    ASSERT_TRUE(app.waitForOutput("g_strLocalInfo.DefaultOSAddr=", kAnswerTimeout))
        << "the own address not known once the port is free\n"
        << app.output();

    const std::size_t mark = app.output().size();
    if (keltix())
        bus.send(
            SimBus::KeltixFrame(1, {0x00, 0x01, 0x12}, {0x00, 0x02, 0x01}, 5, {0x20, 0x15, 1, 30, 0x11}));
    else
        bus.send(SimBus::VallornFrame(1, {0x10, 0x01}, {0x20, 0x01}, 0x21, {}));
    EXPECT_TRUE(bus.waitFor(
        [&](const std::vector<SimBus::Frame>& frames) {
            return std::any_of(frames.begin(), frames.end(), [&](const SimBus::Frame& f) {
                return !f.isAck() && f.order(keltix()) == 129;
            });
        },
        kAnswerTimeout))
        << "the call not acknowledged\n"
        << app.output();
    // The call window shows the door's picture.
    EXPECT_TRUE(app.waitForOutput("[callwin 7] msg=4049 wParam=7 lParam=0", kAnswerTimeout, mark))
        << app.output();
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(kStartStopTimeout), 0) << app.output();
}

INSTANTIATE_TEST_SUITE_P(EachBusPort, HeldAtStart,
                         testing::Combine(testing::Bool(),
                                          testing::Values(UDP_PORT_PHONE, UDP_PORT_CALL, UDP_PORT_UARTSND)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Keltix" : "Vallorn") + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(StartUp, AClockBefore2011IsSetTo2011) {
    TempRoot root;
    std::tm tm{};
    tm.tm_year = 2010 - 1900;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    ASSERT_EQ(PF_SetTime(timegm(&tm)), 0);
    UsePrivatePorts();
    RunningStation app({"0"}, {}, root.path("/usr/app"));
    ASSERT_TRUE(app.waitForOutput("newprio=", kStartStopTimeout)) << app.output();
    std::tm now{};
    const std::time_t t = PF_Time();
    gmtime_r(&t, &now);
    EXPECT_EQ(now.tm_year + 1900, 2011);
    EXPECT_EQ(now.tm_mon, 5);
    EXPECT_EQ(now.tm_mday, 15);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(kStartStopTimeout), 0) << app.output();
}

}  // namespace
