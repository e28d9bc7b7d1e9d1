// controls/zel_keys.cpp
#include "zel_keys.h"

#include "winlist.h"

namespace {

// Holds what two on-screen keyboards have in common: the window they type into, their background
// and the geometry of their keys. ZEL_KeysInit fills the record and, when there is a background
// picture, paints it into a memory DC, from which ZEL_KeyRestore copies single key rectangles
// back. A new picture rebuilds that DC. Typing works by messages posted to the target, and one
// test, ZEL_KeysTyping, decides both whether a press is taken and whether the keys are painted
// faded.
bool Given(const char* s) {
    return s != nullptr && s[0] != '\0';
}

bool ValidHandle(HWND h) {
    return h != 0 && h != HWND_INVALID;
}

constexpr Uint8 kFadedAlpha = 90;  // of 255: what is left of the keys over the background

void DropMemDC(ZEL_KEYS* keys) {
    if (keys->memdc != HDC_INVALID) DeleteMemDC(keys->memdc);
    keys->memdc = HDC_INVALID;
}

// Each window keeps its own image of its background, so two shown at once never mix.
void MakeMemDC(ZEL_KEYS* keys, ZEL_KEYSBACKPROC back) {
    // The old DC goes first even when no picture follows, so an outdated image cannot be copied
    // back.
    DropMemDC(keys);
    if (keys->bg.bmp == nullptr) return;
    keys->memdc = CreateCompatibleDCEx(HDC_SCREEN, keys->client.right, keys->client.bottom);
    if (keys->memdc == HDC_INVALID) return;
    // With alpha off, later copies of key rectangles replace the pixels instead of blending with
    // them.
    SetMemDCAlpha(keys->memdc, 0, 0);
    back(keys->memdc, keys);
}

}  // namespace

void ZEL_KeysInit(HWND hwnd, ZEL_KEYS* keys, HWND target, ZEL_PRESSPROC pressproc, BITMAP* skinBg,
                  gal_pixel bgcolor, gal_pixel highlight, ZEL_KEYSBACKPROC back) {
    keys->target = target;
    keys->pressproc = pressproc;
    GetClientRect(hwnd, &keys->client);
    ZEL_SlotSet(&keys->bg, skinBg);
    keys->bgcolor = bgcolor;
    keys->highlight = highlight;
    // Must be set before MakeMemDC, whose first step deletes whatever DC this field names.
    keys->memdc = HDC_INVALID;
    keys->pressed = ZEL_NO_KEY;
    MakeMemDC(keys, back);
}

void ZEL_KeysRelease(HWND hwnd, ZEL_KEYS* keys) {
    DropMemDC(keys);
    ZEL_SlotRelease(&keys->bg);
    KillTimer(hwnd, TIMER_SOFTKEYBOARD);
    DestroyAllControls(hwnd);
    CLDeleteWindow(hwnd);
}

// columns must not be 0. With 3 columns, w 60, h 40 and gap 5, key 4 falls in column 1, row 1 and
// becomes {65, 45, 125, 85}.
void ZEL_KeyGrid(std::span<RECT> keys, int columns, int w, int h, int gap) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const int col = static_cast<int>(k) % columns, row = static_cast<int>(k) / columns;
        const int left = col * (w + gap), top = row * (h + gap);
        keys[k] = {left, top, left + w, top + h};
    }
}

// A point in the gap between keys hits none. count may be smaller than the span when only its
// first keys are in use.
int ZEL_KeyAt(std::span<const RECT> keys, int count, int x, int y) {
    for (int k = 0; k < count && k < static_cast<int>(keys.size()); ++k) {
        const RECT& r = keys[static_cast<std::size_t>(k)];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return k;
    }
    return ZEL_NO_KEY;
}

void ZEL_KeyRestore(HDC hdc, const ZEL_KEYS* keys, const RECT& key) {
    const int w = key.right - key.left, h = key.bottom - key.top;
    if (keys->bg.bmp != nullptr && keys->memdc != HDC_INVALID) {
        BitBlt(keys->memdc, key.left, key.top, w, h, hdc, key.left, key.top, 0);
        return;
    }
    if (keys->bg.bmp == nullptr) ZEL_FillBack(hdc, key, nullptr, keys->bgcolor);
}

bool ZEL_KeysMessage(HWND hwnd, ZEL_KEYS* keys, int msg, WPARAM wParam, ZEL_KEYSBACKPROC back) {
    if (msg == MSG_ENABLE) {
        ZEL_Redraw(hwnd);
        return false;
    }
    if (msg == MSG_SKB_SETBKCOLOR) {
        // Zero is swallowed, so pixel value 0 cannot be chosen as the background colour.
        if (wParam == 0) return true;
        keys->bgcolor = static_cast<gal_pixel>(wParam);
        ZEL_Redraw(hwnd);
        return true;
    }
    if (msg != MSG_SKB_SETBKPICTURE) return false;
    if (wParam == 0) return true;
    ZEL_SlotLoad(&keys->bg, reinterpret_cast<const char*>(wParam));
    MakeMemDC(keys, back);
    ZEL_Redraw(hwnd);
    return true;
}

bool ZEL_KeysTakePen(const ZEL_KEYS* keys) {
    if (!ZEL_KeysTyping(keys)) return false;
    SetFocusChild(keys->target);
    return true;
}

bool ZEL_KeysTyping(const ZEL_KEYS* keys) {
    return keys->target != HWND_INVALID && IsWindow(keys->target) && IsWindowEnabled(keys->target);
}

void ZEL_KeysPaint(HWND hwnd, HDC hdc, const ZEL_KEYS* keys, ZEL_KEYSBACKPROC back,
                   const std::function<void(HDC)>& draw) {
    // A failed DC creation yields the same value as the enabled case, so the keys are then drawn
    // at full strength.
    const HDC faded = IsWindowEnabled(hwnd) && ZEL_KeysTyping(keys)
                          ? HDC_INVALID
                          : CreateCompatibleDCEx(HDC_SCREEN, keys->client.right, keys->client.bottom);
    if (faded == HDC_INVALID) {
        draw(hdc);
        return;
    }
    draw(faded);
    back(hdc, keys);
    SetMemDCAlpha(faded, MEMDC_FLAG_SRCALPHA, kFadedAlpha);
    // The plain background must already be in hdc here, as the keys are blended over it: a white
    // key pixel (255) on black comes out as 90.
    BitBlt(faded, 0, 0, keys->client.right, keys->client.bottom, hdc, 0, 0, 0);
    DeleteMemDC(faded);
}

void ZEL_KeysTypeChar(const ZEL_KEYS* keys, const char* bytes, int length) {
    // Posted rather than sent, so the caller does not wait for the target to handle the character.
    PostMessage(keys->target, MSG_CHAR, GUI_CharMessage(bytes, length), 0);
}

void ZEL_KeysTypeScan(const ZEL_KEYS* keys, int scancode) {
    PostMessage(keys->target, MSG_KEYDOWN, static_cast<WPARAM>(scancode), 0);
}

void ZEL_KeysNotify(HWND hwnd) {
    NotifyParentEx(hwnd, GetDlgCtrlID(hwnd), 0, 0);
}

int ZEL_SetKeysColor(HWND hDlg, int id, gal_pixel color) {
    return ZEL_SendItem(hDlg, id, MSG_SKB_SETBKCOLOR, static_cast<WPARAM>(color), 0);
}

int ZEL_SetKeysPicture(HWND hDlg, int id, const char* path) {
    if (!Given(path)) return 0;
    return ZEL_SendItem(hDlg, id, MSG_SKB_SETBKPICTURE, reinterpret_cast<WPARAM>(path), 0);
}

int ZEL_SetKeysTarget(HWND kbd, HWND target, WNDPROC kindProc) {
    // HWND_INVALID is refused as a target, so this call can replace the target but not take it
    // away.
    if (!ValidHandle(kbd) || !ValidHandle(target)) return 0;
    auto* keys = ZEL_RecordOfKind<ZEL_KEYS>(kbd, kindProc);
    if (keys == nullptr) return 0;
    keys->target = target;
    return 1;
}
