// Pen and keys from the input devices, the capture, the engine hook and the screenshot signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "gui_fixture.h"
#include "gui_internal.h"
#include "input_events.h"
#include "pf_clock.h"
#include "pf_display.h"
#include "pf_input.h"
#include "pf_root.h"
#include "screenshot.h"
#include "temp_root.h"
#include "wait_bound.h"

using namespace guitest;

namespace {
// Drives the GUI from its input side and checks the messages that come out. Tests write pen and
// key records to device files under a temporary root, or feed a replacement engine through a pipe,
// then pull messages with WaitFor and look at the target window, the coordinates and the pen time.
// The fixture starts a headless GUI once the root exists and registers "plain", whose procedure is
// this pass-through. Where a handler has to run, the test dispatches the pulled message itself.
LRESULT PlainControl(HWND h, int m, WPARAM w, LPARAM l) {
    return DefaultControlProc(h, m, w, l);
}

// root is a member, so the device files exist before SetUp and outlast the TerminateGUI in
// TearDown.
class GuiInput : public testing::Test {
protected:
    void SetUp() override {
        setenv("VALLORN_GUI", "headless", 1);
        ASSERT_EQ(InitGUI(0, nullptr), 0);
        WNDCLASS cls{};
        cls.spClassName = "plain";
        cls.WinProc = PlainControl;
        RegisterWindowClass(&cls);
    }
    void TearDown() override {
        UnregisterWindowClass("plain");
        TerminateGUI(0);
    }
    // Press and release are written back to back, so both may be queued before the test reads
    // either. A failed ASSERT leaves this helper but not the calling test.
    void Tap(int x, int y, bool release = true) {
        ASSERT_TRUE(PenDown(root.path("/dev/input/event0"), x, y));
        if (release) {
            ASSERT_TRUE(PenUp(root.path("/dev/input/event0")));
        }
    }
    TempRoot root;
};

auto IsPen(int msg) {
    return [msg](const MSG& m) { return m.message == msg; };
}
}  // namespace

TEST_F(GuiInput, PenGoesToTheControlUnderThePointInClientCoordinates) {
    const HWND main = MakeMain(DefaultMainWinProc);
    const HWND c = CreateWindowEx("plain", "", WS_CHILD | WS_VISIBLE, 0, 5, 100, 100, 100, 100, main, 0);
    ASSERT_NE(c, HWND_INVALID);
    Tap(150, 160);
    const MSG down = WaitFor(main, IsPen(MSG_LBUTTONDOWN));
    EXPECT_EQ(down.hwnd, c);
    // The control starts at (100, 100), so screen (150, 160) becomes (50, 60): x in the low word,
    // y in the high one.
    EXPECT_NEAR(LOSWORD(down.lParam), 50, 1);
    EXPECT_NEAR(HISWORD(down.lParam), 60, 1);
    EXPECT_EQ(GetFocusChild(main), c) << "a pressed control takes the focus";
    const MSG up = WaitFor(main, IsPen(MSG_LBUTTONUP));
    EXPECT_EQ(up.hwnd, c);
    Tap(20, 20);
    EXPECT_EQ(WaitFor(main, IsPen(MSG_LBUTTONDOWN)).hwnd, main);
    // Takes this release off the queue; the wait after the next tap expects none and would find
    // it.
    WaitFor(main, IsPen(MSG_LBUTTONUP));
    // A disabled control takes no pen; nothing else gets the press either.
    EnableWindow(c, FALSE);
    Tap(150, 160);
    EXPECT_EQ(WaitFor(main, IsPen(MSG_LBUTTONUP)).message, MSG_NULL);
    Close(main);
}

TEST_F(GuiInput, ThePenGoesWhereItPointsWhenItsThreadReadsIt) {
    const HWND main = MakeMain(DefaultMainWinProc);
    const HWND c =
        CreateWindowEx("plain", "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 5, 100, 100, 100, 100, main, 0);
    ASSERT_NE(c, HWND_INVALID);
    // Tapped while the GUI thread is still busy with what enables the control.
    Tap(150, 160);
    // Leaves time for the tap to come in while this thread reads no messages. The control is still
    // disabled then, so the press reaches it only if the target is chosen on reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EnableWindow(c, TRUE);
    EXPECT_EQ(WaitFor(main, IsPen(MSG_LBUTTONDOWN)).hwnd, c);
    EXPECT_EQ(WaitFor(main, IsPen(MSG_LBUTTONUP)).hwnd, c);
    Close(main);
}

TEST_F(GuiInput, PenTimesKeepTheEventsOrder) {
    const HWND main = MakeMain(DefaultMainWinProc);
    // A release whose age, rounded from the device's clock, puts it before its press.
    gui::QueuePointer(MSG_LBUTTONDOWN, 20, 20, 0);
    // Age 5 against the press's 0: subtracting ages alone would put this release before the press.
    gui::QueuePointer(MSG_LBUTTONUP, 20, 20, 5);
    ASSERT_EQ(WaitFor(main, IsPen(MSG_LBUTTONDOWN)).message, MSG_LBUTTONDOWN);
    // Must be read before the next wait, which moves GUI_PenMs on to the release.
    const std::uint64_t pressed = GUI_PenMs();
    ASSERT_EQ(WaitFor(main, IsPen(MSG_LBUTTONUP)).message, MSG_LBUTTONUP);
    EXPECT_GE(GUI_PenMs(), pressed) << "a debounce would take the release for a touch long after";
    Close(main);
}

// The resident sets the clock forward between two taps, after the panel reported the second
// press and before the layer read it: the press keeps its own time, and a debounce does not take
// it for a bounce of the first tap.
TEST_F(GuiInput, AClockSetForwardBetweenTwoTapsLeavesTheSecondItsTime) {
    const HWND main = MakeMain(DefaultMainWinProc);
    Tap(20, 20);
    ASSERT_EQ(WaitFor(main, IsPen(MSG_LBUTTONUP)).message, MSG_LBUTTONUP);
    const std::uint64_t first = GUI_PenMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The press as its writer stamps it, kept until the clock was set.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ASSERT_TRUE(PF_WriteInputRecords(pipe[1], gui::TouchPanel(PF_Path("/usr/app/ts_param")).Down({20, 20})));
    std::vector<char> press(4096);
    // A failed read gives -1, clamped to 0 so that it can't become a huge size; otherwise the
    // buffer shrinks to the bytes read, which are replayed unchanged.
    press.resize(static_cast<std::size_t>(std::max<ssize_t>(read(pipe[0], press.data(), press.size()), 0)));
    close(pipe[0]);
    close(pipe[1]);
    // The clock has to jump here, with the press already stamped but not yet written to the
    // device.
    ASSERT_EQ(PF_SetTime(PF_Time() + 5), 0);
    const int touch = open(root.path("/dev/input/event0").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(touch, 0);
    ASSERT_EQ(write(touch, press.data(), press.size()), static_cast<ssize_t>(press.size()));
    close(touch);
    ASSERT_EQ(WaitFor(main, IsPen(MSG_LBUTTONDOWN)).message, MSG_LBUTTONDOWN);
    EXPECT_GE(GUI_PenMs() - first, 300u);
    Close(main);
}

TEST_F(GuiInput, CaptureTakesThePenInScreenCoordinatesWhereverItIsLifted) {
    const HWND main = MakeMain(DefaultMainWinProc);
    const HWND popup = MakeMain(DefaultMainWinProc, {200, 100, 400, 300}, main);
    // Static because the callback is a plain function pointer, and its lambda can't capture a
    // local.
    static HWND capturer = 0;
    capturer = popup;
    // The press handler takes the capture: the release, queued before it ran, follows it.
    SetWindowCallbackProc(main, [](HWND h, int m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == MSG_LBUTTONDOWN) SetCapture(capturer);
        return DefaultMainWinProc(h, m, w, l);
    });
    Tap(50, 50);
    MSG down = WaitFor(main, IsPen(MSG_LBUTTONDOWN));
    EXPECT_EQ(down.hwnd, main);
    // Runs the handler that takes the capture; without this the release would go to main.
    DispatchMessage(&down);
    const MSG up = WaitFor(main, IsPen(MSG_LBUTTONUP));
    EXPECT_EQ(up.hwnd, popup);
    // Still the screen point (50, 50); relative to the popup at (200, 100) it would be (-150,
    // -50).
    EXPECT_NEAR(LOSWORD(up.lParam), 50, 1);
    EXPECT_NEAR(HISWORD(up.lParam), 50, 1);
    ReleaseCapture();
    Tap(250, 150);
    const MSG inside = WaitFor(main, IsPen(MSG_LBUTTONDOWN));
    EXPECT_EQ(inside.hwnd, popup);
    EXPECT_NEAR(LOSWORD(inside.lParam), 50, 1) << "client coordinates again without capture";
    Close(main);
}

TEST_F(GuiInput, ASecondGuiThreadGetsThePenWhileItsWindowHoldsTheCapture) {
    const HWND main = MakeMain(DefaultMainWinProc, {0, 0, 800, 480});
    std::atomic<HWND> boot{0};
    std::atomic<bool> stop{false};
    std::atomic<int> bootDowns{0};
    std::thread bootThread([&] {
        // Like a boot screen: its own window and loop, holding the capture.
        const HWND h = MakeMain(
            [](HWND w, int m, WPARAM wp, LPARAM lp) -> LRESULT {
                // Taken during creation, so the capture is held before boot becomes nonzero and
                // the test taps.
                if (m == MSG_CREATE) SetCapture(w);
                return DefaultMainWinProc(w, m, wp, lp);
            },
            {0, 0, 100, 100});
        boot = h;
        MSG m{};
        while (!stop) {
            if (!PeekMessageEx(&m, h, 0, 0, TRUE, PM_REMOVE)) continue;
            if (m.message == MSG_LBUTTONDOWN && m.hwnd == h) ++bootDowns;
            DispatchMessage(&m);
        }
        Close(h);
    });
    while (boot == 0) std::this_thread::yield();
    // Outside the boot window's 100 by 100 area, so it gets there through the capture alone.
    Tap(500, 300);
    ::WaitFor(
        [&] {
            Drain(main, [](const MSG&) { return true; });
            return bootDowns != 0;
        },
        kAnswerTimeout);
    EXPECT_EQ(bootDowns, 1);
    ReleaseCapture();
    Tap(500, 300);
    EXPECT_EQ(WaitFor(main, IsPen(MSG_LBUTTONDOWN)).hwnd, main);
    stop = true;
    // Wakes a loop blocked in PeekMessageEx. stop is set first, or the loop could take this
    // message, see false and block again.
    PostMessage(boot, MSG_USER, 0, 0);
    // The thread refers to boot, stop and bootDowns on this stack, so it must end before they do.
    bootThread.join();
    Close(main);
}

TEST_F(GuiInput, KeysReachTheActiveWindow) {
    const HWND main = MakeMain(DefaultMainWinProc);
    ASSERT_TRUE(WriteInputEvents(
        root.path("/dev/input/event1"),
        {{EV_KEY, 3, 1}, {EV_SYN, SYN_REPORT, 0}, {EV_KEY, 3, 2}, {EV_KEY, 3, 0}, {EV_SYN, SYN_REPORT, 0}}));
    // Linux key values are 1 for press, 2 for repeat and 0 for release; wParam carries the key
    // code, here 3.
    const MSG down = WaitFor(main, IsPen(MSG_KEYDOWN));
    EXPECT_EQ(down.hwnd, main);
    EXPECT_EQ(down.wParam, 3u);
    EXPECT_EQ(WaitFor(main, IsPen(MSG_KEYUP)).wParam, 3u);
    Close(main);
}

TEST_F(GuiInput, SigusrWritesTheComposedScreenWithVideoUnderATransparentArea) {
    const HWND main = MakeMain([](HWND h, int m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == MSG_PAINT) {
            const HDC dc = BeginPaint(h);
            SetBrushColor(dc, 0x07EC001D);  // the top byte is no alpha: this draws opaque
            FillBox(dc, 0, 0, 800, 420);
            EndPaint(h, dc);
            return 0;
        }
        return DefaultMainWinProc(h, m, w, l);
    });
    Drain(main, [](const MSG&) { return true; });
    {
        std::lock_guard lock(PF_DisplayMutex());
        auto video = PF_VideoPlane();
        std::fill(video.begin(), video.end(), 0x0000FF00);
        auto attr = PF_AttrPlane();
        for (int y = 42; y < 402; ++y)
            std::fill(attr.begin() + y * PF_ATTR_LINE_BYTES + 3, attr.begin() + y * PF_ATTR_LINE_BYTES + 243,
                      0x00);
        PF_AttrPlaneChanged();
    }
    const Screenshot shot = TakeScreenshot(getpid(), root.path("sim/screen.png"));
    ASSERT_EQ(shot.width, PF_SCREEN_WIDTH);
    ASSERT_EQ(shot.height, PF_SCREEN_HEIGHT);
    // The checks fit two pixels to an attribute byte: cleared bytes 3 to 242 are then x 6 to 485,
    // with 100 inside and 5 and 600 outside.
    EXPECT_EQ(shot.at(100, 100), 0x00FF00u) << "video through the transparent area";
    EXPECT_EQ(shot.at(600, 100), 0xEC001Du) << "the GUI elsewhere";
    EXPECT_EQ(shot.at(5, 100), 0xEC001Du);
    Close(main);
}

namespace {
// A stand-in for the station's engine: one pen report per byte written to a pipe, raw
// coordinates the layer calibrates.
struct FakeEngine {
    int pipe[2] = {-1, -1};
    int button = 0;
    POINT raw{};
};
// Global because the engine callbacks are plain function pointers with no context argument.
FakeEngine g_fake;

// Clears the table, then fills in the callbacks: wait_event reports a readable pipe, update_mouse
// takes one byte and sets the button, and the getters return the stored state. A 'd' means
// pressed, any other byte released.
BOOL FakeInit(INPUT* in, const char*, const char*) {
    *in = INPUT{};
    in->update_mouse = [] {
        char c = 0;
        if (read(g_fake.pipe[0], &c, 1) != 1) return 0;
        g_fake.button = c == 'd';
        return 1;
    };
    in->get_mouse_xy = [](int* x, int* y) {
        *x = g_fake.raw.x;
        *y = g_fake.raw.y;
    };
    in->get_mouse_button = [] { return g_fake.button; };
    in->update_keyboard = [] { return 0; };
    in->wait_event = [](int which, int maxfd, fd_set* rd, fd_set*, fd_set*, timeval* tv) {
        if (which & IAL_MOUSEEVENT) FD_SET(g_fake.pipe[0], rd);
        if (select(std::max(maxfd, g_fake.pipe[0] + 1), rd, nullptr, nullptr, tv) < 0) return -1;
        const int r = FD_ISSET(g_fake.pipe[0], rd) ? IAL_MOUSEEVENT : 0;
        // Hides the pipe from the caller, whose set then holds just its own ready descriptors.
        FD_CLR(g_fake.pipe[0], rd);
        return r;
    };
    return TRUE;
}
}  // namespace

TEST(GuiInputEngine, TheStationsEngineFeedsTheLoopThroughTheHook) {
    TempRoot root;
    setenv("VALLORN_GUI", "headless", 1);
    ASSERT_EQ(pipe(g_fake.pipe), 0);
    // Has to come before InitGUI, which calls the engine's init.
    SetCustomInputEngine(FakeInit, [] {});
    ASSERT_EQ(InitGUI(0, nullptr), 0);
    // Raw (1000, 2000) means screen (100, 200) under this calibration: x / 10, y / 10.
    const POINT raw[5] = {{0, 0}, {8000, 0}, {8000, 4800}, {0, 4800}, {4000, 2400}};
    const POINT scr[5] = {{0, 0}, {800, 0}, {800, 480}, {0, 480}, {400, 240}};
    ASSERT_TRUE(SetMouseCalibrationParameters(raw, scr));
    const HWND main = MakeMain(DefaultMainWinProc);
    // Set before the byte is written, since the byte lets the input side read raw at once.
    g_fake.raw = {1000, 2000};
    ASSERT_EQ(write(g_fake.pipe[1], "d", 1), 1);
    const MSG down = WaitFor(main, IsPen(MSG_LBUTTONDOWN));
    EXPECT_EQ(down.hwnd, main);
    EXPECT_EQ(LOSWORD(down.lParam), 100);
    EXPECT_EQ(HISWORD(down.lParam), 200);
    Close(main);
    // Ends the input loop before its engine is unhooked and the pipe it selects on is closed.
    TerminateGUI(0);
    SetCustomInputEngine(nullptr, nullptr);
    close(g_fake.pipe[0]);
    close(g_fake.pipe[1]);
}

TEST(GuiInputEngine, InitFailsWhenTheInputDevicesAreMissing) {
    TempRoot root;
    setenv("VALLORN_GUI", "headless", 1);
    // The key device goes while event0 stays, so one missing device is enough to fail.
    std::filesystem::remove(root.path("/dev/input/event1"));
    EXPECT_NE(InitGUI(0, nullptr), 0);
}
