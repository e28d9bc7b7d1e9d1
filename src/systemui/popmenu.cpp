// src/systemui/popmenu.cpp
#include "popmenu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "bidi.h"
#include "desktop.h"
#include "langtext.h"
#include "newwin.h"
#include "protocol.h"
#include "statusbar.h"
#include "systemui_neighbours.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_control.h"

namespace {

// Opens and runs the status bar's pop-up menus from one fixed table of rows. InitSTPopMenu turns
// that table into records with texts, pictures and rectangles and has to run first, because
// STPopMenu opens nothing for an icon whose record has no rows. STPopMenu stores the icon as the
// open one; STPopMenuProc and its helpers then work on that icon's record and on the state behind
// popMenus(). A press highlights a row, the lift runs it and posts the close, and destroying the
// window reports the icon and the cause to the status bar.
constexpr int kTextSize = 100;
constexpr int kTextX = 10;
constexpr int kWatermarkW = 96;
// One less than STPOPMENU_ROW_HEIGHT (60 - 1 = 59): a row's fill and picture start one pixel below
// the row's top, so the separator line there survives a redraw.
constexpr int kWatermarkH = 59;
// MiniGUI timer ticks of 10 ms, so 500 make the 5 s that the header gives.
constexpr int kCloseTicks = 500;
constexpr int kScreenWidth = 800;
constexpr int kMessageMenu = ST_ICON_MESSAGE;
// Why the menu closes. OnDestroy reports 1 for kCloseTouch and 0 for the other two.
constexpr int kCloseNone = 0, kCloseTouch = 1, kCloseTimeout = 2;
constexpr const char* kWatermarkDir = "./res/uiscreen/watermark/";

// A row as the table states it. A row with neither a text id nor a text ends its icon's list, so
// rows have to be filled from 0 without gaps.
struct STPOPMENU_ITEM {
    const char* text;  // used when the text id is 0
    int textId;
    WINDOW_FUNC_ID window;  // what a tap asks to open under winid
    int winid;
    const char* watermark;
};
using MenuRows = std::array<STPOPMENU_ITEM, STPOPMENU_ROWS>;

// Icons that are not set here stay zeroed, which gives them no rows and therefore no menu.
const std::array<MenuRows, STBAR_ICONS> kMenus = [] {
    std::array<MenuRows, STBAR_ICONS> m{};
    m[ST_ICON_DATE][0] = {"Open Date Settings", 469, WINFUNC_TIMESETTING, IDW_TIMESETTING,
                          "DES_EU_7_WM_date_BLU.png"};
    m[ST_ICON_TIME][0] = {"Open Time Settings", 470, WINFUNC_TIMESETTING, IDW_TIMESETTING,
                          "DES_EU_7_WM_time_BLU.png"};
    m[ST_ICON_MESSAGE][0] = {"Open Call History", 471, WINFUNC_CALLHISTORY, IDW_CALLHISTORY,
                             "DES_AS_10_WM_intercom_record_BLU.png"};
    m[ST_ICON_MESSAGE][1] = {"Open Voice messages", 350, WINFUNC_VOICEMESSAGE, IDW_VOICEMESSAGE,
                             "DES_AS_10_WM_voice_message_BLU.png"};
    // This row has no window to open: the id STPOPMENU_RUN_AT_ONCE makes OnPenUp call doUnmute.
    // With WINFUNC_NONE and another id, a tap would just close the menu.
    m[ST_ICON_MUTE][0] = {"Unmute", 200, WINFUNC_NONE, STPOPMENU_RUN_AT_ONCE, nullptr};
    m[ST_ICON_MUTE][1] = {"Set Mute Timer", 199, WINFUNC_VOLUMESETTING, IDW_VOLUMESETTING,
                          "DES_EU_7_WM_mute_timer_BLU.png"};
    m[ST_ICON_UNLOCK][0] = {"Auto. Door Unlock Settings", 283, WINFUNC_AUTOUNLOCK, IDW_AUTOUNLOCK, nullptr};
    return m;
}();

// A row ready to draw. The text is a copy, so a new language shows only after ReadText has filled
// it again; the picture's bits stay loaded until UnloadBitmap.
struct Row {
    std::array<char, kTextSize> text{};
    WINDOW_FUNC_ID window = WINFUNC_NONE;
    int winid = 0;
    BITMAP watermark{};
};

struct Menu {
    int rows = 0;
    RECT menuRect{};
    RECT iconRect{};
    std::array<Row, STPOPMENU_ROWS> row{};
};

// The menus' records and the one open menu; GUI thread only.
struct PopMenus {
    std::array<Menu, STBAR_ICONS> menus{};
    gal_pixel background = 0, highlight = 0, text = 0, line = 0;
    int openIcon = 0;
    int width = 0;
    int height = 0;
    int rows = 0;
    // -1 until a row is pressed. A touch on the menu's bottom edge can set it to the number of
    // rows, so compare it with rows before running the row it names.
    int highlighted = -1;
    int closeReason = kCloseNone;
    // In the order of the message menu's rows, not of the categories; SetSTPopMenuMsgNum does the
    // reordering.
    std::array<int, STPOPMENU_MSG_SLOTS> counts{};
};

PopMenus& popMenus() {
    static PopMenus p;
    return p;
}

Menu& MenuOf(int icon) {
    return popMenus().menus[static_cast<std::size_t>(icon)];
}

// Cuts the text to 99 bytes and the terminator; a null text becomes an empty one.
void ReadText(Row& row, const STPOPMENU_ITEM& item) {
    const char* text = item.textId != 0 ? GetText(item.textId) : item.text;
    std::snprintf(row.text.data(), row.text.size(), "%s", text != nullptr ? text : "");
}

// Counts up to the first row with neither text id nor text. The message icon has two rows in the
// table, so it gives 2 under Keltix and 1 otherwise.
int RowCount(int icon) {
    const MenuRows& rows = kMenus[static_cast<std::size_t>(icon)];
    int n = 0;
    while (n < STPOPMENU_ROWS && (rows[static_cast<std::size_t>(n)].textId != 0 ||
                                  (rows[static_cast<std::size_t>(n)].text != nullptr &&
                                   rows[static_cast<std::size_t>(n)].text[0] != '\0')))
        ++n;
    // There are no voice messages under Vallorn.
    if (icon == kMessageMenu && !IsKeltixProtocol() && n > 1) n = 1;
    return n;
}

// All four edges count as inside. In a two-row menu from y 298 to 418, a touch at 418 passes and
// gives row (418 - 298) / 60 = 2, one past the last row, which callers have to expect.
bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// ---- drawing -------------------------------------------------------------------------------------

void PrepareText(HDC hdc) {
    // RowsFontSize starts from the font selected here, so this has to come before it.
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, popMenus().text);
    SetBkMode(hdc, BM_TRANSPARENT);
}

void DrawWatermark(HDC hdc, const Row& row, int index) {
    if (row.watermark.bmBits == nullptr) return;
    FillBoxWithBitmap(hdc, popMenus().width - kWatermarkW, STPOPMENU_ROW_HEIGHT * index + 1, kWatermarkW,
                      kWatermarkH, &row.watermark);
}

int TextWidth(HDC hdc, const char* text) {
    SIZE size{};
    GetTextExtent(hdc, text, -1, &size);
    return size.cx;
}

// A row's box, left of its picture, and its text; the message menu's rows end with their count of
// new entries.
struct RowText {
    RECT box;
    std::string text;
    std::string count;
};
RowText TextOfRow(int index) {
    const PopMenus& p = popMenus();
    const Row& row = MenuOf(p.openIcon).row[static_cast<std::size_t>(index)];
    const bool pictured =
        kMenus[static_cast<std::size_t>(p.openIcon)][static_cast<std::size_t>(index)].watermark != nullptr;
    // At a menu width of 254, a row without a picture gets a box from x 10 to 244; with one, the
    // box ends at 158 less ZEL_TEXT_GAP. The table decides this, not the loaded bitmap, so the
    // layout does not depend on the load.
    const int right = pictured ? p.width - kWatermarkW - ZEL_TEXT_GAP : p.width - kTextX;
    RowText t{{kTextX, STPOPMENU_ROW_HEIGHT * index, right, STPOPMENU_ROW_HEIGHT * (index + 1)},
              row.text.data(),
              {}};
    if (p.openIcon == kMessageMenu) {
        std::array<char, 16> count{};
        // Three significant digits keep any int within the 16 bytes; 12 gives "(12)".
        std::snprintf(count.data(), count.size(), "(%.3g)",
                      static_cast<double>(p.counts[static_cast<std::size_t>(index)]));
        t.count = count.data();
    }
    return t;
}

// The rows are one column, in one size: the largest at which each row, with its count, fits its box.
int RowsFontSize(HDC hdc) {
    // The search starts at the current size and takes minimums, so rows can shrink but not grow.
    int size = GetCurFont(hdc)->size;
    for (int i = 0; i < popMenus().rows; ++i) {
        const RowText t = TextOfRow(i);
        const std::string whole = t.count.empty() ? t.text : JoinInReadingOrder({t.text, " ", t.count});
        size = std::min(
            size, ZEL_FittedSize(hdc, whole.c_str(), t.box.right - t.box.left, t.box.bottom - t.box.top));
    }
    return size;
}

// A row's text in the rows' size: on one line when it fits, else wrapped. The count stands at the
// box's right end when the line holds both, else as the text's last word.
void DrawRowText(HDC hdc, int index, int size) {
    // Comes before the widths below are measured, since they depend on the font in use.
    const ZEL_FittedFont shared(hdc, size);
    RowText t = TextOfRow(index);
    const RECT& box = t.box;
    if (!t.count.empty()) {
        if (TextWidth(hdc, t.text.c_str()) + ZEL_TEXT_GAP + TextWidth(hdc, t.count.c_str()) <=
            box.right - box.left) {
            RECT right = box;
            DrawText(hdc, t.count.c_str(), -1, &right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        } else {
            // From here on the count is part of the text, so the next test measures both together
            // when it chooses between one line and wrapping.
            t.text = JoinInReadingOrder({t.text, " ", t.count});
        }
    }
    RECT r = box;
    if (TextWidth(hdc, t.text.c_str()) <= box.right - box.left)
        DrawText(hdc, t.text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER);
    else
        ZEL_DrawWrapped(hdc, t.text.c_str(), box, DT_LEFT, box.bottom - box.top, true);
}

// Repaints one row by itself. The fill comes first because it covers the old picture and text; an
// index outside the record's array is ignored.
void DrawRow(HDC hdc, int index, bool highlighted) {
    const PopMenus& p = popMenus();
    if (index < 0 || index >= STPOPMENU_ROWS) return;
    SetBrushColor(hdc, highlighted ? p.highlight : p.background);
    FillBox(hdc, 0, STPOPMENU_ROW_HEIGHT * index + 1, p.width, kWatermarkH);
    DrawWatermark(hdc, MenuOf(p.openIcon).row[static_cast<std::size_t>(index)], index);
    PrepareText(hdc);
    // The size is taken over all rows, so a highlighted row keeps the size that OnPaint gave it.
    DrawRowText(hdc, index, RowsFontSize(hdc));
}

// Takes back the old highlight and draws the new one straight into the client area, without
// waiting for a paint message. The new index is stored last because the first step still needs the
// old one.
void Highlight(HWND hwnd, int index) {
    PopMenus& p = popMenus();
    const HDC hdc = GetClientDC(hwnd);
    // The message menu has nothing to take back before its first highlight; the others redraw
    // their first row then.
    if (p.highlighted >= 0 || p.openIcon != kMessageMenu)
        DrawRow(hdc, p.highlighted >= 0 ? p.highlighted : 0, false);
    if (index < p.rows) DrawRow(hdc, index, true);
    ReleaseDC(hdc);
    p.highlighted = index;
}

// The whole menu is drawn: what lies outside the area to erase is drawn the same again.
void OnEraseBackground(HWND hwnd, WPARAM wParam) {
    const PopMenus& p = popMenus();
    // The message may bring a device context in wParam; only one fetched here is released here.
    const bool own = wParam == 0;
    const HDC hdc = own ? GetClientDC(hwnd) : static_cast<HDC>(wParam);
    SetBrushColor(hdc, p.background);
    FillBox(hdc, 0, 0, p.width, p.height);
    const Menu& menu = MenuOf(p.openIcon);
    for (int i = 0; i < p.rows; ++i) DrawWatermark(hdc, menu.row[static_cast<std::size_t>(i)], i);
    SetPenColor(hdc, p.line);
    // One line at the top of each row, at y 0 and 60 for two rows. The texts are left to OnPaint.
    for (int i = 0; i < p.rows; ++i) {
        MoveTo(hdc, 0, STPOPMENU_ROW_HEIGHT * i);
        LineTo(hdc, p.width, STPOPMENU_ROW_HEIGHT * i);
    }
    if (own) ReleaseDC(hdc);
}

void OnPaint(HWND hwnd) {
    const HDC hdc = BeginPaint(hwnd);
    PrepareText(hdc);
    const int size = RowsFontSize(hdc);
    for (int i = 0; i < popMenus().rows; ++i) DrawRowText(hdc, i, size);
    EndPaint(hwnd, hdc);
}

// ---- touches -------------------------------------------------------------------------------------

void CloseMenu(HWND hwnd) {
    PostMessage(hwnd, MSG_CLOSE, 0, 0);
}

// Sorts a touch into three cases: on the menu it moves the highlight, on the menu's own icon it
// goes to the status bar while the menu waits for the lift, and elsewhere it closes the menu.
void OnPenDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    PopMenus& p = popMenus();
    const Menu& menu = MenuOf(p.openIcon);
    const int x = LOSWORD(lParam), y = HISWORD(lParam);
    PlayTouchScreenTone();
    if (Inside(menu.menuRect, x, y)) {
        const int index = (y - menu.menuRect.top) / STPOPMENU_ROW_HEIGHT;
        if (index != p.highlighted) {
            Highlight(hwnd, index);
            // The countdown restarts when the highlight moves to another row; pressing the same
            // row again leaves it running.
            if (IsTimerInstalled(hwnd, TIMER_POPMENU_CLOSE))
                ResetTimer(hwnd, TIMER_POPMENU_CLOSE, kCloseTicks);
        }
        return;
    }
    if (Inside(menu.iconRect, x, y)) {
        SendNotifyMessage(GetSTBarWnd(), MSG_LBUTTONDOWN, wParam, lParam);
        return;
    }
    p.closeReason = kCloseTouch;
    // A touch elsewhere on the bar is passed on as well, so one tap both closes this menu and
    // reaches the bar.
    if (y >= STBAR_TOP) SendNotifyMessage(GetSTBarWnd(), MSG_LBUTTONDOWN, wParam, lParam);
    CloseMenu(hwnd);
}

// The row pressed last runs, wherever on the menu the finger lifts.
void OnPenUp(HWND hwnd, LPARAM lParam) {
    PopMenus& p = popMenus();
    const Menu& menu = MenuOf(p.openIcon);
    p.closeReason = kCloseTouch;
    if (Inside(menu.menuRect, LOSWORD(lParam), HISWORD(lParam))) {
        // No row has been pressed since the menu opened, so this lift chooses nothing and the menu
        // stays open.
        if (p.highlighted < 0) return;
        if (p.highlighted < p.rows) {
            const Row& row = menu.row[static_cast<std::size_t>(p.highlighted)];
            // Tested before the window function, because the Unmute row has WINFUNC_NONE. Another
            // row's window is requested only when the window list returns 0 for its id.
            if (row.winid == STPOPMENU_RUN_AT_ONCE)
                SystemUiNeighbours().doUnmute(hwnd, 0, 0);
            else if (row.window != WINFUNC_NONE && WLFindWindowByID(row.winid) == 0)
                RequestNewWindow(row.window, p.openIcon, TYPE_FUNCWIN, row.winid, 0);
        }
    }
    CloseMenu(hwnd);
}

// The shared state outlives each window, so what the last menu left behind is reset here before
// the first touch.
void OnInitDialog(HWND hwnd) {
    PopMenus& p = popMenus();
    RECT r{};
    GetWindowRect(hwnd, &r);
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    p.rows = MenuOf(p.openIcon).rows;
    p.highlighted = -1;
    p.closeReason = kCloseNone;
    SetTimer(hwnd, TIMER_POPMENU_CLOSE, kCloseTicks);
}

// Undoes the two list entries made at MSG_CREATE; ids and types have to match those used there.
// The status bar then gets the touch flag in wParam and the icon in lParam.
void OnDestroy(HWND hwnd) {
    PopMenus& p = popMenus();
    WLDeleteWindow(hwnd, IDW_STPOPMENU, TYPE_POPMENU);
    CLDeleteWindow(hwnd);
    KillTimer(hwnd, TIMER_POPMENU_CLOSE);
    PostMessage(GetSTBarWnd(), MSG_STPOPMENU_CLOSE, p.closeReason == kCloseTouch ? 1 : 0, p.openIcon);
}

}  // namespace

// Can run again: each counted row's old picture is unloaded before the new one is loaded. Row
// counts and rectangles are fixed here, so a change of protocol reaches the records only with the
// next run.
void InitSTPopMenu() {
    PopMenus& p = popMenus();
    p.background = RGB2Pixel(HDC_SCREEN, 3, 36, 99);
    p.highlight = RGB2Pixel(HDC_SCREEN, 58, 84, 133);
    p.text = RGB2Pixel(HDC_SCREEN, 255, 255, 255);
    p.line = RGB2Pixel(HDC_SCREEN, 130, 146, 163);
    for (int icon = 0; icon < STBAR_ICONS; ++icon) {
        Menu& menu = MenuOf(icon);
        menu.rows = RowCount(icon);
        for (int i = 0; i < menu.rows; ++i) {
            const STPOPMENU_ITEM& item = kMenus[static_cast<std::size_t>(icon)][static_cast<std::size_t>(i)];
            Row& row = menu.row[static_cast<std::size_t>(i)];
            ReadText(row, item);
            row.window = item.window;
            row.winid = item.winid;
            UnloadBitmap(&row.watermark);
            // Leaves no pointer to freed bits when the table names no picture for this row.
            row.watermark = BITMAP{};
            if (item.watermark != nullptr && item.watermark[0] != '\0')
                LoadBitmapFromFile(HDC_SCREEN, &row.watermark,
                                   (std::string(kWatermarkDir) + item.watermark).c_str());
        }
        menu.menuRect = GetSTPopMenuRect(icon);
        const int x = GetSTIconX(icon);
        menu.iconRect = {x, STBAR_TOP, x + GetSTIconWidth(icon), STBAR_TOP + STBAR_HEIGHT};
    }
}

// Walks every record rather than the counted rows, so a picture is also freed when a later
// InitSTPopMenu counted fewer rows.
void DeInitSTPopMenu() {
    for (Menu& menu : popMenus().menus)
        for (Row& row : menu.row) {
            UnloadBitmap(&row.watermark);
            row.watermark = BITMAP{};
        }
}

// Only the texts depend on the language. Nothing is redrawn, so an open menu shows the new ones at
// its next drawing.
void UpdateSTPopMenuText() {
    for (int icon = 0; icon < STBAR_ICONS; ++icon)
        for (int i = 0; i < MenuOf(icon).rows; ++i)
            ReadText(MenuOf(icon).row[static_cast<std::size_t>(i)],
                     kMenus[static_cast<std::size_t>(icon)][static_cast<std::size_t>(i)]);
}

// Needs six values in category order; null keeps the old counts. For example {4, 0, 0, 2, 0, 0} is
// stored as {4, 2, 0, 0, 0, 0}: four calls on the first row, two voice messages on the second.
void SetSTPopMenuMsgNum(const int* counts) {
    if (counts == nullptr) return;
    // The menu's rows: calls, voice messages, then the categories no row shows yet.
    constexpr std::array<int, STPOPMENU_MSG_SLOTS> kCategoryOfSlot = {0, 3, 2, 1, 4, 5};
    for (std::size_t slot = 0; slot < kCategoryOfSlot.size(); ++slot)
        popMenus().counts[slot] = counts[kCategoryOfSlot[slot]];
}

int GetSTPopMenuIndex() {
    return popMenus().openIcon;
}

RECT GetSTPopMenuRect(int icon) {
    if (icon < 0 || icon >= STBAR_ICONS) return RECT{};
    const int rows = RowCount(icon);
    if (rows == 0) return RECT{};
    const int x = GetSTIconX(icon);
    // Shifts a menu left when it would pass the screen's right edge: an icon at x 600 would end at
    // 854, so the menu starts at 800 - 254 = 546. Two rows then span y 298 to 418.
    const int left = x + STPOPMENU_WIDTH <= kScreenWidth ? x : kScreenWidth - STPOPMENU_WIDTH;
    return {left, STPOPMENU_BOTTOM - STPOPMENU_ROW_HEIGHT * rows, left + STPOPMENU_WIDTH, STPOPMENU_BOTTOM};
}

int STPopMenu(HWND hosting, int, int pos) {
    const int icon = pos >= 0 && pos < STBAR_ICONS ? pos : ST_ICON_DATE;
    const Menu& menu = MenuOf(icon);
    if (menu.rows == 0) return 0;
    // Set before the window is created, because its first messages already read the open icon's
    // record. An icon without rows returns earlier and leaves the last index alone.
    popMenus().openIcon = icon;
    DLGTEMPLATE t{};
    t.dwStyle = WS_VISIBLE;
    t.dwExStyle = WS_EX_NONE;
    t.x = menu.menuRect.left;
    t.y = menu.menuRect.top;
    t.w = menu.menuRect.right - menu.menuRect.left;
    t.h = menu.menuRect.bottom - menu.menuRect.top;
    t.caption = "";
    CreateMainWindowIndirectParamEx(&t, hosting, STPopMenuProc, icon, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

LRESULT STPopMenuProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_CREATE:
            WLCreateNewWindow(hwnd, IDW_STPOPMENU, TYPE_POPMENU);
            CLAddWindow(hwnd, IDW_STPOPMENU, CL_TYPE_WINDOW);
            SetPopMenuWnd(hwnd);
            break;
        case MSG_INITDIALOG:
            OnInitDialog(hwnd);
            break;
        case MSG_ERASEBKGND:
            OnEraseBackground(hwnd, wParam);
            return 0;
        case MSG_PAINT:
            OnPaint(hwnd);
            return 0;
        case MSG_LBUTTONDOWN:
            OnPenDown(hwnd, wParam, lParam);
            return 0;
        case MSG_LBUTTONUP:
            OnPenUp(hwnd, lParam);
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_POPMENU_CLOSE) {
                // Stopped first, so that the timer cannot fire again before the posted close is
                // handled.
                KillTimer(hwnd, TIMER_POPMENU_CLOSE);
                popMenus().closeReason = kCloseTimeout;
                CloseMenu(hwnd);
            }
            return 0;
        case MSG_CLOSE:
            // Destroying the window sends MSG_DESTROY, so OnDestroy has run before the cleanup
            // below.
            DestroyMainWindow(hwnd);
            MainWindowThreadCleanup(hwnd);
            return 0;
        case MSG_DESTROY:
            OnDestroy(hwnd);
            break;
        default:
            break;
    }
    return DefaultMainWinProc(hwnd, msg, wParam, lParam);
}
