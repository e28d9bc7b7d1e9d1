// src/public/desktop_link.cpp
#include "desktop_link.h"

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

struct Held {
    std::mutex guard;  // also orders a holder's look at the desktop against its start
    std::deque<News> news;
};
Held& held() {
    static Held h;
    return h;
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
    Held& h = held();
    const std::lock_guard lock(h.guard);
    if (const HWND desktop = GetDesktopWnd(); Running(desktop)) return Post(desktop, n);
    if (h.news.size() == kHeldMax) h.news.pop_front();
    h.news.push_back(n);
    return 1;
}

void PostHeldDesktopNews() {
    Held& h = held();
    const std::lock_guard lock(h.guard);
    const HWND desktop = GetDesktopWnd();
    if (!Running(desktop)) return;
    for (const News& n : h.news) Post(desktop, n);
    h.news.clear();
}
