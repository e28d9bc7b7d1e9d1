// What the settings pages share, in process: each page background covers the page whole, however
// tall.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui_picture.h"
#include "listview.h"
#include "setting_pages_fixture.h"

using settingstest::SettingPages;

namespace setting_page_frame_test {

using PageFrame = SettingPages;

template <void (*kErase)(HWND, WPARAM, LPARAM)>
LRESULT ErasingPageProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    if (message != MSG_ERASEBKGND) return DefaultMainWinProc(hwnd, message, wParam, lParam);
    kErase(hwnd, wParam, lParam);
    return 0;
}

// A full-screen page (the engineer page, the language page at the first start) leaves nothing of
// the status bar's band showing.
TEST_F(PageFrame, EveryPageBackgroundCoversTheWholePage) {
    struct Case {
        const char* background;
        WNDPROC proc;
    };
    const Case cases[] = {
        {"page", ErasingPageProc<PageEraseBackground>},
        {"list page", ErasingPageProc<ListPageEraseBackground>},
        {"list menu", ErasingPageProc<ListMenuEraseBackground>},
    };
    constexpr std::uint32_t kPageColour = 0x0E1632, kBand = 0xFF00FF;
    for (const Case& c : cases) {
        const HWND under = guitest::MakeMain(DefaultMainWinProc, {0, PAGE_HEIGHT, 800, FULL_SCREEN_HEIGHT});
        SetWindowBkColor(under, kBand);
        InvalidateRect(under, nullptr, TRUE);
        Settle();
        const HWND full = guitest::MakeMain(c.proc, {0, 0, 800, FULL_SCREEN_HEIGHT});
        Settle();
        const auto shown = guitest::GuiPlanePixels(0, PAGE_HEIGHT, 800, FULL_SCREEN_HEIGHT - PAGE_HEIGHT);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kPageColour), static_cast<long>(shown.size()))
            << c.background;
        guitest::Close(full);
        guitest::Close(under);
    }
}

}  // namespace setting_page_frame_test
