// controls/zel_keys.h — what the numeric keypad and the full keyboard share: the window they type
// into, their background (the skin's picture or a private one, colours, and a memory DC of the
// background from which released keys are restored), key grids and hit tests, the background
// messages, and posting characters.
#pragma once
#include <functional>
#include <span>

#include "zel_control.h"

constexpr int MSG_SKB_SETBKCOLOR = 3498;    // wParam colour; 0 ignored
constexpr int MSG_SKB_SETBKPICTURE = 3499;  // wParam file: a private background; 0 ignored
constexpr int MSG_SKB_KEYTYPED = 3508;      // to the target's parent after every typed key
constexpr int TIMER_SOFTKEYBOARD = 20084;   // the keypad's long press, the keyboard's delete repeat
constexpr int ZEL_NO_KEY = -1;

// The first fields of both kinds' records.
struct ZEL_KEYS {
    HWND target;  // HWND_INVALID: the pen is ignored
    ZEL_PRESSPROC pressproc;
    RECT client;
    ZEL_BMPSLOT bg;  // a file name: a private background the kind owns
    gal_pixel bgcolor, highlight;
    HDC memdc;    // the background as painted; HDC_INVALID without a background picture
    int pressed;  // the key the pen went down on, or ZEL_NO_KEY
};

// Paints the kind's background (without keys) into a DC.
using ZEL_KEYSBACKPROC = void (*)(HDC hdc, const ZEL_KEYS* keys);

void ZEL_KeysInit(HWND hwnd, ZEL_KEYS* keys, HWND target, ZEL_PRESSPROC pressproc, BITMAP* skinBg,
                  gal_pixel bgcolor, gal_pixel highlight, ZEL_KEYSBACKPROC back);
void ZEL_KeysRelease(HWND hwnd, ZEL_KEYS* keys);
// A w x h grid of `columns` keys a row, `gap` pixels apart, numbered row by row.
void ZEL_KeyGrid(std::span<RECT> keys, int columns, int w, int h, int gap);
// The first key containing the point (left and top inclusive), or ZEL_NO_KEY.
int ZEL_KeyAt(std::span<const RECT> keys, int count, int x, int y);
// A released key's background comes back: from the memory DC, else the colour.
void ZEL_KeyRestore(HDC hdc, const ZEL_KEYS* keys, const RECT& key);
// MSG_SKB_SETBKCOLOR and MSG_SKB_SETBKPICTURE; false for other messages. MSG_ENABLE repaints the
// kind and is then left to the default procedure (false).
bool ZEL_KeysMessage(HWND hwnd, ZEL_KEYS* keys, int msg, WPARAM wParam, ZEL_KEYSBACKPROC back);
// The start of a press: false when the pen is to be ignored, as nothing can be typed; else the
// target takes the focus.
bool ZEL_KeysTakePen(const ZEL_KEYS* keys);
// Whether keys are typed: into an enabled target only.
bool ZEL_KeysTyping(const ZEL_KEYS* keys);
// Paints the kind with `draw` (its background and keys); while it is disabled, or its target is,
// the keys show faded into the background, as they type nothing.
void ZEL_KeysPaint(HWND hwnd, HDC hdc, const ZEL_KEYS* keys, ZEL_KEYSBACKPROC back,
                   const std::function<void(HDC)>& draw);
void ZEL_KeysTypeChar(const ZEL_KEYS* keys, const char* bytes, int length);
void ZEL_KeysTypeScan(const ZEL_KEYS* keys, int scancode);
void ZEL_KeysNotify(HWND hwnd);

// The setters of both kinds: 1 after the message reached the item, 0 for a bad handle, a
// missing item (or a null or empty file).
int ZEL_SetKeysColor(HWND hDlg, int id, gal_pixel color);
int ZEL_SetKeysPicture(HWND hDlg, int id, const char* path);
// The kind's target: 1, or 0 when a handle is 0 or HWND_INVALID or the window is not of the kind.
int ZEL_SetKeysTarget(HWND kbd, HWND target, WNDPROC kindProc);
