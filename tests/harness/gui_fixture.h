// tests/harness/gui_fixture.h — what tests on the windowing layer share: a virtual clock,
// windows made in one line, pen events written into the touch device, and waiting for a message
// with a generous bound.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "gui_touch_panel.h"
#include "input_events.h"
#include "minigui.h"
#include "pf_root.h"
#include "wait_bound.h"

namespace guitest {

inline std::atomic<std::uint64_t>& FakeMs() {
    static std::atomic<std::uint64_t> ms{1000000};
    return ms;
}
inline std::uint64_t FakeNow() {
    return FakeMs().load();
}
inline void Advance(std::uint64_t ms) {
    FakeMs() += ms;
    GUI_SetClock(FakeNow);  // wakes loops waiting for a timer
}

inline HWND MakeMain(WNDPROC proc, RECT r = {0, 0, 800, 420}, HWND host = HWND_DESKTOP, DWORD add = 0) {
    MAINWINCREATE ci{};
    ci.dwStyle = WS_VISIBLE;
    ci.spCaption = "";
    ci.hHosting = host;
    ci.MainWindowProc = proc;
    ci.lx = r.left;
    ci.ty = r.top;
    ci.rx = r.right;
    ci.by = r.bottom;
    ci.iBkColor = 0x000E1632;
    ci.dwAddData = add;
    return CreateMainWindow(&ci);
}

inline DLGTEMPLATE Template(RECT r, DWORD add = 0) {
    DLGTEMPLATE t{};
    t.dwStyle = WS_VISIBLE;
    t.x = r.left;
    t.y = r.top;
    t.w = r.right - r.left;
    t.h = r.bottom - r.top;
    t.caption = "";
    t.dwAddData = add;
    return t;
}

// The controls of a window in their sibling order (the paint order, the last on top).
inline std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    for (HWND h = GetNextChild(parent, 0); h != 0 && h != HWND_INVALID; h = GetNextChild(parent, h))
        children.push_back(h);
    return children;
}

inline void Close(HWND h) {
    DestroyMainWindow(h);
    MainWindowThreadCleanup(h);
}

// The touch panel reporting a press at the screen point (through the calibration the root
// holds), and the pen's lift; written into the touch FIFO of the root. False when not written.
inline bool PenDown(const std::string& touchFifo, int x, int y) {
    return WriteInputEvents(touchFifo, gui::TouchPanel(PF_Path("/usr/app/ts_param")).Down({x, y}));
}
inline bool PenUp(const std::string& touchFifo) {
    return WriteInputEvents(touchFifo, gui::TouchPanel::Up());
}

// The next message of this thread's queue that `want` accepts, dispatching the others;
// MSG_NULL when none came within 2 s.
template <class Want>
MSG WaitFor(HWND queue, Want want) {
    const auto end = DeadlineAfter(std::chrono::seconds(2));
    MSG m{};
    while (std::chrono::steady_clock::now() < end) {
        if (!PeekMessageEx(&m, queue, 0, 0, FALSE, PM_REMOVE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (want(m)) return m;
        DispatchMessage(&m);
    }
    return MSG{0, MSG_NULL, 0, 0, 0, nullptr};
}

// Takes every message that is ready now; returns how many of them `want` accepted.
template <class Want>
int Drain(HWND queue, Want want) {
    int n = 0;
    MSG m{};
    while (PeekMessage(&m, queue, 0, 0, PM_REMOVE)) {
        if (want(m)) ++n;
        DispatchMessage(&m);
    }
    return n;
}

}  // namespace guitest
