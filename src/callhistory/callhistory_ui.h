// src/callhistory/callhistory_ui.h — the "HISTORY" page: the call records five rows at a time
// with the thumbnail of each call's first snapshot, deleting one record or all, the detail page,
// the snapshot copy to the SD card and, on Keltix, a calling flat put on the black list.
#pragma once
#include "minigui.h"

constexpr int MSG_CALLHISTORY_DETAIL = 3467;  // from the detail page left with Back: wParam the row

enum : int {
    IDC_CALLHISTORY_BACK = 9150,
    IDC_CALLHISTORY_DELALL = 9151,
    IDC_CALLHISTORY_DELENTRY = 9152,
    IDC_CALLHISTORY_DETAILS = 9153,
    IDC_CALLHISTORY_SCROLL = 9155,
    IDC_CALLHISTORY_COPY = 9173,
};

// The rows the list was filled with, at most 100.
extern int g_CallHistoryTotal;

// The page (window 11) over `host`, unless it is open: mode 1 lists only the intercom records,
// any other value all of them.
int CallHistory(HWND host, int mode, int pos);
LRESULT CallHistoryProc(HWND page, int message, WPARAM wParam, LPARAM lParam);
// The list's notifications: the touch tone on a click; on Keltix the copy button follows the
// selection.
void CallHistoryListViewNotifyProc(HWND list, LRESULT id, int code, DWORD data);
// The delete-all worker (a thread entry; the argument is the page's mode as an integer): deletes
// every record, lists what is left and lets the page close its busy box.
void* __DelAllItemFunc(void* mode);
// The page's commands; lParam 1 with Delete Entry deletes the selected row without asking.
void DealCallHistoryCmd(HWND page, int id, int lParam);

// Text ids of a record's direction (by its entry type) and outcome; 0 for an outcome without
// text.
int CallHistoryDirectionText(int direction, int entryType);
int CallHistoryActionText(int action);

// Rows whose thumbnails a request asks for: first..last, both -1 for none.
struct CallHistoryRows {
    int first;
    int last;
};
// After a scroll-bar action (IDS_SCROLL_*) from the page whose top row is `top`, of `total`.
CallHistoryRows CallHistoryScrollRows(int action, int top, int total);
// After deleting `row`, shown at `place` (0..4) on the screen, from `total` rows.
CallHistoryRows CallHistoryRowsAfterDelete(int row, int place, int total);

// What the copy button does for the selected record.
struct CallHistoryCopyButton {
    int enable;   // 1, 0, or -1 left as it is
    int caption;  // text id, 0 left as it is
};
// The button for a selected entry type (-1: no rows or no selection) on either protocol, the
// copy being possible (card, snapshots, switches) or not.
CallHistoryCopyButton CallHistoryCopyButtonFor(bool keltix, int entryType, bool copyPossible);
