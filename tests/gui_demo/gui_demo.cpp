// tests/gui_demo/gui_demo.cpp — a small program on the windowing layer: a main window with a
// one-second timer, a button-like child that changes colour while pressed and tells its
// parent when clicked, and a video rectangle showing through the GUI. Run it with
// VALLORN_ROOT set (scripts/mkroot) and VALLORN_GUI=sdl to see it in a window.
#include <cstdio>

#include "minigui.h"
#include "pf_display.h"
#include "pf_root.h"

namespace {
// Opens an 800 by 480 main window on the GUI layer and runs its message loop until the window is
// closed. main registers the button's class before creating the window, because DemoProc creates
// the button from that class while handling MSG_CREATE. A tap goes to ButtonProc, whose
// notification comes back to DemoProc as MSG_COMMAND. Progress is told on stdout, one line after
// the first paint and one per click, each flushed at once.
constexpr int IDC_DEMO_BUTTON = 100;
constexpr LRESULT TIMER_DEMO = 1;
constexpr gal_pixel kBackground = 0x000E1632;
constexpr gal_pixel kButton = 0x004E1A09;
constexpr gal_pixel kButtonPressed = 0x0085543A;
constexpr RECT kVideo = {480, 60, 780, 260};

int g_seconds = 0;
int g_clicks = 0;
bool g_announced = false;

LRESULT ButtonProc(HWND h, int msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case MSG_LBUTTONDOWN:
            SetCapture(h);
            // The window's additional data holds the pressed state, which MSG_PAINT reads to pick
            // the colour, so it is set before the repaint is asked for.
            SetWindowAdditionalData(h, 1);
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        case MSG_LBUTTONUP: {
            ReleaseCapture();
            SetWindowAdditionalData(h, 0);
            InvalidateRect(h, nullptr, FALSE);
            int x = LOSWORD(l), y = HISWORD(l);  // screen coordinates while captured
            ScreenToClient(h, &x, &y);
            RECT r{};
            GetClientRect(h, &r);
            // A release counts as a click only inside the button: x = 199 does, while x = 200 or a
            // negative x, from a pointer dragged off the left edge, does not.
            if (x >= 0 && y >= 0 && x < r.right && y < r.bottom) NotifyParentEx(h, GetDlgCtrlID(h), 0, 0);
            return 0;
        }
        case MSG_PAINT: {
            const HDC dc = BeginPaint(h);
            SetBrushColor(dc, GetWindowAdditionalData(h) ? kButtonPressed : kButton);
            FillBox(dc, 0, 0, 200, 80);
            EndPaint(h, dc);
            return 0;
        }
        default:
            return DefaultControlProc(h, msg, w, l);
    }
}

LRESULT DemoProc(HWND h, int msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case MSG_CREATE:
            SetTimer(h, TIMER_DEMO, 100);
            CreateWindowEx("demobutton", "", WS_CHILD | WS_VISIBLE, 0, IDC_DEMO_BUTTON, 40, 300, 200, 80, h,
                           0);
            return 0;
        case MSG_TIMER:
            ++g_seconds;
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        case MSG_COMMAND:
            if (LOWORD(w) == IDC_DEMO_BUTTON) {
                std::printf("demo clicked %d\n", ++g_clicks);
                std::fflush(stdout);
            }
            return 0;
        case MSG_PAINT: {
            const HDC dc = BeginPaint(h);
            // A bar that grows by one step a second.
            SetBrushColor(dc, 0x00FFFFFF);
            FillBox(dc, 40, 40, 20 + (g_seconds % 20) * 20, 20);
            EndPaint(h, dc);
            // Said once and after EndPaint, so whoever waits for this line knows the window has
            // painted; the flush gets it out even when stdout is a buffered pipe.
            if (!g_announced) {
                g_announced = true;
                std::printf("demo ready\n");
                std::fflush(stdout);
            }
            return 0;
        }
        case MSG_CLOSE:
            KillTimer(h, TIMER_DEMO);
            DestroyMainWindow(h);
            // Makes GetMessage return 0, which ends the loop in main and lets its cleanup run.
            PostQuitMessage(h);
            return 0;
        default:
            return DefaultMainWinProc(h, msg, w, l);
    }
}

// A still "camera picture" under a transparent area of the attribute plane.
void ShowVideo() {
    std::lock_guard lock(PF_DisplayMutex());
    auto video = PF_VideoPlane();
    auto attr = PF_AttrPlane();
    for (int y = kVideo.top; y < kVideo.bottom; ++y) {
        // Red rises from 0 at the left edge to 254 at x = 779 over a fixed green; x = 600 gives
        // 120 * 255 / 300 = 102.
        for (int x = kVideo.left; x < kVideo.right; ++x)
            video[y * PF_SCREEN_WIDTH + x] = ((x - kVideo.left) * 255 / 300) << 16 | 0x00A000;
        // One attribute byte covers two pixels, so columns 480 to 779 are bytes 240 to 389 of the
        // line.
        for (int x = kVideo.left / 2; x < kVideo.right / 2; ++x) attr[y * PF_ATTR_LINE_BYTES + x] = 0x00;
    }
    PF_AttrPlaneChanged();
}
}  // namespace

int main(int argc, const char* argv[]) {
    PF_RequireRoot();
    if (InitGUI(argc, argv) != 0) return 1;
    WNDCLASS cls{};
    cls.spClassName = "demobutton";
    cls.WinProc = ButtonProc;
    RegisterWindowClass(&cls);
    ShowVideo();
    MAINWINCREATE ci{};
    ci.dwStyle = WS_VISIBLE;
    ci.spCaption = "demo";
    ci.hHosting = HWND_DESKTOP;
    ci.MainWindowProc = DemoProc;
    ci.rx = 800;
    ci.by = 480;
    ci.iBkColor = kBackground;
    const HWND main = CreateMainWindow(&ci);
    if (main == HWND_INVALID) return 1;
    MSG msg;
    while (GetMessage(&msg, main)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    MainWindowThreadCleanup(main);
    TerminateGUI(0);
    return 0;
}
