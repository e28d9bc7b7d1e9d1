// The manual-call windows in process: each runs modally on a test host while a script plays the
// call logic's answers, the station selector's arrows and taps into it, and the commands that
// reach the call thread's port are read back; the monitor view's list and its stepping.
#include "manualcall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bus_msg.h"
#include "callnotify.h"
#include "callstate.h"
#include "callwin_common.h"
#include "cameranum.h"
#include "desktop.h"
#include "desktop_link.h"
#include "gui_picture.h"
#include "listview.h"
#include "miscellan.h"
#include "modal_script.h"
#include "monitor.h"
#include "newwin.h"
#include "phonecall.h"
#include "phonewin.h"
#include "relay.h"
#include "shell_gui_fixture.h"
#include "statusbar.h"
#include "winlist.h"
#include "zel_button_basic.h"
#include "zel_messagebox.h"

using namespace std::chrono_literals;

namespace {

// One command as read back from the port. Equality is memberwise, so a test can compare a whole
// sequence in order, and the default cmd of -1 cannot be mistaken for a command byte, which reads
// as 0 to 255.
struct Command {
    int cmd = -1;
    int param = 0;
    bool operator==(const Command&) const = default;
};

// gtest finds this operator by argument-dependent lookup, so it has to stay in the same namespace
// as Command; without it a failed comparison would print raw bytes. The parameter is in hex
// because camera commands pack several values into its bytes, and std::dec puts the stream's base
// back for whatever is printed next.
std::ostream& operator<<(std::ostream& os, const Command& c) {
    return os << "{" << c.cmd << ", 0x" << std::hex << c.param << std::dec << "}";
}

// Fixture for the modal windows. A test hands Run a script; Run queues it and opens the window,
// whose own loop then executes the script. Inside, Result plays the call logic's answers, Arrow
// and TapAt play the touches, and Sent collects what the window sent out. Values are stored in the
// test's locals and checked after Run returns, when the window is gone.
class ManualCallWindow : public ShellGui {
protected:
    void SetUp() override {
        ShellGui::SetUp();
        // Both control classes are registered before any window is created, since a dialog can
        // only build controls whose class is known. TearDown takes them off in reverse order,
        // after the host is closed.
        RegisterZELButtonControl();
        RegisterZELSpinButtonControl();
        host_ = guitest::MakeMain(DefaultMainWinProc);
        guitest::Advance(1000);  // apart from any tap of an earlier test
    }
    void TearDown() override {
        guitest::Close(host_);
        UnregisterZELSpinButtonControl();
        UnregisterZELButtonControl();
        // Video info, monitor camera and camera mode are held outside the window and outlive it,
        // so they are put back here; otherwise a mode 9 or a camera index 3 set by one test would
        // steer the next.
        ResetCallVideoInfo();
        SetMonitorCameraIdx(0);
        SetCallCameraMode(0);
        MonitorDeInit();
        ShellGui::TearDown();
    }

    // Runs the window function with `script` inside the window's loop; the window is closed
    // after the script when it is still open.
    void Run(NEWWIN_FUNC window, int type, int station, const std::function<void(HWND)>& script) {
        // The script has to be queued before the window opens, because the call to the window
        // function below does not return until the window has closed. That also keeps the
        // reference captures valid: Run's arguments are alive for as long as the script can run.
        script_.Then([&] {
            const HWND w = WLFindWindowByID(IDW_MANUALCALL);
            ASSERT_NE(w, 0) << "no window";
            script(w);
            // The window is looked up again because the script may have closed it; the close
            // message then has no target. Without this close the modal loop would go on and Run
            // would not return.
            if (WLFindWindowByID(IDW_MANUALCALL) != 0) SendMessage(w, MSG_CLOSE, 0, 0);
        });
        window(host_, type, station);
    }

    // The commands that reached the call thread's port since the last look.
    std::vector<Command> Sent() {
        // Reading empties the port, so a test calls this once to drop earlier commands and again
        // to see only what its next action caused. It ends after 50 ms with nothing received,
        // which makes an empty result mean silence for that long.
        std::vector<Command> out;
        const bool keltix = IsKeltixProtocol() != 0;
        // The two protocols lay out a message differently: the command byte is at 3 and the
        // parameter at 11 under Keltix, at 0 and 8 otherwise. The protocol is asked at the time of
        // reading, so it must still be the one under which the commands were sent.
        const std::size_t at = keltix ? 11 : 8;
        while (const auto got = call_.receive(50ms)) {
            // A message needs 15 bytes under Keltix and 12 otherwise to hold the whole parameter;
            // a shorter one is skipped, which keeps the copy below within the buffer.
            if (got->size() < at + 4) continue;
            Command c;
            c.cmd = (*got)[keltix ? 3 : 0];
            // The four bytes are copied in the machine's own byte order; memcpy is used because
            // offset 11 is not aligned for an int.
            std::memcpy(&c.param, got->data() + at, 4);
            out.push_back(c);
        }
        return out;
    }

    // Carries any code of MSG_COMMOND_CMD, not just results. SendMessage returns after the window
    // has handled it, so state can be read on the next line; if the handling opens a notice, the
    // call lasts until that notice is closed.
    static void Result(HWND w, int code, int lParam) { SendMessage(w, MSG_COMMOND_CMD, code, lParam); }
    // The release of the station selector's right (1) or left (0) arrow.
    static void Arrow(HWND w, int arrow) {
        // The touch goes to the selector control itself, so the x of 180 or 10 counts from the
        // control's left edge and picks the right or left arrow.
        const HWND spin = GetDlgItem(w, IDC_CALL_CAMERA);
        guitest::Advance(500);  // a press apart from the one before
        const LPARAM at = MAKELONG(arrow == 1 ? 180 : 10, 30);
        SendMessage(spin, MSG_LBUTTONDOWN, 0, at);
        SendMessage(spin, MSG_LBUTTONUP, 0, at);
    }
    // The release alone makes a tap here; no press is sent. The point is packed with x in the low
    // word and y in the high word.
    static void TapAt(HWND w, int x, int y) { SendMessage(w, MSG_LBUTTONUP, 0, MAKELONG(x, y)); }

    HWND host_ = 0;
    modaltest::ModalScript script_;
    // Opened when the fixture object is built, before SetUp and before any window, so the command
    // a window sends while opening is already caught.
    UdpListener call_{UDP_PORT_CALL};
};

// Checks the stepping rule by itself, without a window. With a camera address the round is the
// configured stations and then that address: count 2 gives 1, 2, 10, 1. With camera 0 there is no
// extra stop, and 18 goes straight on to 1.
TEST(StationStepping, RunsThroughTheStationsAndTheCameraAddress) {
    struct Case {
        int count, camera, arrow;
        std::vector<int> run;
    };
    for (const Case& c : {
             Case{2, MANUALCALL_LAST_VALLORN, 1, {1, 2, 10, 1}},
             Case{2, MANUALCALL_LAST_VALLORN, 0, {1, 10, 2, 1}},
             Case{9, MANUALCALL_LAST_VALLORN, 1, {8, 9, 10, 1}},
             Case{MANUALCALL_LAST_KELTIX, 0, 1, {17, 18, 1, 2}},
             Case{MANUALCALL_LAST_KELTIX, 0, 0, {2, 1, 18, 17}},
         }) {
        // Each neighbouring pair in a run is one check, so a run of four values gives three steps.
        // Writing i + 1 < size keeps the index of the expected value inside the run.
        for (std::size_t i = 0; i + 1 < c.run.size(); ++i)
            EXPECT_EQ(StepStation(c.run[i], c.arrow, c.count, c.camera), c.run[i + 1])
                << "count " << c.count << " arrow " << c.arrow << " from " << c.run[i];
    }
}

// Station 15 is beyond the last, so the window opens 10. The step back from 1 must skip the
// unconfigured stations 3 to 9 and land on 10 again, this time with the camera index at 3, the
// number of cameras set for that address.
TEST_F(ManualCallWindow, TheFirstWindowCapsTheStationAndStepsWithTheConfiguredCount) {
    SetOutDoorStationsIndex(2);
    SetStationCameraNum(10, 3);
    std::vector<Command> opened, previous;
    int station = 0, cameraIndex = 0;
    Run(ManualCall, 1, 15, [&](HWND w) {
        opened = Sent();
        station = ManualCallState().station;
        Result(w, CALLWND_MONITOR_RESULT, 3);
        // Written straight into the window's state so that the arrow starts from 1 although the
        // window was opened at 10.
        ManualCallState().station = 1;
        Arrow(w, 0);  // backwards from 1: the camera address at its last camera
        previous = Sent();
        cameraIndex = GetMonitorCameraIdx();
    });
    EXPECT_EQ(station, 10);
    EXPECT_EQ(opened, (std::vector<Command>{{CALL_CMD_MONITOR, 10}}));
    EXPECT_EQ(previous, (std::vector<Command>{{CALL_CMD_MONITOR, 10}}));
    EXPECT_EQ(cameraIndex, 3);
    // The fixture's TearDown does not reset this count itself, so the test puts it back to 0.
    SetStationCameraNum(10, 0);
}

TEST_F(ManualCallWindow, BeforeTheFirstResultOnlyTheLightKeyActs) {
    std::vector<Command> keys;
    Run(ManualCall, 1, 1, [&](HWND w) {
        // Drops the command sent on opening, so that what is read later comes from the keys alone.
        Sent();
        // The light key comes last on purpose of the check: the single expected command shows that
        // the three before it sent nothing and did not block it.
        for (const int key : {KEY_TALK, KEY_UNLOCK, KEY_HARDMUTE, KEY_OPENLIGHT})
            SendMessage(w, MSG_KEYUP, key, 0);
        keys = Sent();
    });
    EXPECT_EQ(keys, (std::vector<Command>{{CALL_CMD_LIGHT, 0}}));
}

// Opened as type 3, the window keeps type 2 in sg_iManualCallType, so that variable cannot tell
// the two apart. What differs is the selector: its arrow sends nothing here.
TEST_F(ManualCallWindow, ThePreviewFromTheCameraListPageIgnoresTheStationSelector) {
    std::vector<Command> stepped;
    int type = 0;
    Run(ManualCall, 3, 2, [&](HWND w) {
        type = sg_iManualCallType;
        Result(w, CALLWND_MONITOR_RESULT, 0);
        Sent();
        Arrow(w, 1);
        stepped = Sent();
    });
    EXPECT_EQ(type, 2);
    // gtest evaluates the streamed part only when the check fails, that is when stepped has an
    // element; front() is therefore not called on an empty vector.
    EXPECT_TRUE(stepped.empty()) << stepped.front();
}

// Results 0 and 3 both start the countdown, but only after 0 does the tap switch to full screen.
TEST_F(ManualCallWindow, ATapOnThePictureGoesFullScreenOnlyWithVideo) {
    struct Case {
        int result;
        bool countdown, fullScreen;
    };
    for (const Case& c : {Case{0, true, true}, Case{3, true, false}}) {
        bool counting = false;
        // Starts at a value that neither outcome produces, so a script that did not run cannot
        // pass for "not full screen".
        int full = -1;
        Run(ManualCall, 2, 1, [&](HWND w) {
            Result(w, CALLWND_MONITOR_RESULT, c.result);
            counting = IsTimerInstalled(w, TIMER_CALL_COUNTDOWN);
            TapAt(w, 200, 200);
            full = CallVideo().fullScreen;
        });
        EXPECT_EQ(counting, c.countdown) << "result " << c.result;
        EXPECT_EQ(full, c.fullScreen ? 1 : 0) << "result " << c.result;
        // The time of the last tap outlives the window. Without this pause the next round's first
        // tap could fall within the interval and be ignored.
        guitest::Advance(1000);
    }
}

// The first tap enters full screen and the second tries to leave it. With mode 2 the tap at 50,50
// does nothing and the one at 400,240 returns; with mode 0 the tap at 50,50 returns as well.
TEST_F(ManualCallWindow, InFullScreenWithACameraModeOnlyTheMiddleReturns) {
    struct Case {
        int x, y, mode;
        bool stays;
    };
    for (const Case& c : {Case{50, 50, 2, true}, Case{400, 240, 2, false}, Case{50, 50, 0, false}}) {
        int full = -1;
        Run(ManualCall, 2, 1, [&](HWND w) {
            SetCallCameraMode(c.mode);
            Result(w, CALLWND_MONITOR_RESULT, 0);
            TapAt(w, 200, 200);
            // Long enough for the second tap to count; after a shorter gap it would be dropped for
            // its timing and the test would say nothing about its place.
            guitest::Advance(400);
            TapAt(w, c.x, c.y);
            full = CallVideo().fullScreen;
        });
        EXPECT_EQ(full, c.stays ? 1 : 0) << c.x << "," << c.y << " mode " << c.mode;
        guitest::Advance(1000);
    }
}

TEST_F(ManualCallWindow, ATapTooSoonAfterTheLastIsIgnoredAndRestartsTheInterval) {
    std::vector<int> full;
    Run(ManualCall, 2, 1, [&](HWND w) {
        Result(w, CALLWND_MONITOR_RESULT, 0);
        // The first tap enters full screen. The second comes 200 ms later and is ignored; the
        // third is 400 ms after the accepted tap but only 200 ms after the ignored one, so it is
        // ignored too. The fourth, after 301 ms, leaves full screen, which gives 1, 1, 1, 0.
        for (const int gap : {0, 200, 200, 301}) {
            guitest::Advance(static_cast<std::uint64_t>(gap));
            TapAt(w, 200, 200);
            full.push_back(CallVideo().fullScreen);
        }
    });
    EXPECT_EQ(full, (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(ManualCallWindow, CameraModeButtonsSendTheirCommands) {
    struct Case {
        int id;
        Command sent;
    };
    // Expected parameters hold two values: for 9081 to 9084 the low byte stays 0x0A while the high
    // byte runs from 1 to 4, and 9089 alone has 0x09 in the low byte.
    const Case cases[] = {
        {9089, {CALL_CMD_CAMERA, 0x0109}},  // mode 9 steps round to 1
        {9091, {CALL_CMD_CAMERA, 0x070A}}, {9090, {CALL_CMD_CAMERA, 0x000A}},
        {9081, {CALL_CMD_CAMERA, 0x010A}}, {9082, {CALL_CMD_CAMERA, 0x020A}},
        {9083, {CALL_CMD_CAMERA, 0x030A}}, {9084, {CALL_CMD_CAMERA, 0x040A}},
    };
    bool noCentre = false, noSaturation = false;
    std::vector<bool> enabledInMode9, enabledInMode2;
    std::vector<Command> sent;
    char mode[8] = "";
    Run(ManualCall, 5, 1, [&](HWND w) {
        // A missing control may be reported as 0 or as HWND_INVALID, so both count as absent.
        noCentre = GetDlgItem(w, IDC_CAMERA_VIEW) == HWND_INVALID || GetDlgItem(w, IDC_CAMERA_VIEW) == 0;
        noSaturation =
            GetDlgItem(w, IDC_CALL_SATURATION) == HWND_INVALID || GetDlgItem(w, IDC_CALL_SATURATION) == 0;
        Result(w, CALLWND_MONITOR_RESULT, 0);
        // Mode 9 has to come second: the caption read below and the commands sent after it both
        // rely on the window still being in that mode, in which all three buttons are enabled.
        for (const int m : {2, 9}) {
            SetCallCameraMode(m);
            // Setting the mode only changes the stored value; this message is what lets the window
            // bring its buttons and caption into line.
            Result(w, CALLWND_CAMERA_MODE, 0);
            auto& into = m == 9 ? enabledInMode9 : enabledInMode2;
            for (const int id : {9089, 9090, 9091}) into.push_back(IsWindowEnabled(GetDlgItem(w, id)) != 0);
        }
        GetWindowText(GetDlgItem(w, 9089), mode, sizeof mode);
        Sent();
        for (const Case& c : cases) SendMessage(w, MSG_COMMAND, static_cast<WPARAM>(c.id), 0);
        sent = Sent();
    });
    EXPECT_TRUE(noCentre);
    EXPECT_TRUE(noSaturation);
    EXPECT_STREQ(mode, "9");
    EXPECT_EQ(enabledInMode2, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(enabledInMode9, (std::vector<bool>{true, true, true}));
    // Fatal on purpose, since the loop below indexes sent by the length of cases and would read
    // past its end if a command were missing.
    ASSERT_EQ(sent.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(sent[i], cases[i].sent) << cases[i].id;
}

// With three cameras reported, the arrow steps the camera and not the station, and a single packed
// parameter goes out. For type 2, mark 3 and 15 seconds give 0x03000000 + 0x000F0000 + 0x0106 =
// 0x030F0106.
TEST_F(ManualCallWindow, TheCameraStepCarriesTheSecondsLeftAndTheWindowsMark) {
    struct Case {
        NEWWIN_FUNC window;
        int protocol, type, mark;
    };
    for (const Case& c : {Case{ManualCall, 0, 1, 4}, Case{ManualCall2, 1, 1, 4}, Case{ManualCall2, 1, 2, 3},
                          Case{ManualCall2, 1, 4, 3}}) {
        SetSystemProtocol(c.protocol);
        std::vector<Command> stepped;
        Run(c.window, c.type, 1, [&](HWND w) {
            Result(w, CALLWND_MONITOR_RESULT, 0);
            if (c.window == ManualCall2 && c.type == 1) Result(w, CALLWND_MONITOR_RESULT, 0);  // the talk
            SetCallVideoNum(3);
            SetCallVideoIdx(1);
            Sent();
            Arrow(w, 1);
            stepped = Sent();
        });
        // No tick is sent before the arrow, so the seconds left are still the full time:
        // CALL_TALK_SECONDS for type 1 and 15 for types 2 and 4.
        const int seconds = c.type == 1 ? CALL_TALK_SECONDS : 15;
        // Shifting the mark by 24 and multiplying the seconds by 65536 puts them in the top byte
        // and the one below; the seconds must stay under 256 or they would spill into the mark.
        EXPECT_EQ(stepped,
                  (std::vector<Command>{{CALL_CMD_CAMERA, (c.mark << 24) + seconds * 65536 + 256 + 6}}))
            << "protocol " << c.protocol << " type " << c.type;
    }
}

// Results 1 and 2 both bring up a notice, after which the volume is disabled. The station selector
// stays usable so that another station can be tried, except for type 4. The first window keeps its
// ordinary phone state, while the second moves to a failed state that differs for type 1.
TEST_F(ManualCallWindow, ARefusalIsShownAndLeavesOnlyTheStationSelector) {
    struct Case {
        NEWWIN_FUNC window;
        int protocol, type, result;
        bool station;
        int state;  // the phone UI state after the notice
    };
    for (const Case& c : {
             Case{ManualCall, 0, 2, 1, true, PHONE_UI_MANUALCALL},
             Case{ManualCall, 0, 1, 2, true, PHONE_UI_MANUALCALL},
             Case{ManualCall2, 1, 2, 1, true, PHONE_UI_MANUALCALL_FAILED},
             Case{ManualCall2, 1, 4, 2, false, PHONE_UI_MANUALCALL_FAILED},
             Case{ManualCall2, 1, 1, 1, true, PHONE_UI_MANUALCALL_TALKFAILED},
         }) {
        SCOPED_TRACE(testing::Message()
                     << "protocol " << c.protocol << " type " << c.type << " result " << c.result);
        SetSystemProtocol(c.protocol);
        // Each local starts at the opposite of what is expected, so a script that stopped early
        // fails the checks below.
        bool noticed = false, station = !c.station, volume = true;
        int state = -1;
        Run(c.window, c.type, 1, [&](HWND w) {
            // Must be queued before the result is sent: the notice runs its own loop inside that
            // SendMessage, so code placed after the call could not reach the open box. Closing the
            // box is what lets the call return.
            script_.Then([&] {  // inside the notice's own loop
                const HWND box = WLFindWindowByID(IDW_POPWIN_PUBLIC);
                noticed = box != 0;
                if (noticed) SendMessage(box, MSG_CLOSE, 0, 0);
            });
            Result(w, CALLWND_MONITOR_RESULT, c.result);
            station = IsWindowEnabled(GetDlgItem(w, IDC_CALL_CAMERA)) != 0;
            volume = IsWindowEnabled(GetDlgItem(w, IDC_CALL_VOLUME)) != 0;
            state = GetPhoneUiState();
        });
        EXPECT_TRUE(noticed);
        EXPECT_EQ(station, c.station);
        EXPECT_FALSE(volume);
        EXPECT_EQ(state, c.state);
    }
}

// Type 4 is compared with type 2 in both windows after the same successful result. Volume and
// station stay disabled for type 4, while saturation is enabled in both.
TEST_F(ManualCallWindow, TheStoredMonitorAddressKeepsVolumeAndStationSelectorsDisabled) {
    struct Case {
        NEWWIN_FUNC window;
        int protocol, type;
        bool enabled;
    };
    for (const Case& c : {Case{ManualCall, 0, 4, false}, Case{ManualCall, 0, 2, true},
                          Case{ManualCall2, 1, 4, false}, Case{ManualCall2, 1, 2, true}}) {
        SetSystemProtocol(c.protocol);
        std::vector<bool> enabled;
        Run(c.window, c.type, 1, [&](HWND w) {
            Result(w, CALLWND_MONITOR_RESULT, 0);
            for (const int id : {IDC_CALL_VOLUME, IDC_CALL_CAMERA, IDC_CALL_SATURATION})
                enabled.push_back(IsWindowEnabled(GetDlgItem(w, id)) != 0);
        });
        EXPECT_EQ(enabled, (std::vector<bool>{c.enabled, c.enabled, true}))
            << "protocol " << c.protocol << " type " << c.type;
    }
}

// ---- the second window -----------------------------------------------------------------------

class SecondManualCallWindow : public ManualCallWindow {
protected:
    void SetUp() override {
        ManualCallWindow::SetUp();
        // Set after the base SetUp so that nothing done there can replace it. Sent then reads at
        // the Keltix offsets for the whole test.
        SetSystemProtocol(1);
    }
};

// Station 25 is taken as 18, and the next step goes round to 1. Both requests use
// CALL_CMD_MONITOR_EX, where the first window sends CALL_CMD_MONITOR.
TEST_F(SecondManualCallWindow, StationsBeyondTheLastAreTakenAsTheLastAndStepRound) {
    std::vector<Command> opened, next;
    Run(ManualCall2, 2, 25, [&](HWND w) {
        opened = Sent();
        Result(w, CALLWND_MONITOR_RESULT, 0);
        Arrow(w, 1);
        next = Sent();
    });
    EXPECT_EQ(opened, (std::vector<Command>{{CALL_CMD_MONITOR_EX, 18}}));
    EXPECT_EQ(next, (std::vector<Command>{{CALL_CMD_MONITOR_EX, 1}}));
}

TEST_F(SecondManualCallWindow, TheStoredAddressIsExtendedOnlyWhileItsCountdownRuns) {
    std::vector<Command> extended, late;
    int seconds = 0;
    Run(ManualCall2, 4, 1, [&](HWND w) {
        Result(w, CALLWND_MONITOR_RESULT, 0);
        // Ticks are delivered by hand, so no time has to pass. Five of them take the countdown
        // from 15 to 10, which makes the return to 15 after the extension visible.
        for (int i = 0; i < 5; ++i) SendMessage(w, MSG_TIMER, TIMER_CALL_COUNTDOWN, 0);
        Sent();
        SendMessage(w, MSG_CALLWIN_EXTEND_TALK, 21, 1);
        extended = Sent();
        seconds = ManualCallState().talkTime;
        // Fifteen ticks use up the renewed time exactly. The hang-up this causes is read away, so
        // the final read shows only whether the second extension request sent anything.
        for (int i = 0; i < 15; ++i) SendMessage(w, MSG_TIMER, TIMER_CALL_COUNTDOWN, 0);
        Sent();  // the hang-up
        SendMessage(w, MSG_CALLWIN_EXTEND_TALK, 21, 1);
        late = Sent();
    });
    EXPECT_EQ(extended, (std::vector<Command>{{CALL_CMD_CAMERA, 0x0F0B}}));
    EXPECT_EQ(seconds, 15);
    EXPECT_TRUE(late.empty());
}

// The opening command is dropped first. The state message then makes the window send
// CALL_CMD_MONITOR for station 3 by itself, without a key, and the following result puts it into
// the talk state with the full talk time.
TEST_F(SecondManualCallWindow, TypeOneAsksToTalkAsSoonAsTheStationAnswers) {
    std::vector<Command> answered;
    int state = 0, seconds = 0;
    Run(ManualCall2, 1, 3, [&](HWND w) {
        Sent();
        Result(w, CALLWND_MONITOR_STATE, 0);
        answered = Sent();
        Result(w, CALLWND_MONITOR_RESULT, 0);
        state = GetPhoneUiState();
        seconds = ManualCallState().talkTime;
    });
    EXPECT_EQ(answered, (std::vector<Command>{{CALL_CMD_MONITOR, 3}}));
    EXPECT_EQ(state, PHONE_UI_MANUALCALL_TALK);
    EXPECT_EQ(seconds, CALL_TALK_SECONDS);
}

TEST_F(SecondManualCallWindow, ACameraChangeTitlesTheCameraStationAndItsCamera) {
    // Reads the top 34 rows across 800 pixels, the area in which titles are compared.
    auto titleBar = [] { return guitest::GuiPlanePixels(0, 0, 800, 34); };
    std::vector<std::uint32_t> changed, expected, other;
    Run(ManualCall2, 2, 12, [&](HWND w) {
        Result(w, CALLWND_MONITOR_RESULT, 0);
        SetCallVideoNum(3);
        SetCallVideoIdx(2);
        Result(w, CALLWND_CAMERA_CHANGED, 0);
        changed = titleBar();
        // The expected picture is drawn in the same window with the same function, so fonts and
        // background cannot differ and the comparison may be exact.
        DrawCallTitle(w, "Camera 03-2");
        expected = titleBar();
        // A control sample: if the area did not depend on the text, the equality above would hold
        // for any title. The opening station's number 12 must give a different picture.
        DrawCallTitle(w, "Camera 12-2");
        other = titleBar();
    });
    EXPECT_EQ(changed, expected);
    EXPECT_NE(other, expected) << "the title bar shows its text";
}

// ---- with the status bar: icons and mute
// ---------------------------------------------------------------------

class WithStatusBar : public ManualCallWindow {
protected:
    void SetUp() override {
        ManualCallWindow::SetUp();
        bar_ = CreateSTBarWnd(HWND_DESKTOP);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // bar.
        ASSERT_NE(bar_, HWND_INVALID);
    }
    void TearDown() override {
        // Closed only while a bar is still registered, because a test may have ended it already.
        // The relay list is released here as well, which covers a test that left early through an
        // ASSERT.
        if (GetSTBarWnd() != HWND_INVALID) guitest::Close(bar_);
        RelayDeInit();
        ManualCallWindow::TearDown();
    }
    HWND bar_ = HWND_INVALID;
};

// For type 4 the mute key acts on the sound: the status bar reports mute, the remaining time drops
// to 5 seconds and no command goes to the call thread.
TEST_F(WithStatusBar, TheStoredAddressMutesTheSoundAndCutsTheCountdown) {
    int muted = -1, seconds = 0;
    std::vector<Command> sent;
    Run(ManualCall, 4, 1, [&](HWND w) {
        Result(w, CALLWND_MONITOR_RESULT, 0);
        Sent();
        SendMessage(w, MSG_KEYUP, KEY_HARDMUTE, 1);
        muted = GetSTMuteStatus();
        seconds = ManualCallState().talkTime;
        sent = Sent();
    });
    EXPECT_GE(muted, 1);
    EXPECT_EQ(seconds, 5);
    EXPECT_TRUE(sent.empty()) << "the microphone is not the call logic's";
    // Mute belongs to the status bar and is not reset by the fixture's TearDown, so it is cleared
    // here.
    SetSTMute(0);
}

// Result 1 is worded as no reply and result 2 as busy, in both windows, and only the latter lights
// the icon. The texts are compared byte for byte: the busy one ends in a full-width exclamation
// mark, the other in a plain one.
TEST_F(WithStatusBar, ARefusalNamesItsCauseAndABusyLineLightsTheBusyIcon) {
    struct Case {
        NEWWIN_FUNC window;
        int protocol, type, result;
        const char* text;
        int busy;
    };
    for (const Case& c : {
             Case{ManualCall, 0, 2, 1, "No Reply!", 0},
             Case{ManualCall, 0, 1, 2, "System Busy！", 1},
             Case{ManualCall2, 1, 2, 1, "No Reply!", 0},
             Case{ManualCall2, 1, 1, 2, "System Busy！", 1},
         }) {
        SCOPED_TRACE(testing::Message()
                     << "protocol " << c.protocol << " type " << c.type << " result " << c.result);
        SetSystemProtocol(c.protocol);
        // Cleared in each round, so an icon lit by the case before cannot count for this one.
        SetSTBusy(0);
        std::string title, text;
        int busy = -1;
        Run(c.window, c.type, 1, [&](HWND w) {
            script_.Then([&] {  // inside the notice's own loop
                const HWND box = WLFindWindowByID(IDW_POPWIN_PUBLIC);
                // Title and text are copied into strings while the box is open, since its record
                // belongs to it. A null pointer becomes an empty string, because building a
                // std::string from null is undefined.
                if (const auto* shown = ZEL_Record<ZEL_MESSAGEBOX>(box); shown != nullptr) {
                    title = shown->title != nullptr ? shown->title : "";
                    text = shown->text != nullptr ? shown->text : "";
                }
                busy = GetSTBusyStatus();
                if (box != 0) SendMessage(box, MSG_CLOSE, 0, 0);
            });
            Result(w, CALLWND_MONITOR_RESULT, c.result);
        });
        EXPECT_EQ(title, "NOTICE");
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(busy, c.busy);
    }
    SetSTBusy(0);
}

TEST_F(ManualCallWindow, TheCountdownHangsUpOnItsHundredAndTwentiethTick) {
    std::vector<Command> before, last;
    Run(ManualCall, 1, 1, [&](HWND w) {
        Result(w, CALLWND_MONITOR_RESULT, 0);
        Sent();
        // Sends one tick fewer than the full time; the silence up to there and the hang-up on the
        // very next tick fix the limit from both sides.
        for (int tick = 1; tick < CALL_TALK_SECONDS; ++tick)
            SendMessage(w, MSG_TIMER, TIMER_CALL_COUNTDOWN, 0);
        before = Sent();
        SendMessage(w, MSG_TIMER, TIMER_CALL_COUNTDOWN, 0);
        last = Sent();
    });
    EXPECT_TRUE(before.empty());
    EXPECT_EQ(last, (std::vector<Command>{{CALL_CMD_HANGUP, 0}}));
}

// The same button press is tried under both protocols. Under Keltix the parameter carries the
// record added with 5 in its high byte, 0x0502; under Vallorn it is 0.
TEST_F(WithStatusBar, ActivateLightsTheIconAndHandsTheFirstActuatorToTheCallLogic) {
    struct Case {
        int protocol;
        Command sent;  // the Vallorn command carries no actuator
    };
    for (const Case& c : {Case{0, {CALL_CMD_CAMERA, 0}}, Case{1, {CALL_CMD_CAMERA, 0x0502}}}) {
        SetSystemProtocol(c.protocol);
        ASSERT_EQ(RelayInit(), 1);
        ASSERT_EQ(Relay_AddRecord(5, 0, nullptr), 1);
        std::vector<Command> sent;
        SetSTLight(0);
        int light = -1;
        // Queued directly and not through Run, since this page has another window ID and is opened
        // by RelayUi, which also blocks until the page is closed.
        script_.Then([&] {
            const HWND page = WLFindWindowByID(IDW_RELAYUI);
            ASSERT_NE(page, 0);
            SendMessage(page, MSG_COMMAND, IDC_LISTPAGE_ACTION, 0);
            light = GetSTLightStatus();
            sent = Sent();
            SendMessage(page, MSG_CLOSE, 0, 0);
        });
        RelayUi(host_, 0, 0);
        EXPECT_EQ(light, 1) << "protocol " << c.protocol;
        EXPECT_EQ(sent, (std::vector<Command>{c.sent})) << "protocol " << c.protocol;
        // Empties the list before the next round, so that its added record is again the first.
        ASSERT_EQ(Relay_DelAll(), 1);
        RelayDeInit();
    }
}

// Initialised without adding a record. The hint control must exist, and pressing the action button
// must send nothing.
TEST_F(WithStatusBar, AnEmptyListShowsTheHintAndActivateDoesNothing) {
    ASSERT_EQ(RelayInit(), 1);
    bool hint = false;
    std::vector<Command> sent;
    script_.Then([&] {
        const HWND page = WLFindWindowByID(IDW_RELAYUI);
        ASSERT_NE(page, 0);
        const HWND note = GetDlgItem(page, IDC_LISTPAGE_HINT);
        hint = note != 0 && note != HWND_INVALID;
        SendMessage(page, MSG_COMMAND, IDC_LISTPAGE_ACTION, 0);
        sent = Sent();
        SendMessage(page, MSG_CLOSE, 0, 0);
    });
    RelayUi(host_, 0, 0);
    EXPECT_TRUE(hint);
    EXPECT_TRUE(sent.empty());
}

// ---- the monitor view's list -------------------------------------------------------------------

class MonitorViewList : public testing::Test {
protected:
    void SetUp() override { CfgInit(); }
    void TearDown() override {
        MonitorDeInit();
        SetSystemProtocol(0);
    }
    TempRoot root_;
};

TEST_F(MonitorViewList, HoldsTheShownEntriesAndStepsRoundThem) {
    SetSystemProtocol(1);
    ASSERT_EQ(MonitorInit(), 1);
    // Of the four records the one with type 0 is left out, hence a total of 3. The addresses are
    // not in rising order, so the steps also show that the list keeps the order of adding: 0x0C01
    // comes before 0x0A02.
    for (const auto& [address, type] :
         {std::pair{0x0101u, 1}, std::pair{0x0201u, 0}, std::pair{0x0C01u, 1}, std::pair{0x0A02u, 1}})
        ASSERT_EQ(Monitor_AddRecord(address, type, nullptr), 1);
    MonitorViewBuildList();
    EXPECT_EQ(s_i16MonitorViewTotal, 3);
    EXPECT_EQ(MonitorViewGetCurAddr(), 0x0101u);
    struct Step {
        int arrow;
        std::uint32_t address;
    };
    for (const Step& s : {Step{1, 0x0C01}, Step{1, 0x0A02}, Step{1, 0x0101}, Step{0, 0x0A02}})
        EXPECT_EQ(MonitorViewStep(s.arrow), s.address);
    // After a choice that found no row the list starts again at either end.
    for (const Step& s : {Step{1, 0x0101}, Step{0, 0x0A02}}) {
        // An index of -1 stands for no current row: the current address reads 0, a step to the
        // right yields the first entry and a step to the left the last.
        sg_iCameraIndex = -1;
        EXPECT_EQ(MonitorViewGetCurAddr(), 0u);
        EXPECT_EQ(MonitorViewStep(s.arrow), s.address);
    }
}

}  // namespace
