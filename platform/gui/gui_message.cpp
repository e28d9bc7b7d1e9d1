// platform/gui/gui_message.cpp — message queues, the loop, modal dialogs and window timers.
//
// Every thread that makes a main window of its own gets a queue. A queue hands out, in this
// order: messages sent from other threads (handled inside the loop, the sender waiting for the
// result), the quit request, notified messages, posted messages (pen events among them, whose
// window is chosen when they are taken, so that a capture set by the press decides where the
// release goes), paint requests and due timers.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <optional>

#include "gui_internal.h"

namespace gui {

namespace {
constexpr std::size_t kMaxPosted = 1024;

// A timer fires first one period after it was set, exactly (a one-shot time-out is never made
// later). From then on a timer of a second and more falls due on a grid of 100 ms of the
// layer's clock, moving one grid step later a period until it falls on whole seconds (or on
// the parts of a second its period allows), where the others of its kind are: such timers,
// and the software clock's tick, wake the loop once a second together. Finer timers (repeats
// while a key is held, animations) keep their own rhythm. A timer on the grid waits up to
// kShareMs for anything else due with it (the software clock sets a chip before it sends its
// message).
constexpr unsigned kCoarseTicks = 100;
constexpr std::uint64_t kGridMs = 100;
constexpr std::uint64_t kSecondMs = 1000;
constexpr std::uint64_t kShareMs = 20;

bool Coarse(const Timer& t) {
    return t.speed >= kCoarseTicks;
}
std::uint64_t RoundUp(std::uint64_t ms, std::uint64_t step) {
    return (ms + step - 1) / step * step;
}
// The next due time after one at `due`.
std::uint64_t NextDue(const Timer& t, std::uint64_t due) {
    const std::uint64_t period = t.speed * 10ULL;
    const std::uint64_t next = due + period;
    if (!Coarse(t)) return next;
    // At most one grid step later than its period, each time.
    const std::uint64_t gridded = RoundUp(next, kGridMs);
    if (gridded != next) return gridded;
    const std::uint64_t anchor = period % kGridMs == 0 ? std::gcd(period, kSecondMs) : kGridMs;
    return gridded % anchor == 0 ? gridded : gridded + kGridMs;
}
// When the loop wakes for the timer.
std::uint64_t WakeAt(const Timer& t) {
    return t.onGrid ? t.dueMs + kShareMs : t.dueMs;
}

// The calling thread's queue; when the thread ends, its queue dies with it, so that a sender
// waiting on it is answered.
struct ThreadQueue {
    std::shared_ptr<Queue> q;
    ~ThreadQueue();
};
thread_local ThreadQueue tlQueue;
// When the pen event the thread took last happened; none yet.
thread_local std::optional<std::uint64_t> tlPenMs;

void KillQueueLocked(Queue& q) {
    q.alive = false;
    for (auto& p : q.sends) {
        p->done = true;
        p->replyCv->notify_all();
    }
    q.sends.clear();
    q.notifies.clear();
    q.posts.clear();
    q.timers.clear();
    q.paintHandedOut = 0;
    q.messageHandedOut = false;
}

ThreadQueue::~ThreadQueue() {
    if (!q) return;
    Lock lock(state().guard);
    KillQueueLocked(*q);
}

std::uint64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Answers the messages other threads sent to this queue.
void HandleSendsLocked(Lock& lock, Queue& q) {
    while (!q.sends.empty()) {
        auto p = q.sends.front();
        q.sends.pop_front();
        ++q.handling;
        lock.unlock();
        const LRESULT r = CallProc(p->msg.hwnd, p->msg.message, p->msg.wParam, p->msg.lParam);
        lock.lock();
        --q.handling;
        p->result = r;
        p->done = true;
        p->replyCv->notify_all();
    }
}

// Resolves a pen event to its window. Returns the window to deliver to on this queue, or 0
// when the event was dropped or handed to another thread's queue.
HWND ResolvePointerLocked(Queue& q, QueuedMsg& qm) {
    auto& s = state();
    const int x = LOSWORD(qm.msg.lParam);
    const int y = HISWORD(qm.msg.lParam);
    const bool captured = Find(s.capture) != nullptr;
    const HWND target = captured ? s.capture : WindowAtLocked(x, y);
    Window* t = Find(target);
    if (t == nullptr) return 0;
    if (t->queue.get() != &q) {
        if (t->queue && t->queue->alive) {
            t->queue->posts.push_back(qm);
            WakeLocked(*t->queue);
        }
        return 0;
    }
    // The capture window gets screen coordinates, any other window its client coordinates.
    if (!captured) {
        const RECT origin = ScreenRect(*t);
        qm.msg.lParam = MAKE_POS_LPARAM(x - origin.left, y - origin.top);
    }
    qm.msg.hwnd = target;
    return target;
}

HWND FirstPendingPaintLocked(Window& w) {
    if (!(w.style & WS_VISIBLE)) return 0;
    if (w.paintPending) return w.handle;
    for (HWND ch : w.children)
        if (Window* c = Find(ch))
            if (HWND h = FirstPendingPaintLocked(*c)) return h;
    return 0;
}

HWND NextPaintLocked(Queue& q) {
    for (HWND h : state().zorder) {
        Window* w = Find(h);
        if (w == nullptr || w->queue.get() != &q) continue;
        if (HWND p = FirstPendingPaintLocked(*w)) return p;
    }
    return 0;
}

Timer* NextTimerLocked(Queue& q) {
    Timer* next = nullptr;
    for (Timer& t : q.timers)
        if (next == nullptr || t.dueMs < next->dueMs) next = &t;
    return next;
}

std::uint64_t NextWakeLocked(const Queue& q) {
    std::uint64_t wake = UINT64_MAX;
    for (const Timer& t : q.timers) wake = std::min(wake, WakeAt(t));
    return wake;
}

std::shared_ptr<Queue> QueueForLoop(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w != nullptr && w->queue && w->queue->owner == std::this_thread::get_id()) return w->queue;
    return CurrentQueue();
}

int Enqueue(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam, bool notify) {
    Lock lock(state().guard);
    Window* w = Find(hwnd);
    if (w == nullptr || !w->queue || !w->queue->alive) return ERR_INV_HWND;
    auto& list = notify ? w->queue->notifies : w->queue->posts;
    if (!notify && list.size() >= kMaxPosted) return ERR_QUEUE_FULL;
    list.push_back({{hwnd, msg, wParam, lParam, NowTicks(), nullptr}, false});
    WakeLocked(*w->queue);
    return ERR_OK;
}
}  // namespace

State& state() {
    static State s;
    return s;
}

std::shared_ptr<Queue> CurrentQueue() {
    return tlQueue.q && tlQueue.q->alive ? tlQueue.q : nullptr;
}
void SetCurrentQueue(const std::shared_ptr<Queue>& q) {
    tlQueue.q = q;
}
void WakeLocked(Queue& q) {
    q.cv.notify_all();
}

std::uint64_t NowMs() {
    const GUI_CLOCK_FN fn = state().clock.load();
    return fn != nullptr ? fn() : SteadyMs();
}
unsigned NowTicks() {
    return static_cast<unsigned>(NowMs() / 10);
}

LRESULT CallProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        Lock lock(state().guard);
        if (Window* w = Find(hwnd)) proc = w->proc;
    }
    return proc == nullptr ? 0 : proc(hwnd, msg, wParam, lParam);
}

void KillTimersLocked(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w == nullptr || !w->queue) return;
    auto& t = w->queue->timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

void QueuePointer(int msg, int x, int y, std::uint64_t ageMs) {
    Lock lock(state().guard);
    auto& s = state();
    ++s.pointerEvents;
    // A clock a program set is the one its pen events are timed by; the age is the steady clock's.
    // Ages are rounded from the device's clock: an event may come out a millisecond before the
    // one queued ahead of it, which a debounce would take for a touch long after. Events keep
    // their order in time.
    const std::uint64_t now = NowMs();
    const std::uint64_t happened =
        s.clock.load() == nullptr ? std::max(now - std::min(ageMs, now), s.lastPenMs) : now;
    s.lastPenMs = happened;
    // Only the thread is chosen here; which window takes the event (and whether one does) is
    // decided when that thread reads it, as a message handled before it may enable or move one.
    Window* t = Find(s.capture) != nullptr ? Find(s.capture) : DeepestWindowAtLocked(x, y);
    if (t == nullptr || !t->queue || !t->queue->alive) return;
    auto& posts = t->queue->posts;
    const QueuedMsg qm{
        {0, msg, 0, MAKE_POS_LPARAM(x, y), static_cast<unsigned>(happened / 10), nullptr}, true, happened};
    // A busy thread gets the newest position, not every step the pen made meanwhile.
    if (msg == MSG_MOUSEMOVE && !posts.empty() && posts.back().pointer &&
        posts.back().msg.message == MSG_MOUSEMOVE)
        posts.back() = qm;
    else
        posts.push_back(qm);
    WakeLocked(*t->queue);
}

void PostKey(int msg, int scancode) {
    const HWND active = GetActiveWindow();
    if (active != 0) PostMessage(active, msg, static_cast<WPARAM>(scancode), 0);
}

}  // namespace gui

using namespace gui;

// ---- sending ----------------------------------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    Lock lock(state().guard);
    Window* w = Find(hwnd);
    if (w == nullptr || !w->queue) return 0;
    auto target = w->queue;
    if (target->owner == std::this_thread::get_id()) {
        lock.unlock();
        return CallProc(hwnd, msg, wParam, lParam);
    }
    if (!target->alive) return 0;
    // While waiting, this thread keeps answering what is sent to it, so two GUI threads that
    // send to each other never wait for ever.
    auto mine = CurrentQueue();
    std::condition_variable ownCv;
    auto p = std::make_shared<PendingSend>();
    p->msg = {hwnd, msg, wParam, lParam, NowTicks(), nullptr};
    p->replyCv = mine ? &mine->cv : &ownCv;
    target->sends.push_back(p);
    WakeLocked(*target);
    while (!p->done) {
        if (mine && !mine->sends.empty()) {
            HandleSendsLocked(lock, *mine);
            continue;
        }
        p->replyCv->wait(lock);
    }
    return p->result;
}

int PostMessage(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    return Enqueue(hwnd, msg, wParam, lParam, false);
}

int SendNotifyMessage(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    return Enqueue(hwnd, msg, wParam, lParam, true);
}

int BroadcastMessage(int msg, WPARAM wParam, LPARAM lParam) {
    std::vector<HWND> mains;
    {
        Lock lock(state().guard);
        mains = state().zorder;
    }
    for (HWND h : mains) PostMessage(h, msg, wParam, lParam);
    return ERR_OK;
}

LRESULT SendDlgItemMessage(HWND hDlg, LRESULT id, int msg, WPARAM wParam, LPARAM lParam) {
    const HWND item = GetDlgItem(hDlg, id);
    return item == 0 ? 0 : SendMessage(item, msg, wParam, lParam);
}

// ---- the loop ---------------------------------------------------------------------------------------

BOOL PeekMessageEx(PMSG msg, HWND hwnd, int, int, BOOL bWait, UINT uRemoveMsg) {
    if (msg == nullptr) return FALSE;
    Lock lock(state().guard);
    auto q = QueueForLoop(hwnd);
    if (!q) return FALSE;
    const bool remove = uRemoveMsg & PM_REMOVE;
    // Taking its next message, the thread is done with a paint it never began, and with the
    // message before.
    if (remove) {
        q->paintHandedOut = 0;
        q->messageHandedOut = false;
    }
    for (int pass = 0;; ++pass) {
        HandleSendsLocked(lock, *q);
        if (!q->alive) return FALSE;
        if (q->quit) {
            if (remove) q->quit = false;
            *msg = {hwnd, MSG_QUIT, 0, 0, NowTicks(), nullptr};
            return TRUE;
        }
        for (auto* list : {&q->notifies, &q->posts}) {
            while (!list->empty()) {
                QueuedMsg qm = list->front();
                if (!remove && !qm.pointer) {
                    *msg = qm.msg;
                    return TRUE;
                }
                list->pop_front();
                if (qm.pointer && ResolvePointerLocked(*q, qm) == 0) continue;
                *msg = qm.msg;
                q->messageHandedOut = true;
                if (qm.pointer) tlPenMs = qm.penMs;
                if (qm.pointer && msg->message == MSG_LBUTTONDOWN && Find(state().capture) == nullptr) {
                    // A pressed control takes the focus of its window first.
                    const Window* t = Find(msg->hwnd);
                    if (t != nullptr && !t->isMain) {
                        lock.unlock();
                        SetFocusChild(msg->hwnd);
                    }
                }
                return TRUE;
            }
        }
        if (const HWND p = NextPaintLocked(*q)) {
            if (remove) {
                Find(p)->paintPending = false;
                q->paintHandedOut = p;
            }
            *msg = {p, MSG_PAINT, 0, 0, NowTicks(), nullptr};
            return TRUE;
        }
        const std::uint64_t now = NowMs();
        if (Timer* t = NextTimerLocked(*q); t != nullptr && t->dueMs <= now) {
            const Timer fired = *t;
            if (!remove) {
                *msg = {fired.hwnd, MSG_TIMER, static_cast<WPARAM>(fired.id), static_cast<LPARAM>(now / 10),
                        0,          nullptr};
                return TRUE;
            }
            // Ticks missed while the loop was busy are not made up: one message, then on time.
            const std::uint64_t period = fired.speed * 10ULL;
            t->dueMs = NextDue(*t, t->dueMs + period * ((now - t->dueMs) / period));
            t->onGrid = Coarse(*t);
            if (fired.proc == nullptr) {
                *msg = {fired.hwnd, MSG_TIMER, static_cast<WPARAM>(fired.id), static_cast<LPARAM>(now / 10),
                        0,          nullptr};
                q->messageHandedOut = true;
                return TRUE;
            }
            ++q->handling;
            lock.unlock();
            const BOOL keep = fired.proc(fired.hwnd, fired.id, static_cast<DWORD>(now / 10));
            if (!keep) KillTimer(fired.hwnd, fired.id);
            lock.lock();
            --q->handling;
            continue;
        }
        if (!bWait || pass > 0) return FALSE;
        // Every message, pen or key event, new timer and move of the layer's clock wakes the
        // queue, so the loop sleeps until its next timer is due.
        if (const std::uint64_t wake = NextWakeLocked(*q); wake != UINT64_MAX) {
            q->cv.wait_for(lock, std::chrono::milliseconds(wake - now));
        } else {
            q->cv.wait(lock);
        }
    }
}

BOOL PeekMessage(PMSG msg, HWND hwnd, int iMsgFilterMin, int iMsgFilterMax, UINT uRemoveMsg) {
    return PeekMessageEx(msg, hwnd, iMsgFilterMin, iMsgFilterMax, FALSE, uRemoveMsg);
}

BOOL GetMessage(PMSG msg, HWND hwnd) {
    for (;;) {
        {
            Lock lock(state().guard);
            if (!QueueForLoop(hwnd)) {
                if (msg != nullptr) *msg = {hwnd, MSG_QUIT, 0, 0, NowTicks(), nullptr};
                return FALSE;
            }
        }
        if (PeekMessageEx(msg, hwnd, 0, 0, TRUE, PM_REMOVE)) return msg->message == MSG_QUIT ? FALSE : TRUE;
    }
}

BOOL TranslateMessage(PMSG) {
    return FALSE;
}

LRESULT DispatchMessage(PMSG msg) {
    if (msg == nullptr) return 0;
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

int ThrowAwayMessages(HWND hwnd) {
    Lock lock(state().guard);
    Window* w = Find(hwnd);
    if (w == nullptr || !w->queue) return 0;
    auto belongs = [&](HWND h) {
        for (Window* x = Find(h); x != nullptr; x = x->isMain ? nullptr : Find(x->parent))
            if (x->handle == hwnd) return true;
        return false;
    };
    int n = 0;
    for (auto* list : {&w->queue->notifies, &w->queue->posts}) {
        const auto before = list->size();
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](const QueuedMsg& qm) { return !qm.pointer && belongs(qm.msg.hwnd); }),
                    list->end());
        n += static_cast<int>(before - list->size());
    }
    return n;
}

int PostQuitMessage(HWND hwnd) {
    Lock lock(state().guard);
    auto q = QueueForLoop(hwnd);
    if (Window* w = Find(hwnd); w != nullptr && w->queue) q = w->queue;
    if (!q) return -1;
    q->quit = true;
    WakeLocked(*q);
    return 0;
}

void MainWindowThreadCleanup(HWND hMainWnd) {
    if (IsMainWindow(hMainWnd)) DestroyMainWindow(hMainWnd);
    Lock lock(state().guard);
    auto q = CurrentQueue();
    if (q && q->root == hMainWnd) {
        KillQueueLocked(*q);
        SetCurrentQueue(nullptr);
    }
}

// ---- modal dialogs -----------------------------------------------------------------------------------

int DialogBoxIndirectParamEx(PDLGTEMPLATE pDlgTemplate, HWND hOwner, WNDPROC DlgProc, LPARAM lParam,
                             const char*, WINDOW_ELEMENT_ATTR*, const char*, const char*) {
    const HWND dlg = CreateModalDialog(pDlgTemplate, hOwner, DlgProc, lParam);
    if (dlg == HWND_INVALID) return -1;
    HWND owner = 0;
    {
        Lock lock(state().guard);
        if (Window* o = FindMain(hOwner); o != nullptr && o->handle != dlg) {
            owner = o->handle;
            ++o->modalOwnerCount;
        }
    }
    LRESULT code = 0;
    bool quit = false;
    MSG msg{};
    for (;;) {
        {
            Lock lock(state().guard);
            const Window* d = Find(dlg);
            if (d == nullptr || d->dialogEnded) {
                if (d != nullptr) code = d->endCode;
                break;
            }
        }
        if (!PeekMessageEx(&msg, dlg, 0, 0, TRUE, PM_REMOVE)) continue;
        if (msg.message == MSG_QUIT) {
            quit = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    {
        Lock lock(state().guard);
        if (Window* o = Find(owner)) --o->modalOwnerCount;
    }
    DestroyMainWindow(dlg);
    MainWindowThreadCleanup(dlg);
    // The thread's own loop ends too.
    if (quit) {
        Lock lock(state().guard);
        if (auto q = CurrentQueue()) q->quit = true;
    }
    return static_cast<int>(code);
}

int DialogBoxIndirectParam(PDLGTEMPLATE pDlgTemplate, HWND hOwner, WNDPROC DlgProc, LPARAM lParam) {
    return DialogBoxIndirectParamEx(pDlgTemplate, hOwner, DlgProc, lParam, nullptr, nullptr, nullptr,
                                    nullptr);
}

BOOL EndDialog(HWND hDlg, LRESULT endCode) {
    {
        Lock lock(state().guard);
        Window* d = Find(hDlg);
        if (d == nullptr || !d->isDialog || d->dialogEnded) return FALSE;
        d->dialogEnded = true;
        d->endCode = endCode;
        WakeLocked(*d->queue);
    }
    // An outer dialog ended under an inner one disappears now; its loop returns after the inner.
    ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

// ---- timers -------------------------------------------------------------------------------------------

BOOL SetTimerEx(HWND hWnd, LRESULT id, unsigned int speed, TIMERPROC timer_proc) {
    Lock lock(state().guard);
    Window* w = Find(hWnd);
    if (w == nullptr || !w->queue) return FALSE;
    speed = std::max(speed, 1u);  // a period of 0 (a random first period can be 0) is the next tick
    auto& timers = w->queue->timers;
    if (std::any_of(timers.begin(), timers.end(),
                    [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; }))
        return FALSE;
    timers.push_back({hWnd, id, speed, timer_proc, NowMs() + speed * 10ULL});
    WakeLocked(*w->queue);
    return TRUE;
}

BOOL ResetTimerEx(HWND hWnd, LRESULT id, unsigned int speed, TIMERPROC timer_proc) {
    Lock lock(state().guard);
    Window* w = Find(hWnd);
    if (w == nullptr || !w->queue) return FALSE;
    speed = std::max(speed, 1u);
    for (Timer& t : w->queue->timers) {
        if (t.hwnd != hWnd || t.id != id) continue;
        t.speed = speed;
        if (timer_proc != TIMERPROC_KEEP) t.proc = timer_proc;
        t.dueMs = NowMs() + speed * 10ULL;
        t.onGrid = false;
        WakeLocked(*w->queue);
        return TRUE;
    }
    return FALSE;
}

int KillTimer(HWND hWnd, LRESULT id) {
    Lock lock(state().guard);
    Window* w = Find(hWnd);
    if (w == nullptr || !w->queue) return 0;
    auto& timers = w->queue->timers;
    const auto before = timers.size();
    // Id 0 removes all of the window's timers.
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.hwnd == hWnd && (id == 0 || t.id == id); }),
                 timers.end());
    return static_cast<int>(before - timers.size());
}

BOOL IsTimerInstalled(HWND hWnd, LRESULT id) {
    Lock lock(state().guard);
    Window* w = Find(hWnd);
    if (w == nullptr || !w->queue) return FALSE;
    const auto& timers = w->queue->timers;
    return std::any_of(timers.begin(), timers.end(),
                       [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; })
               ? TRUE
               : FALSE;
}

DWORD GetTickCount() {
    return static_cast<DWORD>(NowTicks());
}

void GUI_SetClock(GUI_CLOCK_FN nowMs) {
    state().clock.store(nowMs);
    // Loops waiting for a timer look at the new time at once.
    Lock lock(state().guard);
    for (auto& [h, w] : state().windows)
        if (w->queue) WakeLocked(*w->queue);
}

std::uint64_t GUI_NowMs() {
    return NowMs();
}

std::uint64_t GUI_PenMs() {
    return tlPenMs ? *tlPenMs : NowMs();
}
