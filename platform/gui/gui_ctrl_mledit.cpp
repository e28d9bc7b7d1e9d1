// platform/gui/gui_ctrl_mledit.cpp — "mledit": lines of text parted by line breaks, with a
// caret that moves by line and position and a view that scrolls to keep the caret's line seen.
// On the touch panel the view scrolls under the finger and, with WS_VSCROLL, by a scroll bar.
#include <algorithm>
#include <string>
#include <vector>

#include "gui_ctrl_edit.h"
#include "gui_region.h"

namespace gui {

namespace {
constexpr int kMargin = 2;

struct LineSpan {
    std::size_t start, end;  // bytes, the line break excluded
};

std::vector<LineSpan> Lines(const std::string& text) {
    std::vector<LineSpan> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', from);
        lines.push_back({from, nl == std::string::npos ? text.size() : nl});
        if (nl == std::string::npos) return lines;
        from = nl + 1;
    }
}

int CaretLine(const Edit& e, const std::vector<LineSpan>& lines) {
    int k = 0;
    while (k + 1 < static_cast<int>(lines.size()) && e.edit.caret() > lines[k].end) ++k;
    return k;
}

// How the lines lie in the window: their height, how many fit, and the scroll bar (WS_VSCROLL,
// when not all lines fit) at the right edge, as wide as the window's scroll-bar metric.
struct Layout {
    int lineHeight = 1;
    int visible = 1;
    int total = 1;
    RECT bar{};  // empty: no bar
    int MaxTop() const { return std::max(0, total - visible); }
};

Layout LayoutOf(HWND h, const std::vector<LineSpan>& lines) {
    Layout l;
    const HDC hdc = GetClientDC(h);
    l.lineHeight = std::max(1, GetFontHeight(hdc));
    ReleaseDC(hdc);
    const RECT rc = ClientRect(h);
    l.visible = std::max(1, (rc.bottom - kMargin) / l.lineHeight);
    l.total = static_cast<int>(lines.size());
    if ((GetWindowStyle(h) & WS_VSCROLL) && l.total > l.visible) {
        const int width = static_cast<int>(GetWindowElementAttr(h, WE_METRICS_SCROLLBAR));
        l.bar = {rc.right - width, 0, rc.right, rc.bottom};
    }
    return l;
}

// The thumb: as tall as the share of the lines in view (no shorter than the bar is wide), as far
// down the track as the view is down the text.
RECT Thumb(const Layout& l, int top) {
    const int track = l.bar.bottom - l.bar.top;
    const int height =
        std::clamp(track * l.visible / l.total, std::min(track, l.bar.right - l.bar.left), track);
    const int y = l.MaxTop() == 0 ? 0 : (track - height) * top / l.MaxTop();
    return {l.bar.left, l.bar.top + y, l.bar.right, l.bar.top + y + height};
}

// The top visible line. A caret that moved since the view last followed it is brought into view;
// otherwise the view stays where the pen left it.
int TopLine(Edit& e, const std::vector<LineSpan>& lines, const Layout& l) {
    if (e.edit.caret() != e.shownCaret) {
        const int caretLine = CaretLine(e, lines);
        e.firstLine = std::clamp(e.firstLine, caretLine - l.visible + 1, caretLine);
        e.shownCaret = e.edit.caret();
    }
    e.firstLine = std::clamp(e.firstLine, 0, l.MaxTop());
    return e.firstLine;
}

void DrawBar(HWND h, HDC hdc, const Layout& l, int top) {
    const gal_pixel fg = ElementPixel(h, WE_FGC_WINDOW);
    const int w = l.bar.right - l.bar.left;
    SetBrushColor(hdc, ElementPixel(h, WE_BGC_WINDOW));
    FillBox(hdc, l.bar.left, l.bar.top, w, l.bar.bottom - l.bar.top);
    SetPenColor(hdc, fg);
    Rectangle(hdc, l.bar.left, l.bar.top, l.bar.right - 1, l.bar.bottom - 1);
    const RECT thumb = Thumb(l, top);
    SetBrushColor(hdc, fg);
    FillBox(hdc, thumb.left + 2, thumb.top + 2, w - 4, thumb.bottom - thumb.top - 4);
}

void Paint(HWND h, Edit& e) {
    const auto lines = Lines(e.edit.text());
    const Layout l = LayoutOf(h, lines);
    const int top = TopLine(e, lines, l);
    const int caretLine = CaretLine(e, lines);
    const HDC hdc = BeginPaint(h);
    const EditLook look = PaintEditBox(h, hdc);
    for (int k = top; k < l.total; ++k) {
        const int y = kMargin + (k - top) * l.lineHeight;
        if (y >= ClientRect(h).bottom) break;
        const auto& line = lines[k];
        const std::size_t caret =
            e.focused && look.caret && k == caretLine ? e.edit.caret() - line.start : std::string::npos;
        DrawEditLine(hdc, std::string_view(e.edit.text()).substr(line.start, line.end - line.start), kMargin,
                     y, caret, look.text);
    }
    if (!RectEmpty(l.bar)) DrawBar(h, hdc, l, top);
    EndPaint(h, hdc);
}

void ScrollTo(HWND h, Edit& e, const Layout& l, int top) {
    top = std::clamp(top, 0, l.MaxTop());
    if (top == e.firstLine) return;
    e.firstLine = top;
    InvalidateRect(h, nullptr, TRUE);
}

// The pen in client coordinates: while the edit holds the capture it hears screen positions.
POINT PenPoint(HWND h, LPARAM pos) {
    int x = LOSWORD(pos), y = HISWORD(pos);
    if (GetCapture() == h) ScreenToClient(h, &x, &y);
    return {x, y};
}

// A press on the text or on the thumb starts a drag that scrolls the view; a press on the bar's
// track beside the thumb turns a page.
void PenDown(HWND h, Edit& e, POINT p) {
    const auto lines = Lines(e.edit.text());
    const Layout l = LayoutOf(h, lines);
    const int top = TopLine(e, lines, l);
    e.drag = Edit::Drag::kText;
    if (!RectEmpty(l.bar) && p.x >= l.bar.left) {
        const RECT thumb = Thumb(l, top);
        if (p.y >= thumb.top && p.y < thumb.bottom) {
            e.drag = Edit::Drag::kThumb;
        } else {
            ScrollTo(h, e, l, top + (p.y < thumb.top ? -l.visible : l.visible));
            e.drag = Edit::Drag::kNone;
            return;
        }
    }
    e.dragY = p.y;
    e.dragTop = top;
    e.capturedFrom = SetCapture(h);
}

void PenMove(HWND h, Edit& e, POINT p) {
    if (e.drag == Edit::Drag::kNone) return;
    const Layout l = LayoutOf(h, Lines(e.edit.text()));
    if (e.drag == Edit::Drag::kText) {
        ScrollTo(h, e, l, e.dragTop + (e.dragY - p.y) / l.lineHeight);
        return;
    }
    if (RectEmpty(l.bar)) return;
    const RECT thumb = Thumb(l, 0);
    const int room = (l.bar.bottom - l.bar.top) - (thumb.bottom - thumb.top);
    if (room > 0) ScrollTo(h, e, l, e.dragTop + (p.y - e.dragY) * l.MaxTop() / room);
}

void PenUp(HWND h, Edit& e) {
    if (e.drag == Edit::Drag::kNone) return;
    e.drag = Edit::Drag::kNone;
    if (GetCapture() != h) return;
    if (e.capturedFrom != 0 && IsWindow(e.capturedFrom))
        SetCapture(e.capturedFrom);
    else
        ReleaseCapture();
}

// The caret at position `pos` (characters) of line `line`, both clamped.
void PlaceCaret(Edit& e, long line, long pos) {
    const auto lines = Lines(e.edit.text());
    const auto& l =
        lines[static_cast<std::size_t>(std::clamp<long>(line, 0, static_cast<long>(lines.size()) - 1))];
    e.edit.MoveTo(l.start, l.end, std::max(0L, pos));
}

LRESULT Message(HWND h, Edit& e, int msg, WPARAM wParam, LPARAM lParam) {
    const auto lines = Lines(e.edit.text());
    const int line = CaretLine(e, lines);
    const long pos = e.edit.CharsBetween(lines[line].start, e.edit.caret());
    switch (msg) {
        case MSG_PAINT:
            Paint(h, e);
            return 0;
        case MSG_LBUTTONDOWN:
            PenDown(h, e, PenPoint(h, lParam));
            return 0;
        case MSG_MOUSEMOVE:
            PenMove(h, e, PenPoint(h, lParam));
            return 0;
        case MSG_LBUTTONUP:
            PenUp(h, e);
            return 0;
        case MSG_KEYDOWN:
            switch (wParam) {
                case SCANCODE_ENTER:
                    return SendMessage(h, MSG_CHAR, '\n', 0);
                case SCANCODE_CURSORBLOCKUP:
                    PlaceCaret(e, line - 1, pos);
                    break;
                case SCANCODE_CURSORBLOCKDOWN:
                    PlaceCaret(e, line + 1, pos);
                    break;
                case SCANCODE_HOME:
                    e.edit.Home(lines[line].start);
                    break;
                case SCANCODE_END:
                    e.edit.End(lines[line].end);
                    break;
                default:
                    return 0;
            }
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case EM_SETCARETPOS:
        case EM_SETLINECARETPOS:
            PlaceCaret(e, static_cast<long>(wParam), static_cast<long>(lParam));
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case EM_GETCARETPOS:
        case EM_GETLINECARETPOS:
            if (auto* l = reinterpret_cast<int*>(wParam)) *l = line;
            if (auto* p = reinterpret_cast<int*>(lParam)) *p = static_cast<int>(pos);
            return 0;
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(lines.size());
        default:
            return ControlDefault(h, msg, wParam, lParam);
    }
}
}  // namespace

}  // namespace gui

BOOL GetCaretPos(HWND hWnd, PPOINT pPt) {
    using namespace gui;
    Edit* e = edits().Get(hWnd);
    if (e == nullptr || pPt == nullptr) return FALSE;
    const auto lines = Lines(e->edit.text());
    const int caretLine = CaretLine(*e, lines);
    const HDC hdc = GetClientDC(hWnd);
    const int lh = GetFontHeight(hdc);
    SIZE before{};
    const auto& l = lines[static_cast<std::size_t>(caretLine)];
    GetTextExtent(hdc, e->edit.text().c_str() + l.start, static_cast<int>(e->edit.caret() - l.start),
                  &before);
    ReleaseDC(hdc);
    pPt->x = kMargin + before.cx;
    pPt->y = kMargin + (caretLine - TopLine(*e, lines, LayoutOf(hWnd, lines))) * lh;
    return TRUE;
}

BOOL ShowCaretEx(HWND hWnd) {
    if (gui::edits().Get(hWnd) == nullptr) return FALSE;
    InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

namespace gui {

LRESULT MLEditControlProc(HWND h, int msg, WPARAM wParam, LPARAM lParam) {
    return EditProc(h, msg, wParam, lParam, true, Message);
}

}  // namespace gui
