// platform/gui/gui_dc.cpp — DCs on the GUI plane, paint requests and the default procedures.
#include "gui_dc.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "gui_drawcheck.h"
#include "gui_internal.h"
#include "pf_display.h"
#include "pf_flush_record.h"

namespace gui {

namespace {
// Gives windows drawing contexts on the shared GUI plane and runs their paint cycle. NewWindowDc
// copies a window's origin, font and visible region under state().guard, AddDc files the record in
// a table with its own mutex, and drawing calls find it by handle and fill inside its clip. The
// clip is a snapshot, so an open DC does not follow windows that move later. A paint goes from
// BeginPaint, which takes the invalid area and has it erased, through the drawing to EndPaint. A
// window DC has to be released, as that removes its entry and notes the flush.
struct DcTable {
    std::mutex guard;
    std::map<HDC, Dc> dcs;
    // Handles count up instead of being reused, so a released handle finds no entry rather than a
    // newer DC.
    HDC next = HDC_SCREEN + 1;
};
DcTable& dcTable() {
    static DcTable t;
    return t;
}

Dc ScreenDc() {
    Dc dc;
    dc.clip = Region({0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT});
    dc.pixels = PF_GuiPlane();
    dc.width = PF_SCREEN_WIDTH;
    dc.height = PF_SCREEN_HEIGHT;
    dc.base = dc.clip;
    return dc;
}

HDC NewWindowDc(HWND hwnd, const RECT* clientArea) {
    Dc dc = ScreenDc();
    {
        Lock lock(state().guard);
        Window* w = Find(hwnd);
        if (w == nullptr) return HDC_INVALID;
        const RECT origin = ScreenRect(*w);
        dc.hwnd = hwnd;
        dc.originX = origin.left;
        dc.originY = origin.top;
        dc.bounds = origin;
        dc.edges = RectIntersect(origin, {0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT});
        // Each ancestor up to the main window narrows the edges. Overlapping siblings and other
        // main windows are left to the clip below, so edges can be larger than what may be drawn.
        for (const Window* p = w->isMain ? nullptr : Find(w->parent); p != nullptr;
             p = p->isMain ? nullptr : Find(p->parent))
            dc.edges = RectIntersect(dc.edges, ScreenRect(*p));
        dc.clip = VisibleRegionLocked(*w);
        if (clientArea != nullptr) dc.clip.Intersect(RectOffset(*clientArea, origin.left, origin.top));
        dc.font = w->font;
    }
    // The state lock has been given up by now, so AddDc takes the table's mutex without nesting
    // the two.
    return AddDc(std::move(dc));
}

std::string CaptionOf(HWND hwnd) {
    Lock lock(state().guard);
    const Window* w = Find(hwnd);
    return w == nullptr ? std::string() : w->caption;
}

void Erase(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    gal_pixel color = 0;
    {
        Lock lock(state().guard);
        Window* w = Find(hwnd);
        if (w == nullptr || (w->exStyle & WS_EX_TRANSPARENT)) return;
        color = w->bkColor;
    }
    // A DC passed in wParam stays the sender's: it gets its brush back and is not released here.
    // Without one, a DC is made for this erase and released at the end.
    const HDC hdc = wParam != 0 ? static_cast<HDC>(wParam) : GetClientDC(hwnd);
    if (lParam != 0) ClipToScreenRect(hdc, *reinterpret_cast<const RECT*>(lParam));
    const gal_pixel old = SetBrushColor(hdc, color);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillBox(hdc, 0, 0, client.right, client.bottom);
    SetBrushColor(hdc, old);
    if (wParam == 0) ReleaseDC(hdc);
}

// What the default procedures of all window kinds do alike.
LRESULT DefaultCommon(HWND hWnd, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_KEYDOWN:
        case MSG_KEYUP:
        case MSG_CHAR:
            // Keys come to the main window; its focused control takes them.
            if (IsMainWindow(hWnd)) {
                const HWND focus = GetFocusChild(hWnd);
                if (focus != 0) return SendMessage(focus, message, wParam, lParam);
            }
            return 0;
        case MSG_PAINT:
            // The empty pair still does work: it takes the invalid area, clears the pending flag
            // and erases if that was asked for, so the window does not stay due for painting.
            EndPaint(hWnd, BeginPaint(hWnd));
            return 0;
        case MSG_ERASEBKGND:
            Erase(hWnd, wParam, lParam);
            return 0;
        case MSG_SETTEXT:
            SetWindowCaption(hWnd, reinterpret_cast<const char*>(lParam));
            InvalidateRect(hWnd, nullptr, TRUE);
            return 0;
        case MSG_GETTEXTLENGTH:
        case MSG_GETTEXT: {
            const std::string text = CaptionOf(hWnd);
            if (message == MSG_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
            char* out = reinterpret_cast<char*>(lParam);
            const auto room = static_cast<std::size_t>(wParam);
            if (out == nullptr || room == 0) return 0;
            // The room includes the terminator: with a room of 5, "abcdef" is stored as "abcd" and
            // 4 is returned.
            const std::size_t n = std::min(text.size(), room - 1);
            std::memcpy(out, text.data(), n);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        default:
            return 0;
    }
}
}  // namespace

HDC AddDc(Dc dc) {
    auto& t = dcTable();
    std::lock_guard lock(t.guard);
    dc.base = dc.clip;
    const HDC h = t.next++;
    t.dcs.emplace(h, std::move(dc));
    return h;
}

std::mutex& DcMutex() {
    return dcTable().guard;
}

bool WindowDrawingLocked() {
    const auto& dcs = dcTable().dcs;
    return std::any_of(dcs.begin(), dcs.end(), [](const auto& entry) {
        return entry.second.hwnd != 0 && entry.second.pixels.data() == PF_GuiPlane().data();
    });
}

Dc* FindDc(HDC hdc) {
    auto& t = dcTable();
    // The screen DC is never filed by a caller; its entry appears on first lookup and stays, since
    // ReleaseDC leaves HDC_SCREEN alone.
    if (hdc == HDC_SCREEN && t.dcs.count(HDC_SCREEN) == 0) t.dcs.emplace(HDC_SCREEN, ScreenDc());
    const auto it = t.dcs.find(hdc);
    return it == t.dcs.end() ? nullptr : &it->second;
}

void FillTargetRect(Dc& dc, const RECT& r, gal_pixel color) {
    const bool gui = dc.pixels.data() == PF_GuiPlane().data();
    std::unique_lock<PF_PlanesMutex> plane;
    // Only the GUI plane needs the display mutex; other pixel targets are filled without it.
    // FillBox arrives here holding DcMutex, so code that needs both must take them in that order
    // or risk a deadlock.
    if (gui) plane = std::unique_lock(PF_DisplayMutex());
    bool changed = false;
    for (const RECT& c : dc.clip.Rects()) {
        // Cutting to the target's size keeps the row offsets inside the pixel span even where the
        // clip reaches further.
        const RECT f = RectIntersect(RectIntersect(c, r), {0, 0, dc.width, dc.height});
        for (int y = f.top; y < f.bottom; ++y) {
            auto row = dc.pixels.subspan(static_cast<std::size_t>(y) * dc.width);
            // The comparison has to come before the fill overwrites the row, and it stops being
            // made once one differing pixel has been found.
            changed = changed || std::any_of(row.begin() + f.left, row.begin() + f.right,
                                             [color](std::uint32_t p) { return p != color; });
            std::fill(row.begin() + f.left, row.begin() + f.right, color);
        }
    }
    // Filling an area that already has the colour is reported as no change, while the plane's lock
    // is still held.
    if (gui && !changed) plane.mutex()->NothingChanged();
}

void ClipToScreenRect(HDC hdc, const RECT& screen) {
    std::lock_guard lock(DcMutex());
    if (Dc* dc = FindDc(hdc)) dc->clip.Intersect(screen);
}

Region VisibleRegionLocked(const Window& w) {
    if (!IsVisibleLocked(w)) return Region();
    Region r(ScreenRect(w));
    r.Intersect({0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT});
    // Up through the parents: each clips, and the siblings created later lie on top.
    const Window* child = &w;
    for (const Window* p = w.isMain ? nullptr : Find(w.parent); p != nullptr;
         child = p, p = p->isMain ? nullptr : Find(p->parent)) {
        r.Intersect(ScreenRect(*p));
        // With children A, B and C, a window inside B loses only C's area. A child missing from
        // its parent's list gives the end position, and then no sibling is subtracted.
        const auto self = std::find(p->children.begin(), p->children.end(), child->handle);
        for (auto it = self == p->children.end() ? self : self + 1; it != p->children.end(); ++it)
            if (const Window* s = Find(*it); s != nullptr && (s->style & WS_VISIBLE))
                r.Subtract(ScreenRect(*s));
    }
    // Main windows above this one.
    const Window* main = FindMain(w.handle);
    // The list runs from bottom to top, so only entries after this main window can cover it; if it
    // is not listed, nothing is subtracted.
    const auto& z = state().zorder;
    auto it = std::find(z.begin(), z.end(), main == nullptr ? 0 : main->handle);
    for (it = it == z.end() ? it : it + 1; it != z.end(); ++it)
        if (const Window* m = Find(*it); m != nullptr && IsVisibleLocked(*m)) r.Subtract(m->rect);
    return r;
}

void PaintDesktopLocked(const RECT& screen) {
    // This record is local and never filed in the table. Taking out every visible main window
    // leaves just the bare desktop to fill, whatever their order.
    Dc dc = ScreenDc();
    dc.clip.Intersect(screen);
    for (HWND h : state().zorder)
        if (const Window* m = Find(h); m != nullptr && IsVisibleLocked(*m)) dc.clip.Subtract(m->rect);
    FillTargetRect(dc, screen, 0);
}

}  // namespace gui

using namespace gui;

gal_pixel RGB2Pixel(HDC, Uint8 r, Uint8 g, Uint8 b) {
    // Pixels hold alpha, red, green and blue from the top byte down, and are made opaque: 0x12,
    // 0x34, 0x56 gives 0xFF123456.
    return 0xFF000000u | (static_cast<gal_pixel>(r) << 16) | (static_cast<gal_pixel>(g) << 8) | b;
}

void RGB2Pixels(HDC hdc, const RGB* rgbs, gal_pixel* pixels, int count) {
    for (int i = 0; i < count && rgbs != nullptr && pixels != nullptr; ++i)
        pixels[i] = RGB2Pixel(hdc, rgbs[i].r, rgbs[i].g, rgbs[i].b);
}

gal_pixel DWORD2Pixel(HDC hdc, DWORD rgba) {
    // Here red is in the lowest byte, so 0x00563412 becomes pixel 0xFF123456. The top byte is
    // dropped.
    return RGB2Pixel(hdc, static_cast<Uint8>(rgba), static_cast<Uint8>(rgba >> 8),
                     static_cast<Uint8>(rgba >> 16));
}

DWORD Pixel2DWORD(HDC, gal_pixel pixel) {
    return MakeRGBA(static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                    static_cast<Uint8>(pixel), 0xFF);
}

BOOL SetWindowText(HWND hWnd, const char* spString) {
    if (!IsWindow(hWnd)) return FALSE;
    SendMessage(hWnd, MSG_SETTEXT, 0, reinterpret_cast<LPARAM>(spString));
    return TRUE;
}

int GetWindowText(HWND hWnd, char* spString, int nMaxLen) {
    if (spString == nullptr || nMaxLen <= 0) return 0;
    // Emptied first, so the caller reads an empty string even if the window's procedure does not
    // fill the buffer.
    spString[0] = '\0';
    return static_cast<int>(
        SendMessage(hWnd, MSG_GETTEXT, static_cast<WPARAM>(nMaxLen), reinterpret_cast<LPARAM>(spString)));
}

int GetWindowTextLength(HWND hWnd) {
    return static_cast<int>(SendMessage(hWnd, MSG_GETTEXTLENGTH, 0, 0));
}

HCURSOR GetSystemCursor(int) {
    return 0;
}

HDC GetDC(HWND hWnd) {
    return NewWindowDc(hWnd, nullptr);
}
HDC GetClientDC(HWND hWnd) {
    return NewWindowDc(hWnd, nullptr);
}

void ReleaseDC(HDC hdc) {
    if (hdc == HDC_SCREEN) return;
    CheckReleased(hdc, false);
    bool onScreen = false;
    {
        std::lock_guard lock(DcMutex());
        const auto it = dcTable().dcs.find(hdc);
        if (it == dcTable().dcs.end()) return;
        const Dc& dc = it->second;
        // This must be worked out before the erase, which destroys the record that dc refers to.
        // The flush is noted only after the mutex is released.
        onScreen = dc.hwnd != 0 && !dc.clip.Empty() && dc.pixels.data() == PF_GuiPlane().data();
        dcTable().dcs.erase(it);
    }
    // A shown window's drawing is on the screen once its DC goes.
    if (onScreen) PF_NoteGuiFlush();
}

HDC BeginPaint(HWND hWnd) {
    RECT invalid{};
    bool erase = false;
    {
        Lock lock(state().guard);
        Window* w = Find(hWnd);
        if (w == nullptr) return HDC_INVALID;
        // The area and flags are taken before any drawing, so an invalidation that arrives during
        // the paint is kept for the next one instead of being wiped at the end.
        invalid = std::exchange(w->invalid, RECT{});
        erase = std::exchange(w->erase, false);
        w->paintPending = false;
        ++w->painting;
        if (w->queue && w->queue->paintHandedOut == hWnd) w->queue->paintHandedOut = 0;
        CheckSiblingsLocked(hWnd);
    }
    if (erase && !RectEmpty(invalid)) {
        int x = invalid.left, y = invalid.top;
        // The invalid area is in client coordinates but the erase message wants screen ones. For a
        // client origin at (100, 50), the corner (10, 5) becomes (110, 55), and the whole
        // rectangle moves by the difference, (100, 50).
        ClientToScreen(hWnd, &x, &y);
        RECT screen = RectOffset(invalid, x - invalid.left, y - invalid.top);
        // Sent with the state lock released, because the handler runs window code and the default
        // Erase takes that lock itself.
        SendMessage(hWnd, MSG_ERASEBKGND, 0, reinterpret_cast<LPARAM>(&screen));
    }
    return NewWindowDc(hWnd, &invalid);
}

void EndPaint(HWND hWnd, HDC hdc) {
    CheckReleased(hdc, true);
    bool known = false;
    {
        std::lock_guard lock(DcMutex());
        known = FindDc(hdc) != nullptr;
    }
    {
        Lock lock(state().guard);
        // The count goes down even if the DC is unknown, to match BeginPaint, which raises it
        // before a DC exists. If the window has gone meanwhile, its DC is still released below.
        if (Window* w = Find(hWnd); w != nullptr && w->painting > 0) --w->painting;
    }
    if (known) ReleaseDC(hdc);
}

gal_pixel SetBrushColor(HDC hdc, gal_pixel color) {
    std::lock_guard lock(DcMutex());
    Dc* dc = FindDc(hdc);
    // The previous colour is returned so that a caller can put it back, as Erase does; an unknown
    // DC gives 0.
    return dc == nullptr ? 0 : std::exchange(dc->brush, color);
}

gal_pixel GetBrushColor(HDC hdc) {
    std::lock_guard lock(DcMutex());
    Dc* dc = FindDc(hdc);
    return dc == nullptr ? 0 : dc->brush;
}

void FillBox(HDC hdc, int x, int y, int w, int h) {
    RECT filled{};
    HWND hwnd = 0;
    {
        std::lock_guard lock(DcMutex());
        Dc* dc = FindDc(hdc);
        if (dc == nullptr || w <= 0 || h <= 0) return;
        filled = {dc->originX + x, dc->originY + y, dc->originX + x + w, dc->originY + y + h};
        hwnd = dc->hwnd;
        FillTargetRect(*dc, filled, dc->brush);
    }
    // Called after the mutex is released, with the requested rectangle in target coordinates, not
    // the part left by the clip.
    CheckFilled(hdc, hwnd, filled);
}

void UpdateWindow(HWND hWnd, BOOL bErase) {
    InvalidateRect(hWnd, nullptr, bErase);
    // On its own thread the window and its children paint now; elsewhere their loop does it.
    std::vector<HWND> order{hWnd};
    for (std::size_t i = 0; i < order.size(); ++i) {
        Lock lock(state().guard);
        Window* w = Find(order[i]);
        // One window that is gone or belongs to another thread ends the whole call: nothing has
        // been painted yet, and the invalidation above stays in place.
        if (w == nullptr || !w->queue || w->queue->owner != std::this_thread::get_id()) return;
        // Children join behind the windows already listed, so a parent paints before its children
        // and does not draw over them.
        order.insert(order.end(), w->children.begin(), w->children.end());
    }
    for (HWND h : order) {
        bool pending = false;
        {
            Lock lock(state().guard);
            Window* w = Find(h);
            // Looked up again just before each message, since an earlier paint in this loop may
            // have destroyed, hidden or already painted the window.
            pending = w != nullptr && w->paintPending && IsVisibleLocked(*w);
        }
        if (pending) SendMessage(h, MSG_PAINT, 0, 0);
    }
}

LRESULT DefaultMainWinProc(HWND hWnd, int message, WPARAM wParam, LPARAM lParam) {
    return DefaultCommon(hWnd, message, wParam, lParam);
}

LRESULT DefaultDialogProc(HWND hDlg, int message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_CLOSE) {
        // A dialog procedure that leaves MSG_CLOSE to the default therefore ends as if cancelled.
        EndDialog(hDlg, IDCANCEL);
        return 0;
    }
    return DefaultCommon(hDlg, message, wParam, lParam);
}

LRESULT DefaultControlProc(HWND hWnd, int message, WPARAM wParam, LPARAM lParam) {
    return DefaultCommon(hWnd, message, wParam, lParam);
}
