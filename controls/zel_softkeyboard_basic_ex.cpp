// controls/zel_softkeyboard_basic_ex.cpp
#include "zel_softkeyboard_basic_ex.h"

#include <array>
#include <cstring>
#include <string_view>

#include "langtext.h"
#include "winlist.h"

// Draws a 41-key keyboard in one window and sends its keys to a target window. Messages go first
// to the shared key code, then to Message: a pen press highlights a key and remembers it, and the
// lift repaints that key and types it through Act. Caps belongs to one window, while the layer and
// the skin are shared by all keyboards. The skin must be loaded before a keyboard is created,
// because Init copies its bitmap pointers and colours into the window's record.
ZEL_SOFTKEYBOARDEXDEFAULT skbexDefault;

namespace {

constexpr ZEL_CONTROLCLASS kKeyboardClass = {
    .name = "keyboardex",
    .proc = ZELSoftkeyboardProc_Ex,
    .whiteBackground = false,
};
constexpr int kGap = 2;
constexpr int kRepeatTicks = 30;
constexpr int kFirstSign = 33;  // keys 33..37 carry signs on the second layer
constexpr int kLastSign = 37;
// Entry k: the capital or digit of key k; 41 + k its small letter or digit; 82.. the signs of
// keys 33..37 on the second layer. Blanks stand at the function keys.
constexpr std::string_view kChars =
    "1234567890ABCDEFGHI JKLMNOPQR STUVWXYZ   1234567890abcdefghi jklmnopqr stuvwxyz   ,.-#&";
static_assert(kChars.size() == 87);
// Offsets into kChars: key 10 is 'A' at 10 and 'a' at 10 + 41 = 51, and the signs start at 82. A
// new key means a new character in both halves, or these offsets slip.
constexpr std::size_t kSmall = ZEL_SKBEX_KEYS;
constexpr std::size_t kSigns = 2 * ZEL_SKBEX_KEYS;

// The layer is the kind's: a new keyboard starts on the first.
int& SecondLayer() {
    // One variable serves every keyboard window, so a switch on one also changes what the others
    // draw and type from then on.
    static int layer = 0;
    return layer;
}

const std::array<ZEL_SKINROW, 8> kSkin = {{
    {"bgbmpfile", &skbexDefault.bg, 0},
    {"bgcolor", &skbexDefault.bgcolor, 0xE1632},
    {"bgcolorhighlight", &skbexDefault.bgcolorhighlight, 0x3A5485},
    {"del", &skbexDefault.del, 0},
    {"enter", &skbexDefault.enter, 0},
    {"cap", &skbexDefault.cap, 0},
    {"switch", &skbexDefault.sw, 0},
    {"space", &skbexDefault.space, 0},
}};

const SOFTKEYBOARD_EX* Of(const ZEL_KEYS* keys) {
    // The cast holds only because keys is the first member of SOFTKEYBOARD_EX. Callbacks such as
    // Back receive just the ZEL_KEYS part and get the whole record back this way.
    return reinterpret_cast<const SOFTKEYBOARD_EX*>(keys);
}

int KeyHeight(const ZEL_KEYS* keys) {
    // Must give the same height as kh in Init: five rows with four gaps of 2, so 308 gives 60. A
    // client of height 8 leaves nothing but gaps and falls back to 60.
    const int h = keys->client.bottom;
    return h == 8 ? 60 : (h - 8) / 5;
}

void Back(HDC hdc, const ZEL_KEYS* keys) {
    if (keys->bg.bmp == nullptr) {
        ZEL_FillBack(hdc, keys->client, nullptr, keys->bgcolor);
        return;
    }
    // The picture covers the four upper rows and stops above the bottom one: at height 308 it ends
    // at 308 - 60 - 2 = 246, and the space row starts at 248. In the bottom row only the space key
    // gets a bitmap of its own.
    const RECT rows = {0, 0, keys->client.right, keys->client.bottom - KeyHeight(keys) - 2};
    ZEL_FillBack(hdc, rows, keys->bg.bmp, 0);
    const SOFTKEYBOARD_EX* kb = Of(keys);
    if (kb->spacebmp != nullptr) ZEL_FillBack(hdc, kb->keyrect[ZEL_SKBEX_SPACE], kb->spacebmp, 0);
}

// The second layer's letter of a key, or an empty view when the key has none: the letters are
// two bytes each, and a language whose text is short has no letter there.
std::string_view LayerLetter(int k, bool capitals) {
    // The text holds no letters for delete (19) and enter (29), so later keys move down by one or
    // two. Key 20 is letter 19 at bytes 38 and 39; key 32 is letter 30, the last one.
    int n = k;
    if (k >= 20 && k <= 28) n = k - 1;
    if (k >= 30 && k <= 32) n = k - 2;
    if (k > 32 || k == ZEL_SKBEX_DELETE || k == ZEL_SKBEX_ENTER) return {};
    const char* text = GetText(capitals ? ZEL_SKBEX_CAPITALS_TEXT : ZEL_SKBEX_SMALL_TEXT);
    const std::size_t need = 2 * static_cast<std::size_t>(n) + 2;
    // The length is checked for the key asked for, so a text that is too short loses only its last
    // keys.
    if (text == nullptr || std::strlen(text) < need) return {};
    return {text + 2 * n, 2};
}

bool SignKey(int k) {
    return k >= kFirstSign && k <= kLastSign;
}

// What a key shows: the first layer's capital or digit whatever caps says, the second layer's
// sign or capital letter.
std::string_view Label(int k) {
    if (k == ZEL_SKBEX_SPACE) return "Space";
    if (SecondLayer() == 0) return kChars.substr(static_cast<std::size_t>(k), 1);
    // Key 35 takes index 82 + 35 - 33 = 84, the '-'.
    if (SignKey(k)) return kChars.substr(kSigns + static_cast<std::size_t>(k - kFirstSign), 1);
    return LayerLetter(k, true);
}

BITMAP* FunctionBitmap(const SOFTKEYBOARD_EX* kb, int k) {
    switch (k) {
        case ZEL_SKBEX_DELETE:
            return kb->delbmp;
        case ZEL_SKBEX_ENTER:
            return kb->enterbmp;
        case ZEL_SKBEX_CAPS:
            return kb->capbmp;
        // Stands for the layer switch; DrawKey asks only for keys that pass FunctionKey.
        default:
            return kb->switchbmp;
    }
}

bool FunctionKey(int k) {
    return k == ZEL_SKBEX_DELETE || k == ZEL_SKBEX_ENTER || k == ZEL_SKBEX_CAPS || k == ZEL_SKBEX_SWITCH;
}

// Draws one key over whatever is there. A released key gets no background here, except caps while
// it is on, so the caller must have restored the back first.
void DrawKey(HWND hwnd, HDC hdc, SOFTKEYBOARD_EX* kb, int k, bool pressed) {
    RECT r = kb->keyrect[k];
    if (pressed) {
        ZEL_FillBack(hdc, r, nullptr, kb->keys.highlight);
        // Caps flips here, as part of drawing the press, and not in Act. A pressed draw must
        // therefore happen once per press; Paint passes false, so a repaint leaves caps alone.
        if (k == ZEL_SKBEX_CAPS) kb->caps = !kb->caps;
    } else if (k == ZEL_SKBEX_CAPS && kb->caps) {
        ZEL_FillBack(hdc, r, nullptr, kb->keys.highlight);
    }
    if (FunctionKey(k)) {
        if (const BITMAP* bmp = FunctionBitmap(kb, k); bmp != nullptr) ZEL_FillBack(hdc, r, bmp, 0);
        return;
    }
    const std::string_view label = Label(k);
    if (label.empty() || label == " ") return;
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, PIXEL_lightwhite);
    SelectFont(hdc, GetWindowFont(hwnd));
    // The label is a slice of a longer string without a terminator of its own, so its length has
    // to go along. The rectangle is the local copy, which keeps keyrect out of the call's reach.
    DrawTextEx2(hdc, label.data(), static_cast<int>(label.size()), &r, 0,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE, nullptr);
}

void Paint(HWND hwnd, HDC hdc, SOFTKEYBOARD_EX* kb) {
    Back(hdc, &kb->keys);
    for (int k = 0; k < ZEL_SKBEX_KEYS; ++k) DrawKey(hwnd, hdc, kb, k, false);
}

void Init(HWND hwnd, SOFTKEYBOARD_EX* kb, const ZEL_SOFTKEYBOARDINI_EX& ini) {
    RECT client{};
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    // Ten columns have nine gaps of 2, hence 18, and five rows have four, hence 8. A client of 618
    // by 308 gives keys of 60 by 60.
    const int kw = w == 18 ? 60 : (w - 18) / 10, kh = h == 8 ? 60 : (h - 8) / 5;
    // Lays out keys 0 to 39 only, in four rows of ten; space is wider and is placed by hand below.
    ZEL_KeyGrid(std::span(kb->keyrect, ZEL_SKBEX_SPACE), 10, kw, kh, kGap);
    // Space starts under the third column and spans six keys and their five inner gaps. With
    // 60-pixel keys it runs from x 124 to 494.
    const int left = 2 * kw + 4, top = 4 * (kh + kGap);
    kb->keyrect[ZEL_SKBEX_SPACE] = {left, top, left + 6 * kw + 10, top + kh};
    kb->delbmp = skbexDefault.del.bmp;
    kb->enterbmp = skbexDefault.enter.bmp;
    kb->capbmp = skbexDefault.cap.bmp;
    kb->switchbmp = skbexDefault.sw.bmp;
    kb->spacebmp = skbexDefault.space.bmp;
    ZEL_KeysInit(hwnd, &kb->keys, ini.target, ini.pressproc, skbexDefault.bg.bmp, skbexDefault.bgcolor,
                 skbexDefault.bgcolorhighlight, Back);
    SecondLayer() = 0;
}

void Act(HWND hwnd, SOFTKEYBOARD_EX* kb, int k) {
    const ZEL_KEYS* keys = &kb->keys;
    switch (k) {
        case ZEL_SKBEX_DELETE:
            ZEL_KeysTypeScan(keys, SCANCODE_BACKSPACE);
            return;
        case ZEL_SKBEX_ENTER:
            ZEL_KeysTypeScan(keys, SCANCODE_ENTER);
            return;
        case ZEL_SKBEX_CAPS:
            // Nothing to type: DrawKey already flipped caps when the key went down.
            return;
        case ZEL_SKBEX_SWITCH: {
            // The layer changes before the repaint, because Label reads it for each key.
            SecondLayer() = !SecondLayer();
            const HDC hdc = GetClientDC(hwnd);
            Paint(hwnd, hdc, kb);
            ReleaseDC(hdc);
            return;
        }
        case ZEL_SKBEX_SPACE:
            ZEL_KeysTypeChar(keys, " ", 1);
            return;
        default:
            break;
    }
    std::string_view c;
    // Caps picks the half of kChars on the first layer and the letter text on the second; the
    // signs ignore it. A key without a letter gives an empty view and types nothing.
    if (SecondLayer() == 0)
        c = kChars.substr(static_cast<std::size_t>(k) + (kb->caps ? 0 : kSmall), 1);
    else if (SignKey(k))
        c = kChars.substr(kSigns + static_cast<std::size_t>(k - kFirstSign), 1);
    else
        c = LayerLetter(k, kb->caps != 0);
    if (!c.empty() && c != " ") ZEL_KeysTypeChar(keys, c.data(), static_cast<int>(c.size()));
}

void Press(HWND hwnd, SOFTKEYBOARD_EX* kb, LPARAM lParam) {
    const int k = ZEL_KeyAt(kb->keyrect, ZEL_SKBEX_KEYS, LOSWORD(lParam), HISWORD(lParam));
    // Stored even when the pen hit a gap, so that Lift finds ZEL_NO_KEY and not an older key.
    kb->keys.pressed = k;
    if (k != ZEL_NO_KEY) {
        const HDC hdc = GetClientDC(hwnd);
        DrawKey(hwnd, hdc, kb, k, true);
        ReleaseDC(hdc);
        if (kb->keys.pressproc != nullptr) kb->keys.pressproc();
        // Only delete repeats. Its first backspace comes from the timer or the lift, not from the
        // press itself.
        if (k == ZEL_SKBEX_DELETE) SetTimer(hwnd, TIMER_SOFTKEYBOARD, kRepeatTicks);
    }
    CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
}

void Lift(HWND hwnd, SOFTKEYBOARD_EX* kb) {
    CLDeleteWindow(hwnd);
    KillTimer(hwnd, TIMER_SOFTKEYBOARD);
    // The key pressed counts, wherever the pen is lifted. It is cleared before Act runs, so a
    // second lift does nothing.
    const int k = kb->keys.pressed;
    kb->keys.pressed = ZEL_NO_KEY;
    if (k == ZEL_NO_KEY) return;
    const HDC hdc = GetClientDC(hwnd);
    // Takes the highlight away first, since DrawKey would otherwise put the label on top of it.
    ZEL_KeyRestore(hdc, &kb->keys, kb->keyrect[k]);
    DrawKey(hwnd, hdc, kb, k, false);
    ReleaseDC(hdc);
    if (ZEL_KeysTyping(&kb->keys)) Act(hwnd, kb, k);
    ZEL_KeysNotify(hwnd);
}

LRESULT Message(HWND hwnd, SOFTKEYBOARD_EX* kb, int msg, WPARAM wParam, LPARAM lParam) {
    if (ZEL_KeysMessage(hwnd, &kb->keys, msg, wParam, Back)) return 0;
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            ZEL_KeysPaint(hwnd, hdc, &kb->keys, Back, [hwnd, kb](HDC dc) { Paint(hwnd, dc, kb); });
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_LBUTTONDOWN:
            if (ZEL_KeysTakePen(&kb->keys)) Press(hwnd, kb, lParam);
            break;
        case MSG_LBUTTONUP:
            if (kb->keys.target != HWND_INVALID) Lift(hwnd, kb);
            break;
        case MSG_TIMER:
            // Types one backspace per tick while delete is down. Lift adds its own through Act, so
            // a hold of three ticks deletes four characters.
            if (static_cast<int>(wParam) == TIMER_SOFTKEYBOARD && kb->keys.pressed == ZEL_SKBEX_DELETE &&
                ZEL_KeysTyping(&kb->keys))
                ZEL_KeysTypeScan(&kb->keys, SCANCODE_BACKSPACE);
            return 0;
        default:
            break;
    }
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

BOOL RegisterZELSoftkeyboardControl_Ex() {
    return ZEL_RegisterClass(kKeyboardClass);
}

BOOL UnregisterZELSoftkeyboardControl_Ex() {
    return ZEL_UnregisterClass(kKeyboardClass);
}

HWND CreateZELSoftkeyboardWindow_Ex(HWND parent, int id, const RECT* rc, const ZEL_SOFTKEYBOARDINI_EX* ini) {
    return ZEL_CreateControl(kKeyboardClass, parent, id, rc, ini, "", WS_VISIBLE, WS_EX_TRANSPARENT);
}

LRESULT ZELSoftkeyboardProc_Ex(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<SOFTKEYBOARD_EX, ZEL_SOFTKEYBOARDINI_EX> kLife = {
        .init = [](HWND h, SOFTKEYBOARD_EX* kb, ZEL_SOFTKEYBOARDINI_EX& ini) { Init(h, kb, ini); },
        .release = [](HWND h, SOFTKEYBOARD_EX* kb) { ZEL_KeysRelease(h, &kb->keys); },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Softkeyboard_UIInit_Ex(int style) {
    // Fills skbexDefault through the rows of kSkin. Keyboards that already exist keep the pointers
    // they copied in Init.
    ZEL_LoadSkin("SOFTKEYBOARDEX", "skb_", style, kSkin);
}

void ZEL_Softkeyboard_UIDeInit_Ex() {
    // Keyboard windows still hold pointers into this skin, so they should be gone before it is
    // unloaded.
    ZEL_UnloadSkin(kSkin);
}

int SetSKBBKColor_Ex(HWND hDlg, int id, gal_pixel color) {
    return ZEL_SetKeysColor(hDlg, id, color);
}

int SetSKBBKPicture_Ex(HWND hDlg, int id, const char* path) {
    return ZEL_SetKeysPicture(hDlg, id, path);
}

int SetSKBTarget_Ex(HWND keyboard, HWND target) {
    return ZEL_SetKeysTarget(keyboard, target, ZELSoftkeyboardProc_Ex);
}
