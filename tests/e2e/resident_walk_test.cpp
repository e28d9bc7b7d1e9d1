// A new resident's walk through the station, by typed commands only, as the README and
// docs/pages.md tell it: a fresh root, and scripts/run's own peers wired as scripts/run wires them
// (bus_peer reading the terminal, its "ha" lines passed to ha_peer through a FIFO). The lines and
// points typed are read from those pages themselves (their walk blocks and the table of pages),
// so that what they tell a newcomer is what works. At each step the test waits for what the screen shows, and
// compares the parts of it that stay the same from run to run with their reference pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui_picture.h"
#include "input_events.h"
#include "newwin.h"
#include "process_runner.h"
#include "readme_text.h"
#include "running_station.h"
#include "screenshot.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

struct Rect {
    int left, top, right, bottom;
};

constexpr Rect kWholeScreen{0, 0, 800, 480};
constexpr Rect kTitle{0, 0, 800, 30};            // a page's title bar
constexpr Rect kPage{0, 0, 800, 420};            // the page above the status bar
constexpr Rect kButtons{603, 42, 795, 402};      // the button column of a list page
constexpr Rect kLowButtons{603, 267, 795, 402};  // its two lowest buttons
constexpr Rect kList{6, 82, 595, 405};           // the list of a list page and its scroll bar
// The channels of the home sample and a point of each tile that sends its command.
struct TileTap {
    int channel, dx, dy;
    int answered;  // the station datapoint of the status the module answers with; -1 none
};
constexpr TileTap kTiles[] = {
    {0, 95, 45, 0},  {1, 158, 60, 1}, {2, 32, 60, 3},  {4, 95, 45, -1},  {5, 95, 45, 60},
    {6, 73, 46, 0},  {8, 95, 45, 14}, {9, 95, 45, 14}, {11, 73, 46, 27}, {12, 73, 46, 70},
    {13, 95, 45, 0}, {14, 95, 45, 0}, {15, 95, 45, 0},
};
constexpr int kArmingChannel = 10;

class ResidentWalk : public testing::Test {
protected:
    explicit ResidentWalk(bool keltix) : keltix_(keltix) {}

    void SetUp() override {
        UsePrivatePorts();
        RunPeers peers = StartRunPeers(keltix_);
        peer_ = std::move(peers.bus);
        home_ = std::move(peers.home);
        ASSERT_FALSE(HasFailure());
        station_ = std::make_unique<RunningProgram>(
            std::vector<std::string>{StationProgram(), keltix_ ? "1" : "0"},
            std::map<std::string, std::string>{{"VALLORN_GUI", "headless"}}, root_.path("/usr/app"));
    }
    void TearDown() override { StopRun(station_.get(), peer_.get(), home_.get()); }

    // One line typed at the terminal; the peer's (or the module's) word that it was done.
    void Type(const std::string& line, const std::string& done, RunningProgram* by = nullptr) {
        RunningProgram& who = by != nullptr ? *by : *peer_;
        const std::size_t mark = who.output().size();
        ASSERT_TRUE(peer_->type(line + "\n"));
        ASSERT_TRUE(who.waitForOutput(done, kAnswerTimeout, mark)) << line << "\n" << who.output();
    }
    // A typed tap, once the station has read it.
    void Tap(int x, int y) {
        ASSERT_NO_FATAL_FAILURE(TypeLine("tap " + std::to_string(x) + " " + std::to_string(y)));
    }
    void Tap(std::pair<int, int> point) { ASSERT_NO_FATAL_FAILURE(Tap(point.first, point.second)); }
    // A line of a walk, once the peer has done it (and the station read a touch).
    void TypeLine(const std::string& line) {
        const std::string verb = line.substr(0, line.find(' '));
        if (verb == "tap") {
            ASSERT_NO_FATAL_FAILURE(Type(line, "peer: " + line + " done"));
            ASSERT_TRUE(TouchTaken(root_));
        } else if (verb == "key") {
            ASSERT_NO_FATAL_FAILURE(Type(line, "peer: " + line + " pressed and released"));
        } else if (verb == "ring") {
            ASSERT_NO_FATAL_FAILURE(Type(line, "peer: recv call acknowledged (129)"));
        } else if (verb == "hangup") {
            ASSERT_NO_FATAL_FAILURE(Type(line, "peer: recv hang-up acknowledged (130)"));
        } else {
            FAIL() << "the walk types no such line: " << line;
        }
    }
    // The page's walk block NAME, line by line; after line i, `after[i]` when there is one.
    void Walk(const Readme& page, const std::string& name,
              const std::map<std::size_t, std::function<void()>>& after = {}) {
        const auto lines = page.Walk(name);
        ASSERT_FALSE(lines.empty()) << name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(TypeLine(lines[i])) << name;
            if (const auto it = after.find(i); it != after.end()) {
                ASSERT_NO_FATAL_FAILURE(it->second()) << name;
            }
        }
    }
    void Ha(const std::string& command) {
        ASSERT_NO_FATAL_FAILURE(Type("ha " + command, "ha_peer: ", home_.get()));
    }
    bool StationSays(const std::string& text, std::size_t from = 0) const {
        return station_->waitForOutput(text, kAnswerTimeout, from);
    }
    // A tap that opens a window through the window-open request; once the desktop has it. The
    // status bar takes no press while a page is still closing: as a person would, the test taps
    // again when nothing opened.
    void TapOpens(std::pair<int, int> point, WINDOW_FUNC_ID window) {
        const auto [x, y] = point;
        const std::string granted = "[desktop] msg=4059 wParam=" + std::to_string(window) + " ";
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::size_t mark = station_->output().size();
            ASSERT_NO_FATAL_FAILURE(Tap(x, y));
            if (station_->waitForOutput(granted, WaitBound(2s), mark)) return;
        }
        FAIL() << "nothing opened at " << x << "," << y << "\n" << station_->output();
    }
    static std::vector<std::uint32_t> Area(const Screenshot& s, Rect r) {
        std::vector<std::uint32_t> px;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) px.push_back(s.at(x, y));
        return px;
    }
    // The screen once `want` holds.
    Screenshot ShotWhen(const std::function<bool(const Screenshot&)>& want) {
        return TakeScreenshotWhen(*station_, root_.path("sim/screen.png"),
                                  [&](const Screenshot& s) { return s.width == 800 && want(s); });
    }
    // The screen once its rectangle looks like the reference picture, compared with it (text
    // may shift by a grey level between font builds). References are written anew from the
    // rectangle once it has come and stopped changing.
    Screenshot ShotLike(const std::string& ref, Rect r) {
        const std::string base = std::string(E2E_REF_DIR) + "/" + ref;
        const int w = r.right - r.left, h = r.bottom - r.top, maxOff = w * h / 100;
        std::vector<std::uint32_t> last;
        int same = 0;
        if (guitest::UpdatingReferences()) std::this_thread::sleep_for(1500ms);  // the page has come
        const Screenshot shot = ShotWhen([&](const Screenshot& s) {
            if (!guitest::UpdatingReferences()) return guitest::LooksLike(base, Area(s, r), w, h, 8, maxOff);
            const auto now = Area(s, r);
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 3;
        });
        EXPECT_EQ(shot.width, 800) << ref << "\n" << station_->output();
        if (shot.width == 800) guitest::ExpectPicture(base, Area(shot, r), w, h, 8, maxOff);
        return shot;
    }
    // The screen once its rectangle no longer shows what the reference picture shows (a page has
    // closed).
    Screenshot ShotGone(const std::string& ref, Rect r) {
        const std::string base = std::string(E2E_REF_DIR) + "/" + ref;
        const int w = r.right - r.left, h = r.bottom - r.top;
        const Screenshot shot = ShotWhen([&](const Screenshot& s) {
            const auto off = guitest::PixelsUnlike(base, Area(s, r), w, h, 8);
            return off && *off > w * h / 2;
        });
        EXPECT_EQ(shot.width, 800) << ref << " stays\n" << station_->output();
        return shot;
    }

    // A fresh root opens on the language page over the whole screen; its OK makes the station
    // ready to take calls.
    void PassTheLanguagePage() {
        ASSERT_TRUE(station_->waitForOutput(kBootScreenClosed, kStartStopTimeout)) << station_->output();
        ShotLike(keltix_ ? "walk_language_keltix" : "walk_language_vallorn", kWholeScreen);
        EXPECT_FALSE(station_->waitForOutput("station ready", 300ms)) << "ready before OK";
        ASSERT_NO_FATAL_FAILURE(Walk(readme_, "language"));
        ASSERT_TRUE(WaitStationReady(*station_)) << station_->output();
    }

    // The call history from the status bar's message icon: after a missed call its menu offers
    // it first. Then the newest record's detail page.
    void OpenHistoryAndDetail(std::pair<int, int> icon, std::pair<int, int> row,
                              std::pair<int, int> details) {
        ASSERT_NO_FATAL_FAILURE(TapOpens(icon, WINFUNC_STPOPMENU));
        ASSERT_NO_FATAL_FAILURE(TapOpens(row, WINFUNC_CALLHISTORY));
        ShotLike("walk_history", kButtons);
        ASSERT_NO_FATAL_FAILURE(Tap(details));
        ShotLike("walk_detail", kLowButtons);
    }
    static std::pair<int, int> PointOf(const std::string& tapLine) {
        std::istringstream words(tapLine);
        std::string verb;
        int x = -1, y = -1;
        words >> verb >> x >> y;
        EXPECT_EQ(verb, "tap") << tapLine;
        return {x, y};
    }

    const Readme readme_;
    const Readme pages_{"docs/pages.md"};
    const bool keltix_;
    TempRoot root_{{}, TempRoot::Start::First};
    std::unique_ptr<RunningProgram> peer_;
    std::unique_ptr<RunningProgram> home_;
    std::unique_ptr<RunningProgram> station_;
};

class VallornWalk : public ResidentWalk {
protected:
    VallornWalk() : ResidentWalk(false) {}
};

class KeltixWalk : public ResidentWalk {
protected:
    KeltixWalk() : ResidentWalk(true) {}
};

}  // namespace

TEST_F(VallornWalk, FromTheLanguagePageThroughACallTheTilesTheAlarmAndThePages) {
    ASSERT_NO_FATAL_FAILURE(PassTheLanguagePage());

    // A door call, rung long enough for its three automatic snapshots.
    std::size_t mark = station_->output().size();
    ASSERT_NO_FATAL_FAILURE(Type("ring 1", "peer: recv call acknowledged (129)"));
    ASSERT_TRUE(StationSays("[desktop] msg=4049 wParam=1 lParam=1", mark)) << station_->output();
    ShotLike("walk_call_title", kTitle);
    ASSERT_TRUE(StationSays("s_stSnapState.auto_times =0", mark)) << station_->output();
    ASSERT_NO_FATAL_FAILURE(Type("hangup", "peer: recv hang-up acknowledged (130)"));
    ShotLike("walk_tiles_title", kTitle);
    ASSERT_NO_FATAL_FAILURE(OpenHistoryAndDetail(pages_.Tap("the status bar's message icon ("),
                                                 pages_.Tap("\"Door Entry History\" is"),
                                                 pages_.Tap("On the history page Details... is")));
    ASSERT_NO_FATAL_FAILURE(Tap(pages_.Tap("on the detail page Back is")));  // Back to the history
    ShotLike("walk_history", kButtons);
    ASSERT_NO_FATAL_FAILURE(
        Tap(pages_.Tap("On the history page Details... is", 1)));  // and to the start page
    ShotLike("walk_tiles_title", kTitle);

    // The page of tiles, every tile switched: each channel answers with its status.
    ASSERT_TRUE(StationSays("[desktop] msg=9065 wParam=" + std::to_string(13 << 16 | 53) + " "))
        << "the page in the sample's state\n"
        << station_->output();
    for (const TileTap& t : kTiles) {
        mark = station_->output().size();
        ASSERT_NO_FATAL_FAILURE(Tap(6 + 199 * (t.channel % 4) + t.dx, 34 + 98 * (t.channel / 4) + t.dy));
        if (t.answered >= 0) {
            EXPECT_TRUE(StationSays(
                "[desktop] msg=9065 wParam=" + std::to_string(t.channel << 16 | t.answered) + " ", mark))
                << t.channel << "\n"
                << station_->output();
        }
    }

    // An intrusion raises the alarm; its OK acknowledges it.
    ASSERT_NO_FATAL_FAILURE(Ha("intrusion"));
    constexpr Rect kAlarm{150, 120, 650, 385};  // below its title, which shows the time
    ShotLike("walk_alarm", kAlarm);
    ASSERT_NO_FATAL_FAILURE(Tap(pages_.Tap("| alarm dialog | `ha intrusion` or `ha fault battery`; OK (")));
    ShotGone("walk_alarm", kAlarm);

    // Weather and energy values show the status bar's icons, which open their pages.
    for (const char* value :
         {"weather temperature -2.5", "weather rain 1", "weather wind 10", "weather light 5000",
          "energy solar 2.4", "energy solar-today 5400", "energy use 0.8", "energy use-today 999",
          "energy battery 80", "energy health 1.5"})
        ASSERT_NO_FATAL_FAILURE(Ha(value));
    const std::string icons = "| weather, window-state and energy pages | their icons (";
    const auto ok = pages_.Tap("(`ha weather ...`, `ha window ...`, `ha energy ...`); OK is");
    ASSERT_NO_FATAL_FAILURE(TapOpens(pages_.Tap(icons), WINFUNC_WEATHER));
    constexpr Rect kInfoPage{195, 115, 605, 365};
    ShotLike("walk_weather", kInfoPage);
    ASSERT_NO_FATAL_FAILURE(Tap(ok));
    ShotGone("walk_weather", kInfoPage);
    ASSERT_NO_FATAL_FAILURE(TapOpens(pages_.Tap(icons, 2), WINFUNC_ENERGY));
    ShotLike("walk_energy", kInfoPage);
    ASSERT_NO_FATAL_FAILURE(Tap(ok));
    ShotGone("walk_energy", kInfoPage);

    // The status bar's other points the table of pages gives, each opening its page or menu.
    const std::string dateRow = "| date and time page | the status bar's date or time (";
    for (int i = 0; i < 2; ++i) {  // the date, then the time
        ASSERT_NO_FATAL_FAILURE(TapOpens(pages_.Tap(dateRow, i), WINFUNC_STPOPMENU));
        ASSERT_NO_FATAL_FAILURE(TapOpens(pages_.Tap(dateRow, 2 + i), WINFUNC_TIMESETTING));
        ASSERT_NO_FATAL_FAILURE(Tap(pages_.Tap("and Adjust... (`tap 698 371`); Back is")));
        ShotLike("walk_tiles_title", kTitle);
    }
    ASSERT_NO_FATAL_FAILURE(
        TapOpens(pages_.Tap("| SYSTEM INFORMATION | the information icon ("), WINFUNC_SYSINFO));
    ASSERT_NO_FATAL_FAILURE(Tap(pages_.Tap("and Adjust... (`tap 698 371`); Back is")));
    ShotLike("walk_tiles_title", kTitle);
    ASSERT_NO_FATAL_FAILURE(TypeLine("key mute"));
    ASSERT_NO_FATAL_FAILURE(TapOpens(pages_.Tap("the mute icon ("), WINFUNC_STPOPMENU));
    ASSERT_NO_FATAL_FAILURE(
        TapOpens(pages_.Tap("the mute icon (", 2), WINFUNC_VOLUMESETTING));  // Set Mute Timer
    ASSERT_NO_FATAL_FAILURE(Tap(pages_.Tap("and Adjust... (`tap 698 371`); Back is")));
    ShotLike("walk_tiles_title", kTitle);
    ASSERT_NO_FATAL_FAILURE(TypeLine("key mute"));  // unmuted
    ASSERT_NO_FATAL_FAILURE(
        TapOpens(pages_.Tap("| cleaning lock | the status bar's last icon ("), WINFUNC_CLEANSCREEN));
    ASSERT_NO_FATAL_FAILURE(TypeLine("key unlock"));
    ASSERT_NO_FATAL_FAILURE(Ha("window 1 open"));
    ASSERT_NO_FATAL_FAILURE(TapOpens(pages_.Tap(icons, 1), WINFUNC_WINDOWSTATUS));
    ASSERT_NO_FATAL_FAILURE(
        Tap(pages_.Tap("(`ha weather ...`, `ha window ...`, `ha energy ...`); OK is", 1)));
    ShotLike("walk_tiles_title", kTitle);

    // The arming tile asks for the PIN, sends the ciphered request, and shows the mode the panel
    // then reports. The walk's lines pasted at once: the peer paces them so that the keypad
    // takes every digit.
    const auto arm = pages_.Walk("arm");
    ASSERT_EQ(arm.size(), 8u) << "the tile, six digits and OK";
    ASSERT_NO_FATAL_FAILURE(TypeLine(arm.front()));
    ShotLike("walk_pin", Rect{255, 8, 544, 414});
    mark = station_->output().size();
    const std::size_t peerMark = peer_->output().size();
    std::string pasted;
    for (std::size_t i = 1; i < arm.size(); ++i) pasted += arm[i] + "\n";
    ASSERT_TRUE(peer_->type(pasted));
    EXPECT_TRUE(peer_->waitForOutput("peer: " + arm.back() + " done", WaitBound(10s), peerMark))
        << peer_->output();
    EXPECT_TRUE(StationSays(
        "[desktop] msg=9065 wParam=" + std::to_string(kArmingChannel << 16 | 35) + " lParam=4", mark))
        << station_->output() << home_->output();
    ShotLike("walk_armed", Rect{404, 230, 595, 326});  // the tile in mode 4
}

TEST_F(KeltixWalk, AnAbsenceCallRecordsTheVisitorsMessage) {
    ASSERT_NO_FATAL_FAILURE(PassTheLanguagePage());
    ShotLike("walk_tiles_title", kTitle);

    // The settings menu's rows the walks below do not choose, and its scroll arrows.
    const std::string menu = "a category is chosen by its row (x ";
    const auto rows = pages_.Numbers(menu, 6);  // x, then each row's y
    ASSERT_EQ(rows.size(), 6u);
    const auto adjust = pages_.Tap(menu, 4), back = pages_.Tap(menu, 5);
    ASSERT_NO_FATAL_FAILURE(TypeLine("key settings"));
    ShotLike("walk_settings", kButtons);
    for (const auto& [row, page] : {std::pair{2, "walk_actuator_setting"}, {3, "walk_program_button"}}) {
        ASSERT_NO_FATAL_FAILURE(Tap(rows[0], rows[static_cast<std::size_t>(row)]));
        ASSERT_NO_FATAL_FAILURE(Tap(adjust));
        ShotLike(page, kTitle);
        ASSERT_NO_FATAL_FAILURE(Tap(back));
        ShotLike("walk_settings", kButtons);
    }
    ShotLike("walk_settings_list", kList);
    for (const auto& [arrow, list] : {std::pair{2, "walk_settings_row_down"},
                                      {1, "walk_settings_list"},
                                      {3, "walk_settings_page_down"},
                                      {0, "walk_settings_page_up"}}) {
        ASSERT_NO_FATAL_FAILURE(Tap(pages_.Tap(menu, arrow)));
        ShotLike(list, kList);
    }
    ASSERT_NO_FATAL_FAILURE(Tap(back));
    ShotLike("walk_tiles_title", kTitle);

    // The absence message, recorded on the voice-message page of the settings.
    std::size_t mark = station_->output().size();
    const auto settingsOpen = [&] {
        ASSERT_TRUE(StationSays("[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SETTINGS) + " ", mark));
        ShotLike("walk_settings", kButtons);
    };
    ASSERT_NO_FATAL_FAILURE(Walk(pages_, "record",
                                 {{0, settingsOpen},
                                  {2, [&] { ShotLike("walk_voice_empty", kPage); }},
                                  {3, [&] { ShotLike("walk_record_page", kPage); }}}));
    std::this_thread::sleep_for(2s);  // a message of two seconds
    ASSERT_NO_FATAL_FAILURE(Walk(
        pages_, "save",
        {{0, [&] { ShotLike("walk_record_page", kPage); }}, {1, [&] { ShotLike("walk_voice", kButtons); }}}));
    // It offers to switch message leaving on at once; Yes does, and the leave-home page shows it.
    ShotLike("walk_leaving_question", Rect{177, 27, 623, 271});
    ASSERT_NO_FATAL_FAILURE(Walk(pages_, "leave",
                                 {{0,
                                   [&] {
                                       ShotLike("walk_absence_message", Rect{6, 84, 330, 146});
                                   }},
                                  {1, [&] { ShotLike("walk_settings", kButtons); }}}));
    ShotLike("walk_leave_home", kPage);
    // Its box turns message leaving off, and on again.
    const auto box = pages_.Tap("a tap on its box there (");
    constexpr Rect kBox{6, 160, 198, 222};
    ASSERT_NO_FATAL_FAILURE(Tap(box));
    ShotLike("walk_leaving_off", kBox);
    ASSERT_NO_FATAL_FAILURE(Tap(box));
    ShotLike("walk_leaving_on", kBox);
    ASSERT_NO_FATAL_FAILURE(Walk(pages_, "back", {{0, [&] { ShotLike("walk_settings", kButtons); }}}));
    ShotLike("walk_tiles_title", kTitle);

    // The door call: answered by the station after 10 s, the absence message played to the door,
    // then the visitor's message recorded.
    ASSERT_NO_FATAL_FAILURE(Walk(pages_, "ring"));
    ASSERT_TRUE(peer_->waitForOutput("peer: sent forced talk acknowledged (136)", 20s)) << peer_->output();
    ASSERT_TRUE(peer_->waitForOutput("peer: sent recording acknowledged (132)", 20s)) << peer_->output();
    ShotLike("walk_recording_title", kTitle);
    std::this_thread::sleep_for(2s);  // the visitor speaks
    ASSERT_NO_FATAL_FAILURE(Walk(pages_, "hangup"));
    ShotLike("walk_tiles_title", kTitle);

    // The call's record holds the message: its detail page offers it, and plays it.
    EXPECT_EQ(root_.list("/usr/mnt/userdata/audio/voicerecord").size(), 1u);
    const auto history = pages_.Walk("history"), detail = pages_.Walk("detail"), play = pages_.Walk("play");
    ASSERT_EQ(history.size(), 2u) << "the icon and the menu's row";
    ASSERT_EQ(detail.size(), 1u) << "Details...";
    ASSERT_EQ(play.size(), 1u) << "the recording";
    ASSERT_NO_FATAL_FAILURE(
        OpenHistoryAndDetail(PointOf(history[0]), PointOf(history[1]), PointOf(detail[0])));
    EXPECT_EQ(PointOf(history[1]), pages_.Tap("under Vallorn and")) << "the walk and the table agree";
    const auto played = [&] {
        std::error_code ec;
        return std::filesystem::file_size(root_.path("sim/speaker.wav"), ec);
    };
    const auto before = played();
    ASSERT_NO_FATAL_FAILURE(Walk(pages_, "play"));
    EXPECT_EQ(PointOf(play[0]), pages_.Tap("the recording plays at"));
    EXPECT_TRUE(WaitFor([&] { return played() > before; }, kAnswerTimeout)) << "the recording is played\n"
                                                                            << station_->output();

    // Back to the start page; the message icon's menu also offers the voice messages, whose Back
    // closes their page.
    ASSERT_NO_FATAL_FAILURE(Tap(pages_.Tap("on the detail page Back is")));
    ShotLike("walk_history", kButtons);
    ASSERT_NO_FATAL_FAILURE(Tap(pages_.Tap("On the history page Details... is", 1)));
    ShotLike("walk_tiles_title", kTitle);
    ASSERT_NO_FATAL_FAILURE(TapOpens(PointOf(history[0]), WINFUNC_STPOPMENU));
    ASSERT_NO_FATAL_FAILURE(TapOpens(pages_.Tap("(\"Voice Message\", "), WINFUNC_VOICEMESSAGE));
    ShotLike("walk_voice", kButtons);
    ASSERT_NO_FATAL_FAILURE(Tap(back));
    ShotLike("walk_tiles_title", kTitle);
}
