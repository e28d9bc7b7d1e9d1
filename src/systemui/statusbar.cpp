// src/systemui/statusbar.cpp — the status bar in its least form until it is built: a bare strip
// along the bottom of the screen whose first paint makes the desktop ready and the system
// idle. The icon states are kept as words and drawn nowhere; a busy request is also printed, so
// a tester can follow what the logic asked. The message counts and the new-message flag are
// kept by the rules the window follows when it is told a new count.
#include "statusbar.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <numeric>

#include "desktop.h"
#include "pf_display.h"
#include "phone.h"

namespace {

struct Messages {
    std::mutex guard;
    std::array<int, ST_MESSAGE_CATEGORIES> counts{};
    int newMessage = 0;
};

Messages& messages() {
    static Messages m;
    return m;
}

// Set from the call threads and the GUI thread: single words.
struct Icons {
    std::atomic<int> mute{0};
    std::atomic<int> unlock{0};
    std::atomic<int> busy{0};
    std::atomic<int> light{0};
    std::atomic<int> doorbell{0};
    std::atomic<int> clean{0};
    std::atomic<bool> painted{false};
};

Icons& icons() {
    static Icons i;
    return i;
}

LRESULT STBarProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MSG_PAINT) {
        if (!icons().painted.exchange(true)) {
            SetDesktopStatusBit(DESKTOP_STATUS_STBAR_PAINTED);
            SetSystemState(SYSTEM_IDLE);
        }
        EndPaint(hwnd, BeginPaint(hwnd));
        return 0;
    }
    return DefaultMainWinProc(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND CreateSTBarWnd(HWND desktop) {
    MAINWINCREATE create{};
    create.dwStyle = WS_VISIBLE;
    create.spCaption = "";
    create.hHosting = desktop;
    create.MainWindowProc = STBarProc;
    create.lx = 0;
    create.ty = STBAR_TOP;
    create.rx = PF_SCREEN_WIDTH;
    create.by = STBAR_TOP + STBAR_HEIGHT;
    create.iBkColor = RGB2Pixel(HDC_SCREEN, 14, 22, 50);
    const HWND bar = CreateMainWindow(&create);
    if (bar != HWND_INVALID) SetSTBarWnd(bar);
    return bar;
}

int GetSTMuteStatus() {
    return icons().mute;
}

int GetSTMicStatus() {
    return 0;
}

int GetSTUnlockStatus() {
    return icons().unlock;
}

int SetSTBusy(int on) {
    std::printf("[statusbar] msg=%d lParam=%d\n", MSG_STBUSY_SET, on);
    std::fflush(stdout);
    icons().busy = on;
    return on;
}

int GetSTBusyStatus() {
    return icons().busy;
}

void SetSTMute(int minutes) {
    icons().mute = minutes;
}

void SetSTUnlock(int state) {
    icons().unlock = state;
}

void SetSTLight(int on) {
    icons().light = on;
}

void SetSTDoorbell(int on) {
    icons().doorbell = on;
}

void SetSTClean(int on) {
    icons().clean = on;
}

int GetSTCleanStatus() {
    return icons().clean;
}

int GetSTPopMenuIndex() {
    return 0;
}

void SetSTMessage(int category, int count) {
    Messages& m = messages();
    const std::lock_guard lock(m.guard);
    if (category >= 0 && category < ST_MESSAGE_CATEGORIES)
        m.counts[static_cast<std::size_t>(category)] = count;
    const int sum = std::accumulate(m.counts.begin(), m.counts.end(), 0);
    if (sum >= 1)
        m.newMessage = 1;
    else if (sum == 0)
        m.newMessage = 0;
}

int GetSTMessageStatus() {
    Messages& m = messages();
    const std::lock_guard lock(m.guard);
    return m.newMessage;
}

// ---- for the call windows, until the status bar shows it ----
void SetSTMic(int on) {
    std::printf("[statusbar] mic=%d\n", on);
    std::fflush(stdout);
}
