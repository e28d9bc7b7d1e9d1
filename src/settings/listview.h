// src/settings/listview.h — what every list page does with its list view: rows of 64 pixels,
// five visible, found by their item handles in the page's row-handle table, and moved by the
// page's scroll bar.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "minigui.h"

constexpr int LISTVIEW_ROW_HEIGHT = 64;
constexpr int LISTVIEW_PAGE_ROWS = 5;
constexpr DWORD LISTVIEW_BACKGROUND = MakeRGBA(0x1D, 0x27, 0x46, 0xFF);  // the page body's colour

// The position of `handle` among the first `count` entries of the table; -1 when absent.
std::int16_t ListViewGetItemIndex(int count, const int* handles, int handle);
// The visible row (0..4) of a y in the list's client coordinates.
int ListViewGetRowFromY(int y);
// Moves the selection and the visible page for a scroll bar's action (IDS_SCROLL_*).
void ListViewScrollFixedPage(HWND list, int action, const int* handles);
// The list views' notification callback: the touch tone on a click.
void ListViewNotifyProc(HWND list, LRESULT id, int code, DWORD data);

// A list page's column: its width and heading text id (0: no heading).
struct LISTVIEW_COLUMN {
    int width;
    int heading;
};
// Adds the columns (centred headings) and hides the list's own heading row.
void ListViewAddColumns(HWND list, const LISTVIEW_COLUMN* columns, int count);
// Sets one cell: white text, and the picture when one is given.
void ListViewSetCell(HWND list, int row, int column, const char* text, const BITMAP* icon);
// A new 64-pixel row at the end; its handle.
int ListViewAppendRow(HWND list);
// A list page's background: the page colour and the list's body picture; a menu page's has the
// heading strip only.
void ListPageEraseBackground(HWND page, WPARAM wParam, LPARAM lParam);
void ListMenuEraseBackground(HWND page, WPARAM wParam, LPARAM lParam);
// A page without a list: the page colour only.
void PageEraseBackground(HWND page, WPARAM wParam, LPARAM lParam);
// A list page's column headings (text ids at x, y 48) between its two separator lines.
void ListPageDrawHeader(HDC hdc, const int* headings, const int* xs, int count);
// Makes the list hold `total` rows (`rows` keeps their handles by index), freezing it meanwhile,
// and lets `setCells` fill every row.
void ListViewSyncRows(HWND list, int* rows, int total, const std::function<void(int row)>& setCells);
// Selects `row` (held to the list), brings it into view and tells the scroll bar the first
// visible row and the row count.
void ListViewChooseRow(HWND list, HWND scroll, int row);

// ---- the list pages: heading, list view at (6, 82)-(539, 405), scroll bar, buttons ----------

enum : int {
    IDC_LISTPAGE_LIST = 9037,
    IDC_LISTPAGE_SCROLL = 9038,
    IDC_LISTPAGE_ACTION = 9041,
    IDC_LISTPAGE_BACK = 9044,
    IDC_LISTPAGE_HINT = 9046,
};

// The list view at (6, 82)-(539, 405) and its scroll bar to the right, which pages through
// `total` rows.
void CreateListPageList(HWND page, int listId, int scrollId, int total);
// "Back" and the page's action button, the scroll bar for `total` rows, the list view and,
// when the list is empty, the hint text beside it.
void CreateListPageControls(HWND page, int actionText, int total, int hintText);
// The list view with the page's colours, its columns, no heading row of its own and the touch
// tone on a click.
void PrepareListPageList(HWND list, const LISTVIEW_COLUMN* columns, int count);
// The first row selected and the list given the focus.
void ListViewSelectFirstRow(HWND list);
// The selected row's position among the first `capacity` row handles; -1 for none.
int ListViewSelectedRow(HWND list, const int* handles, int capacity);

// What a list page shows that the shared procedure needs.
struct LISTPAGE {
    int windowId;         // in the window list
    int title;            // text id of the title bar
    const int* headings;  // text ids of the column headings, drawn at `headingX`
    const int* headingX;
    int headingCount;
    const int* rows;  // the row-handle table
};
// A list page's description with one heading position for each heading.
template <std::size_t N>
LISTPAGE MakeListPage(int windowId, int title, const int (&headings)[N], const int (&headingX)[N],
                      const int* rows) {
    return {windowId, title, headings, headingX, static_cast<int>(N), rows};
}
// The messages every list page answers alike (background, title and headings, scrolling,
// "Back", closing, leaving the window list); the others go to the default dialog procedure.
LRESULT ListPageProc(HWND page, int message, WPARAM wParam, LPARAM lParam, const LISTPAGE& def);
