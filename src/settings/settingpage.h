// src/settings/settingpage.h — what every settings page shares: run modally over its host, the
// page colour, the "SYSTEM SETTINGS > page" title, Back and OK, its entry in the window list, the
// touch tone held off for the page's first 50 ms, and the notice a slave station shows in place
// of a page only the master may change.
#pragma once
#include "minigui.h"
#include "uiservices.h"

// What a settings page tells the frame.
struct SETTINGPAGE {
    int windowId;                       // in the window list
    int title;                          // text id after "SYSTEM SETTINGS > "
    int backId;                         // Back at (603, 267)-(794, 327)
    int okId;                           // OK at (603, 342)-(794, 402)
    void (*paint)(HWND page, HDC hdc);  // the page's own texts over the background; may be null
};

// Runs the page modally over `host` when the host is a window (not 0, not HWND_INVALID); the
// dialog's result, or 0.
int SettingPageRun(HWND host, WNDPROC proc, LPARAM param, int height = PAGE_HEIGHT);
// At MSG_CREATE: Back and OK, the page colour, the window-list entry, the touch tone held off.
void SettingPageCreate(HWND page, const SETTINGPAGE& def);
// The title bar "SYSTEM SETTINGS > title", with " > subtitle" when one is given (not 0).
void SettingPageDrawTitle(HDC hdc, int title, int subtitle = 0);
// A slave station's notice, "The function only can be set on the master indoor station.".
void SettingPageDrawSlaveNotice(HDC hdc);
// The press callback of the pages' controls: the touch tone.
void SettingPagePressTone();
// A check box of a settings page: enabled, unticked, the touch tone on a press.
HWND SettingPageCreateCheckBox(HWND page, int id, const RECT& rc, int text);
// 1 on a slave station: its pages show the notice, and OK changes nothing.
int SettingPageIsSlave();
// The messages every settings page answers alike (background, title and the page's own texts,
// Back, the touch tone's
// timer, closing, leaving the window list); the others go to the default dialog procedure.
// OK is the page's own.
LRESULT SettingPageProc(HWND page, int message, WPARAM wParam, LPARAM lParam, const SETTINGPAGE& def);
