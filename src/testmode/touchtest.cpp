// src/testmode/touchtest.cpp — the touch linearity: nine targets and the pointer where the pen
// landed; the tester judges whether it falls inside each ring. Only the settings key ends it.
#include <array>

#include "langtext.h"
#include "testpages.h"
#include "uiservices.h"

namespace {

constexpr int kDotRadius = 2, kRingRadius = 10;
constexpr std::array<POINT, 9> kTargets{{{200, 120},
                                         {400, 120},
                                         {600, 120},
                                         {200, 240},
                                         {400, 240},
                                         {600, 240},
                                         {200, 360},
                                         {400, 360},
                                         {600, 360}}};
constexpr int kTextCheckPointer = 38, kTextPressSettings = 52;

void PaintTargets(HWND, HDC hdc) {
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, PIXEL_blue);
    // Under the last ring, on the screen.
    const int below = TestPageDrawLines(hdc, kTextCheckPointer, 20, 392, 780);
    TestPageDrawLines(hdc, kTextPressSettings, 20, below, 780);
    SetBrushColor(hdc, PIXEL_red);
    for (const POINT& p : kTargets) FillCircle(hdc, p.x, p.y, kDotRadius);
    SetPenColor(hdc, PIXEL_black);
    for (const POINT& p : kTargets) Circle(hdc, p.x, p.y, kRingRadius);
}

void HidePointer(HWND) {
    ShowCursor(FALSE);
}

constexpr TESTPAGE kTouchPage{-1, {-1, -1, -1}, false, true, false, false, PaintTargets, HidePointer};

LRESULT TouchTestProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_CREATE) ShowCursor(TRUE);
    return TestPageProc(page, message, wParam, lParam, kTouchPage);
}

}  // namespace

int TouchLinearityTest(HWND host) {
    return TestPageRun(host, TouchTestProc, 0);
}
