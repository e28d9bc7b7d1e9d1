// platform/gui/gui_ctrl_static.cpp — "static": a label (text, wrapped or on one line) or a
// picture (the BITMAP* in the additional data).
#include <algorithm>

#include "gui_ctrl.h"

namespace gui {

namespace {
// Paints a label or a picture, as the type bits of the style decide on each MSG_PAINT. The picture
// is a BITMAP pointer in the window's additional data: STM_SETIMAGE swaps it and invalidates, and
// the next paint reads it, drawing nothing when it is null. A picture is centred, drawn from the
// top left at its own size, or fitted to the client area. The text comes from the window caption.
void PaintPicture(HWND h, HDC hdc, DWORD style) {
    const auto* bmp = reinterpret_cast<const BITMAP*>(GetWindowAdditionalData(h));
    if (bmp == nullptr) return;
    const RECT rc = ClientRect(h);
    const int bw = static_cast<int>(bmp->bmWidth), bh = static_cast<int>(bmp->bmHeight);
    if (style & SS_CENTERIMAGE)
        FillBoxWithBitmap(hdc, (rc.right - bw) / 2, (rc.bottom - bh) / 2, bw, bh, bmp);
    else if (style & SS_REALSIZEIMAGE)
        FillBoxWithBitmap(hdc, 0, 0, bw, bh, bmp);
    else
        FillBoxWithBitmap(hdc, 0, 0, rc.right, rc.bottom, bmp);
}

void PaintText(HWND h, HDC hdc, DWORD style) {
    const char* text = GetWindowCaption(h);
    if (text == nullptr || *text == '\0') return;
    RECT rc = ClientRect(h);
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, ElementPixel(h, WE_FGC_WINDOW));
    const DWORD align = style & SS_ALIGNMASK;
    UINT format = align == SS_CENTER ? DT_CENTER : align == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    // Alignment also decides wrapping: with alignment bits of 0 the text stays on one line, any
    // other value breaks it at words.
    format |= align == 0 ? DT_SINGLELINE : DT_WORDBREAK;
    if (style & SS_VCENTER) {
        if (format & DT_SINGLELINE) {
            format |= DT_VCENTER;
        } else {
            RECT need = rc;
            // DT_CALCRECT only measures, and it changes the rectangle it is given, so it works on
            // a copy and rc stays the full box for the real drawing. A wrapped text 40 high in a
            // box of 100 then starts at 30; one taller than the box starts at 0, so its beginning
            // is not cut off.
            const int height = DrawText(hdc, text, -1, &need, format | DT_CALCRECT);
            // One line is centred in the whole box: marks above the line (Arabic) keep their room.
            if (height <= GetFontHeight(hdc))
                format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
            else
                rc.top = std::max(0, (rc.bottom - height) / 2);
        }
    }
    DrawText(hdc, text, -1, &rc, format);
}
}  // namespace

LRESULT StaticControlProc(HWND h, int msg, WPARAM wParam, LPARAM lParam) {
    const DWORD style = GetWindowStyle(h);
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(h);
            if ((style & SS_TYPEMASK) == SS_BITMAP)
                PaintPicture(h, hdc, style);
            else
                PaintText(h, hdc, style);
            EndPaint(h, hdc);
            return 0;
        }
        case STM_SETIMAGE: {
            // Neither bitmap is freed here: the old pointer goes back to the sender, and the new
            // one must stay valid for as long as the control may paint it.
            const DWORD old = SetWindowAdditionalData(h, static_cast<DWORD>(wParam));
            InvalidateRect(h, nullptr, TRUE);
            return static_cast<LRESULT>(old);
        }
        case STM_GETIMAGE:
            return static_cast<LRESULT>(GetWindowAdditionalData(h));
        case MSG_LBUTTONUP:
            if (style & SS_NOTIFY) NotifyParentEx(h, GetDlgCtrlID(h), STN_CLICKED, 0);
            return 0;
        default:
            return ControlDefault(h, msg, wParam, lParam);
    }
}

}  // namespace gui
