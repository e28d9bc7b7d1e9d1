// src/VORN/src/vorn_pincode.cpp
#include "vorn_pincode.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "DictionaryCfg.h"
#include "bidi.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "winlist.h"
#include "zel_button_basic.h"

namespace {

// Band and title, the display, four rows of keys and the buttons, a two-pixel line between the
// rows: it lies on the page, clear of the status bar.
constexpr int kWidth = 289, kDisplayTop = 36, kDisplayBottom = 96, kRowHeight = 60;
constexpr int kRowTop[] = {98, 160, 222, 284, 346};  // the keys' rows, then the buttons'
// 346 + 60 = 406, the bottom edge of the button row.
constexpr int kHeight = kRowTop[4] + kRowHeight;
constexpr RECT kDialogRect = {255, 8, 255 + kWidth, 8 + kHeight};
constexpr DWORD kDialogExStyle = 0x4000;
constexpr DWORD kEditStyle = WS_VISIBLE | WS_TABSTOP | ES_CENTER | ES_PASSWORD;
constexpr RECT kEditRect = {0, kDisplayTop, kWidth, kDisplayBottom};
// Lies over the right end of the display, clear of the dots, which end at x = 84 + 121 = 205.
constexpr RECT kDeleteRect = {219, kDisplayTop + 1, kWidth, kDisplayBottom};
constexpr RECT kCancelRect = {0, kRowTop[4], 146, kHeight};
constexpr RECT kOkRect = {148, kRowTop[4], kWidth, kHeight};
constexpr RECT kDisplayRect = kEditRect;
constexpr RECT kTitleRect = {4, 0, 285, kDisplayTop};
constexpr int kTextOk = 177;
constexpr int kZeroKey = 11262;
constexpr gal_pixel kPageColour = 0x283A51, kBandColour = 0x7C8DA4;
constexpr gal_pixel kGridShadow = 0x071C29, kGridLight = 0x074F5E6F;
// Six dots take 5 * 21 + 16 = 121 pixels, and (289 - 121) / 2 = 84 centres them across the dialog.
// Vertically (36 + 96 - 16) / 2 = 58 centres them in the display.
constexpr int kDot = 16, kDotsLeft = 84, kDotsTop = (kDisplayTop + kDisplayBottom - kDot) / 2, kDotStep = 21;

// Keys are 95 wide with a gap of 2, hence the step of 97: the columns span 0 to 95, 97 to 192 and
// 194 to 289, the last ending at the dialog's width.
constexpr RECT KeyRect(int column, int row) {
    return {column * 97, kRowTop[row], column * 97 + 95, kRowTop[row] + kRowHeight};
}

struct Key {
    int id;
    char character;
    RECT rc;
};
// The keypad in creation order; "#" and "*" are there but never answer a touch.
constexpr std::array<Key, 12> kKeys = {{
    {11252, '1', KeyRect(0, 0)},
    {11253, '2', KeyRect(1, 0)},
    {11254, '3', KeyRect(2, 0)},
    {11255, '4', KeyRect(0, 1)},
    {11257, '5', KeyRect(1, 1)},
    {11258, '6', KeyRect(2, 1)},
    {11259, '7', KeyRect(0, 2)},
    {11260, '8', KeyRect(1, 2)},
    {11261, '9', KeyRect(2, 2)},
    {11263, '#', KeyRect(0, 3)},
    {kZeroKey, '0', KeyRect(1, 3)},
    {11264, '*', KeyRect(2, 3)},
}};
constexpr RECT kHashKey = KeyRect(0, 3);
constexpr RECT kStarKey = KeyRect(2, 3);

// One variable is enough because NPinCodeDialog refuses a second dialog. It is set before the
// dialog starts and read in Confirm.
int g_mode = ZEL_ARM_DISARM;  // the mode the open dialog requests

ZEL_ARM* Tile(HWND dlg) {
    return reinterpret_cast<ZEL_ARM*>(GetWindowAdditionalData(dlg));
}

HWND Edit(HWND dlg) {
    return GetDlgItem(dlg, IDC_NPIN_EDIT);
}

int Typed(HWND dlg) {
    return GetWindowTextLength(Edit(dlg));
}

// Returns a pointer into the constant table, or null if the id isn't a keypad key; Command uses
// that to tell keys from the other controls.
const Key* KeyOf(int id) {
    const auto* it = std::find_if(kKeys.begin(), kKeys.end(), [id](const Key& k) { return k.id == id; });
    return it != kKeys.end() ? it : nullptr;
}

bool Within(const RECT& r, int x, int y) {
    // Right and bottom edges are outside: in the first column x = 94 hits the key and x = 95 is
    // already the grid line.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void Enable(HWND dlg, int id, bool on) {
    SendMessage(GetDlgItem(dlg, id), MSG_ENABLE, on ? 1 : 0, 0);
}

// Empties the edit field: one backspace per character it holds.
void Clear(HWND dlg) {
    const HWND edit = Edit(dlg);
    // The length is read once, so the loop ends after that many steps even if a backspace should
    // remove nothing. Sending makes the edit field handle each one before the next.
    for (int n = GetWindowTextLength(edit); n > 0; --n) SendMessage(edit, MSG_KEYDOWN, SCANCODE_BACKSPACE, 0);
}

void Create(HWND dlg) {
    const HWND edit =
        CreateWindowEx("sledit", "", kEditStyle, 0, IDC_NPIN_EDIT, kEditRect.left, kEditRect.top,
                       kEditRect.right - kEditRect.left, kEditRect.bottom - kEditRect.top, dlg, 0);
    ExcludeWindowStyle(edit, WS_VISIBLE);  // it only holds the digits
    // Entered in two lists; MSG_DESTROY takes the dialog out of both. NPinCodeDialog looks in the
    // window list to see whether one is open.
    WLCreateNewWindow(dlg, IDW_NPINCODE, TYPE_POPWIN);
    CLAddWindow(dlg, IDW_NPINCODE, CL_TYPE_WINDOW);
    CreateButtonCtrl(dlg, &kDeleteRect, IDC_NPIN_DELETE, "", 1);
    for (const Key& k : kKeys) {
        const char caption[2] = {k.character, '\0'};
        CreateButtonCtrl(dlg, &k.rc, k.id, caption, 0);
    }
    SetBTLongPress(dlg, kZeroKey, 1);
    SetBTLongPressTime(dlg, kZeroKey, 0);
    CreateButtonCtrl(dlg, &kCancelRect, IDC_NPIN_CANCEL, "X", 0);
    CreateButtonCtrl(dlg, &kOkRect, IDC_NPIN_OK, GetText(kTextOk), 1);
    // The hidden field keeps the focus although the user touches the buttons; the keys' digits are
    // sent to it directly.
    SetFocusChild(edit);
}

void InitDialog(HWND dlg) {
    // Stops the field at the full PIN length, the length at which EditChanged enables OK.
    SendMessage(Edit(dlg), EM_LIMITTEXT, ZEL_ARM_PIN, 0);
    SetBTBitmap(dlg, IDC_NPIN_DELETE, &s_transparentBitmap, &s_delActBitmap);
    SetBTBitmapDisable(dlg, IDC_NPIN_DELETE, &s_transparentBitmap, &s_delDefBitmap);
    for (const Key& k : kKeys) {
        SetBTBitmap(dlg, k.id, &s_transparentBitmap, &s_transparentBitmap);
        SetBTBitmapDisable(dlg, k.id, &s_transparentBitmap, &s_transparentBitmap);
    }
    SetBTBitmap(dlg, IDC_NPIN_CANCEL, &s_transparentBitmap, &s_transparentBitmap);
    SetBTBitmap(dlg, IDC_NPIN_OK, &s_transparentBitmap, &s_transparentBitmap);
    SetBTBitmapDisable(dlg, IDC_NPIN_OK, &s_transparentBitmap, &s_transparentBitmap);
}

void DrawPinDots(HWND dlg, HDC hdc) {
    // Painting uses just the number of characters, not the digits themselves. With two typed, the
    // first two dots are active and the other four are not.
    const int n = Typed(dlg);
    SetBrushColor(hdc, kPageColour);
    FillBox(hdc, kDotsLeft, kDotsTop, kDotStep * 5 + kDot, kDot);
    for (int i = 0; i < ZEL_ARM_PIN; ++i)
        FillBoxWithBitmap(hdc, kDotsLeft + kDotStep * i, kDotsTop, kDot, kDot,
                          i < n ? &s_actpwdBitmap : &s_defpwdBitmap);
}

// A pair of one-pixel lines, the second one pixel further right or down.
void GridLine(HDC hdc, int x1, int y1, int x2, int y2) {
    // Works for upright and level lines only: equal x values shift the second line right,
    // otherwise it moves down. An upright line at 95 covers 95 and 96, exactly the gap before the
    // key at 97.
    const int dx = x1 == x2 ? 1 : 0, dy = 1 - dx;
    ZEL_DrawLine(hdc, x1, y1, x2, y2, kGridShadow);
    ZEL_DrawLine(hdc, x1 + dx, y1 + dy, x2 + dx, y2 + dy, kGridLight);
}

void Paint(HWND dlg, HDC hdc) {
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, PIXEL_lightwhite);
    SetBrushColor(hdc, kPageColour);
    FillBox(hdc, 0, 0, kWidth, kHeight);
    SetBrushColor(hdc, kBandColour);
    // One pixel past the display's top edge, which is where the delete button begins.
    FillBox(hdc, 0, 0, kWidth, kDisplayTop + 1);
    // Drawn before the level lines, which therefore run across them unbroken.
    for (int x : {95, 192}) GridLine(hdc, x, kDisplayBottom + 1, x, kRowTop[4] - 1);
    GridLine(hdc, 146, kRowTop[4] - 1, 146, kHeight);
    GridLine(hdc, 0, kDisplayBottom, kWidth, kDisplayBottom);
    for (int row = 0; row < 4; ++row)
        GridLine(hdc, 0, kRowTop[row] + kRowHeight, kWidth, kRowTop[row] + kRowHeight);
    // A local copy, as the text call takes a pointer to a rectangle it may change and kTitleRect
    // is constant.
    RECT title = kTitleRect;
    DrawTextBidi(hdc, "PIN", -1, &title, DT_SINGLELINE | DT_VCENTER);
    DrawPinDots(dlg, hdc);
}

// OK with six digits: the request is recorded and sent when the dictionary entry has a value
// and a cipher key; the dialog closes whatever happened.
void Confirm(HWND dlg, const ZEL_ARM* tile) {
    // Keeps the PIN and the cipher key together so that the destructor wipes both on each way out,
    // the early return included. OPENSSL_cleanse is used because a plain memset on a dying object
    // may be optimised away.
    struct Secrets {
        char text[ZEL_ARM_PIN + 2];
        std::uint8_t key[ZEL_ARM_KEY];
        ~Secrets() { OPENSSL_cleanse(this, sizeof *this); }
    } s{};
    // With too few digits nothing happens and the dialog stays open.
    if (GetWindowText(Edit(dlg), s.text, sizeof s.text) < ZEL_ARM_PIN) return;
    s.text[ZEL_ARM_PIN] = '\0';
    std::uint32_t value = 0;
    // Without a callback or a dictionary value nothing is recorded, and the code goes straight to
    // closing.
    if (tile->armproc != nullptr && DictionaryCfgGetValue(tile->dictId, tile->dictKey, &value) == 1) {
        DictionaryCfgSetArmRequest(tile->dictId, tile->dictKey, reinterpret_cast<const std::uint8_t*>(s.text),
                                   g_mode, tile->channel);
        DictionaryCfgSetArmStatus(tile->dictId, tile->dictKey, 1);
        // Fetched into s, not into a separate buffer, so that the key is wiped along with the
        // digits.
        if (DictionaryCfgGetKey(tile->dictId, tile->dictKey, s.key) == 1)
            tile->armproc(tile->channel, s.text, value, ZEL_ArmModeIndex(g_mode), s.key);
    }
    SendMessage(dlg, MSG_CLOSE, 0, 0);
}

// Runs on the edit field's notifications. Empty: keys on, delete and OK off. Three digits: delete
// comes on. Six: OK comes on and the keys go off, so a seventh can't be entered.
void EditChanged(HWND dlg) {
    const int n = Typed(dlg);
    Enable(dlg, IDC_NPIN_DELETE, n > 0);
    Enable(dlg, IDC_NPIN_OK, n == ZEL_ARM_PIN);
    for (const Key& k : kKeys) Enable(dlg, k.id, n != ZEL_ARM_PIN);
}

void Command(HWND dlg, const ZEL_ARM* tile, int id) {
    static constexpr RECT kDisplay = kDisplayRect;
    if (const Key* k = KeyOf(id)) {
        // Only marks the display for repainting. The paint follows once the posted digit has been
        // handled, so the dots show the new count.
        InvalidateRect(dlg, &kDisplay, FALSE);
        PostMessage(Edit(dlg), MSG_CHAR, static_cast<WPARAM>(k->character), 0);
        return;
    }
    switch (id) {
        case IDC_NPIN_DELETE:
            // Delete empties the whole field, not just the last digit.
            InvalidateRect(dlg, &kDisplay, FALSE);
            Clear(dlg);
            return;
        case IDC_NPIN_CANCEL:
            SendMessage(dlg, MSG_CLOSE, 0, 0);
            return;
        case IDC_NPIN_EDIT:
            EditChanged(dlg);
            return;
        case IDC_NPIN_OK:
            Confirm(dlg, tile);
            return;
        default:
            return;
    }
}

// The pen, in screen coordinates while the dialog holds the capture: nothing outside the
// dialog or on the dead "#" and "*" keys.
void Pen(HWND dlg, int msg, LPARAM pos) {
    RECT win{};
    GetWindowRect(dlg, &win);
    // Brings the touch into dialog coordinates for the key test. With the dialog at (255, 8), a
    // touch at (300, 300) becomes (45, 292), which is on "#" and is dropped.
    const int x = LOSWORD(pos) - win.left, y = HISWORD(pos) - win.top;
    if (Within(kHashKey, x, y) || Within(kStarKey, x, y)) return;
    // Room for the twelve keys plus delete, cancel and OK; another button needs a larger array.
    std::array<HWND, kKeys.size() + 3> buttons{};
    std::size_t n = 0;
    for (int id : {IDC_NPIN_DELETE, IDC_NPIN_CANCEL, IDC_NPIN_OK}) buttons[n++] = GetDlgItem(dlg, id);
    for (const Key& k : kKeys) buttons[n++] = GetDlgItem(dlg, k.id);
    // Passes on the original screen position, not the converted x and y.
    ZEL_ForwardPen(dlg, msg, pos, buttons, buttons);
}

// The tile's list points at the mode in force again.
void ShowModeInForce(ZEL_ARM* tile) {
    if (tile->armtype == ZEL_ARM_BUTTONS) return;
    // A negative index means the mode isn't in the tile's list; the selection then stays as it is.
    if (const int i = ZEL_ArmIndexOfMode(tile); i >= 0) tile->modeindex = i;
}

LRESULT NPinCodeProc(HWND dlg, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_ARM* tile = Tile(dlg);
    // Messages that arrive while the window has no tile attached are dropped, so the handlers
    // below can use the pointer freely.
    if (tile == nullptr) return 0;
    switch (msg) {
        case MSG_CREATE:
            Create(dlg);
            return 0;
        case MSG_INITDIALOG:
            InitDialog(dlg);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(dlg);
            Paint(dlg, hdc);
            EndPaint(dlg, hdc);
            return 0;
        }
        case MSG_ERASEBKGND:
            return 0;
        case MSG_LBUTTONDOWN:
        case MSG_LBUTTONUP:
        case MSG_MOUSEMOVE:
            Pen(dlg, msg, lParam);
            return 0;
        case MSG_COMMAND:
            Command(dlg, tile, static_cast<int>(wParam & 0xFFFF));
            return 0;
        case MSG_CLOSE:
            Clear(dlg);  // no digit outlives the dialog
            EndDialog(dlg, 0);
            return 0;
        case MSG_DESTROY:
            // Done on destruction, so the list goes back to the mode in force after a cancel as
            // well as after OK.
            ShowModeInForce(tile);
            CLDeleteWindow(dlg);
            WLDeleteWindow(dlg, IDW_NPINCODE, TYPE_POPWIN);
            return 0;
        default:
            return DefaultDialogProc(dlg, msg, wParam, lParam);
    }
}

}  // namespace

int NPinCodeDialog(HWND host, ZEL_ARM* tile, int mode) {
    // Returns 0 without opening if a PIN dialog is already up or there is no tile.
    if (WLFindWindowByID(IDW_NPINCODE) != 0 || tile == nullptr) return 0;
    g_mode = mode;
    // The dialog keeps the pointer, not a copy, so the tile must outlive it. The call below is
    // modal and returns only after the dialog has closed.
    DLGTEMPLATE t = ZEL_DialogTemplate(kDialogRect, tile);
    t.dwExStyle = kDialogExStyle;
    const int result =
        DialogBoxIndirectParamEx(&t, host, NPinCodeProc, 0, nullptr, nullptr, nullptr, nullptr);
    // Redraws the host after the dialog, since the tile's selection may have been set back while
    // it closed.
    InvalidateRect(host, nullptr, TRUE);
    return result;
}
