// src/public/stdctrl.cpp
#include "stdctrl.h"

#include "uiservices.h"

namespace {

// Makes the pages' static labels. Both public creators pass through CreateLabel and differ only in
// the alignment bit of the style they hand it.
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_VCENTER | SS_LEFT;
constexpr DWORD kLabelStyleRight = WS_CHILD | WS_VISIBLE | SS_VCENTER | SS_RIGHT;
constexpr DWORD kWhite = 0xFFFFFF;

// The comparisons are strict, so a rectangle from left 10 to right 10 has no width and is refused.
bool IsCtrlParamValid(HWND parent, const RECT* rc) {
    return parent != HWND_INVALID && rc != nullptr && rc->left < rc->right && rc->top < rc->bottom;
}

HWND CreateLabel(HWND parent, const RECT* rc, int id, const char* caption, DWORD style) {
    if (!IsCtrlParamValid(parent, rc)) return HWND_INVALID;
    // The window takes a size, not a second corner: {210, 42, 396, 71} becomes 186 x 29 at (210,
    // 42).
    const HWND label =
        CreateWindowEx2("static", caption, style, WS_EX_TRANSPARENT, id, rc->left, rc->top,
                        rc->right - rc->left, rc->bottom - rc->top, parent, nullptr, nullptr, 0);
    if (label == HWND_INVALID) return HWND_INVALID;
    // GetFont gives null until InitFont has run, so the fonts must exist before the first label.
    SetWindowFont(label, GetFont(FONT_PAGE));
    SetWindowElementAttr(label, WE_FGC_WINDOW, kWhite);
    return label;
}

}  // namespace

HWND CreateStaticCtrl(HWND parent, RECT* rc, int id, const char* caption) {
    return CreateLabel(parent, rc, id, caption, kLabelStyle);
}

HWND CreateStaticCtrlB(HWND parent, RECT* rc, int id, const char* caption) {
    return CreateLabel(parent, rc, id, caption, kLabelStyleRight);
}
