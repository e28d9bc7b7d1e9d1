// src/settings/listview.cpp
#include "listview.h"

#include <algorithm>

#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "pagelayout.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_scrollbar_basic.h"

namespace {

// Top edges of the visible rows in the list's client area: 1 pixel down, then one row height of 64
// apart.
constexpr int kRowTops[LISTVIEW_PAGE_ROWS] = {1, 65, 129, 193, 257};
constexpr int kClick = 1;
constexpr int kTextBack = 180;

// Callers may pass a row beyond either end, which is held to the list: with 3 rows, count - 5 is
// -2 and becomes row 0. The count must be at least 1, or the clamp's bounds would cross.
void Select(HWND list, int count, int row) {
    SendMessage(list, LVM_SELECTITEM, static_cast<WPARAM>(std::clamp(row, 0, count - 1)), 0);
}

// Scrolls the row into view without changing the selection; the same clamp and the same need for
// at least one row apply.
void Show(HWND list, int count, int row) {
    SendMessage(list, LVM_SHOWITEM, static_cast<WPARAM>(std::clamp(row, 0, count - 1)), 0);
}

}  // namespace

// Handles are compared one by one because a handle says nothing about its row's position. A
// missing table counts as not found.
std::int16_t ListViewGetItemIndex(int count, const int* handles, int handle) {
    if (handles == nullptr) return -1;
    for (int n = 0; n < count; ++n)
        if (handles[n] == handle) return static_cast<std::int16_t>(n);
    return -1;
}

// A y of 130 lies between 129 and 193 and gives row 2. What the first four bands do not take falls
// to the last row, 4.
int ListViewGetRowFromY(int y) {
    for (int n = 0; n + 1 < LISTVIEW_PAGE_ROWS; ++n)
        if (y >= kRowTops[n] && y < kRowTops[n + 1]) return n;
    return LISTVIEW_PAGE_ROWS - 1;
}

// The list is not asked for its first visible row; that is worked out from the selected row. Each
// action therefore leaves the selection inside the new page, or the next scroll would start from a
// wrong top. Nothing happens on an empty list or when the selected handle is not in the table.
void ListViewScrollFixedPage(HWND list, int action, const int* handles) {
    constexpr int P = LISTVIEW_PAGE_ROWS;
    const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    if (count < 1) return;
    const auto selected = static_cast<int>(SendMessage(list, LVM_GETSELECTEDITEM, 0, 0));
    const int idx = ListViewGetItemIndex(count, handles, selected);
    if (idx < 0) return;
    RECT rc{};
    SendMessage(list, LVM_GETSELECTEDITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    const int r = ListViewGetRowFromY(rc.top);
    // If row 7 is selected and drawn at y 129, it is visible row 2, so the page starts at row 5.
    const int top = idx - r;
    switch (action) {
        case IDS_SCROLL_PAGEUP:
            // Less than a full page above goes to the very top. Otherwise the page before is shown
            // and its last row selected: from top 5, row 0 is shown and row 4 selected.
            if (top - P < 0) {
                Show(list, count, 0);
                Select(list, count, P - 1);
            } else {
                Show(list, count, top - P);
                Select(list, count, top - 1);
            }
            break;
        case IDS_SCROLL_PAGEDOWN:
            // A full next page must exist. With 12 rows and top 0, 9 is below 12, so row 5 is
            // selected and row 9 shown at the bottom. From top 5, 14 is not, so the last five
            // rows, 7 to 11, are shown with row 7 selected.
            if (top + 2 * P - 1 < count) {
                Select(list, count, top + P);
                Show(list, count, top + 2 * P - 1);
            } else {
                Select(list, count, count - P);
                Show(list, count, count - 1);
            }
            break;
        case IDS_SCROLL_LINEUP:
            // The page moves up by one row, and the selection stays on its item while that remains
            // visible. From the bottom row the item would slide out, so the selection steps up
            // with the page: row 9 with top 5 becomes row 8 with top 4.
            if (r == 0) {
                Select(list, count, idx);
                if (idx > 0) Show(list, count, idx - 1);
            } else if (r == P - 1) {
                Select(list, count, idx - 1);
                if (idx - P >= 0) Show(list, count, idx - P);
            } else {
                Select(list, count, idx);
                if (top - 1 >= 0) Show(list, count, top - 1);
            }
            break;
        case IDS_SCROLL_LINEDOWN:
            // The mirror case: a selection on the top row would slide out, so it moves down one
            // along with the page.
            if (r == 0) {
                Select(list, count, idx + 1);
                if (idx + P < count) Show(list, count, idx + P);
            } else {
                Select(list, count, idx);
                // At the end of the list the clamp turns this into the last row, which is already
                // visible, so the page stays where it is.
                Show(list, count, top + P);
            }
            break;
        default:
            break;
    }
}

void ListViewNotifyProc(HWND, LRESULT, int code, DWORD) {
    if (code == kClick) PlayTouchScreenTone();
}

// A column's position in the table becomes its number in the list, the one ListViewSetCell takes
// as `column`.
void ListViewAddColumns(HWND list, const LISTVIEW_COLUMN* columns, int count) {
    for (int c = 0; c < count; ++c) {
        LVCOLUMN column{};
        column.nCols = c;
        column.width = columns[c].width;
        column.pszHeadText = const_cast<char*>(columns[c].heading != 0 ? GetText(columns[c].heading) : "");
        column.colFlags = LVHF_CENTERALIGN;
        SendMessage(list, LVM_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    }
    SendMessage(list, LVM_SETHEADHEIGHT, 0, 0);
}

// The picture travels as a pointer inside the integer field `image`, and LVFLAG_BITMAP tells the
// list to read it that way; without a picture the flags stay 0.
void ListViewSetCell(HWND list, int row, int column, const char* text, const BITMAP* icon) {
    LVSUBITEM cell{};
    cell.flags = icon != nullptr ? LVFLAG_BITMAP : 0;
    cell.nItem = row;
    cell.subItem = column;
    cell.pszText = const_cast<char*>(text);
    cell.nTextColor = -1;
    cell.image = reinterpret_cast<DWORD>(icon);
    SendMessage(list, LVM_SETSUBITEM, 0, reinterpret_cast<LPARAM>(&cell));
}

// The current count, used as the index, is one past the last row, so the new row lands at the end.
// The caller has to keep the returned handle, as rows are found by it later.
int ListViewAppendRow(HWND list) {
    LVITEM item{};
    item.nItem = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    item.nItemHeight = LISTVIEW_ROW_HEIGHT;
    return static_cast<int>(SendMessage(list, LVM_ADDITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

namespace {
constexpr RECT kListHeader{6, 42, 595, 81};  // the headings between their two lines

// The colour goes down first and the picture over it. Without a picture the colour is all there
// is, and `height` is not used.
void ErasePage(HWND page, WPARAM wParam, LPARAM lParam, BITMAP* picture, int height) {
    const HDC hdc = BeginEraseDC(page, wParam, lParam);
    SetBrushColor(hdc, RGB2Pixel(HDC_SCREEN, 14, 22, 50));
    // The whole page: some run over the status bar, which must not show through.
    RECT client{};
    GetClientRect(page, &client);
    FillBox(hdc, 0, 0, client.right, client.bottom);
    if (picture != nullptr) FillBoxWithBitmap(hdc, 6, 42, 589, height, picture);
    EndEraseDC(hdc, wParam);
}
}  // namespace

// 363 pixels from y 42 reach down to 405, the lower edge of the list and its scroll bar.
void ListPageEraseBackground(HWND page, WPARAM wParam, LPARAM lParam) {
    ErasePage(page, wParam, lParam, &s_bmp_edit_bk, 363);
}

// 40 pixels from y 42 end at 82, where the list begins on the list pages.
void ListMenuEraseBackground(HWND page, WPARAM wParam, LPARAM lParam) {
    ErasePage(page, wParam, lParam, &s_bmp_edit_title_bk, 40);
}

void PageEraseBackground(HWND page, WPARAM wParam, LPARAM lParam) {
    ErasePage(page, wParam, lParam, nullptr, 0);
}

void ListPageDrawHeader(HDC hdc, const int* headings, const int* xs, int count) {
    constexpr int kHeadingFont = 3, kSmallestHeadingFont = 1;  // 18 and 14 px
    constexpr int kTop = 48, kRight = kListHeader.right;
    SelectFont(hdc, GetFont(kHeadingFont));
    // Measured once in the largest font and kept for the smaller ones, so the vertically centred
    // headings stay in the same band whichever size is chosen.
    const int height = GetFontHeight(hdc);
    SetTextColor(hdc, PIXEL_lightwhite);
    SetBkMode(hdc, BM_TRANSPARENT);
    // A heading keeps an em of its font (and a pixel of a glyph's soft edge on either side) from
    // the next one, or the two read as one phrase; the headings are one row, in the largest size
    // at which each of them does.
    const auto box = [&](int c, int font) {
        // With an 18 pixel font the gap is 20, so a heading at x 20 followed by one at 120 may be
        // 80 wide. The last heading runs to the right edge without a gap.
        const int gap = GetFont(font)->size + 2;
        return RECT{xs[c], kTop, c + 1 < count ? xs[c + 1] - gap : kRight, kTop + height};
    };
    const auto fit = [&](int font) {
        SelectFont(hdc, GetFont(font));
        for (int c = 0; c < count; ++c) {
            SIZE size{};
            GetTextExtent(hdc, GetText(headings[c]), -1, &size);
            if (const RECT b = box(c, font); size.cx > b.right - b.left) return false;
        }
        return true;
    };
    // Each try also selects its font into the DC, so the loop ends with the chosen font ready for
    // drawing. The smallest one is used even if a heading is still too wide for its box.
    int font = kHeadingFont;
    while (!fit(font) && font > kSmallestHeadingFont) --font;
    for (int c = 0; c < count; ++c) {
        RECT b = box(c, font);
        DrawText(hdc, GetText(headings[c]), -1, &b, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    SetPenWidth(hdc, 1);
    SetPenColor(hdc, RGB2Pixel(hdc, 3, 36, 99));
    LineEx(hdc, kListHeader.left, kListHeader.top, kRight, kListHeader.top);
    LineEx(hdc, kListHeader.left, kListHeader.bottom - 1, kRight, kListHeader.bottom - 1);
}

// Rows are removed and added at the end only, so the handles of the remaining rows keep their
// places in `rows`, which needs room for `total` entries. Going from 7 to 5 drops rows 6 and 5 and
// zeroes their entries. The handles are complete before `setCells` runs.
void ListViewSyncRows(HWND list, int* rows, int total, const std::function<void(int row)>& setCells) {
    SendMessage(list, MSG_FREEZECTRL, 1, 0);
    for (int n = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0)); n > total; --n) {
        SendMessage(list, LVM_DELITEM, 0, static_cast<LPARAM>(rows[n - 1]));
        rows[n - 1] = 0;
    }
    for (int n = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0)); n < total; ++n)
        rows[n] = ListViewAppendRow(list);
    for (int row = 0; row < total; ++row) setCells(row);
    SendMessage(list, MSG_FREEZECTRL, 0, 0);
}

// The first visible row is derived from where the chosen row ended up: row 7 at y 257 is visible
// row 4, so the page starts at 3. An empty list just sets the scroll bar to nothing.
void ListViewChooseRow(HWND list, HWND scroll, int row) {
    const auto count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    if (count < 1) {
        SendMessage(scroll, MSG_SCROLL_CHANGENUM, 0, 0);
        return;
    }
    row = std::clamp(row, 0, count - 1);
    SendMessage(list, LVM_CHOOSEITEM, static_cast<WPARAM>(row), 0);
    RECT rc{};
    SendMessage(list, LVM_GETSELECTEDITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    const int first = std::max(0, row - ListViewGetRowFromY(rc.top));
    SendMessage(scroll, MSG_SCROLL_CHANGENUM, static_cast<WPARAM>(first), count);
}

void CreateListPageList(HWND page, int listId, int scrollId, int total) {
    // What the page paints above the list (ListPageDrawHeader under its title bar): no label
    // grows into it.
    DeclareTitleBar(page);
    DeclarePaintedRegion(page, kListHeader);
    ZEL_SCROLLBARINI ini;
    ini.total_item = total;
    ini.page_item = LISTVIEW_PAGE_ROWS;
    ini.pressproc = [] { PlayTouchScreenTone(); };
    const RECT scroll{539, 82, 595, 405};
    CreateZELScrollBarWindow(page, scrollId, &scroll, &ini);
    const RECT list{6, 82, 539, 405};
    CreateListViewCtrl(page, &list, listId, "");
}

// The hint is created here or not at all, depending on `total` at this moment; a list emptied
// later does not bring it up by itself.
void CreateListPageControls(HWND page, int actionText, int total, int hintText) {
    struct Button {
        int id;
        RECT rc;
        int text;
    };
    for (const Button& b : {Button{IDC_LISTPAGE_BACK, {603, 267, 794, 327}, kTextBack},
                            Button{IDC_LISTPAGE_ACTION, {603, 342, 794, 402}, actionText}}) {
        CreateButtonCtrl(page, &b.rc, b.id, "", 0);
        SetWindowText(GetDlgItem(page, b.id), GetText(b.text));
    }
    CreateListPageList(page, IDC_LISTPAGE_LIST, IDC_LISTPAGE_SCROLL, total);
    if (total == 0) {
        const RECT hint{603, 117, 794, 252};
        CreateStaticCtrl(page, &hint, IDC_LISTPAGE_HINT, GetText(hintText));
    }
}

// The list loses its transparent style so that it paints its own background, in the colour of the
// page body.
void PrepareListPageList(HWND list, const LISTVIEW_COLUMN* columns, int count) {
    SetWindowElementRenderer(list, "skin", nullptr);
    ExcludeWindowExStyle(list, WS_EX_TRANSPARENT);
    SetWindowElementAttr(list, WE_BGC_WINDOW, LISTVIEW_BACKGROUND);
    ListViewAddColumns(list, columns, count);
    SetNotificationCallback(list, ListViewNotifyProc);
}

void ListViewSelectFirstRow(HWND list) {
    SetFocusChild(list);
    SendMessage(list, LVM_SELECTITEM, 0, 0);
}

// The search stops at the smaller of row count and capacity, so it stays inside the table even
// when the list holds more rows.
int ListViewSelectedRow(HWND list, const int* handles, int capacity) {
    const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    if (count < 1) return -1;
    const auto selected = static_cast<int>(SendMessage(list, LVM_GETSELECTEDITEM, 0, 0));
    return ListViewGetItemIndex(std::min(count, capacity), handles, selected);
}

// Pages hand over the messages they do not answer themselves. `def.rows` has to be the table that
// holds the list's current handles, since scrolling looks up the selected row in it.
LRESULT ListPageProc(HWND page, int message, WPARAM wParam, LPARAM lParam, const LISTPAGE& def) {
    switch (message) {
        case MSG_ERASEBKGND:
            ListPageEraseBackground(page, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(page);
            DrawTitleBar(hdc, GetText(def.title));
            ListPageDrawHeader(hdc, def.headings, def.headingX, def.headingCount);
            EndPaint(page, hdc);
            return 0;
        }
        case MSG_SCROLL_NOTIFY:
            ListViewScrollFixedPage(GetDlgItem(page, IDC_LISTPAGE_LIST), static_cast<int>(wParam), def.rows);
            return 0;
        case MSG_COMMAND:
            // The close is posted, not run on the spot, so the button's command finishes first;
            // MSG_CLOSE then ends the dialog, and MSG_DESTROY takes the page off the window list.
            if (wParam == IDC_LISTPAGE_BACK) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            return DefaultDialogProc(page, message, wParam, lParam);
        case MSG_CLOSE:
            EndDialog(page, 0);
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(page, def.windowId, TYPE_FUNCWIN);
            return 0;
        default:
            return DefaultDialogProc(page, message, wParam, lParam);
    }
}
