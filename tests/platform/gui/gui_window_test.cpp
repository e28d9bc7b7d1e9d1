// Windows, controls, hosting, focus, notifications and painting into the GUI plane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "pf_display.h"
#include "pf_flush_record.h"
#include "temp_root.h"

using namespace guitest;

namespace {
// Builds small window trees on the test thread and checks them by the calls their procedures
// receive and by the pixels left in the GUI plane. Probe controls and their parent append to one
// shared event log in the order their handlers run. A typical test drains the first paints, clears
// the log, acts, drains again and compares. The fixture points the log at its own vector and
// registers the probe class before the test makes a window.
std::vector<std::string>* g_events = nullptr;

void Note(const std::string& s) {
    if (g_events != nullptr) g_events->push_back(s);
}

// Notes focus, enable, destroy and paint calls together with the control's id, so one log shows
// the order across siblings. The additional data does double duty: 99 refuses creation, another
// nonzero value is the fill colour.
LRESULT ProbeControlProc(HWND h, int msg, WPARAM w, LPARAM l) {
    const std::string id = std::to_string(GetDlgCtrlID(h));
    switch (msg) {
        case MSG_CREATE:
            return GetWindowAdditionalData(h) == 99 ? -1 : 0;  // 99: refuse to be made
        case MSG_SETFOCUS:
            Note("setfocus " + id);
            return 0;
        case MSG_KILLFOCUS:
            Note("killfocus " + id);
            return 0;
        case MSG_ENABLE:
            Note("enable " + id + " " + std::to_string(w));
            return 0;
        case MSG_DESTROY:
            Note("destroy " + id);
            return 0;
        case MSG_PAINT: {
            Note("paint " + id);
            const HDC dc = BeginPaint(h);
            // A colour given as additional data, red without one.
            SetBrushColor(dc, GetWindowAdditionalData(h) != 0 ? GetWindowAdditionalData(h) : 0x00FF0000);
            FillBox(dc, 0, 0, 1000, 1000);  // clipped to the control
            EndPaint(h, dc);
            return 0;
        }
        default:
            return DefaultControlProc(h, msg, w, l);
    }
}

LRESULT ParentProc(HWND h, int msg, WPARAM w, LPARAM l) {
    // The low word is the control's id and the high word its notification code: id 9004 with code
    // 0x4142 is noted as "command 9004 16706".
    if (msg == MSG_COMMAND) Note("command " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
    if (msg == MSG_DESTROY) Note("destroy main");
    return DefaultMainWinProc(h, msg, w, l);
}

class GuiWindows : public testing::Test {
protected:
    void SetUp() override {
        // GoogleTest makes a new fixture object for each test, so the log starts empty.
        g_events = &events;
        WNDCLASS cls{};
        cls.spClassName = "probe";
        cls.dwExStyle = 0;
        cls.iBkColor = 0x00123456;
        cls.WinProc = ProbeControlProc;
        ASSERT_TRUE(RegisterWindowClass(&cls));
    }
    void TearDown() override {
        UnregisterWindowClass("probe");
        g_events = nullptr;
    }
    // Takes edges, while CreateWindowEx wants a size: {20, 0, 30, 10} becomes a 10 by 10 control
    // at 20, 0.
    HWND Control(HWND parent, int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, DWORD add = 0) {
        return CreateWindowEx("probe", "", style, 0, id, r.left, r.top, r.right - r.left, r.bottom - r.top,
                              parent, add);
    }
    std::vector<std::string> events;
};
}  // namespace

TEST_F(GuiWindows, ClassesRegisterOnceAndControlsNeedOne) {
    WNDCLASS dup{};
    dup.spClassName = "PROBE";
    dup.WinProc = ProbeControlProc;
    EXPECT_FALSE(RegisterWindowClass(&dup)) << "class names ignore case";
    const HWND main = MakeMain(ParentProc);
    EXPECT_EQ(CreateWindowEx("nosuchclass", "", WS_VISIBLE, 0, 1, 0, 0, 10, 10, main, 0), HWND_INVALID);
    EXPECT_EQ(Control(main, 2, {0, 0, 10, 10}, WS_VISIBLE, 99), HWND_INVALID) << "MSG_CREATE refused";
    EXPECT_EQ(Control(HWND_INVALID, 3, {0, 0, 10, 10}), HWND_INVALID);
    // The refused control must not stay behind in its parent's list.
    EXPECT_EQ(GetDlgItem(main, 2), 0u);
    Close(main);
}

TEST_F(GuiWindows, TemplateMakesControlsBeforeInitDialogAndShowsAfter) {
    // Both flags start at the opposite of the expected value, so a MSG_INITDIALOG that never comes
    // fails the test. They are static because the procedure is a lambda without captures.
    static bool sawChildAtInit = false;
    static bool visibleAtInit = true;
    // Position 10, 20, size 30 by 40, id 501 and additional data 7; the checks below derive from
    // these.
    CTRLDATA ctrls[] = {{"probe", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, 501, "", 7, 0, nullptr, nullptr}};
    DLGTEMPLATE t = Template({100, 50, 500, 300}, 1234);
    t.controlnr = 1;
    t.controls = ctrls;
    const HWND h = CreateMainWindowIndirectParam(
        &t, HWND_DESKTOP,
        [](HWND hw, int msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg == MSG_INITDIALOG) {
                sawChildAtInit = GetDlgItem(hw, 501) != 0;
                visibleAtInit = IsWindowVisible(hw);
            }
            return DefaultMainWinProc(hw, msg, w, l);
        },
        0);
    ASSERT_NE(h, HWND_INVALID);
    EXPECT_TRUE(sawChildAtInit);
    EXPECT_FALSE(visibleAtInit);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetWindowAdditionalData(h), 1234u);
    const HWND c = GetDlgItem(h, 501);
    EXPECT_EQ(GetWindowAdditionalData(c), 7u);
    EXPECT_EQ(GetParent(c), h);
    EXPECT_EQ(GetMainWindowHandle(c), h);
    RECT r{};
    GetWindowRect(c, &r);
    EXPECT_EQ(r.left, 10);
    // The top at 20 plus the height of 40.
    EXPECT_EQ(r.bottom, 60);
    int x = 0, y = 0;
    // The window's origin 100, 50 plus the control's 10, 20 gives 110, 70; ScreenToClient then has
    // to undo exactly that.
    ClientToScreen(c, &x, &y);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
    ScreenToClient(c, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    Close(h);
    EXPECT_FALSE(IsWindow(c));
}

TEST_F(GuiWindows, HostedWindowsAreListedInCreationOrder) {
    const HWND desk = MakeMain(ParentProc);
    const HWND a = MakeMain(ParentProc, {0, 0, 10, 10}, desk);
    const HWND b = MakeMain(ParentProc, {0, 0, 10, 10}, desk);
    // Hosted by `a`, not by the desktop, so walking the desktop's list must not meet it.
    const HWND inner = MakeMain(ParentProc, {0, 0, 10, 10}, a);
    EXPECT_EQ(GetHosting(a), desk);
    EXPECT_EQ(GetHosting(inner), a);
    EXPECT_EQ(GetHosting(desk), HWND_DESKTOP);
    EXPECT_EQ(GetFirstHosted(desk), a);
    EXPECT_EQ(GetNextHosted(desk, a), b);
    // 0 marks the end of a list or an empty one, whereas a bad handle gives HWND_INVALID.
    EXPECT_EQ(GetNextHosted(desk, b), 0u);
    EXPECT_EQ(GetFirstHosted(b), 0u);
    EXPECT_EQ(GetFirstHosted(HWND_INVALID), HWND_INVALID);
    Close(a);
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_EQ(GetFirstHosted(desk), b);
    Close(desk);
}

TEST_F(GuiWindows, NotificationsReachTheParentOrTheCallback) {
    // The callback cannot capture, so it reaches the log through this pointer, set anew on each
    // run because the fixture's vector is a new one.
    static std::vector<std::string>* seen = nullptr;
    seen = &events;
    const HWND main = MakeMain(ParentProc);
    const HWND c = Control(main, 9004, {0, 0, 10, 10});
    NotifyParentEx(c, 9004, 0x4142, 0);
    // Drained before the callback is installed, so a notification still in the queue goes to the
    // parent as a command.
    Drain(main, [](const MSG&) { return true; });
    SetNotificationCallback(c, [](HWND, LRESULT id, int nc, DWORD) {
        seen->push_back("callback " + std::to_string(id) + " " + std::to_string(nc));
    });
    NotifyParentEx(c, 9004, 1, 0);
    Drain(main, [](const MSG&) { return true; });
    // The second notification appears only as a callback: once one is set, the parent gets no
    // command for it.
    const std::vector<std::string> want = {"command 9004 16706", "callback 9004 1"};
    std::vector<std::string> got;
    for (const auto& e : events)
        if (e.rfind("command", 0) == 0 || e.rfind("callback", 0) == 0) got.push_back(e);
    EXPECT_EQ(got, want);
    Close(main);
}

TEST_F(GuiWindows, FocusEnableAndDestroyTellTheControls) {
    const HWND main = MakeMain(ParentProc);
    const HWND a = Control(main, 1, {0, 0, 10, 10});
    const HWND b = Control(main, 2, {20, 0, 30, 10});
    events.clear();
    SetFocusChild(a);
    // Moving the focus takes it from the first control before giving it to the second, hence
    // "killfocus 1" ahead of "setfocus 2".
    SetFocusChild(b);
    SetNullFocus(main);
    EXPECT_EQ(GetFocusChild(main), 0u);
    EXPECT_TRUE(EnableWindow(a, FALSE));
    EXPECT_FALSE(EnableWindow(a, FALSE)) << "no message when nothing changes";
    EnableWindow(a, TRUE);
    ExcludeWindowExStyle(a, WS_EX_TRANSPARENT);
    Close(main);
    // The main window hears of its destruction first, then its controls, the last made first.
    const std::vector<std::string> want = {"setfocus 1",   "killfocus 1", "setfocus 2",
                                           "killfocus 2",  "enable 1 0",  "enable 1 1",
                                           "destroy main", "destroy 2",   "destroy 1"};
    std::vector<std::string> got;
    for (const auto& e : events)
        if (e.rfind("paint", 0) != 0) got.push_back(e);
    EXPECT_EQ(got, want);
}

TEST_F(GuiWindows, PaintDrawsParentThenChildrenClippedUnderWindowsAbove) {
    const HWND main = MakeMain(ParentProc, {0, 0, 800, 420});
    ASSERT_NE(Control(main, 7, {100, 100, 200, 200}), HWND_INVALID);
    // A window above covers the right half of the control.
    const HWND above = MakeMain(ParentProc, {150, 0, 800, 420}, main);
    events.clear();
    // Paints at once: the log is checked with no drain in between.
    UpdateWindow(main, TRUE);
    EXPECT_EQ(events, std::vector<std::string>{"paint 7"});
    // A view of the plane, not a copy; the later reads through it see what has been drawn since.
    auto gui = PF_GuiPlane();
    EXPECT_EQ(gui[120 * PF_SCREEN_WIDTH + 120] & 0xFFFFFF, 0xFF0000u) << "inside the control";
    EXPECT_EQ(gui[120 * PF_SCREEN_WIDTH + 50] & 0xFFFFFF, 0x0E1632u) << "the main window's background";
    EXPECT_NE(gui[120 * PF_SCREEN_WIDTH + 170] & 0xFFFFFF, 0xFF0000u) << "covered by the window above";
    // A control's later redraw through its own DC, as a tile draws a report, stays under it too.
    const std::uint32_t covered = gui[120 * PF_SCREEN_WIDTH + 170];
    const HDC own = GetClientDC(GetDlgItem(main, 7));
    SetBrushColor(own, RGB2Pixel(own, 0, 255, 0));
    // Covers the whole control in its own coordinates, including the half under the other window,
    // where the old pixel has to survive.
    FillBox(own, 0, 0, 100, 100);
    ReleaseDC(own);
    EXPECT_EQ(gui[120 * PF_SCREEN_WIDTH + 120] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(gui[120 * PF_SCREEN_WIDTH + 170], covered);
    Close(above);
    events.clear();
    Drain(main, [](const MSG&) { return true; });
    EXPECT_EQ(events, std::vector<std::string>{"paint 7"}) << "what the closed window uncovered repaints";
    // Red, not the green drawn through the DC: the uncovered part comes from a new MSG_PAINT,
    // which fills with the control's own colour.
    EXPECT_EQ(gui[120 * PF_SCREEN_WIDTH + 170] & 0xFFFFFF, 0xFF0000u);
    Close(main);
}

// The parent erases the box around both requests: the control between them, which neither
// request touched, paints again too.
// The sibling order is the paint order, the last on top, and the order GetNextChild walks.
TEST_F(GuiWindows, AControlMovedAmongItsSiblingsPaintsInItsNewPlace) {
    const HWND main = MakeMain(ParentProc, {0, 0, 800, 420});
    constexpr DWORD kGreen = 0x0000FF00, kBlue = 0x000000FF;
    const HWND a = Control(main, 1, {0, 0, 100, 100}, WS_CHILD | WS_VISIBLE, kGreen);
    const HWND b = Control(main, 2, {50, 50, 150, 150}, WS_CHILD | WS_VISIBLE, kBlue);
    // Lies away from the sampled pixel; it is there so that the top place has index 2 and a move
    // passes more than one sibling.
    const HWND c = Control(main, 3, {300, 0, 310, 10});
    // Lets pending paints finish, then samples 75, 75, which lies in both `a` (0 to 100) and `b`
    // (50 to 150), so the colour tells which one is on top.
    const auto overlap = [&] {
        Drain(main, [](const MSG&) { return true; });
        return PF_GuiPlane()[75 * PF_SCREEN_WIDTH + 75] & 0xFFFFFF;
    };
    EXPECT_EQ(overlap(), kBlue);
    // The result is the former index, here 0, and -1 as the place means the top.
    EXPECT_EQ(SetChildZOrder(a, -1), 0) << "to the top";
    EXPECT_EQ(guitest::ChildrenOf(main), (std::vector<HWND>{b, c, a}));
    EXPECT_EQ(overlap(), kGreen);
    // `a` was last in {b, c, a}, so its former index is 2.
    EXPECT_EQ(SetChildZOrder(a, 0), 2) << "back to its place";
    EXPECT_EQ(guitest::ChildrenOf(main), (std::vector<HWND>{a, b, c}));
    EXPECT_EQ(overlap(), kBlue);
    // 99 is cut to the last place; `b` stood at index 1 in {a, b, c}.
    EXPECT_EQ(SetChildZOrder(b, 99), 1) << "beyond the last is the top";
    EXPECT_EQ(guitest::ChildrenOf(main), (std::vector<HWND>{a, c, b}));
    EXPECT_EQ(SetChildZOrder(main, 0), -1) << "a main window";
    EXPECT_EQ(SetChildZOrder(HWND_INVALID, 0), -1);
    Close(main);
}

TEST_F(GuiWindows, TwoTransparentRepaintsApartRepaintEveryControlTheParentErasedBetweenThem) {
    const HWND main = MakeMain(ParentProc, {0, 0, 800, 420});
    // The two labels span x 100 to 200 and 500 to 600 on the same rows. Their box, 100 to 600,
    // holds control 12 at 300 to 400, although neither request touches it.
    const auto label = [&](int id, int left) {
        return CreateWindowEx("probe", "", WS_CHILD | WS_VISIBLE, WS_EX_TRANSPARENT, id, left, 100, 100, 30,
                              main, 0);
    };
    const HWND left = label(11, 100);
    ASSERT_NE(Control(main, 12, {300, 100, 400, 130}), HWND_INVALID);
    const HWND right = label(13, 500);
    Drain(main, [](const MSG&) { return true; });
    events.clear();
    InvalidateRect(left, nullptr, TRUE);
    InvalidateRect(right, nullptr, TRUE);
    Drain(main, [](const MSG&) { return true; });
    // Looks for this one paint only; the order and number of the labels' own paints are left open.
    EXPECT_NE(std::find(events.begin(), events.end(), "paint 12"), events.end())
        << testing::PrintToString(events);
    EXPECT_EQ(PF_GuiPlane()[115 * PF_SCREEN_WIDTH + 350] & 0xFFFFFF, 0xFF0000u) << "the control between";
    Close(main);
}

TEST_F(GuiWindows, ControlsBetweenTwoInvalidAreasPaintAgainOverTheParentsErase) {
    const HWND main = MakeMain(ParentProc, {0, 0, 800, 420});
    // Stacks the controls with gaps: ids 1, 2 and 3 start at y 0, 150 and 300.
    for (const int id : {1, 2, 3})
        ASSERT_NE(Control(main, id, {0, 150 * (id - 1), 50, 150 * (id - 1) + 50}), HWND_INVALID);
    Drain(main, [](const MSG&) { return true; });
    // The parent erases the one rectangle holding both areas, the middle control's too.
    const RECT top{0, 0, 50, 50}, bottom{0, 300, 50, 350};
    // The areas cover controls 1 and 3 exactly. The box around both runs from y 0 to 350, so
    // control 2 is erased and has to paint as well.
    InvalidateRect(main, &top, TRUE);
    InvalidateRect(main, &bottom, TRUE);
    events.clear();
    Drain(main, [](const MSG&) { return true; });
    EXPECT_EQ(events, (std::vector<std::string>{"paint 1", "paint 2", "paint 3"}));
    EXPECT_EQ(PF_GuiPlane()[170 * PF_SCREEN_WIDTH + 10] & 0xFFFFFF, 0xFF0000u) << "the middle control";
    Close(main);
}

TEST_F(GuiWindows, HiddenControlGetsNoPaintAndItsParentRepaintsUnderIt) {
    const HWND main = MakeMain(ParentProc, {0, 0, 800, 420});
    const HWND c = Control(main, 8, {0, 0, 50, 50});
    Drain(main, [](const MSG&) { return true; });
    ShowWindow(c, SW_HIDE);
    // Cleared after the hide, so that only paints caused by the invalidation below would be noted.
    events.clear();
    InvalidateRect(main, nullptr, TRUE);
    Drain(main, [](const MSG&) { return true; });
    EXPECT_TRUE(events.empty());
    // Where the control stood, the main window's background shows, not the red of its earlier
    // paint.
    EXPECT_EQ(PF_GuiPlane()[10 * PF_SCREEN_WIDTH + 10] & 0xFFFFFF, 0x0E1632u);
    Close(main);
}

TEST_F(GuiWindows, TextGoesThroughTheProcedureAndIsCutToTheBuffer) {
    const HWND main = MakeMain(ParentProc);
    const HWND c = Control(main, 3, {0, 0, 10, 10});
    EXPECT_TRUE(SetWindowText(c, "Door open"));
    EXPECT_STREQ(GetWindowCaption(c), "Door open");
    EXPECT_EQ(GetWindowTextLength(c), 9);
    char small[5] = "xxxx";
    // The size counts the terminator: five bytes hold "Door" and a zero, and the result is the 4
    // characters copied, not the full length of 9.
    EXPECT_EQ(GetWindowText(c, small, sizeof small), 4);
    EXPECT_STREQ(small, "Door");
    EXPECT_EQ(GetWindowText(c, small, 0), 0);
    EXPECT_FALSE(SetWindowText(HWND_INVALID, "x"));
    Close(main);
}

TEST_F(GuiWindows, KeysToAMainWindowReachItsFocusedControl) {
    static int keysAtControl = 0;
    keysAtControl = 0;
    WNDCLASS cls{};
    cls.spClassName = "keyprobe";
    cls.WinProc = [](HWND h, int m, WPARAM w, LPARAM l) -> LRESULT {
        // Adds up the key codes instead of counting, so the sum also tells which key arrived: 131
        // means the second alone, 261 would mean both.
        if (m == MSG_KEYDOWN) keysAtControl += static_cast<int>(w);
        return DefaultControlProc(h, m, w, l);
    };
    ASSERT_TRUE(RegisterWindowClass(&cls));
    const HWND main = MakeMain(ParentProc);
    const HWND c = CreateWindowEx("keyprobe", "", WS_CHILD | WS_VISIBLE, 0, 4, 0, 0, 10, 10, main, 0);
    SendMessage(main, MSG_KEYDOWN, 130, 0);
    EXPECT_EQ(keysAtControl, 0) << "no focused control yet";
    SetFocusChild(c);
    SendMessage(main, MSG_KEYDOWN, 131, 0);
    EXPECT_EQ(keysAtControl, 131);
    Close(main);
    // Frees the name, so that a repeated run in the same process can register the class again.
    UnregisterWindowClass("keyprobe");
}

TEST(GuiColours, ElementColoursArePackedRedFirstAndPixelsIgnoreTheTopByte) {
    // 14, 22 and 50 are 0x0E, 0x16 and 0x32. An element colour keeps red in the low byte, a pixel
    // has it in the high one of the three, so the same colour reads 0x0E1632 as a pixel.
    EXPECT_EQ(MakeRGBA(14, 22, 50, 0), 0x32160Eu);
    EXPECT_EQ(DWORD2Pixel(HDC_SCREEN, 0x32160E) & 0xFFFFFF, 0x0E1632u);
    // The way back sets the top byte to 0xFF, so the result is not the bare 0x32160E.
    EXPECT_EQ(Pixel2DWORD(HDC_SCREEN, RGB2Pixel(HDC_SCREEN, 14, 22, 50)), 0xFF32160Eu);
    RGB rgbs[2] = {{255, 0, 0, 0}, {0, 0, 255, 0}};
    gal_pixel px[2] = {};
    RGB2Pixels(HDC_SCREEN, rgbs, px, 2);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(px[1] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(GuiWindows, AHiddenWindowsDcDrawsNothing) {
    const HWND main = MakeMain(ParentProc, {0, 0, 800, 420});
    Drain(main, [](const MSG&) { return true; });
    const HWND hidden = MakeMain(ParentProc, {0, 0, 100, 100}, main);
    ShowWindow(hidden, SW_HIDE);
    // What the hidden window uncovered is repainted first; a pixel changed after this could only
    // come from the fill below.
    Drain(main, [](const MSG&) { return true; });
    const HDC dc = GetClientDC(hidden);
    SetBrushColor(dc, 0x00ABCDEF);
    FillBox(dc, 0, 0, 100, 100);
    ReleaseDC(dc);
    EXPECT_EQ(PF_GuiPlane()[50 * PF_SCREEN_WIDTH + 50] & 0xFFFFFF, 0x0E1632u);
    Close(main);
}

// Programs beside the station (the tap benchmark) learn from sim/flushes when it last painted.
TEST_F(GuiWindows, DrawingOnTheScreenIsRecordedForOtherProgramsAndHiddenDrawingIsNot) {
    TempRoot root;
    const HWND main = MakeMain(ParentProc, {0, 0, 800, 420});
    Drain(main, [](const MSG&) { return true; });
    const std::optional<PF_FlushRecord> shown = PF_ReadFlushRecord();
    ASSERT_TRUE(shown.has_value()) << "the main window's first paint";
    // Taken after the first paint, so the time checked at the end can only be met by a later
    // drawing.
    const auto before = std::chrono::steady_clock::now().time_since_epoch();

    const HWND hidden = MakeMain(ParentProc, {0, 0, 100, 100}, main);
    ShowWindow(hidden, SW_HIDE);
    Drain(main, [](const MSG&) { return true; });
    // Read after the hide has been drained, because repainting the uncovered area can itself add
    // to the count.
    const std::uint64_t flushes = PF_ReadFlushRecord()->flushes;
    HDC dc = GetClientDC(hidden);
    FillBox(dc, 0, 0, 100, 100);
    ReleaseDC(dc);
    EXPECT_EQ(PF_ReadFlushRecord()->flushes, flushes) << "a hidden window puts nothing on the screen";

    dc = GetClientDC(main);
    FillBox(dc, 0, 0, 10, 10);
    ReleaseDC(dc);
    const std::optional<PF_FlushRecord> drawn = PF_ReadFlushRecord();
    // One fill through one DC counts as exactly one flush.
    EXPECT_EQ(drawn->flushes, flushes + 1);
    std::vector<std::uint32_t> pixels(PF_SCREEN_PIXELS);
    // Reads this process's plane by its process id, the way another program would, and compares it
    // with the plane in memory.
    ASSERT_TRUE(PF_ReadGuiPlane(getpid(), *drawn, std::span<std::uint32_t, PF_SCREEN_PIXELS>(pixels)));
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), PF_GuiPlane().begin())) << "the pixels the windows drew";
    EXPECT_GE(drawn->lastNs, static_cast<std::uint64_t>(
                                 std::chrono::duration_cast<std::chrono::nanoseconds>(before).count()));
    Close(main);
}
