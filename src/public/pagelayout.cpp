// src/public/pagelayout.cpp
#include "pagelayout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "gui_font.h"
#include "uiservices.h"
#include "zel_control.h"

namespace {

// Posted to a label: its page's labels are laid out before the page paints, since a queue hands
// out what was posted before it paints.
constexpr int MSG_LAYOUT_LABELS = MSG_USER + 0x3A1;

struct Page {
    std::vector<RECT> painted;   // what the page paints itself
    bool due = false;            // a label came, went or took a new caption, or a control was
                                 // shown or hidden, since the last layout
    WNDPROC pageProc = nullptr;  // the page's own, once it has a label
};

struct Layout {
    std::mutex guard;
    std::map<HWND, Page> pages;
    std::map<HWND, RECT> boxes;  // each label's box, as its page gave it
    WNDPROC staticProc = nullptr;
};
Layout& layout() {
    static Layout l;
    return l;
}

bool Intersect(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What the page holds for the layout, taken under the lock once: its labels with their boxes,
// the regions it paints, and its other visible controls.
struct PageView {
    struct Label {
        HWND label;
        RECT box;
        bool visible;
    };
    std::vector<Label> labels;
    std::vector<RECT> painted;
    std::vector<RECT> controls;
    RECT client{};
};

PageView ViewOf(HWND page) {
    PageView v;
    GetClientRect(page, &v.client);
    std::lock_guard lock(layout().guard);
    auto& l = layout();
    if (const auto it = l.pages.find(page); it != l.pages.end()) {
        v.painted = it->second.painted;
        it->second.due = false;
    }
    for (HWND c = GetNextChild(page, 0); c != 0 && c != HWND_INVALID; c = GetNextChild(page, c)) {
        if (const auto it = l.boxes.find(c); it != l.boxes.end()) {
            v.labels.push_back({c, it->second, (GetWindowStyle(c) & WS_VISIBLE) != 0});
        } else if (GetWindowStyle(c) & WS_VISIBLE) {
            RECT r{};
            if (GetWindowRect(c, &r)) v.controls.push_back(r);
        }
    }
    return v;
}

DWORD AlignOf(HWND label) {
    return GetWindowStyle(label) & SS_ALIGNMASK;
}

// The part of the label's box its text may take: on the sides its text runs towards, it keeps
// LabelBesideGap from the visible controls and labels beside it.
RECT Room(HWND label, const RECT& box, const PageView& v) {
    RECT room = box;
    const DWORD align = AlignOf(label);
    const int gap = LabelBesideGap();
    std::vector<RECT> beside = v.controls;
    for (const PageView::Label& other : v.labels)
        if (other.label != label && other.visible) beside.push_back(other.box);
    for (const RECT& o : beside) {
        if (o.top >= box.bottom || o.bottom <= box.top) continue;
        if (align != SS_RIGHT && o.left > box.left && o.left < box.right + gap)
            room.right = std::min(room.right, o.left - gap);
        if (align != SS_LEFT && o.right < box.right && o.right > box.left - gap)
            room.left = std::max(room.left, o.right + gap);
    }
    if (align == SS_CENTER) {  // the text stays centred in its box
        const int inset = std::max(room.left - box.left, box.right - room.right);
        room.left = box.left + inset;
        room.right = box.right - inset;
    }
    if (room.right <= room.left) room = box;
    // Above and below, its lines keep TEXT_MARGIN from the controls there (a label's box
    // often meets the control it names): whatever the script, a glyph stays inside its line.
    RECT kept = room;
    for (const RECT& c : v.controls) {
        if (c.right <= room.left || c.left >= room.right) continue;
        if (c.top >= box.top) kept.bottom = std::min<int>(kept.bottom, c.top - TEXT_MARGIN);
        if (c.bottom <= box.bottom) kept.top = std::max<int>(kept.top, c.bottom + TEXT_MARGIN);
    }
    return kept.bottom > kept.top ? kept : room;
}

// Labels that a reader takes as one row (the same bottom line) or one column (the same edge
// their texts are aligned to).
bool OneRowOrColumn(HWND a, const RECT& ra, HWND b, const RECT& rb) {
    constexpr int kSlack = 2;
    if (std::abs(ra.bottom - rb.bottom) <= kSlack) return true;
    if (AlignOf(a) != AlignOf(b)) return false;
    switch (AlignOf(a)) {
        case SS_RIGHT:
            return std::abs(ra.right - rb.right) <= kSlack;
        case SS_CENTER:
            return std::abs(ra.left + ra.right - rb.left - rb.right) <= 2 * kSlack;
        default:
            return std::abs(ra.left - rb.left) <= kSlack;
    }
}

// The text's height in the font, wrapped at `width` by the wrapping rule; INT_MAX when a word
// would have to break where no rule lets it.
int WrappedHeight(HDC hdc, const char* text, int font, int width) {
    SelectFont(hdc, GetFont(font));
    return ZEL_WrappedHeight(hdc, text, width);
}

// The label fonts from the page's down to the smallest wrapped size.
bool IsLabelFont(int font) {
    const PLOGFONT f = GetFont(font);
    return f != nullptr && f->size >= ZEL_SMALLEST_WRAPPED_FONT && font <= FONT_PAGE;
}

// The largest label font in which the text fits the room.
int FontFor(HDC hdc, const char* text, const RECT& room) {
    int font = FONT_PAGE;
    const int width = room.right - room.left, height = room.bottom - room.top;
    while (IsLabelFont(font - 1) && WrappedHeight(hdc, text, font, width) > height) --font;
    return font;
}

// Whether a label may lie at `r`: inside the page, clear of the regions the page paints, of the
// other labels' places, and of its controls by TEXT_MARGIN (the room a reader needs to tell
// a text from a control).
bool Free(const RECT& r, const PageView& v, const std::vector<RECT>& others) {
    const RECT spaced{r.left - TEXT_MARGIN, r.top - TEXT_MARGIN, r.right + TEXT_MARGIN,
                      r.bottom + TEXT_MARGIN};
    const auto hits = [](const std::vector<RECT>& all, const RECT& x) {
        return std::any_of(all.begin(), all.end(), [&](const RECT& o) { return Intersect(x, o); });
    };
    return r.top >= v.client.top && r.bottom <= v.client.bottom && !hits(v.painted, r) && !hits(others, r) &&
           !hits(v.controls, spaced);
}

// Where a caption `need` high that its room cannot hold goes: upwards from the room's bottom,
// since a label names the control under it, or else downwards from its top, as a hint under a
// field. None: it fits nowhere.
std::optional<RECT> Grown(const RECT& room, int need, const PageView& v, const std::vector<RECT>& others) {
    for (const RECT r : {RECT{room.left, room.bottom - need, room.right, room.bottom},
                         RECT{room.left, room.top, room.right, room.top + need}})
        if (Free(r, v, others)) return r;
    return std::nullopt;
}

void MoveTo(HWND label, const RECT& r) {
    RECT now{};
    GetWindowRect(label, &now);
    if (now.left != r.left || now.top != r.top || now.right != r.right || now.bottom != r.bottom)
        MoveWindow(label, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void LayOutLabels(HWND page) {
    const PageView v = ViewOf(page);
    struct Fit {
        HWND label;
        RECT box, room;
        int font;
    };
    std::vector<Fit> fits;
    const HDC hdc = GetClientDC(page);
    for (const PageView::Label& l : v.labels) {
        const RECT room = Room(l.label, l.box, v);
        fits.push_back({l.label, l.box, room, FontFor(hdc, GetWindowCaption(l.label), room)});
    }
    // Labels of one row or one column share the size all of them fit at, through whatever chain of
    // rows and columns joins them.
    for (bool lowered = true; lowered;) {
        lowered = false;
        for (Fit& a : fits)
            for (const Fit& b : fits)
                if (b.font < a.font && OneRowOrColumn(a.label, a.box, b.label, b.box)) {
                    a.font = b.font;
                    lowered = true;
                }
    }
    std::vector<RECT> places;
    for (const Fit& f : fits) places.push_back(f.box);
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const Fit& f = fits[i];
        RECT place = f.room;
        const int need = WrappedHeight(hdc, GetWindowCaption(f.label), f.font, f.room.right - f.room.left);
        if (need != INT_MAX && need > f.room.bottom - f.room.top) {
            std::vector<RECT> others = places;
            others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
            place = Grown(f.room, need, v, others).value_or(f.room);
        }
        places[i] = place;
        if (GetWindowFont(f.label) != GetFont(f.font)) SetWindowFont(f.label, GetFont(f.font));
        MoveTo(f.label, place);
    }
    ReleaseDC(hdc);
}

LRESULT LabelProc(HWND label, int message, WPARAM wParam, LPARAM lParam);

// A label of the page other than `except`, which carries its layout; 0 when none is left.
HWND LabelOf(HWND page, HWND except) {
    for (HWND c = GetNextChild(page, 0); c != 0 && c != HWND_INVALID; c = GetNextChild(page, c))
        if (c != except && GetWindowCallbackProc(c) == LabelProc) return c;
    return 0;
}

void LayOutSoon(HWND label) {
    const HWND page = GetParent(label);
    {
        std::lock_guard lock(layout().guard);
        Page& p = layout().pages[page];
        if (p.due) return;
        p.due = true;
    }
    PostMessage(label, MSG_LAYOUT_LABELS, 0, 0);
}

LRESULT LabelProc(HWND label, int message, WPARAM wParam, LPARAM lParam) {
    WNDPROC own = nullptr;
    {
        std::lock_guard lock(layout().guard);
        own = layout().staticProc;
    }
    switch (message) {
        case MSG_LAYOUT_LABELS: {
            const HWND page = GetParent(label);
            bool due = false;
            {
                std::lock_guard lock(layout().guard);
                const auto it = layout().pages.find(page);
                due = it != layout().pages.end() && it->second.due;
            }
            if (due) LayOutLabels(page);
            return 0;
        }
        case MSG_SETTEXT: {
            const LRESULT done = own(label, message, wParam, lParam);
            LayOutSoon(label);
            return done;
        }
        case MSG_DESTROY: {
            const HWND page = GetParent(label);
            bool carried = false;
            {
                std::lock_guard lock(layout().guard);
                auto& l = layout();
                l.boxes.erase(label);
                // The layout it carried goes to another label of the page, if one is left.
                if (const auto it = l.pages.find(page); it != l.pages.end()) {
                    carried = it->second.due;
                    it->second.due = false;
                }
            }
            const LRESULT done = own(label, message, wParam, lParam);
            if (const HWND other = carried ? LabelOf(page, label) : 0) LayOutSoon(other);
            return done;
        }
        default:
            return own(label, message, wParam, lParam);
    }
}

// A page with labels: a control of it shown or hidden gives their room back or takes it.
LRESULT PageProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    WNDPROC own = nullptr;
    {
        std::lock_guard lock(layout().guard);
        const auto it = layout().pages.find(page);
        if (it != layout().pages.end()) own = it->second.pageProc;
    }
    if (own == nullptr) return 0;  // a page already forgotten: it is gone
    const LRESULT done = own(page, message, wParam, lParam);
    if (message == MSG_CHILDSHOWN)
        if (const HWND label = LabelOf(page, 0)) LayOutSoon(label);
    return done;
}

// Forgets the pages that are gone: page handles are never given out again.
void ForgetClosedPagesLocked(Layout& l) {
    std::erase_if(l.pages, [](const auto& p) { return !IsWindow(p.first); });
}

}  // namespace

int LabelBesideGap() {
    const PLOGFONT font = GetFont(FONT_PAGE);
    return std::max(ZEL_TEXT_GAP, font != nullptr ? font->size + 2 : 0);
}

void DeclarePaintedRegion(HWND page, const RECT& rc) {
    auto& l = layout();
    std::lock_guard lock(l.guard);
    ForgetClosedPagesLocked(l);
    l.pages[page].painted.push_back(rc);
}

void FitStaticCtrl(HWND label, const RECT& rc) {
    MoveWindow(label, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    if (GetWindowFont(label) != GetFont(FONT_PAGE)) SetWindowFont(label, GetFont(FONT_PAGE));
    const WNDPROC own = SetWindowCallbackProc(label, LabelProc);
    const HWND page = GetParent(label);
    {
        auto& l = layout();
        std::lock_guard lock(l.guard);
        ForgetClosedPagesLocked(l);
        if (own != LabelProc) l.staticProc = own;
        l.boxes[label] = rc;
        Page& p = l.pages[page];
        if (p.pageProc == nullptr) p.pageProc = SetWindowCallbackProc(page, PageProc);
    }
    LayOutSoon(label);
}
