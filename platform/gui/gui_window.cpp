// platform/gui/gui_window.cpp — windows: creation, destruction, geometry, styles, hosting,
// focus, capture and the window classes.
#include <algorithm>
#include <cctype>
#include <utility>

#include "gui_ctrl.h"
#include "gui_drawcheck.h"
#include "gui_internal.h"

namespace gui {

namespace {
// Keeps the windows in one shared state, keyed by handle and guarded by one lock, and links them
// to each other by handle instead of by pointer. Creation enters a hidden window in the tables,
// lets its procedure answer MSG_CREATE, and shows it afterwards; destruction runs the other way,
// with the procedure told first and the tables cleared last. Helpers ending in Locked, and Find,
// expect the caller to hold the lock. Procedures and callbacks are called after it is released, so
// code that follows such a call looks the window up again. Changes of visibility, place or order
// mark the affected areas for repainting.
constexpr gal_pixel kDefaultBackground = 0x00C0C0C0;

// Class names match without regard to case, so "Button" and "BUTTON" share a key; null gives the
// empty key. The lambda takes an unsigned char because tolower is undefined for negative values.
std::string ClassKey(const char* name) {
    std::string key = name == nullptr ? "" : name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

HWND NewHandleLocked() {
    auto& s = state();
    // HWND_INVALID is the error result of the creating functions, so it must not be handed out as
    // a handle.
    if (s.nextHandle == HWND_INVALID) ++s.nextHandle;
    return s.nextHandle++;
}

// Runs f on the window under the lock; `missing` when the handle names no window.
template <class R, class F>
R WithWindow(HWND hwnd, R missing, F f) {
    Lock lock(state().guard);
    Window* w = Find(hwnd);
    return w == nullptr ? missing : f(*w);
}

// The topmost visible main window after `gone` left; 0 when none is left.
HWND NextActiveLocked(const Window& gone) {
    const Window* host = Find(gone.parent);
    // A visible host comes before the stacking order, so closing a hosted window hands activation
    // back to the window it belongs to.
    if (host != nullptr && host->handle != gone.handle && IsVisibleLocked(*host)) return host->handle;
    const auto& z = state().zorder;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        const Window* w = Find(*it);
        // The window on its way out can still be in the stacking order and visible here, hence the
        // test against its own handle.
        if (w != nullptr && *it != gone.handle && IsVisibleLocked(*w)) return *it;
    }
    return 0;
}

// The area a window covers, made to repaint by what lies under it.
void UncoverLocked(const Window& w) {
    // Call this while the window is still visible and still has its old rectangle: a hidden one
    // uncovers nothing. A main window's rectangle is in screen coordinates, a control's in its
    // parent's, which is why the two branches need no conversion.
    if (!IsVisibleLocked(w)) return;
    if (w.isMain) {
        ExposeLocked(w.rect);
    } else if (Window* p = Find(w.parent)) {
        InvalidateLocked(*p, w.rect, true);
    }
}

// Takes a window out of every table once its procedure has seen MSG_DESTROY.
void EraseLocked(HWND hwnd) {
    auto& s = state();
    Window* w = Find(hwnd);
    if (w == nullptr) return;
    // Must come before the visible bit is cleared on the next line, or the area would not be
    // repainted.
    UncoverLocked(*w);
    w->style &= ~WS_VISIBLE;
    if (Window* p = Find(w->parent)) {
        // A parent keeps hosted main windows and controls in separate lists, so the window's kind
        // decides which list to clean.
        auto& list = w->isMain ? p->hosted : p->children;
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        if (p->focus == hwnd) p->focus = 0;
    }
    // The successor is sought while the window is still in the table, because the search starts
    // from its parent.
    if (s.active == hwnd) s.active = NextActiveLocked(*w);
    if (s.capture == hwnd) s.capture = 0;
    s.zorder.erase(std::remove(s.zorder.begin(), s.zorder.end(), hwnd), s.zorder.end());
    KillTimersLocked(hwnd);
    if (w->queue) WakeLocked(*w->queue);
    // The table owns the window, so this frees it; w dangles from here on.
    s.windows.erase(hwnd);
}

HWND CreateMainCore(const MAINWINCREATE& ci, bool dialog) {
    HWND handle = 0;
    bool ownsQueue = false;
    {
        // The lock covers only the building and linking of the window. It is released before
        // MSG_CREATE, whose handler may call back into these functions with the new handle.
        Lock lock(state().guard);
        auto w = std::make_unique<Window>();
        // A control given as host is resolved to the main window it lies in.
        Window* host = FindMain(ci.hHosting);
        handle = NewHandleLocked();
        w->handle = handle;
        w->isMain = true;
        w->isDialog = dialog;
        w->caption = ci.spCaption == nullptr ? "" : ci.spCaption;
        // Created hidden whatever the style asks for; the callers show it once creation has
        // succeeded.
        w->style = ci.dwStyle & ~WS_VISIBLE;
        w->exStyle = ci.dwExStyle;
        w->rect = {ci.lx, ci.ty, ci.rx, ci.by};
        w->proc = ci.MainWindowProc;
        w->addData = ci.dwAddData;
        w->bkColor = ci.iBkColor;
        // A hosted window shares its host's queue when both live on this thread; otherwise
        // it runs on the queue of the thread that made it.
        auto q = host != nullptr ? host->queue : nullptr;
        if (!q || q->owner != std::this_thread::get_id()) {
            q = CurrentQueue();
            if (!q) {
                q = std::make_shared<Queue>();
                q->owner = std::this_thread::get_id();
                SetCurrentQueue(q);
            }
            // The first main window on a queue without a root becomes its root. ownsQueue
            // remembers this, so that a failed creation gives up the root it took and leaves
            // another window's alone.
            if (q->root == 0) {
                q->root = handle;
                ownsQueue = true;
            }
        }
        w->queue = q;
        if (host != nullptr) {
            w->parent = host->handle;
            host->hosted.push_back(handle);
        }
        state().zorder.push_back(handle);
        state().windows.emplace(handle, std::move(w));
    }
    // A nonzero answer to MSG_CREATE refuses the window. It is then taken out of the tables
    // without an MSG_DESTROY.
    if (CallProc(handle, MSG_CREATE, 0, reinterpret_cast<LPARAM>(&ci)) != 0) {
        Lock lock(state().guard);
        // Looked up again because the lock was released during the call and the procedure may have
        // destroyed the window. The root is reset before the erase, which frees w.
        if (Window* w = Find(handle); w != nullptr && ownsQueue) w->queue->root = 0;
        EraseLocked(handle);
        return HWND_INVALID;
    }
    return handle;
}

// A main window (or modal dialog) from a template: created hidden, controls, MSG_INITDIALOG,
// then shown when the template asks for it.
HWND CreateFromTemplate(PDLGTEMPLATE t, HWND hOwner, WNDPROC proc, LPARAM lParam, bool modal) {
    if (t == nullptr) return HWND_INVALID;
    MAINWINCREATE ci{};
    ci.dwStyle = t->dwStyle & ~WS_VISIBLE;
    ci.dwExStyle = t->dwExStyle;
    ci.spCaption = t->caption;
    ci.hHosting = hOwner;
    ci.MainWindowProc = proc;
    ci.lx = t->x;
    ci.ty = t->y;
    // The template gives a size, the creation data the far corner: x 100 with w 200 becomes rx
    // 300.
    ci.rx = t->x + t->w;
    ci.by = t->y + t->h;
    ci.iBkColor = kDefaultBackground;
    ci.dwAddData = t->dwAddData;
    const HWND h = CreateMainCore(ci, modal);
    if (h == HWND_INVALID) return h;
    // A null control array counts as no controls, even when controlnr is positive.
    for (int i = 0; i < t->controlnr && t->controls != nullptr; ++i) {
        const CTRLDATA& c = t->controls[i];
        if (CreateWindowEx2(c.class_name, c.caption, c.dwStyle, c.dwExStyle, c.id, c.x, c.y, c.w, c.h, h,
                            c.werdr_name, c.we_attrs, c.dwAddData) == HWND_INVALID) {
            // One control that cannot be made fails the whole window: those made before it are
            // destroyed with their parent, and the caller gets HWND_INVALID instead of a partly
            // filled dialog.
            DestroyMainWindow(h);
            MainWindowThreadCleanup(h);
            return HWND_INVALID;
        }
    }
    // Sent after the last control exists, so the handler can reach them through GetDlgItem, and
    // before the window is shown, so what it fills in is there at the first paint.
    CallProc(h, MSG_INITDIALOG, 0, lParam);
    // Tests the template's own style, as the visible bit was masked out of the creation data.
    if (t->dwStyle & WS_VISIBLE) ShowWindow(h, SW_SHOWNORMAL);
    return h;
}
}  // namespace

// The caller holds the lock. The pointer stays good until the window is erased, so it must not be
// kept across a release of the lock; keep the handle and look it up again.
Window* Find(HWND hwnd) {
    auto& windows = state().windows;
    const auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

// Climbs from a control through its parents to the first main window; a main window gives itself.
// Null when the handle, or a parent on the way, is not in the table.
Window* FindMain(HWND hwnd) {
    Window* w = Find(hwnd);
    while (w != nullptr && !w->isMain) w = Find(w->parent);
    return w;
}

// Adds up the origins of the parents as far as the main window, whose rectangle is already on the
// screen. A control at (10, 20) in a main window at (100, 50) starts at (110, 70).
RECT ScreenRect(const Window& w) {
    if (w.isMain) return w.rect;
    const Window* p = Find(w.parent);
    const RECT origin = p == nullptr ? RECT{} : ScreenRect(*p);
    return RectOffset(w.rect, origin.left, origin.top);
}

// One hidden ancestor hides the control. The climb ends at the main window, so a hidden host does
// not hide the main windows it hosts.
bool IsVisibleLocked(const Window& w) {
    for (const Window* p = &w; p != nullptr; p = p->isMain ? nullptr : Find(p->parent))
        if (!(p->style & WS_VISIBLE)) return false;
    return true;
}

// Climbs like IsVisibleLocked, but a disabled window or one with a nonzero modalOwnerCount on the
// way also blocks input to what lies inside it.
bool TakesInputLocked(const Window& w) {
    for (const Window* p = &w; p != nullptr; p = p->isMain ? nullptr : Find(p->parent))
        if (!(p->style & WS_VISIBLE) || (p->style & WS_DISABLED) || p->modalOwnerCount > 0) return false;
    return true;
}

namespace {
void MarkInvalidLocked(Window& w, const RECT& client, bool erase) {
    // Clips the request to the window, so the invalid box cannot grow past its edges.
    const RECT area = RectIntersect(client, {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top});
    if (RectEmpty(area)) return;
    // Requests add up to one bounding box: two small areas in opposite corners make nearly the
    // whole window repaint.
    w.invalid = RectUnion(w.invalid, area);
    w.paintPending = true;
    w.erase = w.erase || erase;
    // The parent paints (and erases) its whole invalid box, which may have grown beyond this
    // request: every child under the box paints again after it.
    for (HWND ch : w.children) {
        Window* c = Find(ch);
        if (c == nullptr || !(c->style & WS_VISIBLE)) continue;
        const RECT under = RectIntersect(w.invalid, c->rect);
        // The common part is moved into the child's own coordinates: box {40, 10, 60, 30} over a
        // child at {50, 0, 90, 40} gives {50, 10, 60, 30}, which is {0, 10, 10, 30} in the child.
        // The accumulated erase flag is passed on, since the parent may wipe the background under
        // it.
        if (!RectEmpty(under)) MarkInvalidLocked(*c, RectOffset(under, -c->rect.left, -c->rect.top), w.erase);
    }
    if (w.queue) WakeLocked(*w.queue);
}
}  // namespace

void InvalidateLocked(Window& w, const RECT& client, bool erase) {
    if (!IsVisibleLocked(w)) return;
    // A transparent control shows its parent through: the parent repaints under it first.
    if (!w.isMain && (w.exStyle & WS_EX_TRANSPARENT)) {
        if (Window* p = Find(w.parent)) {
            // The area is clipped to the control and then moved into the parent's coordinates. The
            // parent's marking comes back down through MarkInvalidLocked, which reaches this
            // control without asking about transparency again, so the two do not call each other
            // forever.
            InvalidateLocked(*p,
                             RectOffset(RectIntersect(client, {0, 0, w.rect.right - w.rect.left,
                                                               w.rect.bottom - w.rect.top}),
                                        w.rect.left, w.rect.top),
                             erase);
            return;
        }
    }
    MarkInvalidLocked(w, client, erase);
}

void ExposeLocked(const RECT& screen) {
    // The desktop goes first, then the windows from the bottom of the stack to the top. Each is
    // marked with its own share of the area, moved into its client coordinates.
    PaintDesktopLocked(screen);
    for (HWND h : state().zorder) {
        Window* w = Find(h);
        if (w == nullptr || !IsVisibleLocked(*w)) continue;
        const RECT i = RectIntersect(screen, w->rect);
        if (!RectEmpty(i)) InvalidateLocked(*w, RectOffset(i, -w->rect.left, -w->rect.top), true);
    }
}

Window* DeepestWindowAtLocked(int x, int y) {
    const auto& z = state().zorder;
    // The back of zorder is the topmost window, so the first hit from the end is the one seen at
    // that point.
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        Window* w = Find(*it);
        if (w == nullptr || !IsVisibleLocked(*w) || !RectContains(w->rect, x, y)) continue;
        // Down through the children, the last created on top.
        for (bool descended = true; descended;) {
            descended = false;
            // Taken anew on each level, because a child's rectangle counts from the parent just
            // entered.
            const RECT origin = ScreenRect(*w);
            for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) {
                Window* child = Find(*c);
                if (child != nullptr && (child->style & WS_VISIBLE) &&
                    RectContains(child->rect, x - origin.left, y - origin.top)) {
                    w = child;
                    descended = true;
                    break;
                }
            }
        }
        return w;
    }
    return nullptr;
}

HWND WindowAtLocked(int x, int y) {
    const Window* w = DeepestWindowAtLocked(x, y);
    // A blocked window gives 0 instead of the next one below, so a click on a disabled control
    // does not fall through to what it covers.
    return w != nullptr && TakesInputLocked(*w) ? w->handle : 0;
}

}  // namespace gui

using namespace gui;

// ---- classes --------------------------------------------------------------------------------------

BOOL RegisterWindowClass(PWNDCLASS pWndClass) {
    if (pWndClass == nullptr || pWndClass->spClassName == nullptr || pWndClass->spClassName[0] == '\0')
        return FALSE;
    Lock lock(state().guard);
    const std::string key = ClassKey(pWndClass->spClassName);
    // A taken name is refused instead of replaced, and names that differ only in case count as the
    // same.
    if (state().classes.count(key) != 0) return FALSE;
    auto& name = state().classNames[key] = pWndClass->spClassName;
    WNDCLASS copy = *pWndClass;
    // The stored class points at the name kept in classNames, so the caller's string need not
    // outlive the call.
    copy.spClassName = name.c_str();
    state().classes.emplace(key, copy);
    return TRUE;
}

// Both entries go under one lock, because the class points at the name held in the other table. A
// null name gives the empty key, which registration never lets in.
BOOL UnregisterWindowClass(const char* szClassName) {
    Lock lock(state().guard);
    const std::string key = ClassKey(szClassName);
    state().classNames.erase(key);
    return state().classes.erase(key) != 0 ? TRUE : FALSE;
}

// ---- creation and destruction -----------------------------------------------------------------------

HWND CreateMainWindow(PMAINWINCREATE pCreateInfo) {
    if (pCreateInfo == nullptr) return HWND_INVALID;
    const HWND h = CreateMainCore(*pCreateInfo, false);
    // Shown only now, after MSG_CREATE was accepted, since the core creates the window without its
    // visible bit.
    if (h != HWND_INVALID && (pCreateInfo->dwStyle & WS_VISIBLE)) ShowWindow(h, SW_SHOWNORMAL);
    return h;
}

// The last four parameters are ignored, which makes this the same call as
// CreateMainWindowIndirectParam.
HWND CreateMainWindowIndirectParamEx(PDLGTEMPLATE pDlgTemplate, HWND hOwner, WNDPROC WndProc, LPARAM lParam,
                                     const char*, WINDOW_ELEMENT_ATTR*, const char*, const char*) {
    return CreateFromTemplate(pDlgTemplate, hOwner, WndProc, lParam, false);
}

HWND CreateMainWindowIndirectParam(PDLGTEMPLATE pDlgTemplate, HWND hOwner, WNDPROC WndProc, LPARAM lParam) {
    return CreateFromTemplate(pDlgTemplate, hOwner, WndProc, lParam, false);
}

namespace gui {
// Differs from the two functions above only in marking the window as a dialog; it returns once the
// window is set up and runs no message loop.
HWND CreateModalDialog(PDLGTEMPLATE t, HWND hOwner, WNDPROC proc, LPARAM lParam) {
    return CreateFromTemplate(t, hOwner, proc, lParam, true);
}
}  // namespace gui

BOOL DestroyMainWindow(HWND hWnd) {
    std::vector<HWND> hosted;
    {
        Lock lock(state().guard);
        Window* w = Find(hWnd);
        if (w == nullptr || !w->isMain) return FALSE;
        // Copied, because each destroyed window removes itself from the host's own list.
        hosted = w->hosted;
    }
    // Hosted windows go first, while their host still exists. Then the procedure hears MSG_DESTROY
    // with its controls still alive, and the window leaves the tables last.
    for (HWND h : hosted) DestroyMainWindow(h);
    SendMessage(hWnd, MSG_DESTROY, 0, 0);  // on the window's own thread
    DestroyAllControls(hWnd);
    Lock lock(state().guard);
    // Harmless if the window vanished during the calls above, as the erase looks the handle up
    // again.
    EraseLocked(hWnd);
    return TRUE;
}

HWND CreateWindowEx2(const char* spClassName, const char* spCaption, DWORD dwStyle, DWORD dwExStyle,
                     LRESULT id, int x, int y, int w, int h, HWND hParentWnd, const char*,
                     const WINDOW_ELEMENT_ATTR*, DWORD dwAddData) {
    // Called ahead of the lock and of the class lookup, so that the built-in classes can be found
    // below.
    EnsureBuiltinControls();
    HWND handle = 0;
    {
        Lock lock(state().guard);
        Window* parent = Find(hParentWnd);
        const auto cls = state().classes.find(ClassKey(spClassName));
        if (parent == nullptr || cls == state().classes.end()) return HWND_INVALID;
        auto c = std::make_unique<Window>();
        handle = NewHandleLocked();
        c->handle = handle;
        c->className = cls->second.spClassName;
        c->caption = spCaption == nullptr ? "" : spCaption;
        // The class's style bits are added to the caller's, so a caller cannot leave out a bit its
        // class sets.
        c->style = (dwStyle | cls->second.dwStyle) & ~WS_VISIBLE;
        c->exStyle = dwExStyle | cls->second.dwExStyle;
        c->id = id;
        c->rect = {x, y, x + w, y + h};
        c->proc = cls->second.WinProc;
        c->addData = dwAddData;
        c->bkColor = cls->second.iBkColor;
        c->parent = hParentWnd;
        // A control runs on its parent's queue, whichever thread creates it.
        c->queue = parent->queue;
        parent->children.push_back(handle);
        state().windows.emplace(handle, std::move(c));
    }
    // A control's procedure gets the additional data as lParam, where a main window's gets a
    // pointer to its creation data.
    if (CallProc(handle, MSG_CREATE, 0, static_cast<LPARAM>(dwAddData)) != 0) {
        Lock lock(state().guard);
        EraseLocked(handle);
        return HWND_INVALID;
    }
    // Only the caller's style counts here; a visible bit in the class alone leaves the control
    // hidden.
    if (dwStyle & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

HWND CreateWindowEx(const char* spClassName, const char* spCaption, DWORD dwStyle, DWORD dwExStyle,
                    LRESULT id, int x, int y, int w, int h, HWND hParentWnd, DWORD dwAddData) {
    return CreateWindowEx2(spClassName, spCaption, dwStyle, dwExStyle, id, x, y, w, h, hParentWnd, nullptr,
                           nullptr, dwAddData);
}

BOOL DestroyWindow(HWND hWnd) {
    // An unknown handle yields true as well, so both it and a main window are refused; main
    // windows go through DestroyMainWindow.
    if (WithWindow(hWnd, true, [](Window& w) { return w.isMain; })) return FALSE;
    SendMessage(hWnd, MSG_DESTROY, 0, 0);  // on the window's own thread
    DestroyAllControls(hWnd);
    Lock lock(state().guard);
    EraseLocked(hWnd);
    return TRUE;
}

BOOL DestroyAllControls(HWND hWnd) {
    // Works on a copy, since each DestroyWindow edits the parent's list, and goes from the last
    // child to the first.
    const auto children = WithWindow(hWnd, std::vector<HWND>{}, [](Window& w) { return w.children; });
    for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyWindow(*it);
    // Tells whether hWnd itself still exists, not whether it had any controls.
    return IsWindow(hWnd);
}

// ---- relations ----------------------------------------------------------------------------------------

BOOL IsWindow(HWND hWnd) {
    return WithWindow(hWnd, FALSE, [](Window&) { return TRUE; });
}
BOOL IsMainWindow(HWND hWnd) {
    return WithWindow(hWnd, FALSE, [](Window& w) { return w.isMain ? TRUE : FALSE; });
}
BOOL IsControl(HWND hWnd) {
    return WithWindow(hWnd, FALSE, [](Window& w) { return w.isMain ? FALSE : TRUE; });
}

// Searches the direct children only. With duplicate ids the one nearest the bottom of the order
// wins.
HWND GetDlgItem(HWND hDlg, LRESULT nIDDlgItem) {
    Lock lock(state().guard);
    const Window* w = Find(hDlg);
    if (w == nullptr) return 0;
    for (HWND h : w->children)
        if (const Window* c = Find(h); c != nullptr && c->id == nIDDlgItem) return h;
    return 0;
}

LRESULT GetDlgCtrlID(HWND hwndCtl) {
    return WithWindow(hwndCtl, LRESULT{-1}, [](Window& w) { return w.id; });
}
// For a main window this is its host, as both relations share the parent field.
HWND GetParent(HWND hWnd) {
    return WithWindow(hWnd, HWND{0}, [](Window& w) { return w.parent; });
}

HWND GetMainWindowHandle(HWND hWnd) {
    Lock lock(state().guard);
    const Window* w = FindMain(hWnd);
    return w == nullptr ? HWND_INVALID : w->handle;
}

// Unlike GetParent, gives HWND_INVALID for a control.
HWND GetHosting(HWND hMainWnd) {
    return WithWindow(hMainWnd, HWND_INVALID, [](Window& w) { return w.isMain ? w.parent : HWND_INVALID; });
}

HWND GetFirstHosted(HWND hHosting) {
    return WithWindow(hHosting, HWND_INVALID,
                      [](Window& w) { return w.hosted.empty() ? HWND{0} : w.hosted.front(); });
}

// Pass 0 to start and the last result to go on; 0 marks the end. A handle that has left the list
// also gives 0, so a walk that destroys the window it stands on ends early: fetch the next one
// first.
HWND GetNextHosted(HWND hHosting, HWND hHosted) {
    return WithWindow(hHosting, HWND_INVALID, [&](Window& w) {
        if (hHosted == 0) return w.hosted.empty() ? HWND{0} : w.hosted.front();
        const auto it = std::find(w.hosted.begin(), w.hosted.end(), hHosted);
        return (it == w.hosted.end() || it + 1 == w.hosted.end()) ? HWND{0} : *(it + 1);
    });
}

// Walks like GetNextHosted, with the same 0 at the end, over the controls from bottom to top.
HWND GetNextChild(HWND hWnd, HWND hChild) {
    return WithWindow(hWnd, HWND_INVALID, [&](Window& w) {
        if (hChild == 0) return w.children.empty() ? HWND{0} : w.children.front();
        const auto it = std::find(w.children.begin(), w.children.end(), hChild);
        return (it == w.children.end() || it + 1 == w.children.end()) ? HWND{0} : *(it + 1);
    });
}

// A negative position puts the child on top. The result is the old index, which can be passed back
// to undo the move, or -1 on failure.
int SetChildZOrder(HWND hChild, int position) {
    Lock lock(state().guard);
    Window* w = Find(hChild);
    Window* p = w == nullptr || w->isMain ? nullptr : Find(w->parent);
    if (p == nullptr) return -1;
    auto& list = p->children;
    const auto at = std::find(list.begin(), list.end(), hChild);
    if (at == list.end()) return -1;
    const int old = static_cast<int>(at - list.begin());
    list.erase(at);
    // Counted after the child was removed: in [A, B, C], moving A with -1 leaves two entries, so
    // place is 2 and the list becomes [B, C, A]. Larger positions are cut to the end.
    const int place =
        position < 0 ? static_cast<int>(list.size()) : std::min(position, static_cast<int>(list.size()));
    list.insert(list.begin() + place, hChild);
    // Set only for a negative position; a child put last by its index is not marked as raised.
    w->raised = position < 0;
    // What overlaps it now paints in the new order.
    if (place != old) InvalidateLocked(*p, w->rect, true);
    return old;
}

// ---- visibility and geometry -----------------------------------------------------------------------

namespace {
// Shows or hides the window; whether its visibility changed.
bool ShowLocked(HWND hWnd, Window& w, int iCmdShow) {
    auto& s = state();
    const bool was = w.style & WS_VISIBLE;
    if (iCmdShow == SW_HIDE) {
        if (!was) return false;
        // Before the visible bit is cleared, as a hidden window uncovers nothing.
        UncoverLocked(w);
        w.style &= ~WS_VISIBLE;
        if (s.active == hWnd) s.active = NextActiveLocked(w);
        return true;
    }
    w.style |= WS_VISIBLE;
    // SW_SHOWNORMAL also brings a main window to the front and activates it; other show commands
    // leave order and activation alone.
    if (w.isMain && iCmdShow == SW_SHOWNORMAL) {
        s.zorder.erase(std::remove(s.zorder.begin(), s.zorder.end(), hWnd), s.zorder.end());
        s.zorder.push_back(hWnd);
        s.active = hWnd;
    }
    // A main window that was already visible is repainted too, as it may just have come out from
    // under others. That still returns false, because its visibility did not change.
    if (!was || (w.isMain && iCmdShow == SW_SHOWNORMAL))
        InvalidateLocked(w, {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top}, true);
    return !was;
}
}  // namespace

BOOL ShowWindow(HWND hWnd, int iCmdShow) {
    bool changed = false;
    HWND parent = 0;
    {
        Lock lock(state().guard);
        Window* w = Find(hWnd);
        if (w == nullptr) return FALSE;
        changed = ShowLocked(hWnd, *w, iCmdShow);
        if (!w->isMain) parent = w->parent;
    }
    // Its window hears of it before it next paints: what lies beside the control may be laid out
    // anew.
    if (changed && parent != 0)
        SendNotifyMessage(parent, MSG_CHILDSHOWN, static_cast<WPARAM>(iCmdShow), static_cast<LPARAM>(hWnd));
    return TRUE;
}

BOOL IsWindowVisible(HWND hWnd) {
    return WithWindow(hWnd, FALSE, [](Window& w) { return IsVisibleLocked(w); });
}

// Stricter than IsWindowVisible: the window must also have a part left in its visible region.
BOOL GUI_IsWindowExposed(HWND hWnd) {
    return WithWindow(hWnd, FALSE, [](Window& w) { return VisibleRegionLocked(w).Empty() ? FALSE : TRUE; });
}

BOOL MoveWindow(HWND hWnd, int x, int y, int w, int h, BOOL) {
    Lock lock(state().guard);
    Window* win = Find(hWnd);
    // A negative size is refused; zero is accepted.
    if (win == nullptr || w < 0 || h < 0) return FALSE;
    // Marks the old place before the rectangle changes; the call at the end marks the new one.
    UncoverLocked(*win);
    win->rect = {x, y, x + w, y + h};
    CheckMovedLocked(hWnd);
    InvalidateLocked(*win, {0, 0, w, h}, true);
    return TRUE;
}

BOOL EnableWindow(HWND hWnd, BOOL fEnable) {
    bool was = false;
    {
        Lock lock(state().guard);
        Window* w = Find(hWnd);
        if (w == nullptr) return FALSE;
        // True when the window was enabled before, which is also what the function returns.
        was = !(w->style & WS_DISABLED);
        if (fEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // Sent only on a real change and outside the lock, so enabling an enabled window stays silent.
    if (was != (fEnable != FALSE)) SendMessage(hWnd, MSG_ENABLE, fEnable ? TRUE : FALSE, 0);
    return was ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    return WithWindow(hWnd, FALSE, [](Window& w) { return (w.style & WS_DISABLED) ? FALSE : TRUE; });
}

BOOL InvalidateRect(HWND hWnd, const RECT* prc, BOOL bEraseBkgnd) {
    Lock lock(state().guard);
    Window* w = Find(hWnd);
    if (w == nullptr) return FALSE;
    const RECT whole{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    // A null rectangle means the whole window. A hidden window marks nothing, yet the result is
    // still TRUE.
    InvalidateLocked(*w, prc == nullptr ? whole : *prc, bEraseBkgnd != FALSE);
    return TRUE;
}

// A control's rectangle counts from its parent, not from the screen; ClientToScreen converts.
BOOL GetWindowRect(HWND hWnd, PRECT prc) {
    return WithWindow(hWnd, FALSE, [&](Window& w) {
        if (prc != nullptr) *prc = w.rect;
        return TRUE;
    });
}

BOOL GetClientRect(HWND hWnd, PRECT prc) {
    return WithWindow(hWnd, FALSE, [&](Window& w) {
        if (prc != nullptr) *prc = {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
        return TRUE;
    });
}

namespace {
void Shift(HWND hWnd, int* x, int* y, int sign) {
    // An unknown handle gives a zero rectangle, which leaves the coordinates unchanged. For a
    // control at (110, 70) on the screen, client (5, 5) becomes (115, 75) with sign 1, and sign -1
    // takes it back.
    const RECT r = WithWindow(hWnd, RECT{}, [](Window& w) { return ScreenRect(w); });
    if (x != nullptr) *x += sign * r.left;
    if (y != nullptr) *y += sign * r.top;
}
}  // namespace

void ScreenToClient(HWND hWnd, int* x, int* y) {
    Shift(hWnd, x, y, -1);
}
void ClientToScreen(HWND hWnd, int* x, int* y) {
    Shift(hWnd, x, y, 1);
}
// Windows have no caption or border here: the window and client origins are the same.
void ScreenToWindow(HWND hWnd, int* x, int* y) {
    Shift(hWnd, x, y, -1);
}
void WindowToScreen(HWND hWnd, int* x, int* y) {
    Shift(hWnd, x, y, 1);
}

// ---- capture, focus, activation ----------------------------------------------------------------------

HWND SetCapture(HWND hWnd) {
    Lock lock(state().guard);
    const HWND old = Find(state().capture) != nullptr ? state().capture : 0;
    // An unknown handle leaves the present capture in place; ReleaseCapture is the way to end it.
    if (Find(hWnd) != nullptr) state().capture = hWnd;
    return old;
}

void ReleaseCapture() {
    Lock lock(state().guard);
    state().capture = 0;
}

HWND GetCapture() {
    Lock lock(state().guard);
    return Find(state().capture) != nullptr ? state().capture : 0;
}

HWND SetFocusChild(HWND hWnd) {
    HWND old = 0;
    {
        Lock lock(state().guard);
        Window* w = Find(hWnd);
        if (w == nullptr || w->isMain) return 0;
        Window* p = Find(w->parent);
        if (p == nullptr) return 0;
        // Each parent remembers its own focused child, so this moves the focus among siblings and
        // leaves the levels above untouched.
        old = p->focus;
        if (old == hWnd) return old;
        p->focus = hWnd;
    }
    // The new focus is already stored, so a handler that asks GetFocusChild sees the new child.
    // Each message names the other control in wParam.
    if (old != 0) SendMessage(old, MSG_KILLFOCUS, hWnd, 0);
    SendMessage(hWnd, MSG_SETFOCUS, old, 0);
    return old;
}

HWND GetFocusChild(HWND hParent) {
    return WithWindow(hParent, HWND{0}, [](Window& w) { return w.focus; });
}

void SetNullFocus(HWND hParent) {
    // Read and cleared in one step under the lock, so that two callers cannot both report the same
    // loss of focus.
    const HWND old = WithWindow(hParent, HWND{0}, [](Window& w) { return std::exchange(w.focus, HWND{0}); });
    if (old != 0) SendMessage(old, MSG_KILLFOCUS, 0, 0);
}

HWND GetActiveWindow() {
    Lock lock(state().guard);
    return Find(state().active) != nullptr ? state().active : 0;
}

HWND SetActiveWindow(HWND hMainWnd) {
    Lock lock(state().guard);
    const HWND old = Find(state().active) != nullptr ? state().active : 0;
    // Only records the handle: no raising, repainting or message. ShowWindow with SW_SHOWNORMAL
    // raises as well.
    if (Window* w = Find(hMainWnd); w != nullptr && w->isMain) state().active = hMainWnd;
    return old;
}

// ---- window data --------------------------------------------------------------------------------------

DWORD GetWindowAdditionalData(HWND hWnd) {
    return WithWindow(hWnd, DWORD{0}, [](Window& w) { return w.addData; });
}
DWORD SetWindowAdditionalData(HWND hWnd, DWORD newData) {
    // Returns the former value; 0 can also mean that the window does not exist.
    return WithWindow(hWnd, DWORD{0}, [&](Window& w) { return std::exchange(w.addData, newData); });
}
DWORD GetWindowAdditionalData2(HWND hWnd) {
    return WithWindow(hWnd, DWORD{0}, [](Window& w) { return w.addData2; });
}
DWORD SetWindowAdditionalData2(HWND hWnd, DWORD newData) {
    return WithWindow(hWnd, DWORD{0}, [&](Window& w) { return std::exchange(w.addData2, newData); });
}
DWORD GetWindowStyle(HWND hWnd) {
    return WithWindow(hWnd, DWORD{0}, [](Window& w) { return w.style; });
}
DWORD GetWindowExStyle(HWND hWnd) {
    return WithWindow(hWnd, DWORD{0}, [](Window& w) { return w.exStyle; });
}

namespace {
// The member pointer lets one function serve both style fields. It only stores the bits; a repaint
// is up to the caller.
BOOL ChangeBits(HWND hWnd, DWORD Window::*field, DWORD bits, bool set) {
    return WithWindow(hWnd, FALSE, [&](Window& w) {
        w.*field = set ? (w.*field | bits) : (w.*field & ~bits);
        return TRUE;
    });
}
}  // namespace

// Visibility changes through ShowWindow, so that the screen follows.
BOOL ExcludeWindowStyle(HWND hWnd, DWORD dwStyle) {
    if (dwStyle & WS_VISIBLE) ShowWindow(hWnd, SW_HIDE);
    // The visible bit is masked out because ShowWindow has dealt with it. Changing WS_DISABLED
    // this way sends no MSG_ENABLE, which EnableWindow does.
    return ChangeBits(hWnd, &Window::style, dwStyle & ~WS_VISIBLE, false);
}
BOOL IncludeWindowStyle(HWND hWnd, DWORD dwStyle) {
    if (dwStyle & WS_VISIBLE) ShowWindow(hWnd, SW_SHOW);
    return ChangeBits(hWnd, &Window::style, dwStyle & ~WS_VISIBLE, true);
}
BOOL ExcludeWindowExStyle(HWND hWnd, DWORD dwStyle) {
    return ChangeBits(hWnd, &Window::exStyle, dwStyle, false);
}
BOOL IncludeWindowExStyle(HWND hWnd, DWORD dwStyle) {
    return ChangeBits(hWnd, &Window::exStyle, dwStyle, true);
}

WNDPROC GetWindowCallbackProc(HWND hWnd) {
    return WithWindow(hWnd, WNDPROC{}, [](Window& w) { return w.proc; });
}
WNDPROC SetWindowCallbackProc(HWND hWnd, WNDPROC newProc) {
    return WithWindow(hWnd, WNDPROC{}, [&](Window& w) {
        // Null does not clear the procedure: the current one stays and is returned.
        return newProc == nullptr ? w.proc : std::exchange(w.proc, newProc);
    });
}
gal_pixel GetWindowBkColor(HWND hWnd) {
    return WithWindow(hWnd, gal_pixel{0}, [](Window& w) { return w.bkColor; });
}
gal_pixel SetWindowBkColor(HWND hWnd, gal_pixel newBkColor) {
    return WithWindow(hWnd, gal_pixel{0}, [&](Window& w) { return std::exchange(w.bkColor, newBkColor); });
}

// The text lives in the window; the pointer stays valid until the caption changes.
const char* GetWindowCaption(HWND hWnd) {
    return WithWindow(hWnd, static_cast<const char*>(nullptr), [](Window& w) { return w.caption.c_str(); });
}
BOOL SetWindowCaption(HWND hWnd, const char* spCaption) {
    return WithWindow(hWnd, FALSE, [&](Window& w) {
        // Null becomes an empty caption. The window is not marked for repainting here.
        w.caption = spCaption == nullptr ? "" : spCaption;
        return TRUE;
    });
}

NOTIFPROC SetNotificationCallback(HWND hwnd, NOTIFPROC notif_proc) {
    return WithWindow(hwnd, NOTIFPROC{}, [&](Window& w) { return std::exchange(w.notif, notif_proc); });
}
NOTIFPROC GetNotificationCallback(HWND hwnd) {
    return WithWindow(hwnd, NOTIFPROC{}, [](Window& w) { return w.notif; });
}

void NotifyParentEx(HWND hwnd, LRESULT id, int code, DWORD add_data) {
    HWND parent = 0;
    NOTIFPROC notif = nullptr;
    {
        Lock lock(state().guard);
        Window* w = Find(hwnd);
        if (w == nullptr) return;
        parent = w->parent;
        notif = w->notif;
    }
    // Copied out under the lock and called without it, so the callback may use these functions
    // itself. When set, it replaces the message to the parent.
    if (notif != nullptr) {
        notif(hwnd, id, code, add_data);
        return;
    }
    // The id goes in the low half and the code in the high half: id 5 with code 2 makes
    // 0x00020005. Just 16 bits of each survive.
    SendNotifyMessage(parent, MSG_COMMAND, MAKELONG(static_cast<unsigned>(id), static_cast<unsigned>(code)),
                      static_cast<LPARAM>(hwnd));
}
