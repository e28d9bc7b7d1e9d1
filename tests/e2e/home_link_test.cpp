// The home-automation link of the running station against the simulated module on its
// pseudo-terminal: the system-information requests, a configuration download and what the
// station does after it (its reads, the statuses it reports to the desktop).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "home_sample.h"
#include "input_events.h"
#include "phone_common.h"
#include "running_station.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "uart0.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

using Bytes = SimHomeModule::Bytes;
using Module = SimHomeModule;
using Records = std::vector<SimHomeModule::Record>;

class HomeLink : public testing::Test {
protected:
    void SetUp() override {
        UsePrivatePorts();
        bus_ = std::make_unique<SimBus>(false);
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});
        app_ = std::make_unique<RunningStation>(std::vector<std::string>{"0"},
                                                std::map<std::string, std::string>{}, root_.path("/usr/app"));
        ASSERT_TRUE(WaitStationReady(*app_)) << app_->output();
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
    }

    SimHomeModule& home() { return app_->home(); }
    bool WaitFrames(std::size_t n, std::chrono::milliseconds timeout) {
        return home().waitFor([n](const Records& f, const Records&) { return f.size() >= n; }, timeout);
    }
    bool WaitAcks(std::size_t n) {
        return home().waitFor([n](const Records&, const Records& a) { return a.size() >= n; },
                              kAnswerTimeout);
    }
    bool Said(const std::string& text, std::chrono::milliseconds timeout = kAnswerTimeout) const {
        return app_->waitForOutput(text, timeout);
    }

    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

Module::Package Named(std::uint8_t channel, std::uint16_t type, const std::string& name) {
    Module::Package p;
    p.channel = channel;
    p.idField = 0x0478;
    p.type = type;
    p.name = name;
    return p;
}

TEST_F(HomeLink, ConfigurationDownloadEndToEnd) {
    // The receive task's request, then the desktop's.
    ASSERT_TRUE(WaitFrames(2, kAnswerTimeout));
    EXPECT_EQ(home().frames()[0].bytes,
              (Bytes{0xC0, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41, 0xEC, 0xA6}));
    EXPECT_EQ(home().frames()[1].bytes,
              (Bytes{0xC8, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41, 0xA6, 0xED}));

    home().send(Module::ClearFrame());
    ASSERT_TRUE(WaitAcks(1));
    EXPECT_EQ(home().acks()[0].bytes, Bytes{0x07});
    EXPECT_TRUE(Said("[desktop] msg=9063 wParam=1 lParam=0")) << app_->output();

    const Bytes hall = Module::ConfigFrame(Named(0, 48, "Hall").bytes(), 1);
    Bytes want = {0xC9, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x04, 0x78,
                  0x00, 0x30, 0x00, 0x00, 0x48, 0x61, 0x6C, 0x6C};
    want.resize(want.size() + 64, 0x00);
    want.push_back(0xA3);
    want.push_back(0x18);
    EXPECT_EQ(hall, want);
    home().send(hall);
    home().send(Module::ConfigFrame(Named(1, 49, "Dimmer").bytes(), 2));
    home().send(Module::ConfigFrame(Named(4, 56, "Heating").bytes(), 3));
    const Bytes run = Module::RunFrame(3, 3);
    EXPECT_EQ(run, (Bytes{0xD8, 0x00, 0x04, 0x50, 0x00, 0x00, 0x03, 0x06, 0xEF}));
    home().send(run);
    ASSERT_TRUE(WaitAcks(5));
    EXPECT_EQ(home().acks()[1].bytes, Bytes{0x0F});
    EXPECT_EQ(home().acks()[4].bytes, Bytes{0x1F});
    EXPECT_TRUE(Said("[desktop] msg=9063 wParam=2 lParam=0")) << app_->output();
    ASSERT_TRUE(WaitFrames(3, kAnswerTimeout));
    EXPECT_EQ(home().frames()[2].bytes, (Bytes{0xD0, 0x00, 0x01, 0x30, 0xA3, 0x71}));
    EXPECT_EQ(std::filesystem::file_size(root_.path("/usr/app/VORNDevAttr.cfg")), 33840u);

    // The desktop rebuilds its tiles and reads every channel's state, read requests 1.5 s apart.
    ASSERT_TRUE(WaitFrames(5, 10s)) << app_->output();
    const auto frames = home().frames();
    EXPECT_EQ(frames[3].bytes, (Bytes{0xD9, 0x00, 0x03, 0x11, 0x00, 0x01, 0x22, 0xC6}));
    EXPECT_EQ(frames[4].bytes, (Bytes{0xE1, 0x00, 0x03, 0x11, 0x00, 0x0C, 0xD1, 0xA5}));
    EXPECT_GE(frames[4].at - frames[3].at, 1400ms);

    home().send(Module::ChannelStatus(3, 2, {200}, 5));  // E9 00 04 00 03 02 C8 C5 2D
    EXPECT_TRUE(Said("[desktop] msg=9065 wParam=196609 lParam=200")) << app_->output();
}

// On the unit the module stays powered while the station restarts after a crash: the station
// killed and started again on the same module's line downloads its configuration and drives its
// tiles as the first one did.
TEST(HomeLinkRestart, AStationKilledAndStartedAgainOnTheSameModuleDownloadsAndDrivesItsTiles) {
    TempRoot root;
    UsePrivatePorts();
    SimBus bus(false);
    bus.setOwnAddressReport({0x10, 0x12, 0x01});
    HomeSample installation;
    SimHomeModule module;  // after what its watcher uses
    installation.Play(module);
    const auto lightSwitched = [&module] {
        return module.waitFor(
            [](const Records& frames, const Records&) {
                return std::any_of(frames.begin(), frames.end(), [](const SimHomeModule::Record& r) {
                    const auto w = Module::WriteOf(r.bytes);
                    return w && w->channel == HomeSample::kLight && w->function == 0x81;
                });
            },
            kAnswerTimeout);
    };
    for (const int stop : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(stop);
        module.clear();
        RunningProgram station({StationProgram(), "0"}, {}, root.path("/usr/app"));
        ASSERT_TRUE(WaitStationReady(station)) << station.output();
        ASSERT_TRUE(station.waitForOutput("[desktop] msg=9063 wParam=2 lParam=0", kAnswerTimeout))
            << station.output();
        // The page is built before the desktop reads the channels' states.
        ASSERT_TRUE(module.waitFor(
            [](const Records& frames, const Records&) {
                return std::any_of(frames.begin(), frames.end(), [](const SimHomeModule::Record& r) {
                    return r.bytes.size() > 3 && r.bytes[3] == 0x11;
                });
            },
            kAnswerTimeout))
            << station.output();
        ASSERT_TRUE(station.waitForOutput(kBootScreenClosed, kAnswerTimeout)) << station.output();
        ASSERT_TRUE(TapScreenPoint(root, 101, 79));  // the hall light's switch
        EXPECT_TRUE(lightSwitched()) << station.output();
        station.signal(stop);
        EXPECT_EQ(station.wait(kStartStopTimeout), stop == SIGKILL ? 128 + SIGKILL : 0) << station.output();
    }
    module.watch({});
}

// A module that downloads its configuration only when the station first asks, while the station
// is still starting: once the desktop runs it builds the page and reads the channels as it does
// after a later download.
TEST(HomeLinkStart, ADownloadWhileTheStationStartsIsFollowedByTheChannelReads) {
    TempRoot root;
    UsePrivatePorts();
    SimBus bus(false);
    bus.setOwnAddressReport({0x10, 0x12, 0x01});
    SimHomeModule module;
    int requests = 0, seq = 1;
    std::vector<Bytes> pending;
    module.watch([&](const char* direction, const Bytes& frame) {
        if (std::string(direction) == "recv") {
            const bool systemInfo = frame.size() > 5 && (frame[0] & 7) == 0 && frame[3] == 0x10;
            if (!systemInfo) return;
            pending = {Module::SystemInfoReply(1, 2, 3, 0x0001, 0x00000001, seq++)};
            if (++requests == 1) {
                const std::vector<Bytes> download = HomeSample::Download(seq);
                pending.insert(pending.end(), download.begin(), download.end());
            }
            return;
        }
        for (const Bytes& f : pending) module.send(f);
        pending.clear();
    });
    RunningProgram station({StationProgram(), "0"}, {}, root.path("/usr/app"));
    ASSERT_TRUE(WaitStationReady(station)) << station.output();
    EXPECT_TRUE(module.waitFor(
        [](const Records& frames, const Records&) {
            return std::any_of(frames.begin(), frames.end(), [](const SimHomeModule::Record& r) {
                return r.bytes.size() > 4 && r.bytes[3] == 0x11 && r.bytes[4] == HomeSample::kLight;
            });
        },
        15s))
        << "no read of the first channel\n"
        << station.output();
    station.signal(SIGTERM);
    EXPECT_EQ(station.wait(kStartStopTimeout), 0) << station.output();
    module.watch({});
}

// A local program that holds one of the link's ports when the station starts: the station names
// the port and runs on, hands that program nothing, and takes the port once it is free; the link
// then works: the module's frames are taken and the station asks for its configuration.
TEST(HomeLinkStart, APortAnotherProgramHoldsIsTakenOnceFree) {
    struct Case {
        int port;
        const char* reader;
        int ackWhileHeld;  // the send queue's port held: the module's frames still reach the task
    };
    for (const Case& c : {Case{UART0_SEND_PORT, "home link's send queue", VORN_ACK_OK},
                          Case{VORN_RECV_PORT, "home link's receive task", VORN_ACK_BUSY}}) {
        SCOPED_TRACE(c.reader);
        TempRoot root;
        UsePrivatePorts();
        auto holder = std::make_unique<UdpListener>(c.port);
        SimBus bus(false);
        bus.setOwnAddressReport({0x10, 0x12, 0x01});
        RunningStation app({"0"}, {}, root.path("/usr/app"));
        Module& module = app.home();
        const std::string port = "port " + std::to_string(LocalUdpPort(c.port)) + " of the " + c.reader;
        ASSERT_TRUE(app.waitForOutput(port + " cannot be bound (Address already in use)", kStartStopTimeout))
            << app.output();
        ASSERT_TRUE(WaitStationReady(app)) << app.output();
        const Bytes clear = Module::ClearFrame();
        module.send(clear);
        ASSERT_TRUE(
            module.waitFor([](const Records&, const Records& a) { return !a.empty(); }, kAnswerTimeout));
        EXPECT_EQ(module.acks()[0].bytes, Bytes{VORNAckByte(clear[0], c.ackWhileHeld)});
        EXPECT_FALSE(holder->receive(2s).has_value()) << "checking that nothing comes";

        module.clear();
        const std::size_t mark = app.output().size();
        holder.reset();
        ASSERT_TRUE(app.waitForOutput(port + " is bound now", kAnswerTimeout)) << app.output();
        EXPECT_TRUE(module.waitFor(
            [](const Records& frames, const Records&) {
                return std::any_of(frames.begin(), frames.end(), [](const SimHomeModule::Record& r) {
                    return r.bytes.size() > 4 && r.bytes[3] == 0x10 && r.bytes[4] == 0x83;
                });
            },
            kAnswerTimeout))
            << "no system-information request\n"
            << app.output();
        const Bytes clearAgain = Module::ClearFrame(1);
        module.send(clearAgain);
        ASSERT_TRUE(
            module.waitFor([](const Records&, const Records& a) { return !a.empty(); }, kAnswerTimeout));
        EXPECT_EQ(module.acks()[0].bytes, Bytes{VORNAckByte(clearAgain[0], VORN_ACK_OK)});
        EXPECT_TRUE(app.waitForOutput("[desktop] msg=9063 wParam=1 lParam=0", kAnswerTimeout, mark))
            << app.output();
        app.signal(SIGTERM);
        EXPECT_EQ(app.wait(kStartStopTimeout), 0) << app.output();
    }
}

}  // namespace
