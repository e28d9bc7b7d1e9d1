// src/public/desktop_link.cpp
#include "desktop_link.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "minigui.h"
#include "pf_console.h"

namespace {

struct News {
    int msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};
// A few downloads at most happen while the station starts; the oldest news goes first.
constexpr std::size_t kHeldMax = 16;

struct Link {
    std::atomic<HWND> desktop{0};
    std::mutex guard;  // the held news, and a holder's look at the desktop against its start
    std::deque<News> held;
};
Link& link() {
    static Link l;
    return l;
}

bool Running(HWND desktop) {
    return desktop != 0 && desktop != HWND_INVALID;
}

int Post(HWND desktop, const News& n) {
    return SendNotifyMessage(desktop, n.msg, n.wParam, n.lParam) == ERR_OK ? 1 : 0;
}

void Trace(const News& n) {
    PF_Trace("[desktop] msg=%d wParam=%u lParam=%d\n", n.msg, static_cast<unsigned>(n.wParam),
             static_cast<int>(n.lParam));
    std::fflush(stdout);
}

}  // namespace

int DesktopNotify(int msg, std::uintptr_t wParam, std::intptr_t lParam) {
    const News n{msg, wParam, lParam};
    Trace(n);
    const HWND desktop = GetDesktopWnd();
    return Running(desktop) ? Post(desktop, n) : 1;
}

int DesktopNotifyHeld(int msg, std::uintptr_t wParam, std::intptr_t lParam) {
    const News n{msg, wParam, lParam};
    Trace(n);
    Link& l = link();
    const std::lock_guard lock(l.guard);
    if (const HWND desktop = GetDesktopWnd(); Running(desktop)) return Post(desktop, n);
    if (l.held.size() == kHeldMax) {
        const News& oldest = l.held.front();
        std::printf(
            "desktop news held for the desktop's start: %zu held, the oldest (msg=%d wParam=%u lParam=%d) "
            "dropped\n",
            kHeldMax, oldest.msg, static_cast<unsigned>(oldest.wParam), static_cast<int>(oldest.lParam));
        std::fflush(stdout);
        l.held.pop_front();
    }
    l.held.push_back(n);
    return 1;
}

HWND GetDesktopWnd() {
    return link().desktop;
}

void SetDesktopWnd(HWND hwnd) {
    Link& l = link();
    const std::lock_guard lock(l.guard);
    // The held news goes into the window's queue before any thread can see the window: news
    // sent from then on, held or not, comes after it.
    if (Running(hwnd)) {
        for (const News& n : l.held) Post(hwnd, n);
        l.held.clear();
    }
    l.desktop = hwnd;
}
