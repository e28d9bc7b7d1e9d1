// Vallorn door calls, monitoring and flat rules end to end: the application on a device root,
// the harness as bus interface and outdoor stations, station keys on the key FIFO (the call
// windows give them their meaning in a call), touches on the touch FIFO, and what the bus, the
// board switches and the desktop see.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "VallornProtocolAnalyse.h"
#include "board_trace.h"
#include "callorders.h"
#include "callwin_common.h"
#include "input_events.h"
#include "mediainterface.h"
#include "phonecall.h"
#include "process_runner.h"
#include "running_station.h"
#include "sim_bus.h"
#include "sound_files.h"
#include "station_log.h"
#include "temp_root.h"
#include "timerList.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

using Addr = std::array<std::uint8_t, 2>;
constexpr Addr kOwn{0x10, 0x01};
constexpr Addr kDoor1{0x20, 0x01};
constexpr Addr kDoor2{0x20, 0x02};
constexpr Addr kCallUnit{0x30, 0x00};
constexpr Addr kInterface{0x00, 0x00};

CALL_MSG_S Message(const SimBus::Frame& f) {
    CALL_MSG_S m{};
    AnalyseBusFrame(f.bytes.data(), &m);
    return m;
}

Bytes DataOf(const CALL_MSG_S& m) {
    return Bytes(m.data.begin(), m.data.begin() + m.len);
}

class VallornCall : public testing::Test {
protected:
    // The station started with its own address 0x10 0x01 (slave flag and default station in
    // the report's third byte).
    void Start(std::uint8_t roleByte = 0x01, const std::map<std::string, std::string>& env = {}) {
        if (withHomeLine_)
            app_ =
                std::make_shared<RunningStation>(std::vector<std::string>{"0"}, env, root_.path("/usr/app"));
        else
            app_ = std::make_shared<RunningProgram>(std::vector<std::string>{StationProgram(), "0"}, env,
                                                    root_.path("/usr/app"));
        ASSERT_TRUE(WaitStationReady(*app_)) << app_->output();
        bus_.send(SimBus::VallornFrame(CMD_PRIVATE, kInterface, kInterface, 0,
                                       {PRIV_PHONE_LOCALADDR, kOwn[0], kOwn[1], roleByte}));
        ASSERT_TRUE(app_->waitForOutput("g_strLocalInfo.DefaultOSAddr=", kAnswerTimeout)) << app_->output();
    }

    // The station with its call limits divided, so that a test sees them run out in seconds.
    static constexpr int kLimitDivisor = 10;
    void StartWithShortLimits() { Start(0x01, {{"VALLORN_LIMIT_DIVISOR", std::to_string(kLimitDivisor)}}); }
    // A countdown of the call window, whose seconds are divided with the limits; it ends the
    // call before the call logic's own limit.
    static std::chrono::milliseconds WindowLimit(int seconds) { return seconds * 1000ms / kLimitDivisor; }
    // The call logic's timers count ticks of its timer list.
    static std::chrono::milliseconds TimerTicks(int ticks) {
        return ticks * std::chrono::milliseconds(TIMER_TICK_MS);
    }
    // A call logic's limit, divided.
    static std::chrono::milliseconds CallLimit(int unitTicks) {
        return TimerTicks(ScaleCallLimit(unitTicks, kLimitDivisor));
    }
    // What the station takes from a call timer's tick to what it does about it (a frame written,
    // a call window told): the hand-overs between its timer, call, window and bus threads, which
    // took 1.5 s under the address sanitizer and 2.9 s under the thread sanitizer with sixteen
    // tests on two cores; scaled as every bound of the suite. Far below a limit left undivided
    // (35 s to ring, 123 s to talk).
    static constexpr auto kTimerToDeed = WaitBound(2500ms);

    void TearDown() override {
        if (app_) {
            app_->signal(SIGTERM);
            EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();  // a sanitizer's report fails it
        }
    }

    // The next order of that kind the station sends after the one found last, or nothing in time.
    std::optional<CALL_MSG_S> NextOrder(int order, std::chrono::milliseconds timeout = kAnswerTimeout) {
        std::optional<CALL_MSG_S> found;
        bus_.waitFor(
            [&](const std::vector<SimBus::Frame>& frames) {
                for (std::size_t i = seen_; i < frames.size(); ++i) {
                    if (frames[i].isAck()) continue;
                    const CALL_MSG_S m = Message(frames[i]);
                    if (m.order == order) {
                        found = m;
                        seen_ = i + 1;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }
    // The uptime (ms) the station logged its first frame of that order at, as read or written.
    std::optional<std::chrono::milliseconds> LoggedOrderAt(int order, bool sent) const {
        std::optional<std::chrono::milliseconds> at;
        // The bus log has a thread of its own: a frame seen on the bus may not be logged yet.
        WaitFor(
            [&] {
                for (const LoggedBusFrame& f : LoggedBusFrames(app_->output())) {
                    CALL_MSG_S m{};
                    if (f.sent != sent || f.bytes.size() == BUS_ACK_LEN ||
                        AnalyseBusFrame(f.bytes.data(), &m) == nullptr || m.order != order)
                        continue;
                    at = std::chrono::milliseconds(f.ms);
                    return true;
                }
                return false;
            },
            kAnswerTimeout);
        return at;
    }
    std::optional<std::chrono::milliseconds> WindowToldAt(const std::string& text) const {
        const auto at = CallWindowLoggedAt(app_->output(), text);
        if (!at) return std::nullopt;
        return std::chrono::milliseconds(*at);
    }

    // How many orders of that kind the station has sent in all.
    int Count(int order) const {
        int n = 0;
        for (const auto& f : bus_.dataFrames()) n += Message(f).order == order ? 1 : 0;
        return n;
    }
    // How many different frames of that kind: a try the bus interface acknowledged too late for
    // the station's wait is written again, the same bytes. The call logic's repeats of an order
    // carry the repeat mark, and are the same bytes as each other.
    int Distinct(int order) const {
        std::set<Bytes> frames;
        for (const auto& f : bus_.dataFrames())
            if (Message(f).order == order) frames.insert(f.bytes);
        return static_cast<int>(frames.size());
    }

    void FromBus(std::uint8_t order, Addr dst, Addr src, std::uint8_t frameid, const Bytes& data = {}) {
        bus_.send(SimBus::VallornFrame(order, dst, src, frameid, data));
    }

    // The bus interface reports that the flat's doorbell was pressed.
    void DoorbellPressed() { FromBus(CMD_PRIVATE, kInterface, kInterface, 0, {PRIV_CALL_DOORBELL}); }

    // A misc-control switch as the simulated chip keeps it.
    static std::optional<std::int64_t> Switch(std::string_view name) {
        return SimChipValue("misc_control", name);
    }
    static bool WaitSwitch(std::string_view name, std::int64_t want) {
        return WaitChipValue("misc_control", name, want);
    }

    // Times the desktop has been told `text` ("msg=288 wParam=3 " ...).
    int Told(const std::string& text) const {
        const std::string out = app_->output();
        int n = 0;
        for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    }
    bool WaitTold(const std::string& text, int times = 1,
                  std::chrono::milliseconds timeout = kAnswerTimeout) const {
        const auto until = DeadlineAfter(timeout);
        while (Told(text) < times && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        return Told(text) >= times;
    }

    // The call logic takes the talk key in the ring that began after the output's first `mark`
    // characters.
    bool TalkKeyTaken(std::size_t mark) const {
        return app_->waitForOutput(kTalkKeyTakenTrace, kAnswerTimeout, mark);
    }

    // Rings from outdoor station 1 and answers; the station talks afterwards.
    void RingAndTalk(std::uint8_t frameid = 0x21) {
        const std::size_t mark = app_->output().size();
        FromBus(1, kOwn, kDoor1, frameid);
        ASSERT_TRUE(NextOrder(129).has_value());
        ASSERT_TRUE(app_->waitForOutput("[desktop] msg=4049 wParam=1 lParam=1", kAnswerTimeout, mark))
            << app_->output();
        ASSERT_TRUE(TalkKeyTaken(mark)) << app_->output();
        ASSERT_TRUE(PressStationKey(root_, STATION_KEY_TALK));  // the call window answers
        const auto answer = NextOrder(3);
        ASSERT_TRUE(answer.has_value());
        FromBus(131, kOwn, kDoor1, answer->frameid);
        ASSERT_TRUE(WaitSwitch("bus_audio", 1)) << root_.read("sim/misc_control");
    }

    // How many descriptors the station holds open.
    int OpenFiles() const {
        std::error_code error;
        const std::filesystem::directory_iterator fds("/proc/" + std::to_string(app_->pid()) + "/fd", error);
        return static_cast<int>(std::distance(fds, std::filesystem::directory_iterator{}));
    }

    // What the loudspeaker has played since the sound device was last opened.
    PlayedSound Speaker() const { return ReadPlayedSound(root_.path("sim/speaker.wav")); }
    // The loudspeaker once it has played that many seconds.
    PlayedSound RingingFor(double seconds) const {
        return WaitPlayedSound(root_.path("sim/speaker.wav"),
                               [seconds](const PlayedSound& s) { return s.valid && s.Seconds() >= seconds; });
    }

    TempRoot root_;
    const int ports_ = (UsePrivatePorts(), 0);  // the station and phone_call use them too
    SimBus bus_{false};
    bool withHomeLine_ = true;             // a home-automation module on /dev/ttyS0
    std::shared_ptr<RunningProgram> app_;  // shared: it ends a station through its own type
    std::size_t seen_ = 0;
};

TEST_F(VallornCall, DoorCallFromRingToIdle) {
    Start();
    const int idleFiles = OpenFiles();
    ASSERT_GT(idleFiles, 3) << "the station's descriptors are read";
    RingAndTalk();
    EXPECT_EQ(Switch("bus_video"), 1);

    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_UNLOCK));
    const auto unlock = NextOrder(13);
    ASSERT_TRUE(unlock.has_value());
    EXPECT_EQ(unlock->dstaddr, (Addr{0x40, 0x01}));  // the caller's lock

    ASSERT_TRUE(PressStationKeyAgain(root_, STATION_KEY_TALK));
    const auto hangUp = NextOrder(2);
    ASSERT_TRUE(hangUp.has_value());
    EXPECT_EQ(hangUp->dstaddr, kDoor1);
    EXPECT_EQ(DataOf(*hangUp), Bytes{0});
    FromBus(130, kOwn, kDoor1, hangUp->frameid);
    EXPECT_TRUE(WaitTold("[callwin 7] msg=4049 wParam=3 ")) << app_->output();
    EXPECT_TRUE(WaitSwitch("bus_audio", 0));
    EXPECT_TRUE(WaitSwitch("bus_video", 0));
    EXPECT_EQ(Distinct(2), 1);  // acknowledged: no repeat
    // What the call opened (devices, the call record's files) is closed again.
    const auto until = DeadlineAfter(kAnswerTimeout);
    while (OpenFiles() > idleFiles && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(OpenFiles(), idleFiles);
}

TEST_F(VallornCall, UnansweredDoorOpenEndsWithItsCall) {
    Start();
    RingAndTalk();
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_UNLOCK));
    ASSERT_TRUE(NextOrder(13).has_value());  // the lock never answers
    ASSERT_TRUE(PressStationKeyAgain(root_, STATION_KEY_TALK));
    const auto hangUp = NextOrder(2);
    ASSERT_TRUE(hangUp.has_value());
    const int triedBeforeTheHangUp = Count(13);  // retries while the key was waited for
    FromBus(130, kOwn, kDoor1, hangUp->frameid);
    ASSERT_TRUE(WaitTold("[callwin 7] msg=4049 wParam=3 ")) << app_->output();
    std::this_thread::sleep_for(2500ms);  // longer than every retry of the door-open
    EXPECT_EQ(Count(13), triedBeforeTheHangUp) << "sent again after the hang-up";

    RingAndTalk(0x22);
    ASSERT_TRUE(PressStationKeyAgain(root_, STATION_KEY_UNLOCK));
    EXPECT_TRUE(NextOrder(13).has_value()) << "the next call's door-open";
}

// The ring starts short workers (screen, call record); the stop waits for them.
TEST_F(VallornCall, StopRightAfterARingEndsCleanly) {
    Start();
    FromBus(1, kOwn, kDoor1, 0x21);
    ASSERT_TRUE(NextOrder(129).has_value());
    app_->signal(SIGTERM);
    EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
    EXPECT_NE(app_->output().find("stopped"), std::string::npos);
    app_.reset();
}

TEST_F(VallornCall, DoorCallRingsAndShowsTheDoorUntilAnswered) {
    Start();
    FromBus(1, kOwn, kDoor1, 0x21);
    ASSERT_TRUE(NextOrder(129).has_value());
    // The capture finds the door's picture and the call thread tells the window.
    EXPECT_TRUE(WaitTold("[callwin 7] msg=4049 wParam=7 lParam=0")) << app_->output();
    EXPECT_EQ(Switch("video_in"), 1);
    const PlayedSound ringing = RingingFor(1.0);
    EXPECT_TRUE(ringing.valid);
    EXPECT_GE(ringing.Seconds(), 1.0);
    EXPECT_GT(ringing.Rms(), 0.01);  // a tone, not silence

    ASSERT_TRUE(TalkKeyTaken(0)) << app_->output();
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_TALK));
    const auto answer = NextOrder(3);
    ASSERT_TRUE(answer.has_value());
    FromBus(131, kOwn, kDoor1, answer->frameid);
    ASSERT_TRUE(WaitSwitch("bus_audio", 1));
    // The ring tone stopped: nothing more reaches the loudspeaker while the visitor talks.
    const double rangFor = Speaker().Seconds();
    std::this_thread::sleep_for(700ms);
    EXPECT_NEAR(Speaker().Seconds(), rangFor, 0.05);

    ASSERT_TRUE(PressStationKeyAgain(root_, STATION_KEY_TALK));
    const auto hangUp = NextOrder(2);
    ASSERT_TRUE(hangUp.has_value());
    FromBus(130, kOwn, kDoor1, hangUp->frameid);
    EXPECT_TRUE(WaitTold("[callwin 7] msg=4049 wParam=20 lParam=0")) << app_->output();  // picture off
    EXPECT_TRUE(WaitSwitch("video_in", 0));
}

TEST_F(VallornCall, UnansweredCallEndsAtTheRingLimit) {
    StartWithShortLimits();
    FromBus(1, kOwn, kDoor1, 0x21);
    ASSERT_TRUE(NextOrder(129).has_value());
    const auto hangUp = NextOrder(2, WindowLimit(CALL_RING_SECONDS) + 10s);
    ASSERT_TRUE(hangUp.has_value());
    // From the ring's arrival, on the station's clock: the window's countdown, which starts after
    // it, ends the call; the call logic's own limit, armed as the ring begins, at the latest.
    const auto rang = LoggedOrderAt(1, false), hungUp = LoggedOrderAt(2, true);
    ASSERT_TRUE(rang && hungUp) << app_->output();
    EXPECT_GE(*hungUp - *rang, WindowLimit(CALL_RING_SECONDS)) << app_->output();
    EXPECT_LE(*hungUp - *rang, CallLimit(RING_LIMIT_UNIT_TICKS) + kTimerToDeed) << app_->output();
    EXPECT_EQ(DataOf(*hangUp), Bytes{0});
    EXPECT_TRUE(WaitTold("[callwin 7] msg=4049 wParam=3 ")) << app_->output();
    FromBus(130, kOwn, kDoor1, hangUp->frameid);
    EXPECT_TRUE(WaitSwitch("bus_video", 0));
}

TEST_F(VallornCall, TalkEndsAtItsLimit) {
    StartWithShortLimits();
    RingAndTalk();
    const auto hangUp = NextOrder(2, WindowLimit(CALL_TALK_SECONDS) + 10s);
    ASSERT_TRUE(hangUp.has_value()) << app_->output();
    // On the station's clock: the window's countdown runs from the talk key it answered with and
    // ends the call; the call logic's own limit from the answer's acknowledgement, at the latest.
    const auto answered = WindowToldAt("[callwin 7] msg=18 wParam=130 ");
    const auto talking = LoggedOrderAt(131, false), hungUp = LoggedOrderAt(2, true);
    ASSERT_TRUE(answered && talking && hungUp) << app_->output();
    EXPECT_GE(*hungUp - *answered, WindowLimit(CALL_TALK_SECONDS)) << app_->output();
    EXPECT_LE(*hungUp - *talking, CallLimit(TALK_LIMIT_UNIT_TICKS) + kTimerToDeed) << app_->output();
    EXPECT_EQ(hangUp->dstaddr, kDoor1);
    FromBus(130, kOwn, kDoor1, hangUp->frameid);
    EXPECT_TRUE(WaitTold("[callwin 7] msg=4049 wParam=3 ")) << app_->output();
    EXPECT_TRUE(WaitSwitch("bus_audio", 0));
}

TEST_F(VallornCall, PeerThatNeverAnswersTheHangUp) {
    Start();
    RingAndTalk();
    ASSERT_TRUE(PressStationKeyAgain(root_, STATION_KEY_TALK));
    ASSERT_TRUE(NextOrder(2).has_value());
    // Three sends in all, then the station gives up and is idle: the hang-up, then its repeats.
    EXPECT_TRUE(NextOrder(2).has_value());
    EXPECT_TRUE(NextOrder(2).has_value());
    EXPECT_TRUE(WaitTold("[callwin 7] msg=4049 wParam=3 ", 1, kAnswerTimeout)) << app_->output();
    EXPECT_EQ(Distinct(2), 2);
    EXPECT_TRUE(WaitSwitch("bus_audio", 0));
}

TEST_F(VallornCall, PeerThatNeverAnswersTheAnswer) {
    Start();
    FromBus(1, kOwn, kDoor1, 0x21);
    ASSERT_TRUE(NextOrder(129).has_value());
    ASSERT_TRUE(TalkKeyTaken(0)) << app_->output();
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_TALK));
    ASSERT_TRUE(NextOrder(3).has_value());
    const auto giveUp = NextOrder(2, 6s);
    ASSERT_TRUE(giveUp.has_value());
    EXPECT_EQ(DataOf(*giveUp), Bytes{1});  // the final hang-up
    EXPECT_GE(Count(3), 3);                // the answer, then its repeats
    EXPECT_EQ(Distinct(3), 2);
    EXPECT_TRUE(WaitTold("[callwin 7] msg=4049 wParam=3 ")) << app_->output();
}

TEST_F(VallornCall, BusyStationDoesNotTakeASecondCall) {
    Start();
    RingAndTalk();
    FromBus(1, kOwn, kDoor2, 0x30);
    EXPECT_FALSE(NextOrder(129, 1s).has_value());
    EXPECT_EQ(Switch("bus_audio"), 1);  // the talk goes on
}

// The station does without its home-automation module: a line that cannot be opened is said once,
// calls go on, and the module is taken once its line is there.
TEST_F(VallornCall, ADoorCallIsTakenWithoutTheHomeAutomationLine) {
    withHomeLine_ = false;
    Start();
    RingAndTalk();
    SimHomeModule module;
    ASSERT_TRUE(
        module.waitFor([](const auto& frames, const auto&) { return !frames.empty(); }, kAnswerTimeout))
        << app_->output();
    EXPECT_EQ(module.frames()[0].bytes[3], 0x10) << "the system-information request";
    app_->signal(SIGTERM);
    EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
    const std::string out = app_->output();
    const auto said = out.find("cannot open /dev/ttyS0");
    EXPECT_NE(said, std::string::npos) << out;
    EXPECT_EQ(out.find("cannot open /dev/ttyS0", said + 1), std::string::npos) << out;
    app_.reset();
}

TEST_F(VallornCall, SlaveRingsWithoutAcknowledging) {
    Start(0x11);
    FromBus(1, kOwn, kDoor1, 0x21);
    EXPECT_TRUE(WaitTold("[desktop] msg=4049 wParam=1 lParam=1")) << app_->output();
    EXPECT_FALSE(NextOrder(129, 1s).has_value());
    // The master's unit answered: this one stops ringing.
    FromBus(3, kDoor1, kOwn, 0x22);
    EXPECT_TRUE(WaitTold("[callwin 7] msg=4049 wParam=3 ")) << app_->output();
}

TEST_F(VallornCall, MonitoringAndStationStepping) {
    Start();
    // The talk key opens the manual-call window on station 1.
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_TALK));
    const auto request = NextOrder(10);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->dstaddr, kCallUnit);
    EXPECT_EQ(DataOf(*request), (Bytes{4, 0x20, 0x01}));
    FromBus(138, kOwn, kCallUnit, request->frameid, {0x00});
    const auto camera = NextOrder(4);
    ASSERT_TRUE(camera.has_value());
    EXPECT_EQ(camera->dstaddr, kDoor1);
    FromBus(132, kOwn, kDoor1, camera->frameid);
    EXPECT_TRUE(WaitSwitch("bus_audio", 1));
    EXPECT_TRUE(WaitSwitch("bus_video", 1));
    // Connected once the picture shows, or without a picture report 3 s after the camera's
    // answer at the latest, on the station's clock.
    const std::string connected = "[callwin 4] msg=4049 wParam=6 lParam=0";
    ASSERT_TRUE(WaitTold(connected)) << app_->output();
    const auto answered = LoggedOrderAt(132, false), told = WindowToldAt(connected);
    ASSERT_TRUE(answered && told) << app_->output();
    EXPECT_LE(*told - *answered, TimerTicks(VIDEO_CHECK_TICKS) + kTimerToDeed) << app_->output();

    // The station selector's right arrow: the next station.
    ASSERT_TRUE(app_->waitForOutput(kBootScreenClosed, kAnswerTimeout))
        << app_->output();  // the pointer reaches the window
    ASSERT_TRUE(TouchDown(root_, 765, 191));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(TouchUp(root_));
    const auto hangUp = NextOrder(2);
    ASSERT_TRUE(hangUp.has_value());
    EXPECT_EQ(hangUp->dstaddr, kDoor1);
    FromBus(130, kOwn, kDoor1, hangUp->frameid);
    const auto next = NextOrder(10);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(DataOf(*next), (Bytes{4, 0x20, 0x02}));
}

TEST_F(VallornCall, DoorbellAndLight) {
    Start();
    DoorbellPressed();
    const auto bell = NextOrder(17);
    ASSERT_TRUE(bell.has_value());
    EXPECT_EQ(bell->dstaddr, kCallUnit);
    FromBus(145, kOwn, kCallUnit, bell->frameid, {1});
    EXPECT_TRUE(WaitTold("[desktop] msg=4049 wParam=21 lParam=0")) << app_->output();
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_LIGHT));
    const auto light = NextOrder(9);
    ASSERT_TRUE(light.has_value());
    EXPECT_EQ(light->dstaddr, (Addr{0x40, 0x00}));
}

TEST_F(VallornCall, AnAnsweredCallThatOpenedTheDoorIsKeptInTheCallHistory) {
    const std::string history = "/usr/mnt/userdata/call_history_list.dat";
    Start();
    EXPECT_FALSE(
        std::filesystem::exists(root_.path("/usr/mnt/userdata/audio/mleaveword/voice_message_list.dat")))
        << "the Vallorn protocol has no voice messages";
    RingAndTalk();
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_UNLOCK));
    ASSERT_TRUE(NextOrder(13).has_value());

    constexpr std::size_t kActionAt = 8 + 4;
    std::string file;
    WaitFor([&] { return (file = root_.read(history)).size() >= 8 + 142 && file[kActionAt] == 3; },
            kAnswerTimeout);
    ASSERT_EQ(file.size(), 8u + 142) << app_->output();
    EXPECT_EQ(file.substr(0, 8), std::string("HC\x01\xB0\x01\x00\x08\x00", 8));
    // Unread, unlocked, incoming, from outdoor station "1".
    EXPECT_EQ(file.substr(8, 16), std::string("\0\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(file.substr(8 + 16, 9), std::string("1\0\0\0\0\0\0\0\0", 9));
}

TEST_F(VallornCall, UnansweredCallKeepsThreeSnapshotsOfTheVisitor) {
    Start();
    FromBus(1, kOwn, kDoor1, 0x21);
    ASSERT_TRUE(NextOrder(129).has_value());
    // Taken 1 s, 3 s and 5 s into the ringing, while the door's picture is shown.
    const auto shots = [&] {
        std::vector<std::string> jpegs;
        for (const auto& f : root_.list("/usr/mnt/userdata/photo/snapshot"))
            if (f.ends_with(".jpg")) jpegs.push_back(f);
        return jpegs;
    };
    WaitFor([&] { return shots().size() >= 3; }, kAnswerTimeout);
    std::this_thread::sleep_for(2500ms);  // a fourth would have come by now
    ASSERT_EQ(shots().size(), 3u) << app_->output();
    for (const auto& shot : shots()) {
        const std::string jpeg = root_.read(shot);
        int width = 0, height = 0;
        EXPECT_EQ(GetJPEGSizeFromMemory(reinterpret_cast<const unsigned char*>(jpeg.data()),
                                        static_cast<int>(jpeg.size()), &width, &height),
                  1)
            << shot;
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
    }
    // The missed call's record holds all three.
    constexpr std::size_t kSnapshotCountAt = 8 + 45;
    const std::string history = root_.read("/usr/mnt/userdata/call_history_list.dat");
    ASSERT_GE(history.size(), 8u + 142);
    EXPECT_EQ(history[8 + 4], 5) << "missed";
    EXPECT_EQ(history[kSnapshotCountAt], 3);
}

// The call thread's port is the station's own: another local process asking it to open a lock
// of the building opens nothing.
TEST_F(VallornCall, AnotherLocalProcessOpensNoDoor) {
    Start();
    ASSERT_EQ(phone_call(0, CALL_CMD_UNLOCK, 3), 0);
    ASSERT_TRUE(app_->waitForOutput("dropped, not from the station", kAnswerTimeout)) << app_->output();
    EXPECT_FALSE(NextOrder(13, 1s).has_value());
}

}  // namespace
