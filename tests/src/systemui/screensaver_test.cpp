// The screen saver and the dark screen: the idle tick of the desktop counted in-process on a
// stand-in desktop window, the saver window run modally on the virtual clock, and the picture
// list built from files on the device root's card.
#include "screensaver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bus_msg.h"
#include "controls_fixture.h"
#include "desktop.h"
#include "driverinterface.h"
#include "gui_picture.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "modal_script.h"
#include "newwin.h"
#include "pf_clock.h"
#include "phone.h"
#include "sim_chip.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "testmode.h"
#include "udp_listener.h"
#include "uiservices.h"
#include "wait_bound.h"
#include "winlist.h"

using namespace controlstest;
using namespace std::chrono_literals;

namespace {

// Local ports of this process only, taken before the first listener binds.
const int kPorts = (UsePrivatePorts(), 0);

// The backlight duty expected while the saver runs; after it closes the duty has to be a different
// one.
constexpr int kLevelOneDuty = 90;
// Counted from here, byte 1 is the window type and byte 2 the window id, so a datagram must be
// longer than 13 bytes before they are read.
constexpr std::size_t kVallornRequestAt = 10;  // the request's bytes in the phone thread's datagram

// A baseline frame header of the size, after `appSegments` full application segments, padded to
// `bytes`: enough for the size reader, never decodable.
std::string JpegStub(int w, int h, std::size_t bytes = 64, int appSegments = 0) {
    // The pieces are built from brace lists because they contain zero bytes, at which a string
    // literal would end.
    std::string s = {'\xFF', '\xD8'};
    for (int i = 0; i < appSegments; ++i) {
        // The segment length 0xFFFF counts its own two bytes, so 65533 bytes of filling follow.
        // With the marker each segment takes 65537 bytes, and three of them put the frame header
        // at byte 196613.
        s += std::string{'\xFF', '\xE1', '\xFF', '\xFF'};
        s += std::string(0xFFFF - 2, 'a');
    }
    // The header length 17 is 8 fixed bytes plus 3 for each of the three components; the 8 after
    // it is the sample precision.
    s += std::string{'\xFF', '\xC0', 0, 17, 8};
    // A JPEG frame header gives the height before the width, each with its high byte first: 480
    // becomes 0x01, 0xE0.
    s += static_cast<char>(h >> 8);
    s += static_cast<char>(h & 0xFF);
    s += static_cast<char>(w >> 8);
    s += static_cast<char>(w & 0xFF);
    s += std::string{3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    s += std::string{'\xFF', '\xD9'};
    // Padding gives the file an exact size for the size limit. The maximum keeps a small `bytes`
    // from cutting the header off.
    s.resize(std::max(bytes, s.size()), '\0');
    return s;
}

// Gives -1 when the simulated chip has no such value, which no expected duty matches.
int Duty() {
    return static_cast<int>(SimChipValue("davinci_pwm0", "duty").value_or(-1));
}
// A bit mask: 7 is all key lights, 0 none. The tests below see 2 for a pending mute and 4 for a
// pending unlock.
int KeyLights() {
    return static_cast<int>(SimChipValue("misc_control", "key_lights").value_or(-1));
}

int& ClosesHeard() {
    static int n = 0;
    return n;
}
// Counts the close requests, so a test can tell that going dark closed the page as well.
LRESULT HostedPageProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_CLOSE) ++ClosesHeard();
    return DefaultMainWinProc(h, msg, w, l);
}

// Brings every test to the same start: idle state, saver allowed, clock method and the shortest
// times, so the saver is due after 30 seconds and the dark screen after 330.
class Saver : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        (void)kPorts;
        script = std::make_unique<modaltest::ModalScript>();
        InitFont();
        SetSystemState(SYSTEM_IDLE);
        SetScreenSaverEnable(1);
        SetKeyLightStatus(1);
        SetScreensaverStatus(1);
        SetScreensaverMethod(0);
        SetScreensaverTimeIndex(0);
        SetShutdownTimeIndex(0);
        SetLcdBrightness(static_cast<std::int16_t>(GetBrightnessVal()));
        EnableLcdBcakLightVallorn(1);
        SetLedOn(4);
        // Has to come after the settings above, since it works out the thresholds from them. A
        // test that changes a setting must call it again before the change counts.
        ASSERT_EQ(ScreenSaver_UI_Initialize(), 0);
        ResetIdleTick();
        ClosesHeard() = 0;
    }
    // Leaves the system in a state in which the idle tick does not count, and undoes the font
    // set-up while the base fixture is still there.
    void TearDown() override {
        EnableLcdBcakLightVallorn(1);
        SetSystemState(SYSTEM_BLOCKED);
        DeInitFont();
        script.reset();
        ControlTest::TearDown();
    }
    // The desktop's tick, `n` times; the tick number at which the screen went dark, or 0.
    int Ticks(int n) {
        // Ticks are numbered from 1 and the loop stops at the dark one, so 0 can only mean the
        // screen stayed lit for all of them. On a screen already dark the answer is 1.
        for (int i = 1; i <= n; ++i) {
            DesktopIdleTick(page);
            if (GetLcdBackLightState() == 0) return i;
        }
        return 0;
    }
    // The smallest rectangle holding the light pixels of the screen: the clock's digits.
    static RECT LightArea() {
        const auto px = guitest::GuiPlanePixels(0, 0, 800, 480);
        // Starts inside out, so the first light pixel sets all four edges. A screen with no light
        // pixel leaves it that way, with right below left.
        RECT r{800, 480, -1, -1};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x)
                if ((px[static_cast<std::size_t>(y) * 800 + x] & 0xFF) > 0xA0) {
                    r.left = std::min<long>(r.left, x);
                    r.top = std::min<long>(r.top, y);
                    // One past the pixel, so that right minus left is the width.
                    r.right = std::max<long>(r.right, x + 1);
                    r.bottom = std::max<long>(r.bottom, y + 1);
                }
        return r;
    }
    std::unique_ptr<modaltest::ModalScript> script;
};

TEST_F(Saver, ThresholdsFollowTheDisplaySettings) {
    struct Case {
        int startIndex, offIndex;
        int start, off;
    };
    // The off time is counted from the saver's start: index 0 gives 30 + 300 = 330 and index 2
    // gives 120 + 1800 = 1920. With "never" the sum is still formed, so the off time moves with
    // the start.
    const Case cases[] = {
        {0, 0, 30, 330},
        {1, 1, 60, 960},
        {2, 2, 120, 1920},
        {0, 2, 30, 1830},
        {3, 0, SCREENSAVER_NEVER, SCREENSAVER_NEVER + 300},
        {1, 3, 60, 60 + SCREENSAVER_NEVER},
    };
    for (const Case& c : cases) {
        SetScreensaverTimeIndex(c.startIndex);
        SetShutdownTimeIndex(c.offIndex);
        EXPECT_EQ(ScreenSaver_UI_Initialize(), 0);
        EXPECT_EQ(GetScreenSaverStartSeconds(), c.start) << c.startIndex;
        EXPECT_EQ(GetScreenSaverOffSeconds(), c.off) << c.offIndex;
        EXPECT_EQ(GetScreenSaverType(), eFromDigitClock);
    }
}

TEST_F(Saver, WithTheSaverOffTheScreenGoesDarkAfterThirtyIdleSecondsAndPagesClose) {
    SetScreensaverStatus(0);
    const HWND hosted = guitest::MakeMain(HostedPageProc, {0, 0, 800, 420}, page);
    EXPECT_EQ(Ticks(29), 0);
    EXPECT_EQ(GetIdleTick(), 29u);
    // The thirtieth tick is the first of this call, hence 1. Going dark also sets the count back
    // to zero.
    EXPECT_EQ(Ticks(1), 1);
    EXPECT_EQ(GetIdleTick(), 0u);
    Settle();
    EXPECT_EQ(ClosesHeard(), 1);
    EXPECT_EQ(KeyLights(), 0) << "no pending state: every key light off";
    // Dark, nothing counts; activity lights the keys again.
    for (int i = 0; i < 100; ++i) DesktopIdleTick(page);
    EXPECT_EQ(GetIdleTick(), 0u);
    EXPECT_EQ(GetLcdBackLightState(), 0);
    // Wakes the screen as user activity does: the sleep is ended first, then closing the saver
    // turns all three key lights on again.
    SetScreenSleep(0);
    CloseScreenSaver();
    EXPECT_EQ(KeyLights(), 7);
    guitest::Close(hosted);
}

TEST_F(Saver, TheSaverIsAskedForAtItsStartAndTheScreenDarksAtStartPlusOff) {
    struct Case {
        int startIndex, offIndex;
        int start, dark;
    };
    for (const Case c : {Case{0, 0, 30, 330}, Case{1, 1, 60, 960}, Case{2, 2, 120, 1920}}) {
        // Bound anew for each case and before any tick, so the request cannot be missed and none
        // from an earlier case is left to read.
        UdpListener phone(UDP_PORT_PHONE);
        SetScreensaverTimeIndex(c.startIndex);
        SetShutdownTimeIndex(c.offIndex);
        ScreenSaver_UI_Initialize();
        // The case before ended with a dark screen, on which Ticks would stop at its first tick.
        EnableLcdBcakLightVallorn(1);
        ResetIdleTick();
        EXPECT_EQ(Ticks(c.start - 1), 0);
        // One tick short of the start nothing may have been sent; the next tick has to send it.
        EXPECT_FALSE(phone.receive(50ms).has_value()) << "asked before " << c.start;
        EXPECT_EQ(Ticks(1), 0);
        const auto request = phone.receive(2s);
        ASSERT_TRUE(request.has_value()) << c.start;
        ASSERT_GT(request->size(), kVallornRequestAt + 3);
        EXPECT_EQ((*request)[kVallornRequestAt + 1], TYPE_FUNCWIN);
        EXPECT_EQ((*request)[kVallornRequestAt + 2], IDW_SCREENSAVER);
        // The request stands while no saver runs; the screen goes dark at the off time.
        EXPECT_EQ(Ticks(c.dark), c.dark - c.start);
    }
}

TEST_F(Saver, StartSetToNeverHoldsTheCountAtZero) {
    SetScreensaverTimeIndex(3);
    ScreenSaver_UI_Initialize();
    // 2000 ticks go beyond 1920, the longest off time that the finite settings above give.
    for (int i = 0; i < 2000; ++i) {
        DesktopIdleTick(page);
        ASSERT_EQ(GetIdleTick(), 0u) << i;
    }
    EXPECT_EQ(GetLcdBackLightState(), 1);
}

TEST_F(Saver, NothingCountsOutsideTheIdleStatesOrWhileTheSaverIsForbidden) {
    struct Case {
        int state;
        int testMode;
        int enable;
        bool counts;
    };
    const Case cases[] = {
        {SYSTEM_IDLE, 0, 1, true},      {SYSTEM_STATE_5, 0, 1, true},  {SYSTEM_BLOCKED, 0, 1, false},
        {SYSTEM_IN_CALL, 0, 1, false},  {SYSTEM_MONITOR, 0, 1, false}, {SYSTEM_MONITOR_TALK, 0, 1, false},
        {SYSTEM_PRE_CALL, 0, 1, false}, {SYSTEM_IDLE, 1, 1, false},    {SYSTEM_IDLE, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetSystemState(c.state);
        if (c.testMode != 0) EnterTestModeState();
        SetScreenSaverEnable(c.enable);
        // Zeroed for each case, so that a single tick leaves exactly 1 or 0.
        ResetIdleTick();
        DesktopIdleTick(page);
        EXPECT_EQ(GetIdleTick(), c.counts ? 1u : 0u) << "state " << c.state << " test " << c.testMode;
        // This answer depends on the system state and the test mode, not on the enable flag: in
        // the last case the saver is forbidden and nothing counts, yet the result is still 1.
        EXPECT_EQ(IsScreenSaverAllowed(),
                  c.state == SYSTEM_IDLE || c.state == SYSTEM_STATE_5 ? 1 - c.testMode : 0);
        // Left again within the case, as the test mode would stop the count in the cases that
        // follow.
        if (c.testMode != 0) ExitTestModeState();
    }
}

// A visitor's message being recorded, or any sound playing (the touch tone too), holds the idle
// count: the screen stays lit past its limit and counts from zero once it ends.
TEST_F(Saver, NothingCountsWhileARecordingRunsOrASoundPlays) {
    ASSERT_EQ(ABS_Media_Init(), 0);
    Root().write("/tmp/silence.g711", std::string(16000, '\xD5'));  // a second of A-law silence
    struct Case {
        const char* what;
        std::function<int()> start;
        std::function<void()> stop;
    };
    const auto sound = [](int priority) {
        return [priority] { return play_audio_loop("/tmp/silence.g711", priority, 3); };
    };
    // Asks the sound to stop and waits until no channel is playing; a sound still ending would
    // hold the count during the ticks that follow.
    const auto silence = [] {
        CheckIfhaveAudioPlay();
        WaitFor([] { return GetPlayChannel() == -1; }, kAnswerTimeout);
    };
    const Case cases[] = {
        {"recording", [] { return Audio_record_start("/tmp/visitor.g711"); }, [] { Audio_record_stop(); }},
        {"touch tone", sound(PLAY_PRIO_TOUCH), silence},
        {"ring tone", sound(PLAY_PRIO_RING), silence},
    };
    SetScreensaverStatus(0);  // dark after 30 idle seconds
    for (const Case& c : cases) {
        ResetIdleTick();
        ASSERT_EQ(c.start(), 0) << c.what;
        // Twice the limit of 30 seconds passes without the screen going dark.
        EXPECT_EQ(Ticks(60), 0) << c.what;
        EXPECT_EQ(GetIdleTick(), 0u) << c.what;
        c.stop();
        // Exactly 30 more ticks are needed, so none of the 60 before were saved up.
        EXPECT_EQ(Ticks(30), 30) << c.what;
        // Lights the screen for the next case, which would otherwise start in the dark.
        SetScreenSleep(0);
        CloseScreenSaver();
    }
    ABS_Media_DeInit();
}

TEST_F(Saver, TheClockJumpsEveryTenSecondsAndStaysOnTheScreen) {
    // The base is a midnight in UTC; a fixed time keeps the digits the same as in the reference
    // picture.
    ASSERT_EQ(PF_SetTime(1767225600 + 12 * 3600 + 34 * 60), 0);  // 12:34
    RECT first{};
    std::vector<RECT> places;
    int runningDuty = -1, runningLights = -1;
    bool listed = false;
    // Runs inside the saver's own loop while ScreenSaver below is blocking. What is read here is
    // kept in locals, and most of it is checked after the saver has returned.
    script->Then([&] {
        Settle();
        runningDuty = Duty();
        runningLights = KeyLights();
        listed = WLFindWindowByID(IDW_SCREENSAVER) != 0 && IsScreenSaverRunning() == 1;
        first = LightArea();
        // The cut follows the digits with a margin of 4 pixels, so the picture fits wherever the
        // clock happens to stand.
        const auto px = guitest::GuiPlanePixels(first.left - 4, first.top - 4, first.right - first.left + 8,
                                                first.bottom - first.top + 8);
        guitest::ExpectPicture(std::string(SHELL_REF_DIR) + "/saver_clock", px, first.right - first.left + 8,
                               first.bottom - first.top + 8, 24, 60);
        for (int jump = 0; jump < 6; ++jump) {
            // Nine seconds without a move and one more for the jump, six times over. Each place is
            // compared with the one before, so an early move is noticed.
            Hold(9000);
            const RECT still = LightArea();
            EXPECT_EQ(still.left, places.empty() ? first.left : places.back().left) << "moved early";
            Hold(1000);
            places.push_back(LightArea());
        }
        // Asked from another thread: counted from zero at once, closed by the saver's own loop.
        std::thread([] { CloseScreenSaver(); }).join();
        EXPECT_EQ(GetIdleTick(), 0u);
    });
    ScreenSaver(page, 0, 0);
    EXPECT_TRUE(listed);
    EXPECT_EQ(runningDuty, kLevelOneDuty);
    EXPECT_EQ(runningLights, 0);
    std::set<long> lefts;
    // The places are not predictable, and two jumps may share a left edge, so more than one value
    // among the six is all that is asked.
    for (const RECT& r : places) {
        lefts.insert(r.left);
        EXPECT_GE(r.left, 30);
        EXPECT_GE(r.top, 30);
        // The corner of the clock may reach 550, 390 at most; adding the clock's size gives the
        // limit for the digits.
        EXPECT_LE(r.right, 550 + SCREENSAVER_CLOCK_W);
        EXPECT_LE(r.bottom, 390 + SCREENSAVER_CLOCK_H);
    }
    EXPECT_GT(lefts.size(), 1u) << "the clock never moved";
    EXPECT_EQ(IsScreenSaverRunning(), 0);
    EXPECT_EQ(WLFindWindowByID(IDW_SCREENSAVER), 0u);
    EXPECT_NE(Duty(), kLevelOneDuty) << "the configured brightness is back";
}

TEST_F(Saver, KeyLightsShowThePendingMuteAndAutoUnlock) {
    const HWND bar = CreateSTBarWnd(HWND_DESKTOP);  // keeps the mute and unlock states
    ASSERT_NE(bar, HWND_INVALID);
    struct Case {
        int mute, unlock;
        int lights;
    };
    // The lights add up: a mute alone gives 2, an unlock alone 4 and both together 6.
    for (const Case c : {Case{0, 0, 0}, Case{90, 0, 2}, Case{0, 3, 4}, Case{90, 3, 6}}) {
        SetSTMute(c.mute);
        SetSTUnlock(c.unlock);
        SetLedOn(4);
        ShowPendingKeyLights();
        EXPECT_EQ(KeyLights(), c.lights) << c.mute << " " << c.unlock;
    }
    SetSTMute(0);
    SetSTUnlock(0);
    guitest::Close(bar);
}

class SdPictures : public Saver {
protected:
    void SetUp() override {
        Saver::SetUp();
        // Removing a folder that is not there is no error, so this also works for the first test.
        std::filesystem::remove_all(Root().path("/vfat/DCIM"));
    }
    void TearDown() override {
        std::filesystem::remove_all(Root().path("/vfat/DCIM"));
        Saver::TearDown();
    }
    static void Put(const std::string& name, const std::string& bytes) {
        Root().write("/vfat/DCIM/" + name, bytes);
    }
    // Gives bare file names as a set, so the order in which the folder is read does not matter.
    // Each path must start with the device's own folder, not with the place of the test's root on
    // the host.
    static std::set<std::string> Listed() {
        std::set<std::string> names;
        for (int i = 0; i < GetScreenSaverPictureCount(); ++i) {
            const std::string path = GetScreenSaverPicture(i);
            EXPECT_EQ(path.rfind("/vfat/DCIM/", 0), 0u) << path;
            names.insert(path.substr(path.rfind('/') + 1));
        }
        return names;
    }
};

TEST_F(SdPictures, OnlyUsableJpegFilesAreListed) {
    struct Case {
        std::string name;
        int w, h;
        std::size_t bytes;
        bool listed;
        int appSegments = 0;
    };
    // Width may be 64 to 2048, height 64 to 1600, and the size must stay below 3 MiB: 3145727
    // bytes pass and 3145728 do not. The size 1440 by 960 is accepted even at 4000000 bytes. The
    // two "late" files show that the frame header is really found behind long segments: one is
    // accepted, the other refused for its width. The last name has no dot and so no extension.
    const Case cases[] = {
        {"plain.jpg", 800, 480, 64, true},
        {"upper.JPG", 800, 480, 64, true},
        {"long.jpeg", 800, 480, 64, true},
        {"mixed.JpEg", 800, 480, 64, true},
        {"largest.jpg", 2048, 1600, 64, true},
        {"smallest.jpg", 64, 64, 64, true},
        {"edge.jpg", 800, 480, 3145727, true},
        {"listed.jpg", 1440, 960, 4000000, true},  // a listed size skips the other rules
        {"late.jpg", 800, 480, 64, true, 3},       // the frame header 192 KiB in
        {"latewide.jpg", 4000, 500, 64, false, 3},
        {"toobig.jpg", 800, 480, 3145728, false},
        {"wide.jpg", 4000, 500, 64, false},
        {"high.jpg", 500, 1700, 64, false},
        {"huge.jpg", 4000, 3000, 64, false},
        {"narrow.jpg", 63, 480, 64, false},
        {"flat.jpg", 480, 63, 64, false},
        {"other.jpe", 800, 480, 64, false},
        {"picture.png", 800, 480, 64, false},
        {"jpg", 800, 480, 64, false},
    };
    for (const Case& c : cases) Put(c.name, JpegStub(c.w, c.h, c.bytes, c.appSegments));
    // Good names alone are not enough: this one has no readable size, the next is a folder, and
    // the links are left out whether they point inside the card or out of it.
    Put("garbage.jpg", "not a picture");
    std::filesystem::create_directories(Root().path("/vfat/DCIM/folder.jpg"));
    std::filesystem::create_symlink(Root().path("/vfat/DCIM/plain.jpg"), Root().path("/vfat/DCIM/link.jpg"));
    std::filesystem::create_symlink("/etc/hostname", Root().path("/vfat/DCIM/outside.jpg"));

    // Returns 1 when at least one picture was listed and 0 when none was.
    EXPECT_EQ(LoadingSDCardImage(), 1);
    std::set<std::string> want;
    for (const Case& c : cases)
        if (c.listed) want.insert(c.name);
    EXPECT_EQ(Listed(), want);
}

TEST_F(SdPictures, AtMostAHundredAreListedAndAnEmptyCardListsNone) {
    // SetUp removed the folder, so this first call meets no folder at all; the second finds one
    // without any picture.
    EXPECT_EQ(LoadingSDCardImage(), 0);
    Put("none.txt", "x");
    EXPECT_EQ(LoadingSDCardImage(), 0);
    for (int i = 0; i < 150; ++i) Put("p" + std::to_string(i) + ".jpg", JpegStub(800, 480));
    EXPECT_EQ(LoadingSDCardImage(), 1);
    EXPECT_EQ(GetScreenSaverPictureCount(), SCREENSAVER_MAX_PICTURES);
}

// With the card mounted and the pictures method chosen.
class CardSaver : public SdPictures {
protected:
    void SetUp() override {
        SdPictures::SetUp();
        ASSERT_EQ(InitMisce(), 0);
        // These two files make the card appear. The mount is noticed some time later by what
        // InitMisce started, hence the wait.
        Root().write("/dev/mmcblk0", "");
        Root().write("/dev/mmcblk0p1", "");
        ASSERT_TRUE(WaitFor([] { return IsSDCardMounted() == 1; }, kAnswerTimeout));
        // Choosing the method changes nothing yet; the tests call ScreenSaver_UI_Initialize once
        // their pictures are in place.
        SetScreensaverMethod(1);
    }
    void TearDown() override {
        std::filesystem::remove_all(Root().path("/vfat/DCIM"));
        std::filesystem::remove(Root().path("/dev/mmcblk0p1"));
        std::filesystem::remove(Root().path("/dev/mmcblk0"));
        // The removal must be noticed while the card is still being watched, so the wait comes
        // before DeInitMisce.
        WaitFor([] { return IsSDCardMounted() != 1; }, kAnswerTimeout);
        DeInitMisce();
        SdPictures::TearDown();
    }
};

TEST_F(CardSaver, ACardWithoutUsablePicturesFallsBackToTheClock) {
    Put("holiday.png", "x");
    // 2 reports that pictures were asked for but none can be used; the saver is still ready, with
    // the clock.
    EXPECT_EQ(ScreenSaver_UI_Initialize(), 2);
    EXPECT_EQ(GetScreenSaverType(), eFromDigitClock);
    Put("holiday.jpg", JpegStub(800, 480));
    // The folder is read again on each call, so the new picture is found without another mount.
    EXPECT_EQ(ScreenSaver_UI_Initialize(), 0);
    EXPECT_EQ(GetScreenSaverType(), eFromSDCard);
    SetScreensaverMethod(0);
    EXPECT_EQ(ScreenSaver_UI_Initialize(), 0);
    EXPECT_EQ(GetScreenSaverType(), eFromDigitClock);
}

TEST_F(CardSaver, APictureThatCannotBeShownIsDroppedAndTheSaverCloses) {
    // Both have a readable size but no picture data.
    Put("first.jpg", JpegStub(800, 480));
    Put("second.jpg", JpegStub(1024, 768));
    ASSERT_EQ(ScreenSaver_UI_Initialize(), 0);
    ASSERT_EQ(GetScreenSaverType(), eFromSDCard);
    // The script never asks the saver to close. It has to end by itself once the picture has
    // failed, or the call below would not return.
    script->Then([&] { Hold(100); });
    ScreenSaver(page, 0, 0);
    // One run drops only the picture it tried and keeps the other, so the type stays at pictures
    // until the list is empty.
    EXPECT_EQ(GetScreenSaverPictureCount(), 1);
    EXPECT_EQ(GetScreenSaverType(), eFromSDCard);
    EXPECT_EQ(IsScreenSaverRunning(), 0);
    // The last one goes too; the clock takes over.
    script->Then([&] { Hold(100); });
    ScreenSaver(page, 0, 0);
    EXPECT_EQ(GetScreenSaverPictureCount(), 0);
    EXPECT_EQ(GetScreenSaverType(), eFromDigitClock);
    EXPECT_EQ(WLFindWindowByID(IDW_SCREENSAVER), 0u);
}

TEST_F(CardSaver, ASaverThatCannotOpenThePictureDisplayClosesAndKeepsItsPictures) {
    Put("first.jpg", JpegStub(800, 480));
    Put("second.jpg", JpegStub(1024, 768));
    ASSERT_EQ(ScreenSaver_UI_Initialize(), 0);
    // The picture display can be held only once, and the test holds it from here until the saver
    // has returned.
    ASSERT_EQ(Jpeg2Screen_DriveOpen(), 0);  // taken: the saver's own open fails
    script->Then([&] {
        Hold(25000);  // past the first picture's turn, had the saver stayed
        // If the saver had stayed open, this ends it so that the test does not hang; the picture
        // count below would then show that a picture was tried.
        CloseScreenSaver();
    });
    ScreenSaver(page, 0, 0);
    Jpeg2Screen_DriveClose();
    EXPECT_EQ(GetScreenSaverPictureCount(), 2) << "a picture was tried without the display";
    EXPECT_EQ(GetScreenSaverType(), eFromSDCard);
    EXPECT_EQ(IsScreenSaverRunning(), 0);
}

}  // namespace
