// controls/zel_softkeyboard_basic_ex.h — the full on-screen keyboard ("keyboardex"): 41 keys
// (digits, letters, a second layer of national letters and signs, delete, enter, caps, layer
// switch and space) typing into a target window.
#pragma once
#include "zel_keys.h"

constexpr int ZEL_SKBEX_KEYS = 41;
constexpr int ZEL_SKBEX_DELETE = 19;
constexpr int ZEL_SKBEX_ENTER = 29;
constexpr int ZEL_SKBEX_CAPS = 38;
constexpr int ZEL_SKBEX_SWITCH = 39;
constexpr int ZEL_SKBEX_SPACE = 40;
constexpr int ZEL_SKBEX_CAPITALS_TEXT = 430;  // the second layer's letters, two UTF-8 bytes each
constexpr int ZEL_SKBEX_SMALL_TEXT = 431;

// The creation record, filled by name.
struct ZEL_SOFTKEYBOARDINI_EX {
    HWND target = HWND_INVALID;  // HWND_INVALID: the keyboard ignores the pen
    ZEL_PRESSPROC pressproc = nullptr;
};

// The per-window record.
struct SOFTKEYBOARD_EX {
    ZEL_KEYS keys;
    int caps;  // 1: capitals
    RECT keyrect[ZEL_SKBEX_KEYS];
    BITMAP *delbmp, *enterbmp, *capbmp, *switchbmp, *spacebmp;  // the skin's
};

// The skin of all keyboards (section SOFTKEYBOARDEX, prefix skb_).
struct ZEL_SOFTKEYBOARDEXDEFAULT {
    ZEL_SKINPICTURE bg;
    gal_pixel bgcolor, bgcolorhighlight;
    ZEL_SKINPICTURE del, enter, cap, sw, space;
};
extern ZEL_SOFTKEYBOARDEXDEFAULT skbexDefault;

BOOL RegisterZELSoftkeyboardControl_Ex();
BOOL UnregisterZELSoftkeyboardControl_Ex();
// HWND_INVALID for a parent of 0 or HWND_INVALID, or a null rectangle or record.
HWND CreateZELSoftkeyboardWindow_Ex(HWND parent, int id, const RECT* rc, const ZEL_SOFTKEYBOARDINI_EX* ini);
LRESULT ZELSoftkeyboardProc_Ex(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Softkeyboard_UIInit_Ex(int style);
void ZEL_Softkeyboard_UIDeInit_Ex();

// 1 after the message reached the keyboard; 0 for a bad handle or a missing item.
int SetSKBBKColor_Ex(HWND hDlg, int id, gal_pixel color);
int SetSKBBKPicture_Ex(HWND hDlg, int id, const char* path);  // also 0 for a null or empty path
// 1, or 0 when a handle is 0 or HWND_INVALID or the window is no keyboard.
int SetSKBTarget_Ex(HWND keyboard, HWND target);
