// src/testmode/colortest.cpp — the colour screens: colour bars, white and black over the whole
// screen; the snapshot key steps forward, the light key back.
#include "miscellan.h"
#include "testpages.h"

namespace {

// The steps are 0 bars, 1 white and 2 black. PaintColors must have a screen for every value below
// this count.
constexpr int kModes = 3;

// The mode lives outside the window because PaintColors is handed just a window and a DC.
int& colorMode() {
    static int mode = 0;
    return mode;
}

void PaintColors(HWND, HDC hdc) {
    switch (colorMode()) {
        case 0: {
            constexpr gal_pixel kBars[] = {PIXEL_red, PIXEL_green, PIXEL_blue};
            for (int i = 0; i < 3; ++i) {
                SetBrushColor(hdc, kBars[i]);
                // Three bars of 160 rows fill the 480 rows: they start at 0, 160 and 320.
                FillBox(hdc, 0, i * 160, 800, 160);
            }
            break;
        }
        case 1:
            SetBrushColor(hdc, PIXEL_lightwhite);
            FillBox(hdc, 0, 0, 800, 480);
            break;
        default:
            SetBrushColor(hdc, PIXEL_black);
            FillBox(hdc, 0, 0, 800, 480);
            break;
    }
}

constexpr TESTPAGE kColorPage{-1, {-1, -1, -1}, false, true, true, true, PaintColors, nullptr};

LRESULT ColorTestProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_INITDIALOG:
            // A start mode past the last screen wraps, so 4 opens white.
            colorMode() = static_cast<int>(lParam) % kModes;
            return 1;
        case MSG_KEYUP:
            if (wParam == KEY_SNAPSHOT || wParam == KEY_OPENLIGHT) {
                // Stepping back adds kModes - 1 instead of subtracting 1, which keeps the sum from
                // going negative: from 0, (0 + 2) % 3 gives 2, black.
                colorMode() = (colorMode() + (wParam == KEY_SNAPSHOT ? 1 : kModes - 1)) % kModes;
                InvalidateRect(page, nullptr, TRUE);
                return 0;
            }
            return TestPageProc(page, message, wParam, lParam, kColorPage);
        default:
            return TestPageProc(page, message, wParam, lParam, kColorPage);
    }
}

}  // namespace

int ColorScreenTest(HWND host, int mode) {
    return TestPageRun(host, ColorTestProc, mode);
}
