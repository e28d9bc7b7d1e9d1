// src/settings/listview.h — what every list page does with its list view: rows of 64 pixels,
// five visible, found by their item handles in the page's row-handle table, and moved by the
// page's scroll bar.
#pragma once
#include <cstdint>

#include "minigui.h"

constexpr int LISTVIEW_ROW_HEIGHT = 64;
constexpr int LISTVIEW_PAGE_ROWS = 5;

// The position of `handle` among the first `count` entries of the table; -1 when absent.
std::int16_t ListViewGetItemIndex(int count, const int* handles, int handle);
// The visible row (0..4) of a y in the list's client coordinates.
int ListViewGetRowFromY(int y);
// Moves the selection and the visible page for a scroll bar's action (IDS_SCROLL_*).
void ListViewScrollFixedPage(HWND list, int action, const int* handles);
// The list views' notification callback: the touch tone on a click.
void ListViewNotifyProc(HWND list, LRESULT id, int code, DWORD data);

// ---- the list pages: heading, list view at (6, 82)-(539, 405), scroll bar, buttons ----------

enum : int {
    IDC_LISTPAGE_LIST = 9037,
    IDC_LISTPAGE_SCROLL = 9038,
    IDC_LISTPAGE_ACTION = 9041,
    IDC_LISTPAGE_BACK = 9044,
    IDC_LISTPAGE_HINT = 9046,
};

struct LISTPAGE_COLUMN {
    int width;    // pixels in the list view
    int heading;  // text id, drawn by the page at `x`
    int x;
};

// "Back" and the page's action button, the scroll bar for `total` rows, the list view and,
// when the list is empty, the hint text beside it.
void CreateListPageControls(HWND page, int actionText, int total, int hintText);
// The list view with the page's colours, its columns and no heading row of its own.
void PrepareListPageList(HWND list, const LISTPAGE_COLUMN* columns, int count);
// Adds a row of the list's height; the new row's handle.
int AddListPageRow(HWND list, int row);
void SetListPageCell(HWND list, int row, int column, const char* text, const BITMAP* icon);
// The first row selected and the list given the focus.
void SelectFirstListPageRow(HWND list);
// The selected row's position among the first `capacity` row handles; -1 for none.
int SelectedListPageRow(HWND list, const int* handles, int capacity);
// Background and the page body; headings in font 3 between two lines.
void EraseListPage(HWND page, WPARAM wParam, LPARAM lParam);
void DrawListPageHeader(HDC hdc, const LISTPAGE_COLUMN* columns, int count);

// What a list page shows that the shared procedure needs.
struct LISTPAGE {
    int windowId;  // in the window list
    int title;     // text id of the title bar
    const LISTPAGE_COLUMN* columns;
    int columnCount;
    const int* rows;  // the row-handle table
};
// The messages every list page answers alike (background, title and headings, scrolling,
// "Back", closing, leaving the window list); the others go to the default dialog procedure.
LRESULT ListPageProc(HWND page, int message, WPARAM wParam, LPARAM lParam, const LISTPAGE& def);
