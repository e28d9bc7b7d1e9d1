// src/public/ctrlfactory.cpp
#include "ctrlfactory.h"

#include <initializer_list>
#include <utility>

#include "gui_element.h"
#include "pagelayout.h"
#include "uiservices.h"
#include "zel_button_basic.h"

namespace {

// Creates child controls with the fixed styles and colours of the user interface. Most creators
// pass through one helper that checks the parent and rectangle, turns corners into position and
// size, and returns HWND_INVALID on bad input, in which case no colours are applied. The push
// button with a press tone is built by a separate button library instead. List and combo boxes
// share one scroll bar skin, and buttons set up for it change colour through a notification
// handler. The functions keep no state of their own between calls.
constexpr DWORD kEditBackground = 0xff5c1f0b;
constexpr DWORD kHighlight = 0xff85543a;
// The same colour as kHighlight with the top byte at zero; the two are separate values to the
// attributes that take them.
constexpr DWORD kHighlightNoAlpha = 0x85543a;
constexpr DWORD kDarkBackground = 0xff32160e;
constexpr DWORD kListBackground = 0x632403;
constexpr DWORD kButtonBackground = 0x5c1f0b;
constexpr DWORD kButtonEnabled = 0x4e1a09;
constexpr DWORD kButtonDisabled = 0x3d180c;
constexpr DWORD kWhite = 0xffffff;
constexpr DWORD kComboForeground = 0xff0000;
constexpr int kCentredOneLine = 37;
constexpr int kScrollBarWidth = 32;

using Attributes = std::initializer_list<std::pair<int, DWORD>>;

// A rectangle without width or height is rejected, such as left 10 and right 10. Of the parent
// handles only HWND_INVALID is refused.
bool ParamValid(HWND parent, const RECT* rc) {
    return parent != HWND_INVALID && rc != nullptr && rc->left < rc->right && rc->top < rc->bottom;
}

// The rectangle holds corners while the window call wants a size: {603, 117, 794, 177} becomes a
// window at 603, 117 that is 191 wide and 60 high.
HWND Create(const char* cls, HWND parent, const RECT* rc, int id, const char* caption, DWORD style,
            DWORD exStyle, DWORD addData = 0) {
    if (!ParamValid(parent, rc)) return HWND_INVALID;
    return CreateWindowEx2(cls, caption, style, exStyle, id, rc->left, rc->top, rc->right - rc->left,
                           rc->bottom - rc->top, parent, nullptr, nullptr, addData);
}

// Applied in the order given, so a repeated attribute would end with its last value.
void SetAttributes(HWND hwnd, Attributes attrs) {
    for (auto [id, value] : attrs) SetWindowElementAttr(hwnd, id, value);
}

HWND StaticText(HWND parent, const RECT* rc, int id, const char* caption, DWORD style) {
    const HWND h = Create("static", parent, rc, id, caption, style, WS_EX_TRANSPARENT);
    if (h == HWND_INVALID) return h;
    SetWindowElementAttr(h, 0x3007, kWhite);
    // Done after creation, since it needs the handle; it gets the requested rectangle to fit the
    // control to.
    FitStaticCtrl(h, *rc);
    return h;
}

// Takes notifications and does nothing, for buttons whose creator sets no other handler.
void EmptyNotifyProc(HWND, LRESULT, int, DWORD) {}

}  // namespace

// Checks its arguments itself because it does not go through Create. Any non-zero `disabled`
// creates the button disabled, and each press sounds the touch tone.
HWND CreateButtonCtrl(HWND parent, const RECT* rc, int id, const char* caption, int disabled) {
    if (!ParamValid(parent, rc)) return HWND_INVALID;
    ZEL_BUTTONINI ini;
    ini.caption = caption;
    ini.style = WS_CHILD | WS_VISIBLE | (disabled != 0 ? WS_DISABLED : 0);
    ini.textformat = kCentredOneLine;
    ini.pressproc = [] { PlayTouchScreenTone(); };
    return CreateZELButtonWindow(parent, id, rc, &ini);
}

// This and the two variants below differ only in the style word; colour and fitting are the same.
HWND CreateStaticCtrl(HWND parent, const RECT* rc, int id, const char* caption) {
    return StaticText(parent, rc, id, caption, 0x48001010);
}

HWND CreateStaticCtrlB(HWND parent, const RECT* rc, int id, const char* caption) {
    return StaticText(parent, rc, id, caption, 0x48001030);
}

HWND CreateStaticCtrlC(HWND parent, const RECT* rc, int id, const char* caption) {
    return StaticText(parent, rc, id, caption, 0x48001020);
}

// Sets four colours, where the B variant sets background and text alone. White is converted with
// RGB2Pixel for the screen here instead of being passed as a constant.
HWND CreateSLEditCtrl(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("sledit", parent, rc, id, caption, 0x48000100, 0);
    if (h == HWND_INVALID) return h;
    SetAttributes(h, {{0x3107, kEditBackground},
                      {0x3007, RGB2Pixel(HDC_SCREEN, 0xff, 0xff, 0xff)},
                      {0x3209, kEditBackground},
                      {0x3109, kHighlight}});
    return h;
}

HWND CreateSLEditCtrlB(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("sledit", parent, rc, id, caption, 0x08010021, 0);
    if (h != HWND_INVALID) SetAttributes(h, {{0x3107, kDarkBackground}, {0x3007, kWhite}});
    return h;
}

HWND CreateMLEditCtrl(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("mledit", parent, rc, id, caption, 0x48002100, 0);
    if (h != HWND_INVALID) SetWindowElementAttr(h, 0x3007, kWhite);
    return h;
}

// Compared with CreateMLEditCtrl the style has one more bit, 0x00080000, and the background is set
// as well.
HWND CreateMLEditCtrlDark(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("mledit", parent, rc, id, caption, 0x48082100, 0);
    if (h != HWND_INVALID) SetAttributes(h, {{0x3107, kDarkBackground}, {0x3007, kWhite}});
    return h;
}

HWND CreateListViewCtrl(HWND parent, const RECT* rc, int id, const char* caption) {
    const HWND h = Create("ListView", parent, rc, id, caption, 0x48000001, WS_EX_TRANSPARENT);
    if (h != HWND_INVALID) SetWindowElementAttr(h, 0x310B, kHighlight);
    return h;
}

// The unnamed int has no effect; `addData` is handed to the new window.
HWND CreatePushButtonCtrl(HWND parent, const RECT* rc, int id, const char* caption, int, DWORD addData) {
    const HWND h = Create("button", parent, rc, id, caption, 0x48004080, 0, addData);
    if (h != HWND_INVALID) SetNotificationCallback(h, EmptyNotifyProc);
    return h;
}

HWND CreateComboBoxCtrl(HWND parent, const RECT* rc, int id, const char* caption, DWORD addData) {
    const HWND h = Create("combobox", parent, rc, id, caption, 0x0800140B, 0, addData);
    if (h == HWND_INVALID) return h;
    SendMessage(h, 0xF153, 0, 69);
    SendMessage(h, 0xF14E, 0, 0);
    // Comes last because it asks the finished combo box for the handles of its parts.
    SetComboBoxColors(h);
    return h;
}

HWND CreateListBoxCtrl(HWND parent, const RECT* rc, int id, const char* caption, DWORD addData) {
    const HWND h = Create("listbox", parent, rc, id, caption, 0x08085002, 0, addData);
    if (h == HWND_INVALID) return h;
    SendMessage(h, 0xF1A0, 0, 69);
    SetAttributes(h, {{0x3107, kListBackground}, {0x310B, kHighlightNoAlpha}, {0x300B, kWhite}});
    SetListScrollBarSkin(h);
    return h;
}

// State 1 and state 2 each select their own style word, and every other value takes the third. The
// colours do not depend on the state.
HWND CreateCheckButtonCtrl(HWND parent, const RECT* rc, int id, const char* caption, unsigned char state) {
    const DWORD style = state == 1 ? 0x08004003 : state == 2 ? 0x0C000003 : 0x08000003;
    const HWND h = Create("button", parent, rc, id, caption, style, 0);
    if (h == HWND_INVALID) return h;
    SetWindowElementRenderer(h, "skin", nullptr);
    SetAttributes(h, {{0x3107, kListBackground}, {0x3008, kWhite}});
    return h;
}

// The caption argument is ignored and the control gets an empty one; the bitmap travels as the
// window's additional data.
HWND CreateBitmapStaticCtrl(HWND parent, const RECT* rc, int id, const char*, DWORD bitmap) {
    return Create("static", parent, rc, id, "", 0x48001A09, WS_EX_TRANSPARENT, bitmap);
}

// Used for list boxes and for the list part of a combo box, so a change here shows in both.
void SetListScrollBarSkin(HWND hwnd) {
    SetWindowElementRenderer(hwnd, "skin", nullptr);
    SetAttributes(hwnd, {{0x3108, 0}, {0x3008, kListBackground}, {0x2005, kScrollBarWidth}});
}

void SetComboBoxColors(HWND combo) {
    if (combo == HWND_INVALID) return;
    SetAttributes(combo, {{0x3008, kComboForeground}, {0x3107, kListBackground}});
    // Both start as HWND_INVALID, so parts the message does not fill in are noticed below and left
    // uncoloured.
    HWND parts[2] = {HWND_INVALID, HWND_INVALID};
    SendMessage(combo, 0xF173, reinterpret_cast<WPARAM>(&parts[0]), reinterpret_cast<LPARAM>(&parts[1]));
    if (parts[0] == HWND_INVALID || parts[1] == HWND_INVALID) return;
    SetAttributes(parts[0], {{0x3107, kListBackground}, {0x3007, kWhite}});
    SetAttributes(
        parts[1],
        {{0x3107, kListBackground}, {0x3007, kWhite}, {0x310B, kHighlightNoAlpha}, {0x300B, kWhite}});
    SetListScrollBarSkin(parts[1]);
}

int ComboBoxAddString(HWND combo, const char* text) {
    if (text == nullptr) return 0;
    // A result of 0 is still a success, since only a negative one counts as failure.
    return SendMessage(combo, 0xF143, 0, reinterpret_cast<LPARAM>(text)) >= 0 ? 1 : 0;
}

// Returns 1 once the message has been sent; the list's own answer is not passed on.
int ListBoxAddString(HWND list, const char* text) {
    if (text == nullptr || list == HWND_INVALID) return 0;
    struct Item {
        const char* text;
        DWORD a, b;
    } item{text, 0, 0};
    // SendMessage returns only after the list has handled the message, so the item may live on the
    // stack.
    SendMessage(list, 0xF180, 0, reinterpret_cast<LPARAM>(&item));
    return 1;
}

// Only the value 1 disables; any other value, 2 included, enables. The colours are set before the
// enabled state changes, and the notification handler is installed in both cases.
void SetButtonCtrlState(HWND button, int disabled) {
    if (disabled == 1) {
        SetAttributes(button, {{0x3107, kButtonDisabled}, {0x3000, kWhite}});
        EnableWindow(button, FALSE);
    } else {
        SetAttributes(button, {{0x3107, kButtonEnabled}, {0x3008, kWhite}, {0x3108, kHighlightNoAlpha}});
        EnableWindow(button, TRUE);
    }
    SetNotificationCallback(button, ButtonCtrlNotifyProc);
}

// Being pushed shows the highlight; being released or losing the focus restores the normal
// background.
void ButtonCtrlNotifyProc(HWND hwnd, LRESULT id, int nc, DWORD) {
    constexpr int kPushed = 4, kUnpushed = 5, kKillFocus = 2;
    if (nc == kPushed) {
        SetAttributes(hwnd, {{0x3107, kHighlightNoAlpha}, {0x3008, kWhite}, {0x3108, kHighlightNoAlpha}});
    } else if (nc == kUnpushed || nc == kKillFocus) {
        SetAttributes(hwnd, {{0x3107, kButtonBackground}, {0x3008, kWhite}, {0x3108, kHighlightNoAlpha}});
        // Only a release reports a command. Losing the focus restores the colour without
        // triggering the action, and posting lets this handler finish before the parent reacts.
        if (nc == kUnpushed) SendNotifyMessage(GetParent(hwnd), MSG_COMMAND, static_cast<WPARAM>(id), 0);
    }
}
