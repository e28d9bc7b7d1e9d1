// The desktop window in this process, on the layer's virtual clock: what its dispatch makes of
// the call events and the home-automation configuration news, and the Vallorn camera scan.
// Every message the desktop is given passes a recorder first.
#include "desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "board_ioctl.h"
#include "board_trace.h"
#include "callstate.h"
#include "desktop_link.h"
#include "driverinterface.h"
#include "gui_fixture.h"
#include "gui_picture.h"
#include "held_pause.h"
#include "main.h"
#include "miscellan.h"
#include "modal_script.h"
#include "monitor.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "osa_dir.h"
#include "pf_clock.h"
#include "phone.h"
#include "rtc_common.h"
#include "screensaver.h"
#include "sim_home_module.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "systemui_neighbours.h"
#include "temp_root.h"
#include "uart0.h"
#include "udp_listener.h"
#include "uiservices.h"
#include "vorn_desktop.h"
#include "vorn_devicemodel.h"
#include "wait_bound.h"
#include "watchdog.h"
#include "winlist.h"
#include "zel_control.h"
#include "zel_note_basic.h"
#include "zel_pincode_basic.h"
#include "zel_progressbar_basic.h"

using namespace std::chrono_literals;

namespace {

const int kPorts = (UsePrivatePorts(), 0);

struct Seen {
    int message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;

// Records what the desktop is told. A window the desktop decided to run is only recorded: the
// call windows and pop-ups would hold the test in their own loops.
LRESULT RecordingDesktopProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({message, wParam, lParam});
    if (message == MSG_DSK2DSK_NEWWIN) return 0;
    return DesktopProc(hwnd, message, wParam, lParam);
}

class DesktopDispatch : public testing::TestWithParam<bool> {
protected:
    bool keltix() const { return GetParam(); }
    void SetUp() override {
        setenv("VALLORN_GUI", "headless", 1);
        OSA_GetWorkDir();
        SetSystemProtocol(keltix() ? 1 : 0);
        ASSERT_EQ(InitGUI(0, nullptr), 0);
        GUI_SetClock(guitest::FakeNow);
        CfgInit();
        InitFont();
        UIPreInit();
        g_seen.clear();
        DLGTEMPLATE dlg = guitest::Template({0, 0, 800, 420});
        desktop_ = CreateMainWindowIndirectParam(&dlg, HWND_DESKTOP, RecordingDesktopProc, 0);
        ASSERT_NE(desktop_, HWND_INVALID);
        bar_ = CreateSTBarWnd(desktop_);
        Pump();
    }
    void TearDown() override {
        if (GetSTBarWnd() != HWND_INVALID) guitest::Close(bar_);
        guitest::Close(desktop_);
        UIDeInit();
        DeInitFont();
        GUI_SetClock(nullptr);
        TerminateGUI(0);
        SetSystemProtocol(0);
    }
    void Pump() {
        guitest::Drain(desktop_, [](const MSG&) { return false; });
    }
    // The virtual clock moved on in steps of at most 100 ms, the desktop's messages handled.
    void Pass(std::chrono::milliseconds time) {
        for (auto left = time.count(); left > 0; left -= 100) {
            guitest::Advance(static_cast<std::uint64_t>(std::min<long>(left, 100)));
            Pump();
        }
    }
    std::vector<Seen> SeenOf(int message) const {
        std::vector<Seen> out;
        for (const auto& s : g_seen)
            if (s.message == message) out.push_back(s);
        return out;
    }
    int Timers(int id) const {
        int n = 0;
        for (const auto& s : SeenOf(MSG_TIMER)) n += s.wParam == static_cast<WPARAM>(id) ? 1 : 0;
        return n;
    }

    TempRoot root_;
    HWND desktop_ = HWND_INVALID;
    HWND bar_ = HWND_INVALID;
};

TEST_P(DesktopDispatch, AnIncomingCallOpensTheCallWindowAtTheCallersPosition) {
    for (LPARAM caller : {1, 5, 0x7F, 0xFF}) {
        g_seen.clear();
        SendMessage(desktop_, MSG_COMMOND_CMD, 1, caller);
        const auto requests = SeenOf(MSG_PHONE2DSK_NEWWIN);
        ASSERT_EQ(requests.size(), 1u) << caller;
        EXPECT_EQ(requests[0].wParam, static_cast<WPARAM>(WINFUNC_CALLIN));
        EXPECT_EQ(static_cast<std::uint32_t>(requests[0].lParam),
                  (static_cast<std::uint32_t>(caller) << 24) + 0x20701u)
            << caller;
    }
    // Other call codes open nothing.
    g_seen.clear();
    for (WPARAM code : {0, 2, 14, 23}) SendMessage(desktop_, MSG_COMMOND_CMD, code, 3);
    EXPECT_TRUE(SeenOf(MSG_PHONE2DSK_NEWWIN).empty());
}

TEST_P(DesktopDispatch, AStationsCameraCountFillsTheMonitorListInOrder) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> listed;
        int station, cameras;
        std::vector<std::uint32_t> after;
    };
    const Case cases[] = {
        {"an empty list", {}, 2, 3, {0x0201, 0x0202, 0x0203}},
        {"between other stations", {0x0101, 0x0305}, 2, 2, {0x0101, 0x0201, 0x0202, 0x0305}},
        {"some listed already", {0x0202, 0x0305}, 2, 3, {0x0201, 0x0202, 0x0203, 0x0305}},
        {"all listed already", {0x0201, 0x0202}, 2, 2, {0x0201, 0x0202}},
        {"an unordered list", {0x0305, 0x0102}, 1, 1, {0x0101, 0x0305, 0x0102}},
        {"no cameras", {0x0305}, 2, 0, {0x0305}},
        {"twenty cameras",
         {},
         1,
         20,
         {0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0109, 0x010A, 0x010B, 0x010C,
          0x010D, 0x010E, 0x010F, 0x0110, 0x0111}},
    };
    ASSERT_EQ(MonitorInit(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Monitor_DelAll(), 1);
        for (const std::uint32_t a : c.listed) ASSERT_EQ(Monitor_AddRecord(a, 1, ""), 1);
        SetCallVideoNum(c.cameras);
        SendMessage(desktop_, MSG_COMMOND_CMD, 22, c.station);
        std::vector<std::uint32_t> after;
        for (std::int16_t i = 0; i < MonitorGetTotal(); ++i)
            after.push_back(static_cast<std::uint32_t>(MonitorGetAddr(i)));
        EXPECT_EQ(after, c.after);
        EXPECT_TRUE(SeenOf(MSG_PHONE2DSK_NEWWIN).empty());
    }
    MonitorDeInit();
    SetCallVideoNum(0);
}

TEST_P(DesktopDispatch, TheTilesAreRebuiltOnceTwoSecondsAfterTheLastFinishedDownload) {
    struct Case {
        int homeAutomation;
        std::vector<WPARAM> news;  // 1 s apart
        int rebuilds;
    };
    const Case cases[] = {
        {1, {2}, 1},
        {1, {2, 2}, 1},
        {1, {1, 3}, 0},
        {0, {2}, 0},
    };
    for (const auto& c : cases) {
        SetHomeAutomationStatus(c.homeAutomation);
        g_seen.clear();
        for (std::size_t i = 0; i < c.news.size(); ++i) {
            if (i > 0) Pass(1s);
            SendMessage(desktop_, MSG_VORN_CFG_STATUS, c.news[i], 0);
        }
        Pass(1900ms);
        EXPECT_EQ(Timers(TIMER_VORN_REBUILD), 0);  // never before 2 s after the last news
        Pass(5s);
        EXPECT_EQ(Timers(TIMER_VORN_REBUILD), c.rebuilds) << c.homeAutomation << " " << c.news.size();
    }
    SetHomeAutomationStatus(0);
}

std::vector<WPARAM> Params(const std::vector<Seen>& seen) {
    std::vector<WPARAM> params;
    for (const Seen& s : seen) params.push_back(s.wParam);
    return params;
}

// A download the home link accepted before the desktop ran is acted on once it runs, as one
// accepted later is, and before news that came once its window was set (held or not).
TEST_P(DesktopDispatch, ADownloadAcceptedBeforeTheDesktopRanRebuildsTheTilesOnceItRuns) {
    SetHomeAutomationStatus(1);
    SetDesktopWnd(0);
    DesktopNotifyHeld(MSG_VORN_CFG_STATUS, 1, 0);
    DesktopNotifyHeld(MSG_VORN_CFG_STATUS, 2, 0);
    g_seen.clear();
    Pass(5s);
    EXPECT_EQ(SeenOf(MSG_VORN_CFG_STATUS).size(), 0u) << "held while there is no desktop";
    SetDesktopWnd(desktop_);
    DesktopNotifyHeld(MSG_VORN_CFG_STATUS, 3, 0);
    DesktopNotify(MSG_VORN_CFG_STATUS, 4, 0);
    Pass(5s);
    EXPECT_EQ(Params(SeenOf(MSG_VORN_CFG_STATUS)), (std::vector<WPARAM>{1, 2, 3, 4}));
    EXPECT_EQ(Timers(TIMER_VORN_REBUILD), 1);
    SetDesktopWnd(desktop_);
    Pass(5s);
    EXPECT_EQ(SeenOf(MSG_VORN_CFG_STATUS).size(), 4u) << "posted once";
    SetDesktopWnd(0);
    SetHomeAutomationStatus(0);
}

// Past the 16 news held for the desktop's start, the oldest goes, and a line names it.
TEST_P(DesktopDispatch, HeldNewsBeyondSixteenDropsTheOldestWithALine) {
    SetDesktopWnd(0);
    testing::internal::CaptureStdout();
    for (WPARAM n = 1; n <= 17; ++n) DesktopNotifyHeld(MSG_VORN_CFG_STATUS, n, 0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("16 held, the oldest (msg=" + std::to_string(MSG_VORN_CFG_STATUS) +
                        " wParam=1 lParam=0) dropped"),
              std::string::npos)
        << said;
    g_seen.clear();
    SetDesktopWnd(desktop_);
    Pump();
    std::vector<WPARAM> kept(16);
    std::iota(kept.begin(), kept.end(), 2);
    EXPECT_EQ(Params(SeenOf(MSG_VORN_CFG_STATUS)), kept);
}

// The orders the desktop gave the UART thread: {order, the switch's parameter}, read back from
// the camera (the destination's number) and its outdoor station (the second data byte).
std::vector<std::pair<int, int>> Orders(const UdpListener& uart, std::chrono::milliseconds wait) {
    std::vector<std::pair<int, int>> got;
    while (const auto d = uart.receive(got.empty() ? wait : 50ms)) {
        CALL_MSG_S m{};
        std::memcpy(&m, d->data(), std::min(d->size(), sizeof m));
        got.emplace_back(m.order, (m.data[1] - 1) * 5 + m.dstaddr[1] + 1);
    }
    return got;
}

TEST_P(DesktopDispatch, UnderVallornTheCamerasOfFourStationsAreScannedOnceFiveSecondsApart) {
    UdpListener uart(UDP_PORT_UARTSND);
    int start = -1;
    std::vector<int> data;
    for (int second = 0; second < 300 && start < 0; ++second) {
        Pass(1s);
        for (const auto& [order, value] : Orders(uart, 10ms)) {
            EXPECT_EQ(order, 81);
            data.push_back(value);
            start = second;
        }
    }
    if (keltix()) {
        EXPECT_EQ(start, -1);
        return;
    }
    ASSERT_GE(start, 0) << "no scan within 300 s";
    for (int i = 1; i < 16; ++i) {
        Pass(4900ms);
        EXPECT_TRUE(Orders(uart, 10ms).empty()) << i;
        Pass(100ms);
        const auto got = Orders(uart, 500ms);
        ASSERT_EQ(got.size(), 1u) << i;
        EXPECT_EQ(got[0].first, 81);
        data.push_back(got[0].second);
    }
    EXPECT_EQ(data, (std::vector<int>{2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 20}));
    Pass(30s);
    EXPECT_TRUE(Orders(uart, 10ms).empty());
}

// The once-a-second tick as the software clock sends it: the watchdog bit each time, and the
// audio path reset every 300th tick and at 03:51:23 and 15:51:23, only while the screen is dark.
// The saver is forbidden here, so that idle ticks never darken the screen by themselves.
class DesktopTick : public DesktopDispatch {
protected:
    void SetUp() override {
        DesktopDispatch::SetUp();
        ASSERT_EQ(InitAudioDevice(), 0);
        SetScreenSaverEnable(0);
    }
    void TearDown() override {
        SetScreenSaverEnable(1);
        CloseWatchDog();
        SetScreenSleep(0);
        DesktopDispatch::TearDown();
    }
    // The audio chip's requests the tick made.
    std::size_t Tick() {
        SendMessage(desktop_, MSG_SWRTC_TICK, 0, 0);
        // The audio path's changes are applied after the tick, in their turn.
        const auto until = DeadlineAfter(10s);
        while (Audio_ModesSettled() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        std::size_t n = 0;
        for (const auto& r : board_.Take()) n += r.chip == "misc_control" ? 0 : 1;
        return n;
    }
    // The ticks, up to `most`, until one resets the audio path: its number, 0 when none did.
    int TicksToReset(int most) {
        for (int i = 1; i <= most; ++i)
            if (Tick() != 0) return i;
        return 0;
    }
    int Feeds() const {
        const std::string log = root_.read("sim/watchdog");
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }
    static std::time_t At(int hour, int minute, int second) {
        std::tm tm{};
        tm.tm_year = 2026 - 1900;
        tm.tm_mon = 5;
        tm.tm_mday = 15;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        return timegm(&tm);
    }

    BoardTrace board_{root_};
};

TEST_P(DesktopTick, EachTickFeedsTheWatchdogAndTheAudioPathIsResetOnlyWhileDark) {
    ASSERT_EQ(StartWatchDogEx(1 << 8), 1);  // the desktop's bit alone completes the set
    const int fed = Feeds();
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(Feeds(), fed + 5);

    ASSERT_EQ(PF_SetTime(At(9, 0, 0)), 0);
    SetScreenSleep(1);
    board_.Take();
    const int first = TicksToReset(301);  // a fresh station: the 301st; here wherever the count is
    ASSERT_GT(first, 0);
    SetScreenSleep(0);
    board_.Take();
    EXPECT_EQ(TicksToReset(300), 0);  // lit: the count runs through without a reset
    SetScreenSleep(1);
    board_.Take();
    EXPECT_EQ(TicksToReset(300), 300);

    for (const bool dark : {true, false}) {
        for (const int hour : {3, 15}) {
            SetScreenSleep(dark ? 1 : 0);
            ASSERT_EQ(PF_SetTime(At(hour, 51, 22)), 0);
            board_.Take();
            EXPECT_EQ(Tick(), 0u) << hour;
            ASSERT_EQ(PF_SetTime(At(hour, 51, 23)), 0);
            EXPECT_EQ(Tick() != 0, dark) << hour;
        }
    }
}

// The reset of the audio path while the screen is dark is asked for by the GUI thread, which
// goes on at once: here the codec cannot end its settling for a change asked before (the local
// sound's), and the tick that resets still returns; the reset follows that change.
TEST_P(DesktopTick, TheResetWhileDarkGoesOnWhileTheCodecSettles) {
    SetScreenSleep(1);
    board_.Take();
    ASSERT_GT(TicksToReset(301), 0);
    for (int i = 1; i < 300; ++i) ASSERT_EQ(Tick(), 0u) << i;
    heldpause::Arm(15ms);  // the local sound's first settling
    Audio_ControlLater(1);
    ASSERT_TRUE(heldpause::AwaitHeld());
    EXPECT_TRUE(ReturnsWhileHeld([&] { SendMessage(desktop_, MSG_SWRTC_TICK, 0, 0); }, heldpause::Release))
        << "the tick waited for the codec to settle";
    const auto until = DeadlineAfter(10s);
    while (Audio_ModesSettled() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    const auto requests = board_.Take();
    const auto local =
        std::find(requests.begin(), requests.end(), BoardRequest{"cx20707", CX20707_IOC_MODE, 0x400});
    ASSERT_NE(local, requests.end()) << testing::PrintToString(requests);
    EXPECT_NE(std::find(local, requests.end(), BoardRequest{"cx20707", CX20707_IOC_SUSPEND, std::nullopt}),
              requests.end())
        << "the reset follows the local sound's change: " << testing::PrintToString(requests);
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, DesktopTick, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

// A window the desktop finds open under its id; it counts the closes it is sent and keeps the
// commands and update news it is told.
std::vector<HWND> g_closed;  // in the order the closes were handled
std::vector<std::pair<HWND, int>> g_told;
int Closes() {
    return static_cast<int>(g_closed.size());
}
LRESULT CountingCloseProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_CLOSE) g_closed.push_back(hwnd);
    if (message == MSG_COMMAND || message == MSG_UPDATE_AVAILABLE) g_told.emplace_back(hwnd, message);
    return DefaultMainWinProc(hwnd, message, wParam, lParam);
}

class OpenWindow {
public:
    OpenWindow(HWND host, int id, int type) : id_(id), type_(type) {
        wnd_ = guitest::MakeMain(CountingCloseProc, {0, 60, 800, 420}, host);
        WLCreateNewWindow(wnd_, id, type);
    }
    HWND wnd() const { return wnd_; }
    ~OpenWindow() {
        WLDeleteWindow(wnd_, id_, type_);
        guitest::Close(wnd_);
    }

private:
    HWND wnd_;
    int id_, type_;
};

class DesktopKeys : public DesktopDispatch {
protected:
    void SetUp() override {
        DesktopDispatch::SetUp();
        SetSystemState(SYSTEM_IDLE);
        g_closed.clear();
    }
    void TearDown() override {
        SetSTBusy(0);
        SetSystemState(SYSTEM_BLOCKED);
        DesktopDispatch::TearDown();
    }
    // The key as the phone thread hands it to the desktop, and what the desktop asked for then
    // (Asked): the window ids requested from the phone thread, the commands to the call thread.
    struct Outcome {
        std::vector<int> windows;
        int calls = 0;
    };
    Outcome Key(int key) {
        SendMessage(desktop_, MSG_KEYUP, static_cast<WPARAM>(key), 0);
        return Asked();
    }
    Outcome Asked() {
        Pump();
        Outcome o;
        while (const auto d = phone_.receive(100ms)) {
            const std::size_t at = keltix() ? 12 : 10;
            if (d->size() < at + NEWWIN_SENDDATA_LEN) continue;
            if (const auto r = ParseNewWinRequest(std::span(*d).subspan(at))) o.windows.push_back(r->winid);
        }
        while (call_.receive(50ms)) ++o.calls;
        return o;
    }

    UdpListener phone_{UDP_PORT_PHONE};
    UdpListener call_{UDP_PORT_CALL};
};

TEST_P(DesktopKeys, WhileTheStationPreparesACallOnlyTheSettingsKeyActs) {
    SetSystemState(SYSTEM_PRE_CALL);
    for (int key : {KEY_TALK, KEY_UNLOCK, KEY_OPENLIGHT, KEY_SNAPSHOT}) {
        const Outcome o = Key(key);
        EXPECT_TRUE(o.windows.empty()) << key;
        EXPECT_EQ(o.calls, 0) << key;
    }
    EXPECT_EQ(Key(KEY_SETTINGS).windows, std::vector<int>{IDW_SETTINGS});
    SetSystemState(SYSTEM_IDLE);
    EXPECT_EQ(Key(KEY_UNLOCK).calls, 1);
}

TEST_P(DesktopKeys, ABusyLineShowsTheBusyPopUpInsteadOfACall) {
    SetSTBusy(1);
    EXPECT_EQ(Key(KEY_TALK).windows, std::vector<int>{IDW_POPWIN_BUSY});
    SetSTBusy(0);
    EXPECT_EQ(Key(KEY_TALK).windows, std::vector<int>{IDW_MANUALCALL});
}

TEST_P(DesktopKeys, OnACleanScreenOnlyTheUnlockKeyActsAndItOnlyEndsTheCleanScreen) {
    const OpenWindow clean(desktop_, IDW_POPWIN_CLEANSCREEN, TYPE_POPWIN);
    for (int key : {KEY_TALK, KEY_HARDMUTE, KEY_OPENLIGHT, KEY_SNAPSHOT, KEY_SETTINGS}) {
        const Outcome o = Key(key);
        EXPECT_TRUE(o.windows.empty()) << key;
        EXPECT_EQ(o.calls, 0) << key;
    }
    EXPECT_EQ(Closes(), 0);
    const Outcome unlock = Key(KEY_UNLOCK);
    EXPECT_EQ(unlock.calls, 0);  // nothing is unlocked
    EXPECT_EQ(Closes(), 1);
}

TEST_P(DesktopKeys, TheSettingsKeyOpensTheSettingsMenuOrClosesIt) {
    EXPECT_EQ(Key(KEY_SETTINGS).windows, std::vector<int>{IDW_SETTINGS});
    const OpenWindow settings(desktop_, IDW_SETTINGS, TYPE_FUNCWIN);
    EXPECT_TRUE(Key(KEY_SETTINGS).windows.empty());
    EXPECT_EQ(Closes(), 1);
}

TEST_P(DesktopKeys, SixAlternatePressesOfTheEngineerKeysAskForTheEngineerPin) {
    const auto engineerRequests = [] {
        int n = 0;
        for (const auto& s : g_seen) n += s.message == MSG_ENGINEER_MODE ? 1 : 0;
        return n;
    };
    // An interrupted sequence starts again.
    for (int key : {KEY_ENGINEER_FIRST, KEY_ENGINEER_SECOND, KEY_UNLOCK}) Key(key);
    // The mute key's presses toggle mute as they come; the completed sequence leaves it as it
    // found it, muted or not.
    for (const int mutedBefore : {0, GetMuteTimerMinutes()}) {
        SetSTMute(mutedBefore);
        int settingsOpened = 0;
        for (int i = 0; i < 6; ++i) {
            g_seen.clear();
            // The last press brings up the PIN dialog, which is left by its Cancel.
            modaltest::ModalScript script;
            if (i == 5)
                script.Then(
                    [] { SendMessage(WLFindWindowByID(IDW_PINCODE), MSG_COMMAND, IDC_PINCODE_CANCEL, 0); });
            const Outcome o = Key(i % 2 == 0 ? KEY_ENGINEER_FIRST : KEY_ENGINEER_SECOND);
            settingsOpened += static_cast<int>(o.windows.size());
            EXPECT_EQ(engineerRequests(), i == 5 ? 1 : 0) << i;
        }
        EXPECT_EQ(settingsOpened, 2);  // the earlier presses act as ever; the last does not
        EXPECT_EQ(GetSTMuteStatus(), mutedBefore);
    }
    SetSTMute(0);
}

// The desktop's decision on a request the phone thread let through.
class DesktopRequests : public DesktopKeys {
protected:
    void TearDown() override {
        SetSTClean(0);
        SetCreatingNewWin(0);
        SetDesktopFunctionId(0);
        DesktopKeys::TearDown();
    }
    // Whether the desktop went on to run the window function.
    bool Runs(std::uint32_t function, int wintype, int winid) {
        g_seen.clear();
        const std::uint32_t packed =
            static_cast<std::uint32_t>(wintype) << 16 | static_cast<std::uint32_t>(winid) << 8;
        SendMessage(desktop_, MSG_PHONE2DSK_NEWWIN, function, static_cast<LPARAM>(packed));
        Pump();
        return !SeenOf(MSG_DSK2DSK_NEWWIN).empty();
    }
    // A pop-up request; the desktop opens the pop-up, a modal box, itself, so the box is closed
    // as soon as its loop runs.
    void RunsPopUp(std::uint32_t function, int winid) {
        modaltest::ModalScript script;
        script.Then([winid] { SendMessage(WLFindWindowByID(winid), MSG_CLOSE, 0, 0); });
        Runs(function, TYPE_POPWIN, winid);
    }
};

TEST_P(DesktopRequests, TheWindowBeingRunIsNotStartedAgainAndARefusedManualCallFreesTheStation) {
    SetDesktopFunctionId(IDW_MANUALCALL);
    SetSystemState(SYSTEM_PRE_CALL);
    EXPECT_FALSE(Runs(WINFUNC_MANUALCALL, TYPE_FUNCWIN, IDW_MANUALCALL));
    EXPECT_EQ(GetSystemState(), SYSTEM_IDLE);
    SetDesktopFunctionId(IDW_SETTINGS);
    SetSystemState(SYSTEM_PRE_CALL);
    EXPECT_FALSE(Runs(WINFUNC_SETTINGS, TYPE_FUNCWIN, IDW_SETTINGS));
    EXPECT_EQ(GetSystemState(), SYSTEM_PRE_CALL);
    EXPECT_TRUE(Runs(WINFUNC_MANUALCALL, TYPE_FUNCWIN, IDW_MANUALCALL));
    EXPECT_FALSE(Runs(0, TYPE_FUNCWIN, IDW_CALLHISTORY));  // the phone thread's refusal
}

TEST_P(DesktopRequests, ACleanScreenRefusesPagesEndsForAPopUpAndLetsTheCallIn) {
    const OpenWindow clean(desktop_, IDW_POPWIN_CLEANSCREEN, TYPE_POPWIN);
    SetSTClean(1);
    EXPECT_FALSE(Runs(WINFUNC_SETTINGS, TYPE_FUNCWIN, IDW_SETTINGS));
    EXPECT_EQ(GetSTCleanStatus(), 1);
    EXPECT_TRUE(Runs(WINFUNC_CALLIN, TYPE_FUNCWIN, IDW_CALLIN));
    EXPECT_EQ(GetSTCleanStatus(), 1);
    RunsPopUp(WINFUNC_POPWIN_SYSTEMBUSY, IDW_POPWIN_BUSY);
    EXPECT_EQ(GetSTCleanStatus(), 0);
    EXPECT_GE(Closes(), 1);
}

TEST_P(DesktopRequests, APopUpMenuRequestClosesTheNewestPopWindowInstead) {
    const OpenWindow older(desktop_, IDW_POPWIN_SDCARD, TYPE_POPWIN);
    const OpenWindow newer(desktop_, IDW_POPWIN_BUSY, TYPE_POPWIN);
    SetCreatingNewWin(1);  // a page is starting: no menu, nothing closed
    Runs(WINFUNC_STPOPMENU, TYPE_POPMENU, IDW_STPOPMENU);
    EXPECT_EQ(Closes(), 0);
    SetCreatingNewWin(0);
    Runs(WINFUNC_STPOPMENU, TYPE_POPMENU, IDW_STPOPMENU);
    EXPECT_EQ(Closes(), 1);
    EXPECT_EQ(WLFindWindowByID(IDW_POPWIN_BUSY), HWND{0});
    EXPECT_NE(WLFindWindowByID(IDW_POPWIN_SDCARD), HWND{0});
}

TEST_P(DesktopRequests, TheSdCardNewsOpensOrClosesTheCardPopUp) {
    const auto news = [&](WPARAM status) {
        SendMessage(desktop_, MSG_SDCARD_STATUS, status, 0);
        return Asked().windows;
    };
    EXPECT_EQ(news(SDCARD_UNMOUNTABLE), std::vector<int>{IDW_POPWIN_SDCARD});
    EXPECT_EQ(news(SDCARD_REMOVED), std::vector<int>{IDW_POPWIN_SDCARD});
    EXPECT_TRUE(news(SDCARD_MOUNTED).empty());
    const OpenWindow card(desktop_, IDW_POPWIN_SDCARD, TYPE_POPWIN);
    EXPECT_TRUE(news(SDCARD_REMOVED).empty());  // already shown
    EXPECT_EQ(Closes(), 0);
    EXPECT_TRUE(news(SDCARD_MOUNTED).empty());
    EXPECT_EQ(Closes(), 1);
}

// A requested pop window never comes over those open, however many: with twelve open it closes
// none of them and waits, and opens once they have closed.
TEST_P(DesktopRequests, WithTwelvePopWindowsOpenARequestedOneWaitsUntilTheyHaveClosed) {
    std::vector<std::unique_ptr<OpenWindow>> open;
    for (int i = 0; i < 12; ++i)
        open.push_back(std::make_unique<OpenWindow>(desktop_, IDW_POPWIN_VERSION + i, TYPE_POPWIN));
    Runs(WINFUNC_POPWIN_SYSTEMBUSY, TYPE_POPWIN, IDW_POPWIN_BUSY);
    EXPECT_TRUE(g_closed.empty());
    EXPECT_EQ(WLFindWindowByID(IDW_POPWIN_BUSY), HWND{0});
    open.clear();
    bool shown = false;
    modaltest::ModalScript script;
    script.Then([&shown] {
        const HWND box = WLFindWindowByID(IDW_POPWIN_BUSY);
        shown = box != 0;
        if (shown) SendMessage(box, MSG_CLOSE, 0, 0);
    });
    OpenHeldPopWindows(desktop_);
    EXPECT_TRUE(shown);
}

// The close of a window not open yet is tried again after 300 ms, for the window open by then.
TEST_P(DesktopRequests, AWindowClosedByIdBeforeItOpensIsClosedOnTheRetry) {
    SendMessage(desktop_, MSG_CLOSE_WINDOW_ID, IDW_SYSINFO, 0);
    const OpenWindow page(desktop_, IDW_SYSINFO, TYPE_FUNCWIN);
    Pass(200ms);
    EXPECT_TRUE(g_closed.empty());
    Pass(200ms);
    EXPECT_EQ(g_closed, std::vector<HWND>{page.wnd()});
}

TEST_P(DesktopRequests, ClosingEveryHostedWindowGoesInnermostFirstAndSparesTheStatusBar) {
    ASSERT_EQ(GetSTBarWnd(), bar_);
    const OpenWindow page(desktop_, IDW_SETTINGS, TYPE_FUNCWIN);
    const OpenWindow pop(page.wnd(), IDW_POPWIN_BUSY, TYPE_POPWIN);
    const OpenWindow inner(pop.wnd(), IDW_PINCODE, TYPE_POPWIN);
    EXPECT_EQ(Close_AllChildWindow(desktop_), 3);  // not the bar the desktop hosts too
    Pump();
    EXPECT_EQ(g_closed, (std::vector<HWND>{inner.wnd(), pop.wnd(), page.wnd()}));
    EXPECT_EQ(Close_AllChildWindow(HWND_INVALID), 0);
}

// The desktop's messages and command codes, each with what it asks the phone thread for, what
// it tells or closes of the open pages and the state it leaves.
TEST_P(DesktopRequests, EachMessageAndCommandCodeDoesItsPart) {
    struct Row {
        const char* name;
        int message;
        WPARAM wParam;
        LPARAM lParam;
        std::vector<int> open{};                  // pages open before
        std::vector<int> windows{};               // asked for
        std::vector<int> closed{};                // of the open pages
        std::vector<std::pair<int, int>> told{};  // {page, message}
        std::function<void()> before = [] {}, after = [] {};
    };
    modaltest::ModalScript calibration, fct2;
    bool calibrationShown = false, fct2Shown = false;
    const Row rows[] = {
        {"SOS pop-up", MSG_SOS_POPUP, 0x105, 0, {}, {IDW_POPWIN_SOS}},
        {"settings asked for", MSG_OPEN_SETTINGS, 3, 0, {}, {IDW_SETTINGS}},
        {"phone error", MSG_PHONE_ERROR_POPUP, 0, 0, {}, {IDW_POPWIN_PHONEERROR}},
        {"factory-reset keys", MSG_SPECKEY_RESTORE, 4, 0, {}, {IDW_POPWIN_RESET}},
        {"update found, settings open",
         MSG_UPDATE_AVAILABLE,
         0,
         0,
         {IDW_SETTINGS},
         {},
         {},
         {{IDW_SETTINGS, MSG_UPDATE_AVAILABLE}}},
        {"update found, settings closed", MSG_UPDATE_AVAILABLE, 0, 0, {IDW_SYSINFO}},
        {"language changed twice",
         MSG_LANGUAGE_CHANGED,
         0,
         0,
         {},
         {},
         {},
         {},
         [&] { SendMessage(desktop_, MSG_LANGUAGE_CHANGED, 0, 0); },
         [&] {
             Pass(500ms);
             EXPECT_EQ(Timers(TIMER_DELAY_UPDATE), 0);
             Pass(200ms);
             EXPECT_EQ(Timers(TIMER_DELAY_UPDATE), 1) << "the buttons are retexted once";
         }},
        {"auto test while none runs", MSG_AUTOTEST_START, 0, 0},
        {"FCT2 test",
         MSG_FCT2_TEST,
         2,
         0,
         {},
         {},
         {},
         {},
         [&] {
             // The FCT2 dialog runs modally too.
             fct2.Then([&] {
                 fct2Shown = WLFindWindowByID(IDW_TESTDIALOG) != 0;
                 SendMessage(WLFindWindowByID(IDW_TESTDIALOG), MSG_CLOSE, 0, 0);
             });
         },
         [&] { EXPECT_TRUE(fct2Shown) << "the FCT2 dialog ran"; }},
        {"touch calibration",
         MSG_TSCAL_START,
         0,
         0,
         {},
         {},
         {},
         {},
         [&] {
             // The calibration page runs modally: the script, run inside its loop, leaves it.
             calibration.Then([&] {
                 calibrationShown = WLFindWindowByID(IDW_TOUCHCALIBRATION) != 0;
                 SendMessage(WLFindWindowByID(IDW_TOUCHCALIBRATION), MSG_CLOSE, 0, 0);
             });
         },
         [&] { EXPECT_TRUE(calibrationShown) << "the calibration page ran"; }},
        {"tiles shown",
         MSG_DESKTOP_SHOWMODE,
         2,
         0,
         {},
         {},
         {},
         {},
         [] {},
         [] { EXPECT_EQ(GetDesktopShowMode(), 2); }},
        {"re-layout",
         MSG_DESKTOP_RELAYOUT,
         0,
         0,
         {},
         {},
         {},
         {},
         [] {
             SetSTBusy(1);
             SetSTDoorbell(1);
             SetStatusInfoMode(2);
         },
         [&] {
             EXPECT_EQ(GetDesktopShowMode(), keltix() ? 1 : 0);
             EXPECT_EQ(GetSTBusyStatus(), 0);
             EXPECT_EQ(GetSTDoorbellStatus(), 0);
             EXPECT_EQ(GetStatusInfoMode(), 0);
         }},
        {"version notice", MSG_VORN_VERSION_NOTICE, 0, 0, {}, {IDW_POPWIN_VERSION}},
        {"command 15, muted from the bus",
         MSG_COMMAND,
         15,
         1,
         {},
         {},
         {},
         {},
         [] {},
         [] { EXPECT_GT(GetSTMuteStatus(), 0); }},
        {"command 15, unmuted from the bus",
         MSG_COMMAND,
         15,
         0,
         {},
         {},
         {},
         {},
         [] { SetSTMute(5); },
         [] { EXPECT_EQ(GetSTMuteStatus(), 0); }},
        {"command 17, the setup page open",
         MSG_COMMAND,
         17,
         1,
         {IDW_SETUP},
         {},
         {},
         {{IDW_SETUP, MSG_COMMAND}},
         [] { SetIndoorStationAddrStatus(0); },
         [] { EXPECT_EQ(GetIndoorStationAddrStatus(), 0); }},
        {"command 17",
         MSG_COMMAND,
         17,
         1,
         {},
         {},
         {},
         {},
         [] { SetIndoorStationAddrStatus(0); },
         [] { EXPECT_EQ(GetIndoorStationAddrStatus(), 1); }},
        {"command 18",
         MSG_COMMAND,
         18,
         0,
         {IDW_SETTINGS, IDW_SYSINFO, IDW_CALLHISTORY},
         {},
         {IDW_SYSINFO, IDW_SETTINGS}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g_seen.clear();
        g_closed.clear();
        g_told.clear();
        std::vector<std::unique_ptr<OpenWindow>> open;
        for (const int id : r.open) open.push_back(std::make_unique<OpenWindow>(desktop_, id, TYPE_FUNCWIN));
        const auto idOf = [&](HWND w) {
            for (std::size_t i = 0; i < open.size(); ++i)
                if (open[i]->wnd() == w) return r.open[i];
            return 0;
        };
        r.before();
        SendMessage(desktop_, r.message, r.wParam, r.lParam);
        EXPECT_EQ(Asked().windows, r.windows);
        std::vector<int> closed;
        for (const HWND w : g_closed) closed.push_back(idOf(w));
        std::sort(closed.begin(), closed.end());
        EXPECT_EQ(closed, r.closed);
        std::vector<std::pair<int, int>> told;
        for (const auto& [w, message] : g_told) told.emplace_back(idOf(w), message);
        EXPECT_EQ(told, r.told);
        r.after();
    }
    SetSTMute(0);
    SendMessage(desktop_, MSG_DESKTOP_RELAYOUT, 0, 0);
}

// Keltix with home automation: a configuration with one light makes the page of tiles; the info
// icon's switch shows the START page, which goes back to the tiles when left alone.
class HomeStartPage : public DesktopKeys {
protected:
    void SetUp() override {
        const SimHomeModule::Bytes light =
            SimHomeModule::ChannelPackage({.channel = 0, .type = 48, .name = "Hall"}).bytes();
        ClearDisplayCfgRawData();
        ASSERT_EQ(StoreVORNCfgPackage(0, light.data(), static_cast<int>(light.size())), 1);
        ASSERT_EQ(CheckDisplayCfgRawData(), 1);
        ResetVORNDeviceInfo();
        ConvertVORNCfgRawData();
        SetVORNCfgState(VORN_CFG_RUNNING);
        DesktopKeys::SetUp();
    }
    void TearDown() override {
        DesktopKeys::TearDown();
        ClearDisplayCfgRawData();
        ResetVORNDeviceInfo();
    }
    HWND Intercom() const { return GetDlgItem(desktop_, IDC_DESKTOP_INTERCOM); }
    void Press() { SendMessage(Intercom(), MSG_LBUTTONDOWN, ZEL_PEN_LEFTKEY, MAKE_POS_LPARAM(95, 30)); }
    void Release() { SendMessage(Intercom(), MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(698, 222)); }
};

// The return to the tiles never comes between a START button's press and the window it asks
// for: the button would vanish under the finger, or its window open over the tiles.
TEST_P(HomeStartPage, ThePageInUseStaysUntilTheWindowItAskedForHasOpened) {
    struct Case {
        const char* name;
        std::chrono::milliseconds pressAt, releaseAt;  // after the switch; 0 s: no press
        int mode;                                      // 16 s after the switch
    };
    const Case cases[] = {
        {"left alone", 0s, 0s, 2},
        {"held across the moment", 10s, 17s, 1},
        {"tapped just before it", 14800ms, 14900ms, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(GetDesktopShowMode(), 2);
        SendMessage(desktop_, MSG_DESKTOP_SHOWMODE, 1, 0);  // the info icon's switch
        std::chrono::milliseconds now = 0s;
        const auto until = [&](std::chrono::milliseconds at) {
            Pass(at - now);
            now = at;
        };
        if (c.pressAt > 0s) {
            until(c.pressAt);
            Press();
        }
        if (c.releaseAt > 0s && c.releaseAt < 16s) {
            until(c.releaseAt);
            Release();
        }
        until(16s);
        EXPECT_EQ(GetDesktopShowMode(), c.mode);
        EXPECT_EQ(IsWindowVisible(Intercom()) != FALSE, c.mode == 1);
        if (c.releaseAt >= 16s) {
            until(c.releaseAt);
            Release();
        }
        const std::vector<int> asked = c.pressAt > 0s ? std::vector<int>{IDW_INTERCOM} : std::vector<int>{};
        EXPECT_EQ(Asked().windows, asked);
        // Left alone after that, the page goes back to the tiles.
        Pass(16s);
        EXPECT_EQ(GetDesktopShowMode(), 2);
    }
}

// The info icon follows a page the desktop runs as the page opens and as it closes, before any
// info-mode tick has come.
TEST_P(HomeStartPage, TheInfoIconFollowsAPageAsItOpensAndCloses) {
    ASSERT_EQ(GetStatusInfoMode(), 2);
    int whileOpen = -1;
    modaltest::ModalScript script;
    // Two steps, so that what the page's loop was posted at its start is handled in between.
    script.Then([&] {
        script.Then([&] {
            whileOpen = GetStatusInfoMode();
            SendMessage(WLFindWindowByID(IDW_SETTINGS), MSG_CLOSE, 0, 0);
        });
    });
    const auto packed = static_cast<LPARAM>(TYPE_FUNCWIN << 16 | IDW_SETTINGS << 8);
    DesktopProc(desktop_, MSG_DSK2DSK_NEWWIN, WINFUNC_SETTINGS, packed);
    EXPECT_EQ(whileOpen, 0) << "the page covers the desktop";
    Pump();
    EXPECT_EQ(GetStatusInfoMode(), 2) << "the tiles are back";
    EXPECT_EQ(Timers(TIMER_INFO_MODE), 0) << "no tick came in between";
}

// Under the screen saver the info-mode tick has nothing to follow: it does not wake the
// station until the saver has gone, and then ticks again.
TEST_P(HomeStartPage, TheInfoModeTickRestsUnderTheScreenSaver) {
    Pass(3s);
    ASSERT_GT(Timers(TIMER_INFO_MODE), 0) << "the page of tiles shown: the tick runs";
    int underSaver = -1;
    modaltest::ModalScript script;
    script.Then([&] {
        const int before = Timers(TIMER_INFO_MODE);
        Pass(5s);
        underSaver = Timers(TIMER_INFO_MODE) - before;
        CloseScreenSaver();
    });
    const auto packed = static_cast<LPARAM>(TYPE_FUNCWIN << 16 | IDW_SCREENSAVER << 8);
    DesktopProc(desktop_, MSG_DSK2DSK_NEWWIN, WINFUNC_SCREENSAVER, packed);
    EXPECT_EQ(underSaver, 0);
    const int after = Timers(TIMER_INFO_MODE);
    Pass(3s);
    EXPECT_GT(Timers(TIMER_INFO_MODE), after) << "the saver gone, the tick runs again";
}

INSTANTIATE_TEST_SUITE_P(Keltix, HomeStartPage, testing::Values(true), [](const auto&) { return "Keltix"; });

// Outside the home-automation environment the info-mode tick would tell the bar nothing and
// never return to the tiles: it does not wake the station.
TEST_P(DesktopDispatch, OutsideTheHomeAutomationEnvironmentTheInfoModeTickDoesNotRun) {
    for (int pass = 0; pass < 2; ++pass) {
        Pass(2s);
        EXPECT_EQ(Timers(TIMER_INFO_MODE), 0) << pass;
        EXPECT_FALSE(IsTimerInstalled(desktop_, TIMER_INFO_MODE)) << pass;
        SendMessage(desktop_, MSG_DESKTOP_RELAYOUT, 0, 0);
    }
}

// The info icon shows the mode the desktop keeps: a re-layout out of the home-automation
// environment brings the plain picture back, whatever the bar was told before.
TEST_P(DesktopDispatch, AfterARelayoutTheInfoIconShowsTheDesktopsMode) {
    const auto icon = [&] {
        Pump();
        RECT bar{};
        GetWindowRect(bar_, &bar);
        return guitest::GuiPlanePixels(bar.left + GetSTIconX(ST_ICON_INFO), bar.top,
                                       GetSTIconWidth(ST_ICON_INFO), STBAR_HEIGHT);
    };
    SendMessage(desktop_, MSG_DESKTOP_RELAYOUT, 0, 0);
    const auto plain = icon();
    SendMessage(bar_, MSG_STINFOMODE_SET, 0, 2);  // as the home-automation environment shows it
    ASSERT_NE(icon(), plain);
    SendMessage(desktop_, MSG_DESKTOP_RELAYOUT, 0, 0);
    EXPECT_EQ(icon(), plain);
}

namespace {
// Whether a window class of the name is registered: a probe class of that name is refused.
bool ClassRegistered(const char* name) {
    WNDCLASS probe{};
    probe.spClassName = name;
    probe.WinProc = DefaultControlProc;
    if (!RegisterWindowClass(&probe)) return true;
    UnregisterWindowClass(name);
    return false;
}
}  // namespace

// The pages, tiles and dialogs create their controls from the classes the desktop registered at
// its creation; the progress bar's and the note's classes come from elsewhere and go with it.
TEST_P(DesktopDispatch, RegistersTheControlClassesAndUnregistersThemAllWhenDestroyed) {
    struct Case {
        const char* cls;
        bool afterStart;
    };
    const Case cases[] = {
        {"radiobutton", true},   {"zelbutton", true},    {"zelselectbox", true}, {"checkbutton", true},
        {"zelspinbutton", true}, {"zelscrollbar", true}, {"softkeyboard", true}, {"keyboardex", true},
        {"zellistview", true},   {"zelslider", true},    {"zelexlv", true},      {"zelprogress", false},
        {"zelnote", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassRegistered(c.cls), c.afterStart) << c.cls << " after the start";
    // The boot screen's progress bar and a note, registered by their own users.
    ASSERT_TRUE(RegisterZELProgressBarControl());
    ASSERT_TRUE(RegisterZELNoteControl());
    guitest::Close(bar_);
    guitest::Close(desktop_);
    bar_ = desktop_ = HWND_INVALID;
    for (const Case& c : cases) EXPECT_FALSE(ClassRegistered(c.cls)) << c.cls << " after the exit";
}

// The desktop with nothing handed over from above the system UI: no home-automation
// configuration to wait for and no tiles.
class DesktopAlone : public DesktopDispatch {
protected:
    void SetUp() override {
        SystemUi_SetNeighbours({});
        DesktopDispatch::SetUp();
    }
    void TearDown() override {
        DesktopDispatch::TearDown();
        SetHomeAutomationStatus(0);
        SetApplicationHooks();
    }
    void ExpectTheStartButtons(const char* when) {
        for (const int id : {IDC_DESKTOP_SOS, IDC_DESKTOP_SURVEILLANCE, IDC_DESKTOP_INTERCOM,
                             IDC_DESKTOP_GUARD, IDC_DESKTOP_ACTUATOR}) {
            const HWND button = GetDlgItem(desktop_, id);
            EXPECT_TRUE(button != 0 && button != HWND_INVALID) << id << " " << when;
        }
        EXPECT_FALSE(IsTimerInstalled(desktop_, TIMER_CONTROLS_RETRY)) << when;
        EXPECT_EQ(GetDesktopShowMode(), keltix() ? 1 : 0) << when;
    }
};

// The START page's buttons are made at once, and home automation switched on shows no page of
// tiles, neither at the start nor after a finished download's rebuild.
TEST_P(DesktopAlone, MakesItsButtonsAtOnceAndShowsThemByTheProtocolAlone) {
    ExpectTheStartButtons("at the start");
    SetHomeAutomationStatus(1);
    SendMessage(desktop_, MSG_DESKTOP_RELAYOUT, 0, 0);
    ExpectTheStartButtons("with home automation");
    SendMessage(desktop_, MSG_VORN_CFG_STATUS, 2, 0);
    Pass(3s);
    ASSERT_EQ(Timers(TIMER_VORN_REBUILD), 1);
    ExpectTheStartButtons("after the rebuild");
}

TEST(PictureTexts, AreTheSettingAsAWholePercentOfItsMaximum) {
    TempRoot root;
    OSA_GetWorkDir();
    CfgInit();
    struct Case {
        int value;
        const char* saturation;  // of 9
        const char* contrast;    // of 10
    };
    const Case cases[] = {{1, "11%", "10%"}, {7, "77%", "70%"}, {9, "100%", "90%"}};
    for (const auto& c : cases) {
        SetSaturationVal(c.value);
        SetContrastVal(c.value);
        EXPECT_STREQ(GetSaturationText(), c.saturation) << c.value;
        EXPECT_STREQ(GetContrastText(), c.contrast) << c.value;
    }
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, DesktopRequests, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

INSTANTIATE_TEST_SUITE_P(BothProtocols, DesktopKeys, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

INSTANTIATE_TEST_SUITE_P(BothProtocols, DesktopDispatch, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

INSTANTIATE_TEST_SUITE_P(BothProtocols, DesktopAlone, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

}  // namespace
