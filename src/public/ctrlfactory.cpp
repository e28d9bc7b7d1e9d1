// src/public/ctrlfactory.cpp
#include "ctrlfactory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "gui_element.h"
#include "gui_font.h"
#include "gui_painted.h"
#include "uiservices.h"
#include "zel_button_basic.h"
#include "zel_control.h"

namespace {

constexpr DWORD kEditBackground = 0xff5c1f0b;
constexpr DWORD kHighlight = 0xff85543a;
constexpr DWORD kHighlightNoAlpha = 0x85543a;
constexpr DWORD kDarkBackground = 0xff32160e;
constexpr DWORD kListBackground = 0x632403;
constexpr DWORD kButtonBackground = 0x5c1f0b;
constexpr DWORD kButtonEnabled = 0x4e1a09;
constexpr DWORD kButtonDisabled = 0x3d180c;
constexpr DWORD kWhite = 0xffffff;
constexpr DWORD kComboForeground = 0xff0000;
constexpr int kCentredOneLine = 37;
constexpr int kScrollBarWidth = 32;
constexpr int kSmallestLabelFont = 2;  // 16 px, the check boxes' and select boxes' size

using Attributes = std::initializer_list<std::pair<int, DWORD>>;

bool ParamValid(HWND parent, const RECT* rc) {
    return parent != HWND_INVALID && rc != nullptr && rc->left < rc->right && rc->top < rc->bottom;
}

HWND Create(const char* cls, HWND parent, const RECT* rc, int id, const char* caption, DWORD style,
            DWORD exStyle, DWORD addData = 0) {
    if (!ParamValid(parent, rc)) return HWND_INVALID;
    return CreateWindowEx2(cls, caption, style, exStyle, id, rc->left, rc->top, rc->right - rc->left,
                           rc->bottom - rc->top, parent, nullptr, nullptr, addData);
}

void SetAttributes(HWND hwnd, Attributes attrs) {
    for (auto [id, value] : attrs) SetWindowElementAttr(hwnd, id, value);
}

// The text's height in `font`, wrapped as the label wraps it at `width`; INT_MAX when a word
// would have to break.
int WrappedHeight(HDC hdc, const char* text, int font, int width) {
    SelectFont(hdc, GetFont(font));
    return ZEL_WrappedHeight(hdc, text, width);
}

// True when `rc` lies clear of every visible sibling of `label` and of what its page painted.
bool Free(HWND parent, HWND label, const RECT& rc) {
    for (HWND c = GetNextChild(parent, 0); c != 0 && c != HWND_INVALID; c = GetNextChild(parent, c)) {
        RECT other{};
        if (c == label || !(GetWindowStyle(c) & WS_VISIBLE) || !GetWindowRect(c, &other)) continue;
        if (rc.left < other.right && other.left < rc.right && rc.top < other.bottom && other.top < rc.bottom)
            return false;
    }
    return !IsPaintedWithin(parent, &rc);
}

// Labels that lack lines, with the rectangle they would take: what the page paints is known only
// once it has painted, which it does before its controls, so a label grows at its next paint.
struct Growths {
    std::mutex guard;
    std::map<HWND, RECT> wanted;
    WNDPROC labelProc = nullptr;  // the static control's own procedure
};
Growths& growths() {
    static Growths g;
    return g;
}

LRESULT GrowingLabelProc(HWND label, int message, WPARAM wParam, LPARAM lParam) {
    auto& g = growths();
    std::optional<RECT> grown;
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(g.guard);
        proc = g.labelProc;
        if (message == MSG_PAINT || message == MSG_DESTROY)
            if (auto wanted = g.wanted.extract(label)) grown = wanted.mapped();
    }
    if (grown && message == MSG_PAINT && Free(GetParent(label), label, *grown))
        MoveWindow(label, grown->left, grown->top, grown->right - grown->left, grown->bottom - grown->top,
                   TRUE);
    return proc(label, message, wParam, lParam);
}

// The label grows to `grown` at its next paint, or (none) keeps its place.
void GrowAtNextPaint(HWND label, std::optional<RECT> grown) {
    auto& g = growths();
    if (!grown) {
        std::lock_guard lock(g.guard);
        g.wanted.erase(label);
        return;
    }
    const WNDPROC own = SetWindowCallbackProc(label, GrowingLabelProc);
    std::lock_guard lock(g.guard);
    if (own != GrowingLabelProc) g.labelProc = own;
    g.wanted[label] = *grown;
}

// A label placed here keeps the height of the box it was given as its second additional data:
// its own rectangle may have grown upwards since.
bool IsFitted(HWND w) {
    return GetWindowAdditionalData2(w) != 0;
}
RECT GivenBox(HWND label) {
    RECT r{};
    GetWindowRect(label, &r);
    if (IsFitted(label)) r.top = r.bottom - static_cast<int>(GetWindowAdditionalData2(label));
    return r;
}
DWORD AlignOf(HWND label) {
    return GetWindowStyle(label) & SS_ALIGNMASK;
}

// The part of the label's box its text may take: on the sides its text runs towards, it keeps
// ZEL_TEXT_GAP from the visible controls beside it.
RECT Room(HWND parent, HWND label) {
    const RECT box = GivenBox(label);
    RECT room = box;
    const DWORD align = AlignOf(label);
    for (HWND c = GetNextChild(parent, 0); c != 0 && c != HWND_INVALID; c = GetNextChild(parent, c)) {
        if (c == label || !(GetWindowStyle(c) & WS_VISIBLE)) continue;
        const RECT o = GivenBox(c);
        if (o.top >= box.bottom || o.bottom <= box.top) continue;
        if (align != SS_RIGHT && o.left > box.left && o.left < box.right + ZEL_TEXT_GAP)
            room.right = std::min(room.right, o.left - ZEL_TEXT_GAP);
        if (align != SS_LEFT && o.right < box.right && o.right > box.left - ZEL_TEXT_GAP)
            room.left = std::max(room.left, o.right + ZEL_TEXT_GAP);
    }
    if (align == SS_CENTER) {  // the text stays centred in its box
        const int inset = std::max(room.left - box.left, box.right - room.right);
        room.left = box.left + inset;
        room.right = box.right - inset;
    }
    if (room.right <= room.left) room = box;
    return room;
}

// Labels that a reader takes as one row (the same bottom line) or one column (the same edge
// their texts are aligned to).
bool OneRowOrColumn(HWND a, HWND b) {
    constexpr int kSlack = 2;
    const RECT ra = GivenBox(a), rb = GivenBox(b);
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

// The largest label font in which the text keeps its words whole within the room.
int FontFor(HDC hdc, const char* text, const RECT& room) {
    int font = FONT_PAGE;
    const int width = room.right - room.left, height = room.bottom - room.top;
    while (font > kSmallestLabelFont && WrappedHeight(hdc, text, font, width) > height) --font;
    return font;
}

// The label in `font` at its room; the lines it still lacks it takes from free space above at its
// next paint: a label names the control under it.
void Place(HWND label, int font, const RECT& room) {
    const char* text = GetWindowCaption(label);
    const HDC hdc = GetClientDC(label);
    const int need = WrappedHeight(hdc, text, font, room.right - room.left);
    ReleaseDC(hdc);
    if (GetWindowFont(label) != GetFont(font)) SetWindowFont(label, GetFont(font));
    RECT now{};
    GetWindowRect(label, &now);
    if (now.left != room.left || now.top != room.top || now.right != room.right || now.bottom != room.bottom)
        MoveWindow(label, room.left, room.top, room.right - room.left, room.bottom - room.top, TRUE);
    const bool lacksLines = need > room.bottom - room.top && need != INT_MAX;
    GrowAtNextPaint(label, lacksLines
                               ? std::optional<RECT>({room.left, room.bottom - need, room.right, room.bottom})
                               : std::nullopt);
}

}  // namespace

void FitStaticCtrl(HWND label, const RECT& rc) {
    const HWND parent = GetParent(label);
    MoveWindow(label, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    SetWindowAdditionalData2(label, static_cast<DWORD>(rc.bottom - rc.top));
    // Every label of the page again: a new one may crowd a neighbour, or join its row or column.
    struct Fit {
        HWND label;
        RECT room;
        int font;
    };
    std::vector<Fit> fits;
    const HDC hdc = GetClientDC(label);
    for (HWND c = GetNextChild(parent, 0); c != 0 && c != HWND_INVALID; c = GetNextChild(parent, c))
        if (IsFitted(c)) {
            const RECT room = Room(parent, c);
            fits.push_back({c, room, FontFor(hdc, GetWindowCaption(c), room)});
        }
    ReleaseDC(hdc);
    // Labels of one row or one column share the size all of them fit at, through whatever chain of
    // rows and columns joins them.
    for (bool lowered = true; lowered;) {
        lowered = false;
        for (Fit& a : fits)
            for (const Fit& b : fits)
                if (b.font < a.font && OneRowOrColumn(a.label, b.label)) {
                    a.font = b.font;
                    lowered = true;
                }
    }
    for (const Fit& f : fits) Place(f.label, f.font, f.room);
}

namespace {

HWND StaticText(HWND parent, const RECT* rc, int id, const char* caption, DWORD style) {
    const HWND h = Create("static", parent, rc, id, caption, style, WS_EX_TRANSPARENT);
    if (h == HWND_INVALID) return h;
    SetWindowElementAttr(h, 0x3007, kWhite);
    FitStaticCtrl(h, *rc);
    return h;
}

void EmptyNotifyProc(HWND, LRESULT, int, DWORD) {}

}  // namespace

HWND CreateButtonCtrl(HWND parent, const RECT* rc, int id, const char* caption, int disabled) {
    if (!ParamValid(parent, rc)) return HWND_INVALID;
    ZEL_BUTTONINI ini;
    ini.caption = caption;
    ini.style = WS_CHILD | WS_VISIBLE | (disabled != 0 ? WS_DISABLED : 0);
    ini.textformat = kCentredOneLine;
    ini.pressproc = [] { PlayTouchScreenTone(); };
    return CreateZELButtonWindow(parent, id, rc, &ini);
}

HWND CreateStaticCtrl(HWND parent, const RECT* rc, int id, const char* caption) {
    return StaticText(parent, rc, id, caption, 0x48001010);
}

HWND CreateStaticCtrlB(HWND parent, const RECT* rc, int id, const char* caption) {
    return StaticText(parent, rc, id, caption, 0x48001030);
}

HWND CreateStaticCtrlC(HWND parent, const RECT* rc, int id, const char* caption) {
    return StaticText(parent, rc, id, caption, 0x48001020);
}

HWND CreateSLEditCtrl(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("sledit", parent, rc, id, caption, 0x48000100, 0);
    if (h == HWND_INVALID) return h;
    SetAttributes(h, {{0x3107, kEditBackground},
                      {0x3007, RGB2Pixel(HDC_SCREEN, 0xff, 0xff, 0xff)},
                      {0x3209, kEditBackground},
                      {0x3109, kHighlight}});
    return h;
}

HWND CreateSLEditCtrlB(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("sledit", parent, rc, id, caption, 0x08010021, 0);
    if (h != HWND_INVALID) SetAttributes(h, {{0x3107, kDarkBackground}, {0x3007, kWhite}});
    return h;
}

HWND CreateMLEditCtrl(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("mledit", parent, rc, id, caption, 0x48002100, 0);
    if (h != HWND_INVALID) SetWindowElementAttr(h, 0x3007, kWhite);
    return h;
}

HWND CreateMLEditCtrlDark(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("mledit", parent, rc, id, caption, 0x48082100, 0);
    if (h != HWND_INVALID) SetAttributes(h, {{0x3107, kDarkBackground}, {0x3007, kWhite}});
    return h;
}

HWND CreateListViewCtrl(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("ListView", parent, rc, id, caption, 0x48000001, WS_EX_TRANSPARENT);
    if (h != HWND_INVALID) SetWindowElementAttr(h, 0x310B, kHighlight);
    return h;
}

HWND CreatePushButtonCtrl(HWND parent, const RECT* rc, int id, const char* caption, int, DWORD addData) {
    const HWND h = Create("button", parent, rc, id, caption, 0x48004080, 0, addData);
    if (h != HWND_INVALID) SetNotificationCallback(h, EmptyNotifyProc);
    return h;
}

HWND CreateComboBoxCtrl(HWND parent, const RECT* rc, int id, const char* caption, DWORD addData) {
    const HWND h = Create("combobox", parent, rc, id, caption, 0x0800140B, 0, addData);
    if (h == HWND_INVALID) return h;
    SendMessage(h, 0xF153, 0, 69);
    SendMessage(h, 0xF14E, 0, 0);
    SetComboBoxColors(h);
    return h;
}

HWND CreateListBoxCtrl(HWND parent, const RECT* rc, int id, const char* caption, DWORD addData) {
    const HWND h = Create("listbox", parent, rc, id, caption, 0x08085002, 0, addData);
    if (h == HWND_INVALID) return h;
    SendMessage(h, 0xF1A0, 0, 69);
    SetAttributes(h, {{0x3107, kListBackground}, {0x310B, kHighlightNoAlpha}, {0x300B, kWhite}});
    SetListScrollBarSkin(h);
    return h;
}

HWND CreateCheckButtonCtrl(HWND parent, const RECT* rc, int id, const char* caption, unsigned char state) {
    const DWORD style = state == 1 ? 0x08004003 : state == 2 ? 0x0C000003 : 0x08000003;
    const HWND h = Create("button", parent, rc, id, caption, style, 0);
    if (h == HWND_INVALID) return h;
    SetWindowElementRenderer(h, "skin", nullptr);
    SetAttributes(h, {{0x3107, kListBackground}, {0x3008, kWhite}});
    return h;
}

HWND CreateBitmapStaticCtrl(HWND parent, const RECT* rc, int id, const char*, DWORD bitmap) {
    return Create("static", parent, rc, id, "", 0x48001A09, WS_EX_TRANSPARENT, bitmap);
}

void SetListScrollBarSkin(HWND hwnd) {
    SetWindowElementRenderer(hwnd, "skin", nullptr);
    SetAttributes(hwnd, {{0x3108, 0}, {0x3008, kListBackground}, {0x2005, kScrollBarWidth}});
}

void SetComboBoxColors(HWND combo) {
    if (combo == HWND_INVALID) return;
    SetAttributes(combo, {{0x3008, kComboForeground}, {0x3107, kListBackground}});
    HWND parts[2] = {HWND_INVALID, HWND_INVALID};
    SendMessage(combo, 0xF173, reinterpret_cast<WPARAM>(&parts[0]), reinterpret_cast<LPARAM>(&parts[1]));
    if (parts[0] == HWND_INVALID || parts[1] == HWND_INVALID) return;
    SetAttributes(parts[0], {{0x3107, kListBackground}, {0x3007, kWhite}});
    SetAttributes(
        parts[1],
        {{0x3107, kListBackground}, {0x3007, kWhite}, {0x310B, kHighlightNoAlpha}, {0x300B, kWhite}});
    SetListScrollBarSkin(parts[1]);
}

int ComboBoxAddString(HWND combo, const char* text) {
    if (text == nullptr) return 0;
    return SendMessage(combo, 0xF143, 0, reinterpret_cast<LPARAM>(text)) >= 0 ? 1 : 0;
}

int ListBoxAddString(HWND list, const char* text) {
    if (text == nullptr || list == HWND_INVALID) return 0;
    struct Item {
        const char* text;
        DWORD a, b;
    } item{text, 0, 0};
    SendMessage(list, 0xF180, 0, reinterpret_cast<LPARAM>(&item));
    return 1;
}

void SetButtonCtrlState(HWND button, int disabled) {
    if (disabled == 1) {
        SetAttributes(button, {{0x3107, kButtonDisabled}, {0x3000, kWhite}});
        EnableWindow(button, FALSE);
    } else {
        SetAttributes(button, {{0x3107, kButtonEnabled}, {0x3008, kWhite}, {0x3108, kHighlightNoAlpha}});
        EnableWindow(button, TRUE);
    }
    SetNotificationCallback(button, ButtonCtrlNotifyProc);
}

void ButtonCtrlNotifyProc(HWND hwnd, LRESULT id, int nc, DWORD) {
    constexpr int kPushed = 4, kUnpushed = 5, kKillFocus = 2;
    if (nc == kPushed) {
        SetAttributes(hwnd, {{0x3107, kHighlightNoAlpha}, {0x3008, kWhite}, {0x3108, kHighlightNoAlpha}});
    } else if (nc == kUnpushed || nc == kKillFocus) {
        SetAttributes(hwnd, {{0x3107, kButtonBackground}, {0x3008, kWhite}, {0x3108, kHighlightNoAlpha}});
        if (nc == kUnpushed) SendNotifyMessage(GetParent(hwnd), MSG_COMMAND, static_cast<WPARAM>(id), 0);
    }
}
