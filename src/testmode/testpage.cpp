// src/testmode/testpage.cpp — the frame of the test-mode pages.
#include <cstdio>

#include "bidi.h"
#include "langtext.h"
#include "miscellan.h"
#include "testpages.h"
#include "uiservices.h"
#include "winlist.h"

namespace {

// Runs the dialog procedure that the test pages share. A page passes its TESTPAGE description
// along with each message; painting draws the frame first and then the page's own hook over it.
// Keys and taps do not end the dialog themselves but send MSG_CLOSE, so the page's close hook runs
// on either path.
constexpr int kTextMenuTitle = 0;
// A header line wraps within the screen, onto the second line of its band.
constexpr int kHeaderX = 100, kHeaderRight = 780, kHeaderY[] = {50, 100, 150};
constexpr int kMarkRoom = 4;  // the marks Arabic sets over its letters rise above the line
constexpr int kSeparatorY = 200;
constexpr int kResultX = 200, kResultY = 400;

void DrawFrame(HDC hdc, const TESTPAGE& def) {
    char* title = GetTitleBuffer();
    std::snprintf(title, TITLE_BUFFER_SIZE, "%s>%s", GetText(kTextMenuTitle), GetText(def.title));
    DrawTitleBar(hdc, title);
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, PIXEL_lightwhite);
    // The size is tested before the entry, so a page that uses all three header lines needs no
    // closing -1.
    for (std::size_t i = 0; i < def.header.size() && def.header[i] >= 0; ++i)
        TestPageDrawLines(hdc, def.header[i], kHeaderX, kHeaderY[i], kHeaderRight);
    if (!def.separator) return;
    SetPenColor(hdc, RGB2Pixel(hdc, 3, 36, 99));
    MoveTo(hdc, 0, kSeparatorY);
    LineTo(hdc, 800, kSeparatorY);
}

}  // namespace

int TestPageRun(HWND host, WNDPROC proc, LPARAM param) {
    return RunPageDialog(host, proc, param, FULL_SCREEN_HEIGHT);
}

void TestPageReport(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int TestPageDrawLines(HDC hdc, int text, int left, int top, int right) {
    RECT lines{left, top, right, top};
    // This call draws nothing: DT_CALCRECT only stores the height of the wrapped text in
    // lines.bottom. Text 40 high at top 50 ends at 90, so the box reaches 94, and 94 is what the
    // caller gets back.
    DrawText(hdc, GetText(text), -1, &lines, DT_CALCRECT | DT_WORDBREAK);
    // Centred, an Arabic block leaves its marks the room; other texts start at the top.
    RECT box{left, top, right, lines.bottom + kMarkRoom};
    DrawTextBidi(hdc, GetText(text), -1, &box, DT_LEFT | DT_WORDBREAK | DT_VCENTER);
    return box.bottom;
}

void TestPageDrawResult(HDC hdc, int text) {
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, PIXEL_lightwhite);
    TextOut(hdc, kResultX, kResultY, GetText(text));
}

LRESULT TestPageProc(HWND page, int message, WPARAM wParam, LPARAM lParam, const TESTPAGE& def) {
    switch (message) {
        case MSG_CREATE:
            if (def.background) SetWindowElementAttr(page, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            WLCreateNewWindow(page, IDW_TESTDIALOG, TYPE_FUNCWIN);
            if (def.title >= 0) DeclareTitleBar(page);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(page);
            SetBkMode(hdc, BM_TRANSPARENT);
            if (def.title >= 0) DrawFrame(hdc, def);
            // With a title of -1 only the transparent background mode has been set on this DC, so
            // such a page must select its own font and colour.
            if (def.paint != nullptr) def.paint(page, hdc);
            EndPaint(page, hdc);
            return 0;
        }
        case MSG_KEYUP:
            if (def.settingsKeyCloses && wParam == KEY_SETTINGS) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            return 0;
        // Swallowed here, so the default dialog procedure does not act on the press; closing waits
        // for the release.
        case MSG_KEYDOWN:
            return 0;
        case MSG_LBUTTONUP:
            if (def.tapCloses) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            return 0;
        case MSG_CLOSE:
            // The hook runs before EndDialog, while the page's window still exists.
            if (def.close != nullptr) def.close(page);
            EndDialog(page, 0);
            return 0;
        case MSG_DESTROY:
            // Must name the same id and type as the registration in MSG_CREATE.
            WLDeleteWindow(page, IDW_TESTDIALOG, TYPE_FUNCWIN);
            return 0;
        default:
            return DefaultDialogProc(page, message, wParam, lParam);
    }
}
