// The status bar on the windowing layer's virtual clock: its icon machines and time-outs, the
// clock tick with the mute and auto-unlock count-downs and the summer-time switch, what its taps
// ask the phone thread for, and its pictures.
#include "statusbar.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "autounlock_interface.h"
#include "gui_picture.h"
#include "miscellan.h"
#include "osa_Time.h"
#include "phone.h"
#include "shell_gui_fixture.h"
#include "systemConfig.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"

using namespace std::chrono_literals;
using guitest::Advance;
using guitest::Drain;

namespace {

// An icon's cell in this colour throughout counts as hidden, and an icon that is not pressed shows
// it at the highlight's test pixel.
constexpr std::uint32_t kBackground = 0x0E1632;

// The part of a window request that the tests compare. The defaulted comparison also lets two
// optionals be compared, so "no request" is an expected value like the others.
struct Request {
    int pos, wintype, winid;
    std::uint32_t function;
    bool operator==(const Request&) const = default;
};

// Input and time both go through the bar's queue: Tap posts touches and Wait moves the virtual
// clock, and each pumps the queue so that the bar reacts on the test's own thread. What a tap asks
// for then arrives at the phone port, where Asked picks it up.
class StatusBar : public ShellGui {
protected:
    void SetUp() override {
        ShellGui::SetUp();
        // The date is set before the bar exists, so its first paint already shows a known time.
        SetTime({2026, 5, 14, 9, 41, 0, DAY_THURSDAY});
        bar_ = CreateSTBarWnd(HWND_DESKTOP);
        ASSERT_NE(bar_, HWND_INVALID);
        Pump();
    }
    void TearDown() override {
        // One test closes the bar itself, and it must not be closed twice. Closing needs the GUI,
        // so the base class's TearDown comes after it.
        if (GetSTBarWnd() != HWND_INVALID) guitest::Close(bar_);
        ShellGui::TearDown();
    }
    static void SetTime(DATE_TIME_S t) { ASSERT_EQ(SetSystemDateTime(&t), 1); }
    void Pump() const { ShellGui::Pump(bar_); }
    // Moves the virtual clock on in half-second steps, handling the timers as they fire.
    void Wait(std::uint64_t ms) const {
        // Timers due in one step are handled before the clock moves again, which keeps half-second
        // blinking in order. The last step takes what is left: 1200 ms runs as 500, 500 and 200.
        for (std::uint64_t done = 0; done < ms; done += 500) {
            Advance(std::min<std::uint64_t>(500, ms - done));
            Pump();
        }
    }
    // True when the icon's cell shows nothing but the background.
    static bool Blank(int icon) {
        for (std::uint32_t px : guitest::GuiPlanePixels(GetSTIconX(icon), STBAR_TOP, 60, STBAR_HEIGHT))
            if (px != kBackground) return false;
        return true;
    }
    void Tap(int x) const {
        PostMessage(bar_, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(x, 30));
        PostMessage(bar_, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(x, 30));
        Pump();
    }
    // An expected "no request" uses up the whole default wait of 300 ms in real time, since only
    // the bar's clock is virtual.
    std::optional<Request> Asked() const {
        const auto r = Requested();
        if (!r) return std::nullopt;
        return Request{r->pos, r->wintype, r->winid, r->function};
    }

    HWND bar_ = HWND_INVALID;
};

TEST_F(StatusBar, TheShortUnlockLastsFiveSecondsFromTheLastRequestAndTheTimedOneCountsMinutes) {
    AutoUnlockSetPeriodSelect(0);  // the timed unlock counts while no period is ticked
    DATE_TIME_S twoMinutes{};
    twoMinutes.u16Minute = 2;
    ASSERT_EQ(SetUnlockTime(&twoMinutes), 1);
    EXPECT_TRUE(Blank(ST_ICON_UNLOCK)) << "hidden at first";
    // The setter answers with the state that results, not with what was asked: 0 for none, 1 for
    // the short unlock, 3 for the timed one.
    EXPECT_EQ(SetSTUnlock(1), 1);
    EXPECT_FALSE(Blank(ST_ICON_UNLOCK));
    Wait(3000);
    EXPECT_EQ(SetSTUnlock(1), 1);
    EXPECT_EQ(SetSTUnlock(0), 1) << "0 ends only the timed unlock";
    // This reaches 7.5 s after the first request and 4.5 s after the second. A time-out left over
    // from the first would have ended the unlock at 5 s.
    Wait(4500);
    EXPECT_EQ(GetSTUnlockStatus(), 1) << "5 s count from the second request";
    Wait(500);
    EXPECT_EQ(GetSTUnlockStatus(), 0);
    EXPECT_TRUE(Blank(ST_ICON_UNLOCK));

    EXPECT_EQ(SetSTUnlock(1), 1);
    EXPECT_EQ(SetSTUnlock(3), 3) << "the timed unlock takes over the short one";
    EXPECT_EQ(GetSTUnlockTime(), 120);
    // Six seconds is past the short unlock's five, so a time-out still running would show here,
    // and the count-down stands at 120 - 6 = 114.
    Wait(6000);
    EXPECT_EQ(GetSTUnlockStatus(), 3) << "the short unlock's time-out was stopped";
    EXPECT_EQ(GetSTUnlockTime(), 114);
    EXPECT_EQ(SetSTUnlock(1), 3) << "a short unlock leaves the timed one alone";
    EXPECT_EQ(SetSTUnlock(3), 3);
    EXPECT_EQ(GetSTUnlockTime(), 120) << "the count-down starts again";

    // Blinking: the icon comes and goes every half second, then settles by the state.
    SendMessage(bar_, MSG_STUNLOCK_SET, 1, 4);
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        Wait(500);
        seen.push_back(Blank(ST_ICON_UNLOCK));
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    // Ending the blink brings the icon back because the timed unlock is still on, although the
    // last blink step had hidden it.
    SendMessage(bar_, MSG_STUNLOCK_SET, 0, 4);
    EXPECT_FALSE(Blank(ST_ICON_UNLOCK));
    EXPECT_EQ(GetSTUnlockStatus(), 3);
    EXPECT_EQ(SetSTUnlock(0), 0);
    EXPECT_TRUE(Blank(ST_ICON_UNLOCK));
    EXPECT_EQ(GetSTUnlockTime(), 0);
}

TEST_F(StatusBar, BusyAndLightShowForFiveSecondsAndTheDoorbellBlinksTenSteps) {
    struct Case {
        const char* what;
        int (*set)(int);
        int (*get)();
        int icon;
    };
    // Both icons keep the same rule, so one loop checks them: a second request at 3 s moves the
    // end from 5 s to 8 s.
    const Case cases[] = {
        {"busy", SetSTBusy, GetSTBusyStatus, ST_ICON_BUSY},
        {"light", SetSTLight, GetSTLightStatus, ST_ICON_LIGHT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.set(1), 1) << c.what;
        EXPECT_FALSE(Blank(c.icon)) << c.what;
        Wait(3000);
        EXPECT_EQ(c.set(1), 1) << c.what << " again: counts anew";
        Wait(4500);
        EXPECT_EQ(c.get(), 1) << c.what;
        Wait(500);
        EXPECT_EQ(c.get(), 0) << c.what;
        EXPECT_TRUE(Blank(c.icon)) << c.what << ": no home-automation picture to fall back on";
    }

    EXPECT_EQ(SetSTDoorbell(1), 1);
    std::vector<bool> blank;
    // The first step hides the icon, so it is blank on odd steps. The state holds through nine
    // steps, 4.5 s, and the tenth ends it at 5 s.
    for (int step = 1; step <= 9; ++step) {
        Wait(500);
        blank.push_back(Blank(ST_ICON_DOORBELL));
        EXPECT_EQ(GetSTDoorbellStatus(), 1) << step;
    }
    EXPECT_EQ(blank, (std::vector<bool>{true, false, true, false, true, false, true, false, true}));
    Wait(500);
    EXPECT_EQ(GetSTDoorbellStatus(), 0);
}

TEST_F(StatusBar, TheMessageIconBlinksWhileMessagesWaitAndStaysWhenNoneDo) {
    EXPECT_TRUE(Blank(ST_ICON_MESSAGE)) << "hidden before the first count";
    // The bar is pumped after a count is set and before its state is read.
    SetSTMessage(ST_MESSAGE_MISSED_CALLS, 2);
    Pump();
    EXPECT_EQ(GetSTMessageStatus(), 1);
    std::vector<bool> blinking;
    for (int i = 0; i < 4; ++i) {
        Wait(500);
        blinking.push_back(Blank(ST_ICON_MESSAGE));
    }
    EXPECT_EQ(blinking, (std::vector<bool>{false, true, false, true}));
    SetSTMessage(ST_MESSAGE_VOICE, 1);
    // One category going to zero does not end the waiting state while another still has messages;
    // only clearing the voice count below does.
    SetSTMessage(ST_MESSAGE_MISSED_CALLS, 0);
    SetSTMessage(99, 7);  // no such category: only looked at again
    Pump();
    EXPECT_EQ(GetSTMessageStatus(), 1);
    SetSTMessage(ST_MESSAGE_VOICE, 0);
    Pump();
    EXPECT_EQ(GetSTMessageStatus(), 0);
    for (int i = 0; i < 4; ++i) {
        // Once a count has been given the icon stays visible at zero, unlike the hidden start.
        Wait(500);
        EXPECT_FALSE(Blank(ST_ICON_MESSAGE)) << "steady " << i;
    }
}

TEST_F(StatusBar, TheMuteCountsDownMinuteByMinuteAndEndsItself) {
    EXPECT_EQ(SetSTMute(-5), 0) << "ignored";
    EXPECT_EQ(SetSTMute(90), 90);
    // The state is in whole minutes left: 90 still stands after 59 s and becomes 89 at 60 s.
    Wait(59000);
    EXPECT_EQ(GetSTMuteStatus(), 90);
    Wait(1000);
    EXPECT_EQ(GetSTMuteStatus(), 89);
    // This adds 5339 s to the 60 already gone, one second short of the full 90 minutes, so the
    // last minute still counts.
    Wait(89 * 60 * 1000 - 1000);
    EXPECT_EQ(GetSTMuteStatus(), 1);
    Wait(1000);
    EXPECT_EQ(GetSTMuteStatus(), 0);
    EXPECT_TRUE(Blank(ST_ICON_MUTE));
}

TEST_F(StatusBar, TheEndOfTheTimedUnlockSwitchesTheAutomaticUnlockOffAndUnticksItsPage) {
    AutoUnlockSetPeriodSelect(0);
    SetEngineerAutoUnlockStatus(1);
    ASSERT_EQ(SetAutoDoorUnlockStatus(1), 1);
    ASSERT_EQ(GetAutoDoorUnlockStatus(), 1);
    DATE_TIME_S oneMinute{};
    oneMinute.u16Minute = 1;
    ASSERT_EQ(SetUnlockTime(&oneMinute), 1);
    // The auto-unlock page with its switch: the switch records what it is told.
    static std::vector<int> switchTold;
    // The record is static because a window procedure is a plain function pointer and its lambda
    // can capture nothing. It is cleared because it would keep its contents if the test ran again
    // in the same process.
    switchTold.clear();
    WNDCLASS probe{};
    probe.spClassName = "switchprobe";
    probe.WinProc = [](HWND h, int msg, WPARAM w, LPARAM l) -> LRESULT {
        // The message is only noted and then goes on to the default handling, so the control
        // behaves as usual.
        if (msg == MSG_CB_SETCHECK) switchTold.push_back(static_cast<int>(w));
        return DefaultControlProc(h, msg, w, l);
    };
    ASSERT_TRUE(RegisterWindowClass(&probe));
    const HWND page = guitest::MakeMain(DefaultMainWinProc);
    CreateWindowEx("switchprobe", "", WS_VISIBLE, 0, 9273, 0, 0, 10, 10, page, 0);
    // Entering the page in the window list under the auto-unlock id is what stands for it being
    // open; the control made above, with id 9273, is its switch.
    ASSERT_EQ(WLCreateNewWindow(page, IDW_AUTOUNLOCK, TYPE_FUNCWIN), 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(SetSTUnlock(3), 3);
    // With a one-minute unlock nothing may have changed at 59 s; the next second ends it.
    Wait(59000);
    EXPECT_EQ(GetSTUnlockStatus(), 3);
    EXPECT_TRUE(switchTold.empty());
    Wait(1000);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetSTUnlockStatus(), 0);
    EXPECT_EQ(GetAutoDoorUnlockStatus(), 0);
    // Exactly one message is expected, and it unticks.
    EXPECT_EQ(switchTold, std::vector<int>{0});
    // No automatic-unlock channel exists: the command for it is not sent.
    EXPECT_NE(out.find("ChannelNumber=-1 is invalid"), std::string::npos) << out;
    // The page leaves the window list before it is destroyed, so the list does not keep a dead
    // handle, and the class goes only after its last window.
    WLDeleteWindow(page, IDW_AUTOUNLOCK, TYPE_FUNCWIN);
    guitest::Close(page);
    UnregisterWindowClass("switchprobe");
}

TEST_F(StatusBar, SummerTimeMovesTheClockAtItsTwoMinutesAndGoesBackOnlyOnce) {
    ASSERT_EQ(SetSummerTimeStatus(1), 1);
    struct Case {
        const char* what;
        DATE_TIME_S set;
        int flagBefore;
        int wantHour, wantFlag;
    };
    // A flag of 1 means that the move to summer time is still to come, 0 that it is done. Spring
    // turns 2:00 into 3:00 and clears the flag; autumn turns 3:00 into 2:00 and sets it, which is
    // why the second 3:00 of that night stays. On other days the flag follows the season without
    // moving the clock.
    const Case cases[] = {
        {"spring minute", {2026, 3, 29, 2, 0, 10, DAY_SUNDAY}, 1, 3, 0},
        {"a minute before spring", {2026, 3, 29, 1, 59, 10, DAY_SUNDAY}, 0, 1, 0},
        {"spring minute missed, summer day", {2026, 6, 1, 8, 0, 10, DAY_MONDAY}, 1, 8, 0},
        {"autumn minute", {2026, 10, 25, 3, 0, 10, DAY_SUNDAY}, 0, 2, 1},
        {"autumn minute again", {2026, 10, 25, 3, 0, 10, DAY_SUNDAY}, 1, 3, 1},
        {"after the autumn day", {2026, 11, 2, 3, 0, 10, DAY_MONDAY}, 1, 3, 1},
    };
    for (const Case& c : cases) {
        SetSummerTimeTriggerStatus(c.flagBefore);
        SetTime({2026, 1, 1, 0, 0, 0, DAY_THURSDAY});  // a minute the bar has not shown
        Wait(1000);
        // The tick in January runs with summer time on and may change the flag, so it is set again
        // for the case itself.
        SetSummerTimeTriggerStatus(c.flagBefore);
        SetTime(c.set);
        // The cases start at second 10, so the tick after one second still falls in the minute
        // under test.
        Wait(1000);
        DATE_TIME_S now{};
        GetSystemDateTime(&now);
        EXPECT_EQ(now.u16Hour, c.wantHour) << c.what;
        EXPECT_EQ(now.u16Minute, c.set.u16Minute) << c.what;
        EXPECT_EQ(GetSummerTimeTriggerStatus(), c.wantFlag) << c.what;
    }
    ASSERT_EQ(SetSummerTimeStatus(0), 1);
    // This is the time that moved to 3 o'clock in the first case, and the last case left the flag
    // at 1. With summer time off the hour must stay 2.
    SetTime({2026, 3, 29, 2, 0, 10, DAY_SUNDAY});
    Wait(1000);
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    EXPECT_EQ(now.u16Hour, 2) << "summer time switched off";
}

TEST_F(StatusBar, SettersFromAnotherThreadWaitForTheGuiThreadAndBeforeTheBarAnswerZero) {
    // The setter waits on the GUI thread, which is this one, so the loop has to keep pumping;
    // waiting on the future alone would never end.
    auto busy = std::async(std::launch::async, [] { return SetSTBusy(1); });
    while (busy.wait_for(1ms) != std::future_status::ready) Pump();
    EXPECT_EQ(busy.get(), 1);
    EXPECT_EQ(GetSTBusyStatus(), 1);

    guitest::Close(bar_);
    EXPECT_EQ(GetSTBarWnd(), HWND_INVALID);
    // Nothing pumps a queue here, so the result can be ready only if the three calls return
    // without the GUI thread. Their sum of 0 checks the answers together.
    auto early =
        std::async(std::launch::async, [] { return SetSTBusy(0) + SetSTMute(5) + GetSTUnlockTime(); });
    EXPECT_EQ(early.wait_for(2s), std::future_status::ready) << "nobody waits for a bar that is not there";
    EXPECT_EQ(early.get(), 0);
}

TEST_F(StatusBar, TapsAskForTheIconsMenuOrPageWhenTheIconCanAct) {
    const auto none = std::optional<Request>{};
    auto want = [](int pos, int kind, int winid, std::uint32_t f) {
        return std::optional<Request>{{pos, kind, winid, f}};
    };
    // The icons share one pop-up menu, window id and function, so pos alone tells which icon it is
    // for.
    const auto menu = [&](int icon) { return want(icon, TYPE_POPMENU, IDW_STPOPMENU, WINFUNC_STPOPMENU); };
    // The comma runs the tap first and then yields the request it led to, so each line stands for
    // one tap.
    EXPECT_EQ((Tap(50), Asked()), menu(ST_ICON_DATE));
    EXPECT_EQ((Tap(200), Asked()), menu(ST_ICON_TIME));
    EXPECT_EQ((Tap(280), Asked()), want(ST_ICON_INFO, TYPE_FUNCWIN, IDW_SYSINFO, WINFUNC_SYSINFO));
    EXPECT_EQ((Tap(340), Asked()), want(ST_ICON_MESSAGE, TYPE_FUNCWIN, IDW_CALLHISTORY, WINFUNC_CALLHISTORY))
        << "no new messages: the call history itself";
    EXPECT_EQ((Tap(400), Asked()), none) << "nothing muted";
    EXPECT_EQ((Tap(460), Asked()), none) << "no timed unlock";
    EXPECT_EQ((Tap(520), Asked()), none) << "no weather data";
    EXPECT_EQ((Tap(640), Asked()), none) << "the card icon never acts";
    EXPECT_EQ((Tap(770), Asked()),
              want(ST_ICON_CLEAN, TYPE_FUNCWIN, IDW_POPWIN_CLEANSCREEN, WINFUNC_CLEANSCREEN));

    SetSTMessage(ST_MESSAGE_MISSED_CALLS, 3);
    SetSTMute(5);
    SetHomeAutomationStatus(1);
    SetSTInfoPresent(ST_ICON_DOORBELL, 1);
    Pump();
    // The same tap opened the call history above. With new messages waiting it asks for the menu
    // instead.
    EXPECT_EQ((Tap(340), Asked()), menu(ST_ICON_MESSAGE));
    EXPECT_EQ((Tap(400), Asked()), menu(ST_ICON_MUTE));
    EXPECT_EQ((Tap(520), Asked()), want(ST_ICON_DOORBELL, TYPE_FUNCWIN, IDW_WEATHER, WINFUNC_WEATHER));
    // The microphone picture takes the mute icon's cell, so this tap gets no answer although five
    // minutes of mute are still set.
    SetSTMic(1);
    EXPECT_EQ((Tap(400), Asked()), none) << "the microphone-off picture is no menu";
}

TEST_F(StatusBar, TapsDoNothingWhileAPopWindowIsOpenAndATapOnAnOpenPageClosesIt) {
    static int closes = 0;
    closes = 0;
    const HWND page = guitest::MakeMain([](HWND h, int msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == MSG_CLOSE) ++closes;
        // The close request is counted but not carried out, so the page survives for the clean-up
        // below.
        return msg == MSG_CLOSE ? 0 : DefaultMainWinProc(h, msg, w, l);
    });
    ASSERT_EQ(WLCreateNewWindow(page, IDW_POPWIN_BUSY, TYPE_POPWIN), 1);
    // Press and release are sent apart so that the pixel can be looked at while the finger is
    // down.
    PostMessage(bar_, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(50, 30));
    Pump();
    EXPECT_TRUE(guitest::GuiPlanePixels(60, STBAR_TOP + 55, 1, 1)[0] == kBackground) << "not highlighted";
    PostMessage(bar_, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(50, 30));
    Pump();
    EXPECT_EQ(Asked(), std::nullopt);
    WLDeleteWindow(page, IDW_POPWIN_BUSY, TYPE_POPWIN);

    ASSERT_EQ(WLCreateNewWindow(page, IDW_CALLHISTORY, TYPE_FUNCWIN), 1);
    // No messages wait, so this icon leads to the call history itself, and that page is already
    // open.
    Tap(340);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Asked(), std::nullopt) << "closed, not asked for again";
    WLDeleteWindow(page, IDW_CALLHISTORY, TYPE_FUNCWIN);
    guitest::Close(page);
}

using StatusBarStart = ShellGui;

TEST_F(StatusBarStart, ItsFirstPaintMakesTheDesktopReadyAndTheSystemIdle) {
    SetSystemState(SYSTEM_BLOCKED);
    // With the desktop's painted bit already set, the bar's own first paint is what readiness
    // still waits for.
    SetDesktopStatusBit(DESKTOP_STATUS_PAINTED);
    const HWND bar = CreateSTBarWnd(HWND_DESKTOP);
    // Creating the bar is not enough, because the paint happens only when its queue is pumped.
    EXPECT_EQ(IsDesktopReady(), 0);
    testing::internal::CaptureStdout();
    Pump(bar);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("station ready"), std::string::npos);
    EXPECT_EQ(IsDesktopReady(), 1);
    EXPECT_EQ(GetSystemState(), SYSTEM_IDLE);
    // This suite uses the base fixture, which knows of no bar, so the test closes its own.
    guitest::Close(bar);
}

TEST_F(StatusBar, ThePressedIconIsHighlightedUntilTheFingerLifts) {
    PostMessage(bar_, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(50, 30));
    Pump();
    // The pixel lies inside the pressed cell near its lower edge. The pop-up test looks at the
    // same one to show that no highlight appears.
    EXPECT_EQ(guitest::GuiPlanePixels(60, STBAR_TOP + 55, 1, 1)[0], 0x032463u);
    PostMessage(bar_, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(50, 30));
    Pump();
    EXPECT_EQ(guitest::GuiPlanePixels(60, STBAR_TOP + 55, 1, 1)[0], kBackground);
}

// The bar as the user sees it, in each icon state, on a fixed date.
TEST_F(StatusBar, PicturesOfTheIconStates) {
    SetSTMute(90);
    SetSTUnlock(1);
    SetSTBusy(1);
    SetSTDoorbell(1);
    SetSTLight(1);
    // No Wait comes between the setters and the picture, so the five-second icons have not timed
    // out and the doorbell has not begun to blink.
    SendMessage(bar_, MSG_SDCARD_STATUS, 1, 0);
    Pump();
    guitest::ExpectPicture(std::string(STATUSBAR_REF_DIR) + "/bar_icons",
                           guitest::GuiPlanePixels(0, STBAR_TOP, STBAR_WIDTH, STBAR_HEIGHT), STBAR_WIDTH,
                           STBAR_HEIGHT, 8, 200);
    // The microphone picture replaces the mute one while the mute is still running, so only that
    // cell is compared.
    SetSTMic(1);
    Pump();
    guitest::ExpectPicture(std::string(STATUSBAR_REF_DIR) + "/bar_microphone_off",
                           guitest::GuiPlanePixels(GetSTIconX(ST_ICON_MUTE), STBAR_TOP, 60, STBAR_HEIGHT), 60,
                           STBAR_HEIGHT, 8, 20);
}

}  // namespace
