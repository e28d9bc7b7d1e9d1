// platform/gui/gui_softkeypad.cpp — the on-screen keypad: one main window with a letters page
// and a digits page. A press types into the edit that last took the focus: MSG_CHAR for a
// character, MSG_KEYDOWN for backspace and enter.
#include <array>
#include <string>
#include <string_view>

#include "gui_ctrl.h"
#include "gui_region.h"

namespace gui {

namespace {
// Draws a grid of 4 by 10 keys and turns presses into messages posted to the target edit. The two
// page tables drive both Paint and Press, which find a key by the same row and column, so what is
// shown is what is typed. One shared Keypad holds the window, the callbacks, the page and the
// shift state. Changing the page or shift invalidates the window, and the next paint shows the new
// labels.
constexpr int kRows = 4;
constexpr int kCols = 10;
// The sizes must divide evenly by the columns and rows: with a remainder, a press on the last
// pixels would give column 10 or row 4, outside the page.
constexpr int kKeyW = SOFTKEYPAD_WIDTH / kCols;
constexpr int kKeyH = SOFTKEYPAD_HEIGHT / kRows;

// A key: its label, and what it does (a character, or one of the actions).
enum class Action { kChar, kBackspace, kEnter, kShift, kPage };
struct Key {
    std::string_view label;
    Action action = Action::kChar;
};
using Page = std::array<std::array<Key, kCols>, kRows>;

constexpr Key C(std::string_view l) {
    return {l, Action::kChar};
}
constexpr Key kBack{"<-", Action::kBackspace};
constexpr Key kEnter{"OK", Action::kEnter};
constexpr Key kShift{"Aa", Action::kShift};
constexpr Key kSpace{" ", Action::kChar};

constexpr Page kLetters = {{
    {C("q"), C("w"), C("e"), C("r"), C("t"), C("y"), C("u"), C("i"), C("o"), C("p")},
    {C("a"), C("s"), C("d"), C("f"), C("g"), C("h"), C("j"), C("k"), C("l"), kBack},
    {kShift, C("z"), C("x"), C("c"), C("v"), C("b"), C("n"), C("m"), C("."), kEnter},
    {Key{"123", Action::kPage}, C("-"), kSpace, kSpace, kSpace, kSpace, kSpace, C("@"), C(","), C("'")},
}};
constexpr Page kDigits = {{
    {C("1"), C("2"), C("3"), C("4"), C("5"), C("6"), C("7"), C("8"), C("9"), C("0")},
    {C("+"), C("*"), C("#"), C("/"), C("("), C(")"), C(":"), C(";"), C("_"), kBack},
    {C("!"), C("?"), C("&"), C("%"), C("="), C("$"), C("\""), C("<"), C(">"), kEnter},
    {Key{"abc", Action::kPage}, C("-"), kSpace, kSpace, kSpace, kSpace, kSpace, C("@"), C(","), C(".")},
}};

// Only the GUI thread touches the keypad.
struct Keypad {
    HWND window = HWND_INVALID;
    IME_STATUS_CB status = nullptr;
    PLAY_AUDIO_CB audio = nullptr;
    bool enabled = true;
    bool letters = true;
    bool shift = false;
    HWND target = 0;    // the edit that last took the focus
    // Starts at -1, which is neither shown (1) nor hidden (0), so the first report gets through.
    int reported = -1;  // the status last told
};
Keypad& keypad() {
    static Keypad k;
    return k;
}

const Page& CurrentPage() {
    return keypad().letters ? kLetters : kDigits;
}

// Used for drawing and for typing, so both agree on the case. With shift on, "q" becomes "Q",
// while digits, signs and the action labels such as "Aa" stay as they are.
std::string Shown(const Key& k) {
    std::string s(k.label);
    if (keypad().shift && k.action == Action::kChar && s.size() == 1 && s[0] >= 'a' && s[0] <= 'z')
        s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Tells the status callback when the keypad came into view or left it.
void Report(int shown) {
    auto& k = keypad();
    // Painting and MSG_SHOWWINDOW both report, and repaints are frequent; the callback hears of
    // changes only.
    if (k.reported == shown) return;
    k.reported = shown;
    if (k.status != nullptr) k.status(shown);
}

void Paint(HWND h) {
    Report(1);
    const HDC hdc = BeginPaint(h);
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, PIXEL_lightwhite);
    SetPenColor(hdc, RGB2Pixel(hdc, 58, 84, 133));
    const Page& page = CurrentPage();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            RECT box{c * kKeyW, r * kKeyH, (c + 1) * kKeyW, (r + 1) * kKeyH};
            Rectangle(hdc, box.left, box.top, box.right - 1, box.bottom - 1);
            const std::string label = Shown(page[r][c]);
            DrawText(hdc, label.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    EndPaint(h, hdc);
}

void Press(HWND h, int x, int y) {
    // Keeps the row and column within the page, as a press outside the client area could index
    // past the tables.
    if (!RectContains(ClientRect(h), x, y)) return;
    auto& k = keypad();
    const Key& key = CurrentPage()[y / kKeyH][x / kKeyW];
    // The sound comes before the check below, so a disabled keypad still sounds but types nothing
    // and changes no page.
    if (k.audio != nullptr) k.audio();
    if (!k.enabled) return;
    switch (key.action) {
        case Action::kShift:
            // Shift is a lock: it stays on after a character, and over a page change, until it is
            // pressed again or initSoftKeypad clears it.
            k.shift = !k.shift;
            InvalidateRect(h, nullptr, TRUE);
            return;
        case Action::kPage:
            k.letters = !k.letters;
            InvalidateRect(h, nullptr, TRUE);
            return;
        case Action::kBackspace:
            PostMessage(k.target, MSG_KEYDOWN, SCANCODE_BACKSPACE, 0);
            return;
        case Action::kEnter:
            PostMessage(k.target, MSG_KEYDOWN, SCANCODE_ENTER, 0);
            return;
        case Action::kChar: {
            const std::string s = Shown(key);
            // The bytes of the label are what is typed, with shift already applied.
            PostMessage(k.target, MSG_CHAR, GUI_CharMessage(s.data(), static_cast<int>(s.size())), 0);
            return;
        }
    }
}

LRESULT KeypadProc(HWND h, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PAINT:
            Paint(h);
            return 0;
        case MSG_LBUTTONDOWN:
            Press(h, LOSWORD(lParam), HISWORD(lParam));
            return 0;
        case MSG_SHOWWINDOW:
            // Asks the window itself whether it is visible instead of reading the message's
            // parameters.
            Report(IsWindowVisible(h) ? 1 : 0);
            return 0;
        case MSG_DESTROY:
            // Forgets the handle, so that initSoftKeypad no longer invalidates a window that is
            // gone.
            keypad().window = HWND_INVALID;
            return 0;
        default:
            return DefaultMainWinProc(h, msg, wParam, lParam);
    }
}
}  // namespace

void SetSoftKeypadTarget(HWND edit) {
    keypad().target = edit;
}

}  // namespace gui

using namespace gui;

// The last three parameters are ignored: the size is fixed by SOFTKEYPAD_WIDTH and
// SOFTKEYPAD_HEIGHT. The callback is stored before the window is made, so a message handled during
// creation already finds it.
HWND mgiCreateSoftKeypadEx(IME_STATUS_CB status_cb, int x, int y, int, int, int) {
    auto& k = keypad();
    k.status = status_cb;
    MAINWINCREATE ci{};
    ci.dwStyle = WS_NONE;
    ci.spCaption = "";
    ci.MainWindowProc = KeypadProc;
    ci.lx = x;
    ci.ty = y;
    ci.rx = x + SOFTKEYPAD_WIDTH;
    ci.by = y + SOFTKEYPAD_HEIGHT;
    ci.iBkColor = 0xFF0B1F5C;
    k.window = CreateMainWindow(&ci);
    return k.window;
}

void mgiEnableSoftKeypad(BOOL enable) {
    keypad().enabled = enable != FALSE;
}

// Picks the first page, letters for nonzero and digits for zero, and turns shift off. It may run
// before the window exists: the state is then kept for the first paint.
void initSoftKeypad(int letters) {
    auto& k = keypad();
    k.letters = letters != 0;
    k.shift = false;
    if (k.window != HWND_INVALID) InvalidateRect(k.window, nullptr, TRUE);
}

void setPlayAudioCallback(PLAY_AUDIO_CB cb) {
    keypad().audio = cb;
}
