// src/blackwhitelist/blacklist_ui.h — the BLACKLIST page (window 136): the rooms whose intercom
// calls the station turns away, with Add, Delete and Back, and its Add dialog (142) where a room
// 1..250 is typed on a keypad. Only the master station edits the list; a slave station shows a
// notice and Back. GUI thread only.
#pragma once
#include "minigui.h"

enum : int {
    IDC_BLACKLIST_SCROLL = 101,
    IDC_BLACKLIST_LIST = 102,
    IDC_BLACKLIST_ADD = 108,
    IDC_BLACKLIST_DELETE = 109,
    IDC_BLACKLIST_BACK = 111,
    IDC_BLACKLIST_ENTRY_BACK = 10021,
    IDC_BLACKLIST_ENTRY_OK = 10022,
};
constexpr int MSG_BLACKLIST_ADD = 3517;  // Add dialog -> page: wParam the added room text
constexpr int BLACKLIST_ROOM_MAX = 250;

// Runs the page modally over `host` (the parameter reaches its MSG_INITDIALOG); the dialog's result.
int BlackListSetting(HWND host, int parameter);
// Runs the Add dialog modally over the page.
int BlackListAddDialog(HWND page);
