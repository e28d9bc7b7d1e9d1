// src/systemui/popmenu.h — the status bar's pop-up menu: a small menu of rows opened above the
// tapped icon, which runs a row's window function on a tap, closes itself after 5 s without a
// touch and tells the status bar that it closed (MSG_STPOPMENU_CLOSE). GUI thread only.
#pragma once
#include "minigui.h"

constexpr int TIMER_POPMENU_CLOSE = 25030;
constexpr int STPOPMENU_ROWS = 6;
constexpr int STPOPMENU_ROW_HEIGHT = 60;
constexpr int STPOPMENU_WIDTH = 254;
constexpr int STPOPMENU_BOTTOM = 418;
constexpr int STPOPMENU_RUN_AT_ONCE = 133;  // the window id of the Unmute row, which unmutes at once
constexpr int STPOPMENU_MSG_SLOTS = 6;

// Builds every icon's menu (texts, functions, watermarks, geometry).
void InitSTPopMenu();
// Frees the watermarks.
void DeInitSTPopMenu();
// Re-reads every row's text (after a language change).
void UpdateSTPopMenuText();
// The six new-message counts by category: the message menu shows category 0 (calls) on its
// first row and category 3 (voice messages) on its second.
void SetSTPopMenuMsgNum(const int* counts);
// The icon whose menu was opened last (0 before any).
int GetSTPopMenuIndex();
// The menu rectangle of an icon's menu in screen coordinates; an empty one for an icon without
// rows.
RECT GetSTPopMenuRect(int icon);
// The window function: opens the menu of the icon `pos` (icon 0's for a position outside
// 0..10) on the host; the menu runs in the host's loop.
int STPopMenu(HWND hosting, int wparam, int pos);
LRESULT STPopMenuProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
