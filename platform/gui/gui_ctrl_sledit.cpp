// platform/gui/gui_ctrl_sledit.cpp — "sledit": one line of text with a caret; ES_PASSWORD shows
// one mark per character, ES_CENTER / ES_RIGHT align it. The line scrolls to keep the caret seen.
#include <algorithm>
#include <string>

#include "gui_ctrl_edit.h"
#include "text_utf8.h"

namespace gui {

namespace {
// Draws a single-line text field and answers the messages about its caret. EditProc is handed
// Message, which deals with painting, Home, End and the caret messages and leaves the rest to
// ControlDefault. Paint measures the text afresh each time; of the view, only e.scroll is carried
// from one paint to the next, so a handler that moves the caret has only to invalidate the window.
constexpr int kMargin = 2;

void Paint(HWND h, Edit& e) {
    const DWORD style = GetWindowStyle(h);
    const RECT rc = ClientRect(h);
    const HDC hdc = BeginPaint(h);
    const EditLook look = PaintEditBox(h, hdc);
    std::string shown = e.edit.text();
    std::size_t caret = e.edit.caret();
    if (style & ES_PASSWORD) {
        // The mask has one byte per character, so the caret's byte offset has to become a
        // character count: after two 2-byte letters, offset 4 becomes 2.
        caret = static_cast<std::size_t>(e.edit.CharsBetween(0, caret));
        shown.assign(Utf8Count(e.edit.text()), e.passwordChar);
    }
    SIZE full{}, before{};
    GetTextExtent(hdc, shown.c_str(), static_cast<int>(shown.size()), &full);
    GetTextExtent(hdc, shown.c_str(), static_cast<int>(caret), &before);
    const int room = rc.right - 2 * kMargin;
    int x = kMargin;
    if (full.cx <= room) {
        e.scroll = 0;
        if (style & ES_CENTER) x = (rc.right - full.cx) / 2;
        if (style & ES_RIGHT) x = rc.right - kMargin - full.cx;
    } else {
        // The bounds keep the caret inside the room. With room 100 and the caret at 250, a scroll
        // of 0 becomes 150 and one of 300 becomes 250; values between stay, so the text does not
        // shift while the caret moves within view.
        e.scroll = std::clamp(e.scroll, before.cx - room, before.cx);
        x -= e.scroll;
    }
    const int y = (rc.bottom - full.cy) / 2;
    DrawEditLine(hdc, shown, x, y, e.focused && look.caret ? caret : std::string::npos, look.text);
    EndPaint(h, hdc);
}

LRESULT Message(HWND h, Edit& e, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PAINT:
            Paint(h, e);
            return 0;
        case MSG_KEYDOWN:
            if (wParam == SCANCODE_HOME) e.edit.Home(0);
            if (wParam == SCANCODE_END) e.edit.End(e.edit.text().size());
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case EM_SETCARETPOS:
        case EM_SETLINECARETPOS:
            // With a single line, the line number in wParam is ignored and the position counts
            // from the start of the text.
            e.edit.MoveTo(0, e.edit.text().size(), static_cast<long>(lParam));
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case EM_GETCARETPOS:
        case EM_GETLINECARETPOS:
            if (auto* line = reinterpret_cast<int*>(wParam)) *line = 0;
            if (auto* pos = reinterpret_cast<int*>(lParam))
                *pos = static_cast<int>(e.edit.CharsBetween(0, e.edit.caret()));
            return 0;
        case EM_GETLINECOUNT:
            return 1;
        default:
            return ControlDefault(h, msg, wParam, lParam);
    }
}
}  // namespace

LRESULT SLEditControlProc(HWND h, int msg, WPARAM wParam, LPARAM lParam) {
    return EditProc(h, msg, wParam, lParam, false, Message);
}

}  // namespace gui
