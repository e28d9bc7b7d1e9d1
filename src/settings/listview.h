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
