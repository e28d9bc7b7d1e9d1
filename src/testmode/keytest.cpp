// src/testmode/keytest.cpp — the key test: a circle per station key, red while it is held. The
// settings key is one of the tested keys, so only a tap ends the page.
#include <array>

#include "miscellan.h"
#include "testpages.h"

namespace {

constexpr int kMarkY = 400, kMarkRadius = 20;
constexpr std::array<int, 6> kMarkX{80, 213, 346, 479, 612, 745};

struct KeyMarks {
    std::array<int, 6> pressed{};
    int lastShown = 0;
};

KeyMarks& marks() {
    static KeyMarks m;
    return m;
}

void PaintMarks(HWND, HDC hdc) {
    for (std::size_t i = 0; i < kMarkX.size(); ++i) {
        SetBrushColor(hdc, marks().pressed[i] != 0 ? PIXEL_red : PIXEL_darkgray);
        FillCircle(hdc, kMarkX[i], kMarkY, kMarkRadius);
    }
}

constexpr TESTPAGE kKeyPage{1, {24, 25, 26}, true, false, true, true, PaintMarks, nullptr};

void ShowKey(HWND page, int key, int down) {
    auto& m = marks();
    if (key >= KEY_TALK && key <= KEY_SETTINGS) {
        m.lastShown = key - KEY_TALK;
        m.pressed[m.lastShown] = down;
    }
    const int x = kMarkX[m.lastShown];
    const RECT square{x - kMarkRadius, kMarkY - kMarkRadius, x + kMarkRadius, kMarkY + kMarkRadius};
    InvalidateRect(page, &square, TRUE);
}

LRESULT KeyTestProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_INITDIALOG:
            marks().pressed.fill(0);
            return 1;
        case MSG_KEYDOWN:
        case MSG_KEYUP:
            ShowKey(page, static_cast<int>(wParam), message == MSG_KEYDOWN ? 1 : 0);
            return 0;
        default:
            return TestPageProc(page, message, wParam, lParam, kKeyPage);
    }
}

}  // namespace

int KeyTest(HWND host) {
    return TestPageRun(host, KeyTestProc, 0);
}
