// controls/zel_softkeyboard_basic.cpp
#include "zel_softkeyboard_basic.h"

#include <array>

#include "winlist.h"

// Shows a keypad of three columns and four rows and types the touched key into another window, the
// target. A press finds and highlights the key and, when long presses are enabled, starts a hold
// timer; the release types the key's digit unless the timer has already typed its letter. Message
// offers each message to the shared key layer first and handles what that leaves. Init copies
// colours and bitmap pointers from this skin, so ZEL_Softkeyboard_UIInit has to run before a
// keypad is created.
ZEL_SOFTKEYBOARDDEFAULT skbDefault;

namespace {

constexpr ZEL_CONTROLCLASS kKeypadClass = {
    .name = "softkeyboard",
    .proc = ZELSoftkeyboardProc,
    .whiteBackground = false,
};
constexpr int kGap = 6;
constexpr int kLongTicks = 100;
// Indexed by key; entry 9 stands at the delete key and is never typed.
constexpr std::array<char, ZEL_SKB_KEYS> SKB_KEY_DIGITS = {'1', '2', '3', '4', '5', '6',
                                                           '7', '8', '9', '*', '0', '#'};
// Typed by LongPress. Both tables, the key rectangles and the skin's key pictures share one index,
// so a key has to be moved in all of them together.
constexpr std::array<char, ZEL_SKB_KEYS> SKB_KEY_LETTERS = {'A', 'B', 'C', 'D', 'E', 'F',
                                                            'G', 'H', 'I', '*', 'A', '-'};

const std::array<ZEL_SKINROW, 15> kSkin = {{
    {"bgbmpfile", &skbDefault.bg, 0},
    {"bgcolor", &skbDefault.bgcolor, 0xE1632},
    {"bgcolorhighlight", &skbDefault.bgcolorhighlight, 0x3A5485},
    {"num1file", &skbDefault.key[0], 0},
    {"num2file", &skbDefault.key[1], 0},
    {"num3file", &skbDefault.key[2], 0},
    {"num4file", &skbDefault.key[3], 0},
    {"num5file", &skbDefault.key[4], 0},
    {"num6file", &skbDefault.key[5], 0},
    {"num7file", &skbDefault.key[6], 0},
    {"num8file", &skbDefault.key[7], 0},
    {"num9file", &skbDefault.key[8], 0},
    {"delfile", &skbDefault.key[9], 0},
    {"num0file", &skbDefault.key[10], 0},
    {"okfile", &skbDefault.key[11], 0},
}};

void Back(HDC hdc, const ZEL_KEYS* keys) {
    ZEL_FillBack(hdc, keys->client, keys->bg.bmp, keys->bgcolor);
}

// A picture centred at its own size where it fits the key, else stretched over it, per axis.
void DrawKey(HDC hdc, const SOFTKEYBOARD* kp, int k, bool pressed) {
    // On a key 60 wide at left 66, a picture 40 wide is drawn at x = 76 in its own width, and one
    // 80 wide at x = 66 squeezed to 60. A key without a picture still shows its highlight when
    // pressed.
    const RECT& r = kp->keyrect[k];
    if (pressed) ZEL_FillBack(hdc, r, nullptr, kp->keys.highlight);
    const BITMAP* bmp = kp->keybmp[k];
    if (bmp == nullptr) return;
    const int kw = r.right - r.left, kh = r.bottom - r.top;
    const int bw = static_cast<int>(bmp->bmWidth), bh = static_cast<int>(bmp->bmHeight);
    const int x = bw <= kw ? r.left + (kw - bw) / 2 : r.left, w = bw <= kw ? bw : kw;
    const int y = bh <= kh ? r.top + (kh - bh) / 2 : r.top, h = bh <= kh ? bh : kh;
    FillBoxWithBitmap(hdc, x, y, w, h, bmp);
}

// longfired is not set here, so the record has to arrive zeroed.
void Init(HWND hwnd, SOFTKEYBOARD* kp, const ZEL_SOFTKEYBOARDINI& ini) {
    ZEL_KeysInit(hwnd, &kp->keys, ini.target, ini.pressproc, skbDefault.bg.bmp, skbDefault.bgcolor,
                 skbDefault.bgcolorhighlight, Back);
    kp->longpress = ini.longpress;
    kp->key12 = ini.key12;
    const int w = kp->keys.client.right, h = kp->keys.client.bottom;
    // 12 is the two gaps between three columns and 18 the three gaps between four rows: 192 by 258
    // gives keys of 60 by 60. A size that leaves exactly 0 for the keys falls back to 60. Pixels
    // left over by the division stay unused at the right and bottom.
    ZEL_KeyGrid(kp->keyrect, 3, w == 12 ? 60 : (w - 12) / 3, h == 18 ? 60 : (h - 18) / 4, kGap);
    for (int k = 0; k < ZEL_SKB_KEYS; ++k) kp->keybmp[k] = skbDefault.key[k].bmp;
}

// Without its twelfth key the keypad shows and answers eleven keys: a key that cannot type is
// not drawn.
int KeyCount(const SOFTKEYBOARD* kp) {
    // Painting and hit testing both use this count. The optional key has the last index, 11, so
    // that index is also the count without it.
    return kp->key12 ? ZEL_SKB_KEYS : ZEL_SKB_TWELFTH;
}

void Type(const SOFTKEYBOARD* kp, int k, const std::array<char, ZEL_SKB_KEYS>& table) {
    if (!ZEL_KeysTyping(&kp->keys)) return;
    // Delete is handled before the table is read, so a long press on it also sends a single
    // backspace.
    if (k == ZEL_SKB_DELETE)
        ZEL_KeysTypeScan(&kp->keys, SCANCODE_BACKSPACE);
    else
        ZEL_KeysTypeChar(&kp->keys, &table[static_cast<std::size_t>(k)], 1);
    // Posted, so the parent reacts after this handler has returned; when the target takes no
    // typing, nothing is sent.
    PostMessage(GetParent(kp->keys.target), MSG_SKB_KEYTYPED, 0, 0);
}

void Press(HWND hwnd, SOFTKEYBOARD* kp, LPARAM lParam) {
    const int k = ZEL_KeyAt(kp->keyrect, KeyCount(kp), LOSWORD(lParam), HISWORD(lParam));
    // A miss is stored too, so the release that follows finds no key and types nothing.
    kp->keys.pressed = k;
    if (k != ZEL_NO_KEY) {
        const HDC hdc = GetClientDC(hwnd);
        DrawKey(hdc, kp, k, true);
        ReleaseDC(hdc);
        if (kp->keys.pressproc != nullptr) kp->keys.pressproc();
        if (kp->longpress) {
            // Kept apart from pressed for LongPress, which can run from the timer while the pen is
            // still down.
            kp->longkey = k;
            kp->pressms = ZEL_HoldStart(hwnd, TIMER_SOFTKEYBOARD, kLongTicks);
        }
    }
    // Done for a miss as well, matching Lift, which removes the window before it looks at the key.
    CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
}

void LongPress(HWND hwnd, SOFTKEYBOARD* kp) {
    // Timers repeat until they are killed, so without this a long hold would type the letter again
    // and again.
    KillTimer(hwnd, TIMER_SOFTKEYBOARD);
    kp->longfired = 1;
    Type(kp, kp->longkey, SKB_KEY_LETTERS);
    ZEL_KeysNotify(hwnd);
}

void Lift(HWND hwnd, SOFTKEYBOARD* kp) {
    CLDeleteWindow(hwnd);
    // A hold may have lasted long enough while its timer message is still waiting. The letter is
    // then typed here, before the timer is killed, and longfired stops the digit below.
    if (ZEL_HoldDue(hwnd, TIMER_SOFTKEYBOARD, kp->pressms, kLongTicks)) LongPress(hwnd, kp);
    if (kp->longpress) KillTimer(hwnd, TIMER_SOFTKEYBOARD);
    const int k = kp->keys.pressed;
    // A release without a press of its own types nothing.
    kp->keys.pressed = ZEL_NO_KEY;
    if (k == ZEL_NO_KEY) return;
    const HDC hdc = GetClientDC(hwnd);
    // The key is restored before longfired is tested, so the highlight goes away after a long
    // press too.
    ZEL_KeyRestore(hdc, &kp->keys, kp->keyrect[k]);
    DrawKey(hdc, kp, k, false);
    ReleaseDC(hdc);
    if (kp->longfired) {
        kp->longfired = 0;
        return;
    }
    // The digit waits for the release because at the press it is not yet known whether the hold
    // will become a long one.
    Type(kp, k, SKB_KEY_DIGITS);
    ZEL_KeysNotify(hwnd);
}

LRESULT Message(HWND hwnd, SOFTKEYBOARD* kp, int msg, WPARAM wParam, LPARAM lParam) {
    if (ZEL_KeysMessage(hwnd, &kp->keys, msg, wParam, Back)) return 0;
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            ZEL_KeysPaint(hwnd, hdc, &kp->keys, Back, [kp](HDC dc) {
                Back(dc, &kp->keys);
                // Keys are painted unpressed, so a repaint during a hold drops the highlight.
                for (int k = 0; k < KeyCount(kp); ++k) DrawKey(dc, kp, k, false);
            });
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_LBUTTONDOWN:
            if (ZEL_KeysTakePen(&kp->keys)) Press(hwnd, kp, lParam);
            break;
        case MSG_LBUTTONUP:
            if (kp->keys.target != HWND_INVALID) Lift(hwnd, kp);
            break;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_SOFTKEYBOARD) LongPress(hwnd, kp);
            return 0;
        default:
            break;
    }
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

BOOL RegisterZELSoftkeyboardControl() {
    return ZEL_RegisterClass(kKeypadClass);
}

BOOL UnregisterZELSoftkeyboardControl() {
    return ZEL_UnregisterClass(kKeypadClass);
}

HWND CreateZELSoftkeyboardWindow(HWND parent, int id, const RECT* rc, const ZEL_SOFTKEYBOARDINI* ini) {
    return ZEL_CreateControl(kKeypadClass, parent, id, rc, ini, "", WS_VISIBLE, WS_EX_TRANSPARENT);
}

LRESULT ZELSoftkeyboardProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<SOFTKEYBOARD, ZEL_SOFTKEYBOARDINI> kLife = {
        .init = [](HWND h, SOFTKEYBOARD* kp, ZEL_SOFTKEYBOARDINI& ini) { Init(h, kp, ini); },
        .release = [](HWND h, SOFTKEYBOARD* kp) { ZEL_KeysRelease(h, &kp->keys); },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Softkeyboard_UIInit(int style) {
    ZEL_LoadSkin("SOFTKEYBOARD", "skb_", style, kSkin);
}

// Keypads keep the skin's bitmap pointers, so destroy them before calling this.
void ZEL_Softkeyboard_UIDeInit() {
    ZEL_UnloadSkin(kSkin);
}

int SetSKBBKColor(HWND hDlg, int id, gal_pixel color) {
    return ZEL_SetKeysColor(hDlg, id, color);
}

int SetSKBBKPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetKeysPicture(hDlg, id, path);
}

int SetSKBTarget(HWND keypad, HWND target) {
    // The window procedure serves to recognise a keypad, so the handle of another kind of control
    // is refused.
    return ZEL_SetKeysTarget(keypad, target, ZELSoftkeyboardProc);
}

void EnableSKBTarget(HWND hDlg, int id, HWND target, BOOL enable) {
    // The target changes first, so that the redraw finds its new state. It is enabled or disabled
    // even when the dialog has no such keypad.
    EnableWindow(target, enable);
    const HWND keypad = GetDlgItem(hDlg, id);
    if (keypad != 0 && keypad != HWND_INVALID) ZEL_Redraw(keypad);
}
