// src/winlist/winlist.cpp
#include "winlist.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Keeps two vectors ordered from oldest to newest, the open windows and the stack of pointer
// holders, behind one function-local object. Window lookups copy an entry out under the lock, so
// no reference into the vector outlives it. Capture changes alter the stack first and then move
// the MiniGUI capture to match its last entry. Whoever adds an entry has to remove it, because
// nothing here checks whether a stored handle still names a live window.
struct WINNODE {
    int iWintype;
    int iWinID;
    HWND hWnd;
};
using CAPTURENODE = WINNODE;

// Oldest first. Workers look windows up while the GUI thread opens and closes them, so every
// access to the window list takes `guard`; the capture list is the GUI thread's alone.
struct Lists {
    // Not recursive: code that holds it must not call another WL function, which would wait for
    // the same lock.
    std::mutex guard;
    std::vector<WINNODE> windows;
    std::vector<CAPTURENODE> captures;
};

// The language runs this construction once, even when two threads make the first call together.
Lists& lists() {
    static Lists l;
    return l;
}

// Copies of the newest / oldest entry the predicate accepts (all fields 0 when none).
template <class Pred>
WINNODE Newest(Pred pred) {
    auto& l = lists();
    std::lock_guard lock(l.guard);
    const auto it = std::find_if(l.windows.rbegin(), l.windows.rend(), pred);
    // The copy is made before the lock is released, so an erase on the GUI thread cannot pull the
    // entry away meanwhile.
    return it == l.windows.rend() ? WINNODE{} : *it;
}

template <class Pred>
WINNODE Oldest(Pred pred) {
    auto& l = lists();
    std::lock_guard lock(l.guard);
    const auto it = std::find_if(l.windows.begin(), l.windows.end(), pred);
    return it == l.windows.end() ? WINNODE{} : *it;
}

bool IsPopWin(const WINNODE& n) {
    return n.iWintype == TYPE_POPWIN;
}

// The pointer goes to the newest entry left, or nowhere.
void HandCaptureOver() {
    const auto& c = lists().captures;
    if (c.empty())
        ReleaseCapture();
    else
        SetCapture(c.back().hWnd);
}

template <class Pred>
int RemoveNewestCapture(Pred pred) {
    auto& c = lists().captures;
    const auto it = std::find_if(c.rbegin(), c.rend(), pred);
    if (it == c.rend()) return 0;
    // base() of a reverse iterator lies one element after the one it refers to, so stepping on
    // first lands on the match. With A, B, C and a match on B, std::next(it) refers to A and its
    // base() to B.
    c.erase(std::next(it).base());
    // Runs even when the removed entry was not the last one; the capture is then set again to the
    // window on top of the stack.
    HandCaptureOver();
    return 1;
}

}  // namespace

int WLCreateNewWindow(HWND hWnd, int winid, int type) {
    auto& l = lists();
    std::lock_guard lock(l.guard);
    try {
        l.windows.push_back({type, winid, hWnd});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int WLDeleteWindow(HWND hWnd, int winid, int type) {
    auto& l = lists();
    std::lock_guard lock(l.guard);
    const auto it = std::find_if(l.windows.rbegin(), l.windows.rend(), [&](const WINNODE& n) {
        return n.hWnd == hWnd && n.iWinID == winid && n.iWintype == type;
    });
    if (it == l.windows.rend()) return 0;
    l.windows.erase(std::next(it).base());
    return 1;
}

void WLDeleteAllWindow() {
    auto& l = lists();
    std::lock_guard lock(l.guard);
    l.windows.clear();
}

HWND WLFindTopFuncWindow() {
    return Newest([](const WINNODE& n) { return n.iWintype == TYPE_FUNCWIN; }).hWnd;
}

HWND WLFindWindowByID(int winid) {
    return Newest([winid](const WINNODE& n) { return n.iWinID == winid; }).hWnd;
}

HWND WLFindFirstPopWindow() {
    return Oldest(IsPopWin).hWnd;
}

int WLFindFirstPopWindowID() {
    return Oldest(IsPopWin).iWinID;
}

HWND WLFindLastPopWindow() {
    return Newest(IsPopWin).hWnd;
}

int WLFindLastPopWindowID() {
    return Newest(IsPopWin).iWinID;
}

int WLGetWindowCount() {
    auto& l = lists();
    std::lock_guard lock(l.guard);
    return static_cast<int>(l.windows.size());
}

int WLGetPopWindowCount() {
    auto& l = lists();
    std::lock_guard lock(l.guard);
    return static_cast<int>(std::count_if(l.windows.begin(), l.windows.end(), IsPopWin));
}

int WLBroadcastFuncWindow(int msg, WPARAM wParam, LPARAM lParam) {
    std::vector<HWND> pages;
    {
        auto& l = lists();
        std::lock_guard lock(l.guard);
        for (auto it = l.windows.rbegin(); it != l.windows.rend(); ++it)
            if (it->iWintype == TYPE_FUNCWIN) pages.push_back(it->hWnd);
    }
    // Posted outside the lock: a window's procedure may look the list up meanwhile.
    int all = 1;
    // A failed post only clears the result and the remaining pages still get the message; with no
    // page listed the result is 1.
    for (const HWND h : pages)
        if (SendNotifyMessage(h, msg, wParam, lParam) != ERR_OK) all = 0;
    return all;
}

int CLAddWindow(HWND hWnd, int winid, int type) {
    // Both refusals come before the control is replaced, so a control that is already listed is
    // not removed by its own second call.
    if (hWnd == 0 || CLFindWindow(hWnd) != 0) return 0;
    if (type == CL_TYPE_CONTROL) CLDeleteControlWindow();
    try {
        lists().captures.push_back({type, winid, hWnd});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    SetCapture(hWnd);
    return 1;
}

int CLDeleteControlWindow() {
    return RemoveNewestCapture([](const CAPTURENODE& n) { return n.iWintype == CL_TYPE_CONTROL; });
}

int CLDeleteWindow(HWND hWnd) {
    return RemoveNewestCapture([hWnd](const CAPTURENODE& n) { return n.hWnd == hWnd; });
}

void CLDeleteAllWindow() {
    lists().captures.clear();
    ReleaseCapture();
}

HWND CLFindWindow(HWND hWnd) {
    const auto& c = lists().captures;
    return std::any_of(c.begin(), c.end(), [hWnd](const CAPTURENODE& n) { return n.hWnd == hWnd; }) ? hWnd
                                                                                                    : 0;
}

HWND CLFindWindowByID(int winid) {
    const auto& c = lists().captures;
    const auto it =
        std::find_if(c.rbegin(), c.rend(), [winid](const CAPTURENODE& n) { return n.iWinID == winid; });
    return it == c.rend() ? 0 : it->hWnd;
}

HWND CLGetTopWindow() {
    const auto& c = lists().captures;
    return c.empty() ? 0 : c.back().hWnd;
}

int CLGetWindowCount() {
    return static_cast<int>(lists().captures.size());
}
