// src/callhistory/callhistory_ui_detail.h — one call record at a time: its snapshots large,
// chosen by three tabs, its texts, its voice recording, stepping through the history page's rows
// and deleting the record shown (the history page deletes it).
#pragma once
#include <cstdint>

#include "minigui.h"

enum : int {
    IDC_HISTORYDETAIL_BACK = 9158,
    IDC_HISTORYDETAIL_DELETE = 9159,
    IDC_HISTORYDETAIL_SPIN = 9161,
    IDC_HISTORYDETAIL_PLAY = 9165,
    IDC_HISTORYDETAIL_PROGRESS = 9167,
    IDC_HISTORYDETAIL_INFO = 9177,
};

// What the history page hands over; it lives in the page's handler while the detail page runs.
struct CALLHISTORY_DETAIL {
    HWND hParent;           // the history page
    std::int16_t index;     // the row shown; negative taken as 0
    std::int16_t totalNum;  // rows of the history page
    std::int16_t bBack;     // 1 once left with Back
    int iMode;              // the history page's mode (1 intercom only)
};

// Runs the detail page (window 12) modally over the history page.
int CallHistoryDetail(HWND parent, CALLHISTORY_DETAIL* detail);
LRESULT CallHistoryDetailProc(HWND page, int message, WPARAM wParam, LPARAM lParam);
// Shows the texts of a row and resets the tabs; stops a recording that plays.
void CallHistoryUpdateContent(HWND page, int row);
// Shows a snapshot at (6, 42), or the default picture for a missing or empty file.
void CallHistoryUpdateBmp(HWND page, const char* path);
// The record text of a row: date, time, direction, outcome and the other party, one a line; 0
// when the record cannot be read (the text is left alone).
int CallHistoryRecordText(int row, char* text, int size);
