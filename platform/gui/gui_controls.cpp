// platform/gui/gui_controls.cpp — the built-in control classes.
#include <array>
#include <mutex>

#include "gui_ctrl.h"

namespace gui {

namespace {
struct Builtin {
    const char* name;
    WNDPROC proc;
    gal_pixel bk;
};
// Edits and lists start white with dark text; labels and buttons start in the pages' blues.
const std::array<Builtin, 7> kBuiltins = {{
    {"static", StaticControlProc, 0xFF0E1632},
    {"button", ButtonControlProc, 0xFF091A4E},
    {"sledit", SLEditControlProc, 0xFFFFFFFF},
    {"mledit", MLEditControlProc, 0xFFFFFFFF},
    {"listview", ListViewControlProc, 0xFFFFFFFF},
    {"listbox", ListBoxControlProc, 0xFFFFFFFF},
    {"combobox", ComboBoxControlProc, 0xFFFFFFFF},
}};
}  // namespace

void EnsureBuiltinControls() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until every class is registered, so none
    // looks up a class that is not there yet.
    std::call_once(once, [] {
        for (const Builtin& b : kBuiltins) {
            WNDCLASS c{};
            c.spClassName = b.name;
            c.WinProc = b.proc;
            c.iBkColor = b.bk;
            RegisterWindowClass(&c);
        }
    });
}

LRESULT ControlDefault(HWND h, int msg, WPARAM wParam, LPARAM lParam) {
    // The repaint is an addition: both messages still go on to DefaultControlProc.
    if (msg == MSG_ENABLE || msg == MSG_FONTCHANGED) InvalidateRect(h, nullptr, TRUE);
    return DefaultControlProc(h, msg, wParam, lParam);
}

gal_pixel ElementPixel(HWND hwnd, int id) {
    return GetWindowElementPixel(hwnd, id);
}

RECT ClientRect(HWND hwnd) {
    // Zeroed first, so the result is an empty rectangle if GetClientRect leaves it unwritten.
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

}  // namespace gui
