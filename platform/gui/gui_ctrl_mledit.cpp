// platform/gui/gui_ctrl_mledit.cpp — "mledit": lines of text parted by line breaks, with a
// caret that moves by line and position and a view that scrolls to keep the caret's line seen.
#include <algorithm>
#include <string>
#include <vector>

#include "gui_ctrl_edit.h"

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

int VisibleLines(HWND h) {
    const HDC hdc = GetClientDC(h);
    const int lh = std::max(1, GetFontHeight(hdc));
    ReleaseDC(hdc);
    return std::max(1, (ClientRect(h).bottom - kMargin) / lh);
}

// The top visible line once the caret's line is brought into view.
int ViewTop(HWND h, const Edit& e, int caretLine) {
    return std::clamp(e.firstLine, caretLine - VisibleLines(h) + 1, caretLine);
}

// Scrolls so that the caret's line is in view, then draws the lines from there.
void Paint(HWND h, Edit& e) {
    const auto lines = Lines(e.edit.text());
    const int caretLine = CaretLine(e, lines);
    e.firstLine = ViewTop(h, e, caretLine);
    const HDC hdc = BeginPaint(h);
    const int lh = GetFontHeight(hdc);
    const gal_pixel color = ElementPixel(h, WE_FGC_WINDOW);
    for (int k = e.firstLine; k < static_cast<int>(lines.size()); ++k) {
        const int y = kMargin + (k - e.firstLine) * lh;
        if (y >= ClientRect(h).bottom) break;
        const auto& l = lines[k];
        const std::size_t caret = e.focused && k == caretLine ? e.edit.caret() - l.start : std::string::npos;
        DrawEditLine(hdc, std::string_view(e.edit.text()).substr(l.start, l.end - l.start), kMargin, y, caret,
                     color);
    }
    EndPaint(h, hdc);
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
    const Edit* e = edits().Get(hWnd);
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
    pPt->y = kMargin + (caretLine - ViewTop(hWnd, *e, caretLine)) * lh;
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
