// controls/zel_softkeyboard_basic.h — the numeric keypad ("softkeyboard"): eleven keys (1 to 9,
// delete, 0), or twelve with the "#" key, typing into a target window, telling the target's parent
// after every key; optionally a key held for one second types its second character instead.
#pragma once
#include "zel_keys.h"

constexpr int ZEL_SKB_KEYS = 12;
constexpr int ZEL_SKB_DELETE = 9;
constexpr int ZEL_SKB_TWELFTH = 11;

// The creation record, filled by name.
struct ZEL_SOFTKEYBOARDINI {
    HWND target = HWND_INVALID;  // HWND_INVALID: the keypad ignores the pen
    int longpress = 0;           // non-zero: a key held 1 s types its second character
    int key12 = 0;               // non-zero: the twelfth key is there; 0: neither drawn nor hit
    ZEL_PRESSPROC pressproc = nullptr;
};

// The per-window record.
struct SOFTKEYBOARD {
    ZEL_KEYS keys;
    int longpress, key12;
    int longfired;  // the timer typed the held key: its release types nothing
    RECT keyrect[ZEL_SKB_KEYS];
    BITMAP* keybmp[ZEL_SKB_KEYS];  // the skin's
    int longkey;
    std::uint64_t pressms;  // when the held key's pen went down
};

// The skin of all keypads (section SOFTKEYBOARD, prefix skb_).
struct ZEL_SOFTKEYBOARDDEFAULT {
    ZEL_SKINPICTURE bg;
    gal_pixel bgcolor, bgcolorhighlight;
    ZEL_SKINPICTURE key[ZEL_SKB_KEYS];
};
extern ZEL_SOFTKEYBOARDDEFAULT skbDefault;

BOOL RegisterZELSoftkeyboardControl();
BOOL UnregisterZELSoftkeyboardControl();
// HWND_INVALID for a parent of 0 or HWND_INVALID, or a null rectangle or record.
HWND CreateZELSoftkeyboardWindow(HWND parent, int id, const RECT* rc, const ZEL_SOFTKEYBOARDINI* ini);
LRESULT ZELSoftkeyboardProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Softkeyboard_UIInit(int style);
void ZEL_Softkeyboard_UIDeInit();

// 1 after the message reached the keypad; 0 for a bad handle or a missing item.
int SetSKBBKColor(HWND hDlg, int id, gal_pixel color);
int SetSKBBKPicture(HWND hDlg, int id, const char* path);  // also 0 for a null or empty path
// 1, or 0 when a handle is 0 or HWND_INVALID or the window is no keypad.
int SetSKBTarget(HWND keypad, HWND target);
// Enables or disables `target`, and shows the keypad `id` of hDlg that types into it as it now
// is: faded while its target takes nothing.
void EnableSKBTarget(HWND hDlg, int id, HWND target, BOOL enable);
