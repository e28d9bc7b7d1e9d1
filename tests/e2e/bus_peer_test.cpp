// The station driven as a person drives it with scripts/run: bus_peer on the bus, commands typed
// on its standard input, and what the station then does (its console, its loudspeaker).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui_picture.h"
#include "peer_devices.h"
#include "pf_input.h"
#include "process_runner.h"
#include "running_station.h"
#include "screenshot.h"
#include "sound_files.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

class DrivenStation : public testing::TestWithParam<bool> {
protected:
    explicit DrivenStation(TempRoot::Start start = TempRoot::Start::Finished) : root_({}, start) {}
    bool keltix() const { return GetParam(); }

    void SetUp() override {
        StartPrograms();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitStationReady(*station_)) << station_->output();
        ASSERT_TRUE(
            station_->waitForOutput(keltix() ? "LocalAddr2(0x1, 0x1)" : "DefaultOSAddr=1", kAnswerTimeout))
            << station_->output() << peer_->output();
    }
    void StartPrograms() {
        UsePrivatePorts();  // both programs inherit them
        RunPeers peers = StartRunPeers(keltix());
        peer_ = std::move(peers.bus);
        home_ = std::move(peers.home);
        ASSERT_FALSE(HasFailure());
        station_ =
            std::make_unique<RunningProgram>(std::vector<std::string>{StationProgram(), keltix() ? "1" : "0"},
                                             std::map<std::string, std::string>{}, root_.path("/usr/app"));
    }
    void TearDown() override {
        StopRun(station_.get(), peer_.get(), home_.get());
        // The peers take their lines with them: no link to a gone pseudo-terminal stays.
        for (const char* line : {"/dev/ttyS0", "/dev/ttyS1"})
            EXPECT_FALSE(std::filesystem::is_symlink(root_.path(line))) << line;
    }

    bool StationSays(const std::string& text) const { return station_->waitForOutput(text, kAnswerTimeout); }
    bool PeerSays(const std::string& text) const { return peer_->waitForOutput(text, kAnswerTimeout); }
    double SpeakerSeconds() const { return ReadPlayedSound(root_.path("sim/speaker.wav")).Seconds(); }

    TempRoot root_;
    std::unique_ptr<RunningProgram> peer_;
    std::unique_ptr<RunningProgram> home_;
    std::unique_ptr<RunningProgram> station_;
};

TEST_P(DrivenStation, RingFromTheDoorRingsUntilTheDoorHangsUp) {
    ASSERT_TRUE(peer_->type("ring 1\n"));
    EXPECT_TRUE(StationSays("[bus] recv call (1) door station 1 -> indoor station 1"))
        << station_->output() << peer_->output();
    EXPECT_TRUE(PeerSays("peer: recv call acknowledged (129) indoor station 1 -> door station 1"))
        << peer_->output();
    // The ring tone plays on: what the loudspeaker played grows.
    double rang = 0;
    ASSERT_TRUE(WaitFor([&] { return (rang = SpeakerSeconds()) >= 0.5; }, kAnswerTimeout))
        << station_->output();
    EXPECT_TRUE(WaitFor([&] { return SpeakerSeconds() > rang; }, kAnswerTimeout));

    ASSERT_TRUE(peer_->type("hangup\n"));
    EXPECT_TRUE(StationSays("[bus] recv hang up (2) door station 1 -> indoor station 1"))
        << station_->output();
    EXPECT_TRUE(PeerSays("peer: recv hang-up acknowledged (130)")) << peer_->output();
    EXPECT_TRUE(StationSays("[callwin 7] msg=4049 wParam=3 ")) << station_->output();
}

TEST_P(DrivenStation, TheFixtureOpensTheTestModeAndReadsTheVersion) {
    ASSERT_TRUE(peer_->type("fixture 42\n"));
    ASSERT_TRUE(peer_->type("fixture unlock\n"));
    EXPECT_TRUE(PeerSays("fixture reply 01 01")) << peer_->output() << station_->output();
    ASSERT_TRUE(peer_->type("fixture 42\n"));
    EXPECT_TRUE(PeerSays("fixture reply 42 01 56")) << peer_->output();
    EXPECT_EQ(peer_->output().find("fixture reply 42"), peer_->output().rfind("fixture reply 42"))
        << "the version before the gate was answered";
}

TEST_P(DrivenStation, DoorbellIsAnsweredByTheFlatsUnitAndRings) {
    ASSERT_TRUE(peer_->type("doorbell\n"));
    EXPECT_TRUE(StationSays("[bus] recv doorbell (3) bus interface -> bus interface")) << station_->output();
    EXPECT_TRUE(StationSays(keltix() ? "[bus] recv second call answered (160)"
                                     : "[bus] recv doorbell answered (145)"))
        << station_->output() << peer_->output();
    EXPECT_TRUE(StationSays("[desktop] msg=4049 wParam=21 lParam=0")) << station_->output();  // its monitor
    EXPECT_TRUE(WaitFor([&] { return SpeakerSeconds() >= 0.3; }, kAnswerTimeout)) << "the doorbell tone";
}

TEST_P(DrivenStation, AnotherFlatCallsTheStation) {
    ASSERT_TRUE(peer_->type("flat 7\n"));
    if (!keltix()) {  // a Vallorn station takes calls from door stations only
        EXPECT_TRUE(PeerSays("flat: the Vallorn bus carries no calls between flats")) << peer_->output();
        return;
    }
    // The station grants the flat's request first; the call window names the calling flat.
    EXPECT_TRUE(PeerSays("peer: recv call request answered (139)")) << peer_->output();
    EXPECT_TRUE(StationSays("[bus] recv call (1) indoor station 7 -> indoor station 1"))
        << station_->output();
    EXPECT_TRUE(StationSays("[desktop] msg=4049 wParam=1 lParam=7")) << station_->output();
    ASSERT_TRUE(peer_->type("hangup\n"));
    EXPECT_TRUE(PeerSays("peer: recv hang-up acknowledged (130)")) << peer_->output();
    EXPECT_TRUE(StationSays("[callwin 7] msg=4049 wParam=3 ")) << station_->output();
}

TEST_P(DrivenStation, TheHomeModuleConfiguresTheStationAndAnswersItsReads) {
    EXPECT_TRUE(station_->waitForOutput("[desktop] msg=9063 wParam=2 lParam=0", 10s)) << home_->output();
    // The hall light's on state, read after the tiles were rebuilt, reaches the desktop.
    EXPECT_TRUE(home_->waitForOutput("ha_peer: recv", kAnswerTimeout));
    EXPECT_TRUE(station_->waitForOutput("[desktop] msg=9065 wParam=0 lParam=1", 10s))
        << station_->output() << home_->output();
    EXPECT_EQ(std::filesystem::file_size(root_.path("/usr/app/VORNDevAttr.cfg")), 33840u);
}

// After the configuration the station pages the module's security tables; ha_peer holds a
// window group (type 1, one entry) and its members (type 2, two), media zones (type 6, four) and
// favourites (type 7, three), so types 3, 4 and 5 are answered empty, the others are paged to
// their last entry, and the paging ends with the six closing requests.
TEST_P(DrivenStation, TheModulesSecurityTablesArePagedToTheClosingRequests) {
    constexpr auto kPaging = 30s;  // the desktop asks 7 s after the tiles were rebuilt
    for (const char* type : {"01", "02", "03", "04", "05", "06", "07"})
        EXPECT_TRUE(home_->waitForOutput(std::string("f8 00 00 01 06 00 01 ") + type, kPaging))
            << type << "\n"
            << home_->output();
    for (const char* page : {"02 02", "04 06", "03 07"})
        EXPECT_TRUE(home_->waitForOutput(std::string("f8 00 00 01 06 00 ") + page, kPaging))
            << page << "\n"
            << home_->output();
    for (const char* type : {"01", "02", "03", "04", "06", "07"})
        EXPECT_TRUE(home_->waitForOutput(std::string("f7 00 00 01 06 01 00 ") + type, kPaging))
            << type << "\n"
            << home_->output();
    // Each request was answered at once: none was asked again. A request is its first attempt on
    // the line (retry count 3 in the control byte's top bits): on a loaded machine the module's
    // ACK may come after the station's wait, and the station makes the attempt again.
    const std::string out = home_->output();
    const auto count = [&](const std::string& line, const std::string& text) {
        int n = 0;
        std::istringstream lines(out);
        for (std::string l; std::getline(lines, l);)
            if (l.starts_with(line) && l.find(text) != std::string::npos)
                n += std::stoi(l.substr(line.size(), 2), nullptr, 16) >> 6 == 3 ? 1 : 0;
        return n;
    };
    const std::string request = "ha_peer: recv ", answer = "ha_peer: send ";
    EXPECT_EQ(count(request, "f8 00 00 01 06 00 01 "), 7) << out;
    EXPECT_EQ(count(answer, " f9 00 00 00 00 80 "), 3) << out;
    EXPECT_EQ(count(request, "f8 00 00 01 06 00 02 06"), 1) << out;
}

// One terminal drives both peers: the "ha" lines reach the home-automation module, which reports
// on its own.
TEST_P(DrivenStation, HaLinesTypedAtTheBusPeerMakeTheModuleReport) {
    ASSERT_TRUE(station_->waitForOutput("[desktop] msg=9063 wParam=2 lParam=0", 10s)) << home_->output();
    ASSERT_TRUE(peer_->type("ha weather temperature 21.5\n"));
    EXPECT_TRUE(
        home_->waitForOutput("ha_peer: the weather station reports its temperature 21.5", kAnswerTimeout))
        << home_->output() << peer_->output();
    // Station datapoint 20 of the system channel, the two-byte float of 21.5.
    EXPECT_TRUE(StationSays("[desktop] msg=9065 wParam=" + std::to_string(29 << 16 | 20) + " lParam=3123"))
        << station_->output();
    ASSERT_TRUE(peer_->type("ha weather temperature warm\n"));
    EXPECT_TRUE(home_->waitForOutput("ha_peer: usage: ha weather", kAnswerTimeout)) << home_->output();
    ASSERT_TRUE(peer_->type("help\n"));
    EXPECT_TRUE(PeerSays("\"ha help\" lists them")) << peer_->output();
}

TEST_P(DrivenStation, AKeyTypedAtThePeerIsPressedAndReleasedOnTheStation) {
    // Outside a call the desktop hears the settings key (scan code 135).
    ASSERT_TRUE(peer_->type("key settings\n"));
    EXPECT_TRUE(PeerSays("peer: key settings pressed and released\n")) << peer_->output();
    EXPECT_TRUE(StationSays("[desktop] msg=16 wParam=135 ")) << station_->output();
    EXPECT_TRUE(StationSays("[desktop] msg=18 wParam=135 ")) << station_->output();
    ASSERT_TRUE(peer_->type("key nosuch\n"));
    EXPECT_TRUE(PeerSays("unknown command \"key nosuch\"")) << peer_->output();
}

// The door camera's picture names the door that rings, its first letter whole.
TEST_P(DrivenStation, TheCameraNamesTheDoorThatRings) {
    ASSERT_TRUE(peer_->type("ring 3\n"));
    ASSERT_TRUE(StationSays("[desktop] msg=4049 wParam=1 lParam=3")) << station_->output();
    constexpr int kLeft = 8, kTop = 318, kWidth = 476, kHeight = 30;  // the label's line in the call's video
    const std::string ref = std::string(E2E_REF_DIR) + "/camera_label_door3";
    const auto label = [&](const Screenshot& s) {
        std::vector<std::uint32_t> px;
        for (int y = kTop; y < kTop + kHeight; ++y)
            for (int x = kLeft; x < kLeft + kWidth; ++x) px.push_back(s.at(x, y));
        return px;
    };
    if (guitest::UpdatingReferences()) std::this_thread::sleep_for(3s);  // the video has come
    const Screenshot shot =
        TakeScreenshotWhen(*station_, root_.path("sim/screen.png"), [&](const Screenshot& s) {
            return s.width == 800 && guitest::LooksLike(ref, label(s), kWidth, kHeight, 8, 60);
        });
    ASSERT_EQ(shot.width, 800) << station_->output();
    guitest::ExpectPicture(ref, label(shot), kWidth, kHeight, 8, 60);
}

// A second door rings while the station talks with the first: the busy station does not take
// it, and the camera goes on naming the door whose call the station shows (and records).
TEST_P(DrivenStation, ASecondDoorRingingDuringATalkLeavesTheCameraOnTheDoorInTheCall) {
    const auto label = [&] {
        const std::string camera = root_.read("sim/camera");
        const auto at = camera.find("label ");
        return at == std::string::npos ? std::string() : camera.substr(at, camera.find('\n', at) - at);
    };
    const auto labelled = [&](const std::string& want) {
        const auto until = DeadlineAfter(kAnswerTimeout);
        while (label() != want && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
        return label() == want;
    };
    ASSERT_TRUE(peer_->type("ring 1\n"));
    ASSERT_TRUE(StationSays(kTalkKeyTakenTrace)) << station_->output();
    ASSERT_TRUE(labelled("label DOOR STATION 1 CAMERA 1")) << label();
    ASSERT_TRUE(peer_->type("key talk\n"));
    ASSERT_TRUE(PeerSays(keltix() ? "peer: sent answer acknowledged (129) door station 1"
                                  : "peer: sent answer acknowledged (131) door station 1"))
        << peer_->output();

    ASSERT_TRUE(peer_->type("ring 2\n"));
    ASSERT_TRUE(StationSays(") door station 2 -> indoor station 1")) << station_->output();
    EXPECT_FALSE(peer_->waitForOutput("-> door station 2", 2s)) << "the talking station took door 2's call\n"
                                                                << peer_->output();
    EXPECT_EQ(label(), "label DOOR STATION 1 CAMERA 1");
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, DrivenStation, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

// The README's pictures are the screen scripts/run shows (its peers, the clock fixed): the page of
// tiles ha_peer's configuration makes, and a door call. Where the picture moves (the door's video,
// the ring's countdown), the README's own pixels stand in the comparison.
class ReadmePictures : public DrivenStation {
protected:
    void SetUp() override {
        ASSERT_TRUE(SetFixedStationClock());
        DrivenStation::SetUp();
    }
    struct Still {
        int left, top, right, bottom;
    };
    void ExpectPicture(const std::string& name, std::vector<Still> moving) {
        const std::string ref = std::string(VALLORN_SOURCE_DIR) + "/docs/pictures/" + name;
        const Screenshot kept = ReadScreenshot(ref + ".png");
        const auto still = [&](const Screenshot& s) {
            std::vector<std::uint32_t> px = s.pixels;
            if (guitest::UpdatingReferences() || kept.width != s.width || kept.height != s.height) return px;
            for (const Still& m : moving)
                for (int y = m.top; y < m.bottom; ++y)
                    for (int x = m.left; x < m.right; ++x) px[y * s.width + x] = kept.at(x, y);
            return px;
        };
        constexpr int kTolerance = 8, kMaxOff = 600;
        if (guitest::UpdatingReferences()) std::this_thread::sleep_for(2s);  // drawn
        const Screenshot shot =
            TakeScreenshotWhen(*station_, root_.path("sim/screen.png"), [&](const Screenshot& s) {
                return s.width == 800 && s.height == 480 &&
                       guitest::LooksLike(ref, still(s), 800, 480, kTolerance, kMaxOff);
            });
        ASSERT_EQ(shot.width, 800) << station_->output();
        guitest::ExpectPicture(ref, still(shot), 800, 480, kTolerance, kMaxOff);
    }
};

TEST_P(ReadmePictures, ThePageOfTilesAndADoorCallLookAsTheReadmeShowsThem) {
    // The module has answered the station's reads of its statuses and tables (the status bar's
    // window icon then shows); a touch on the title keeps the screen saver away, or ends it.
    ASSERT_TRUE(home_->waitForOutput("f7 00 00 01 06 01 00 07", 40s)) << home_->output();
    ASSERT_TRUE(peer_->type("tap 400 12\n"));
    ASSERT_TRUE(PeerSays("peer: tap 400 12 done")) << peer_->output();
    ExpectPicture("tiles", {});
    ASSERT_TRUE(peer_->type("ring 1\n"));
    ASSERT_TRUE(StationSays("[callwin 7] msg=4049 wParam=7")) << station_->output();
    ExpectPicture("door-call", {{6, 42, 486, 402}, {486, 42, 600, 70}});
}

INSTANTIATE_TEST_SUITE_P(Vallorn, ReadmePictures, testing::Values(false),
                         [](const auto&) { return "Vallorn"; });

// The peer alone, the root's key and touch devices read here as the station reads them once it
// takes them: keys and touches typed in one go reach the station one after another, each
// kPeerTouchGapMs after the one before ended, so that a keypad takes every press (one in 300 ms)
// and the page a key or a tap opens is there for the next touch. A peer held up (a loaded
// machine; here stopped on purpose right after its first press, for longer than the rest takes)
// keeps the gap from what it made last, instead of making at once what fell due meanwhile.
struct PacingCase {
    const char* name;
    const char* typed;
    const char* order;  // what the peer makes, in order: 'k' a key, 't' a touch
    bool stoppedAfterFirstPress;
};

void PrintTo(const PacingCase& c, std::ostream* os) {
    *os << c.name;
}

class BusPeerPacing : public testing::TestWithParam<PacingCase> {};

TEST_P(BusPeerPacing, KeysAndTouchesComeOneAfterAnotherEachAGapAfterTheOneBeforeEnded) {
    const PacingCase& c = GetParam();
    TempRoot root;
    UsePrivatePorts();
    RunPeers peers = StartRunPeers(false);
    ASSERT_FALSE(testing::Test::HasFailure());
    const int keys = open(root.path("/dev/input/event1").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int touches = open(root.path("/dev/input/event0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(keys, 0);
    ASSERT_GE(touches, 0);
    PF_MarkInputTaken(true);
    ASSERT_TRUE(peers.bus->type(c.typed));
    // When the peer made each press and each end (a key's release, the pen lifted), in order: the
    // stamp it wrote into the record, not when this test came to read it, which a loaded machine
    // delays.
    struct Made {
        char what;
        bool press;
        std::chrono::microseconds at;
    };
    std::vector<Made> made;
    const std::size_t inputs = std::string(c.order).size();
    const auto ends = [&] {
        return std::count_if(made.begin(), made.end(), [](const Made& m) { return !m.press; });
    };
    bool stopped = false;
    const auto deadline = DeadlineAfter(10s);
    while (static_cast<std::size_t>(ends()) < inputs && std::chrono::steady_clock::now() < deadline) {
        pollfd p[2] = {{keys, POLLIN, 0}, {touches, POLLIN, 0}};
        if (poll(p, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            input_event e[16];
            const ssize_t n = (p[i].revents & POLLIN) != 0 ? read(p[i].fd, e, sizeof e) : 0;
            for (ssize_t k = 0; k < n / static_cast<ssize_t>(sizeof(input_event)); ++k) {
                const bool key = i == 0 && e[k].type == EV_KEY;
                const bool pen = i == 1 && e[k].type == EV_KEY && e[k].code == BTN_TOUCH;
                const timeval stamp = PF_InputEventTime(e[k]);
                if (key || pen)
                    made.push_back(
                        {key ? 'k' : 't', e[k].value == 1,
                         std::chrono::seconds(stamp.tv_sec) + std::chrono::microseconds(stamp.tv_usec)});
            }
        }
        if (c.stoppedAfterFirstPress && !stopped && !made.empty()) {
            stopped = true;
            peers.bus->signal(SIGSTOP);
            std::this_thread::sleep_for(3s);  // past when the rest of what was typed fell due
            peers.bus->signal(SIGCONT);
        }
    }
    PF_MarkInputTaken(false);
    close(keys);
    close(touches);
    StopRun(nullptr, peers.bus.get(), peers.home.get());
    std::string order;
    for (const Made& m : made)
        if (m.press) order += m.what;
    ASSERT_EQ(order, c.order) << peers.bus->output();
    ASSERT_EQ(static_cast<std::size_t>(ends()), inputs) << peers.bus->output();
    for (std::size_t i = 1; i < made.size(); ++i) {
        if (!made[i].press) continue;
        EXPECT_GE(made[i].at - made[i - 1].at, std::chrono::milliseconds(kPeerTouchGapMs))
            << "press " << i << " came too soon after the input before ended";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, BusPeerPacing,
    testing::Values(PacingCase{"Together", "key settings\ntap 302 136\ntap 399 136\nkey mute\ntap 496 136\n",
                               "kttkt", false},
                    PacingCase{"ByAPeerStoppedAfterItsFirstPress",
                               "hold 302 136 1000\ntap 399 136\nkey mute\ntap 496 136\n", "ttkt", true}),
    [](const auto& info) { return info.param.name; });

// The peer alone, the station not taking keys and touches yet (its build or start still under
// way, or the devices read by a program that has not said it takes them): typed taps and keys
// wait, and the peer says so rather than report them done. Once the devices are read and taken,
// they are made, in the order typed and as far apart.
TEST(BusPeerBeforeTheStation, TapsAndKeysTypedBeforeTheStationTakesThemWaitAndAreMadeOnceItDoes) {
    TempRoot root;
    UsePrivatePorts();
    RunPeers peers = StartRunPeers(false);
    ASSERT_FALSE(testing::Test::HasFailure());
    ASSERT_TRUE(peers.bus->type("tap 698 372\nkey talk\n"));
    for (const char* waits : {"peer: tap 698 372 waits: the station takes no keys or touches now",
                              "peer: key talk waits: the station takes no keys or touches now"})
        EXPECT_TRUE(peers.bus->waitForOutput(waits, kAnswerTimeout)) << peers.bus->output();

    // Read, as a starting station reads them before its boot screen lets go of the pointer.
    const int keys = open(root.path("/dev/input/event1").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int touches = open(root.path("/dev/input/event0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(keys, 0);
    ASSERT_GE(touches, 0);
    pollfd readable[2] = {{keys, POLLIN, 0}, {touches, POLLIN, 0}};
    EXPECT_EQ(poll(readable, 2, 500), 0) << "written before the station takes them";
    EXPECT_EQ(peers.bus->output().find(" done"), std::string::npos) << peers.bus->output();
    EXPECT_EQ(peers.bus->output().find("pressed and released"), std::string::npos) << peers.bus->output();

    PF_MarkInputTaken(true);
    for (const char* made : {"peer: tap 698 372 done", "peer: key talk pressed and released"})
        EXPECT_TRUE(peers.bus->waitForOutput(made, kAnswerTimeout)) << peers.bus->output();
    const std::string out = peers.bus->output();
    EXPECT_LT(out.find("peer: tap 698 372 done"), out.find("peer: key talk pressed and released")) << out;
    for (const int fd : {keys, touches}) {
        input_event e{};
        EXPECT_EQ(read(fd, &e, sizeof e), static_cast<ssize_t>(sizeof e)) << "written into the device";
    }
    // Taken back, as by a station that ends: what is typed then waits again.
    PF_MarkInputTaken(false);
    ASSERT_TRUE(peers.bus->type("key mute\n"));
    EXPECT_TRUE(peers.bus->waitForOutput("peer: key mute waits", kAnswerTimeout)) << peers.bus->output();
    close(keys);
    close(touches);
    StopRun(nullptr, peers.bus.get(), peers.home.get());
    EXPECT_EQ(peers.bus->output().find("key mute pressed"), std::string::npos) << peers.bus->output();
}

// A fresh root: the station waits on its language page, over the whole screen, for OK.
class DrivenFreshStation : public DrivenStation {
protected:
    DrivenFreshStation() : DrivenStation(TempRoot::Start::First) {}
    void SetUp() override { StartPrograms(); }
};

TEST_P(DrivenFreshStation, ATypedTapOnOkPassesTheLanguagePage) {
    ASSERT_TRUE(station_->waitForOutput(kBootScreenClosed, kStartStopTimeout)) << station_->output();
    const Screenshot page = TakeScreenshotWhen(*station_, root_.path("sim/screen.png"), ShowsLanguagePage);
    ASSERT_TRUE(ShowsLanguagePage(page)) << station_->output();
    ASSERT_TRUE(peer_->type("tap 900 372\n"));
    EXPECT_TRUE(PeerSays("usage: tap X Y")) << peer_->output();
    EXPECT_FALSE(station_->waitForOutput("station ready", 300ms)) << "ready before OK";

    ASSERT_TRUE(peer_->type("tap 698 372\n"));
    EXPECT_TRUE(PeerSays("peer: tap 698 372 done")) << peer_->output();
    ASSERT_TRUE(WaitStationReady(*station_)) << station_->output() << peer_->output();
    ASSERT_TRUE(peer_->type("ring 1\n"));
    EXPECT_TRUE(PeerSays("peer: recv call acknowledged (129)")) << peer_->output() << station_->output();
}

// Typed as soon as the station asks the bus for its address, while its boot screen still holds
// the pointer: the tap waits for the language page, and passes it.
TEST_P(DrivenFreshStation, ATapTypedWhileTheStationStartsPassesTheLanguagePage) {
    ASSERT_TRUE(PeerSays("peer: sent own address")) << peer_->output();
    ASSERT_TRUE(peer_->type("tap 698 372\n"));
    EXPECT_TRUE(station_->waitForOutput("station ready", kStartStopTimeout))
        << station_->output() << peer_->output();
    EXPECT_TRUE(PeerSays("peer: tap 698 372 done")) << peer_->output();
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, DrivenFreshStation, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

// A station started with its settings: a key typed before it is ready waits, and is pressed once
// the start page takes it.
class DrivenStartingStation : public DrivenStation {
protected:
    void SetUp() override { StartPrograms(); }
};

TEST_P(DrivenStartingStation, AKeyTypedBeforeTheStationIsReadyIsPressedOnTheStartPage) {
    ASSERT_TRUE(peer_->type("key settings\n"));
    EXPECT_TRUE(station_->waitForOutput("[desktop] msg=18 wParam=135 ", kStartStopTimeout))
        << station_->output() << peer_->output();
    EXPECT_TRUE(PeerSays("peer: key settings pressed and released")) << peer_->output();
    EXPECT_LT(station_->output().find("station ready"),
              station_->output().find("[desktop] msg=18 wParam=135 "));
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, DrivenStartingStation, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

}  // namespace
