// platform/gui/gui_internal.h — the layer's shared state: windows, queues, classes.
//
// One lock guards all of it. Window procedures, timer procedures and notification callbacks
// are always called with the lock released, so a procedure may call any function of the layer.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gui_region.h"
#include "minigui.h"

namespace gui {

struct Queue;

struct Timer {
    HWND hwnd;
    LRESULT id;
    unsigned speed;  // 10 ms ticks
    TIMERPROC proc;
    std::uint64_t dueMs;
    bool onGrid = false;  // past its first period: its due times lie on the coarse timers' grid
};

struct Window {
    HWND handle = 0;
    bool isMain = false;
    bool isDialog = false;  // a modal dialog running its own loop
    bool dialogEnded = false;
    LRESULT endCode = 0;
    int modalOwnerCount = 0;  // modal dialogs this window owns: no input while above 0
    std::string className;
    std::string caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    LRESULT id = 0;
    RECT rect{};  // main window: screen; control: parent's client coordinates
    WNDPROC proc = nullptr;
    NOTIFPROC notif = nullptr;
    DWORD addData = 0;
    DWORD addData2 = 0;
    gal_pixel bkColor = 0;
    HWND parent = 0;             // control: its parent; main window: its hosting window (0 = desktop)
    std::vector<HWND> children;  // controls in creation order, the last on top
    bool raised = false;         // put on top of its siblings (SetChildZOrder), over what they show
    std::vector<HWND> hosted;    // main windows hosted here, in creation order
    HWND focus = 0;
    std::shared_ptr<Queue> queue;
    RECT invalid{};             // client coordinates; the bounding box of what needs painting
    bool paintPending = false;
    int painting = 0;  // paints begun and not yet ended: what is on screen is half drawn
    bool erase = false;
    PLOGFONT font = nullptr;        // null: the system font
    std::map<int, DWORD> elements;  // element attributes set on this window
    std::string renderer;           // the element renderer's name
};

struct PendingSend {
    MSG msg{};
    LRESULT result = 0;
    bool done = false;
    std::condition_variable* replyCv = nullptr;
};

struct QueuedMsg {
    MSG msg{};
    bool pointer = false;     // a pen event at a screen position; its window is chosen at delivery
    std::uint64_t penMs = 0;  // a pen event's: when it happened, on the layer's clock
};

struct Queue {
    std::thread::id owner;
    HWND root = 0;  // the main window whose creation made this queue
    bool alive = true;
    bool quit = false;
    std::deque<std::shared_ptr<PendingSend>> sends;
    std::deque<QueuedMsg> notifies;
    std::deque<QueuedMsg> posts;
    std::vector<Timer> timers;
    // The window whose paint the loop handed out last, until it begins the paint or the loop is
    // asked again: what its parent erased before it is on the screen meanwhile.
    HWND paintHandedOut = 0;
    // A message the loop handed out, until the thread asks for the next: its handler may still
    // be at work, and what it does (a window closed, another asked for) not yet queued. With
    // the sent messages and timer callbacks the loop itself is handling.
    bool messageHandedOut = false;
    int handling = 0;
    std::condition_variable cv;
};

struct State {
    std::mutex guard;
    std::atomic<GUI_CLOCK_FN> clock{nullptr};
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> zorder;  // visible or not, main windows from bottom to top
    std::map<std::string, WNDCLASS> classes;
    std::map<std::string, std::string> classNames;  // keeps the names the class records point to
    HWND nextHandle = 0x100;
    HWND capture = 0;
    HWND active = 0;
    std::uint64_t pointerEvents = 0;  // pen events the input thread has queued so far
    std::uint64_t lastPenMs = 0;      // when the last of them happened
};
State& state();

using Lock = std::unique_lock<std::mutex>;

// All below with the lock held unless stated.
Window* Find(HWND hwnd);
Window* FindMain(HWND hwnd);  // the main window of a window
std::shared_ptr<Queue> CurrentQueue();
void SetCurrentQueue(const std::shared_ptr<Queue>& q);
RECT ScreenRect(const Window& w);  // the client area in screen coordinates
bool IsVisibleLocked(const Window& w);
bool TakesInputLocked(const Window& w);  // visible, enabled, no modal dialog on it or its parents
void InvalidateLocked(Window& w, const RECT& client, bool erase);
void ExposeLocked(const RECT& screen);  // what lay under a hidden or moved window repaints
void WakeLocked(Queue& q);
void KillTimersLocked(HWND hwnd);
HWND WindowAtLocked(int x, int y);  // the window that takes a pen event at a screen point
// The visible window at a screen point, whether it takes input or not (nullptr: none).
Window* DeepestWindowAtLocked(int x, int y);
std::uint64_t NowMs();
unsigned NowTicks();

Region VisibleRegionLocked(const Window& w);  // screen coordinates, minus what covers it
void PaintDesktopLocked(const RECT& screen);  // the parts no main window covers turn black

// Without the lock.
HWND CreateModalDialog(PDLGTEMPLATE t, HWND hOwner, WNDPROC proc, LPARAM lParam);
LRESULT CallProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
// From the input thread: a pen event at screen (x, y) that happened `ageMs` before now.
void QueuePointer(int msg, int x, int y, std::uint64_t ageMs = 0);
void PostKey(int msg, int scancode);  // key messages to the active window

}  // namespace gui
