// src/VORN/src/vorn_tile_dialogs.cpp
#include "vorn_tile_dialogs.h"

#include <vector>

#include "uiservices.h"
#include "winlist.h"
#include "zel_control.h"
#include "zel_slider_basic.h"

namespace {

// Holds what the tile dialogs have in common, from opening to background. VORN_RunTileDialog
// blocks until the dialog ends; the window-list entry made by VORN_EnterTileDialog is what stops a
// second one with the same id, so VORN_LeaveTileDialog has to remove it again. Pen messages pass
// through VORN_TileDialogMessage to the visible children.
constexpr gal_pixel kPlainBack = 0x091A4E;  // without the picture

}  // namespace

int VORN_RunTileDialog(HWND host, int winid, const RECT& rc, const char* caption, void* record,
                       WNDPROC proc) {
    if (WLFindWindowByID(winid) != 0) return 0;
    DLGTEMPLATE t = ZEL_DialogTemplate(rc, record);
    t.caption = caption != nullptr ? caption : "";
    return DialogBoxIndirectParam(&t, host, proc, 0);
}

void VORN_EnterTileDialog(HWND hDlg, int winid) {
    WLCreateNewWindow(hDlg, winid, TYPE_POPWIN);
    CLAddWindow(hDlg, winid, ZEL_DIALOG_CAPTURE);
}

void VORN_LeaveTileDialog(HWND hDlg, int winid) {
    WLDeleteWindow(hDlg, winid, TYPE_POPWIN);
    CLDeleteWindow(hDlg);
}

// Children are told apart by their window procedure: all but ZELSliderProc go into the second list
// and get screen coordinates.
void VORN_TileDialogPen(HWND hDlg, int msg, LPARAM screenPos) {
    std::vector<HWND> shown, screen;
    for (HWND child = GetNextChild(hDlg, 0); child != 0 && child != HWND_INVALID;
         child = GetNextChild(hDlg, child)) {
        if (!IsWindowVisible(child)) continue;
        shown.push_back(child);
        if (GetWindowCallbackProc(child) != ZELSliderProc) screen.push_back(child);
    }
    ZEL_ForwardPen(hDlg, msg, screenPos, shown, screen);
}

bool VORN_TileDialogMessage(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_LBUTTONDOWN:
        case MSG_LBUTTONUP:
        case MSG_MOUSEMOVE:
            VORN_TileDialogPen(hDlg, msg, lParam);
            return true;
        case MSG_CLOSE:
            EndDialog(hDlg, static_cast<LRESULT>(wParam));
            return true;
        default:
            return false;
    }
}

// The old timer goes first, so the wait counts from the latest call.
void VORN_RestartTimer(HWND hwnd, int id, unsigned ticks) {
    VORN_KillTimer(hwnd, id);
    SetTimerEx(hwnd, id, ticks, nullptr);
}

void VORN_KillTimer(HWND hwnd, int id) {
    if (IsTimerInstalled(hwnd, id)) KillTimer(hwnd, id);
}

void VORN_EraseWithPicture(HWND hDlg, WPARAM hdc, LPARAM screenRect, const BITMAP* picture) {
    // A DC fetched here is released at the end; one passed in stays the caller's.
    const HDC dc = hdc != 0 ? static_cast<HDC>(hdc) : GetClientDC(hDlg);
    if (screenRect != 0) {
        // Converted in a copy, as the caller's rectangle must keep its screen coordinates.
        RECT clip = *reinterpret_cast<const RECT*>(screenRect);
        ScreenToClient(hDlg, &clip.left, &clip.top);
        ScreenToClient(hDlg, &clip.right, &clip.bottom);
        SelectClipRect(dc, &clip);
    }
    RECT win{};
    GetWindowRect(hDlg, &win);
    // A bitmap without pixels counts as none, and the plain colour is used.
    const bool loaded = picture != nullptr && picture->bmBits != nullptr;
    ZEL_FillBack(dc, {0, 0, win.right - win.left, win.bottom - win.top}, loaded ? picture : nullptr,
                 kPlainBack);
    if (hdc == 0) ReleaseDC(dc);
}

void VORN_ShowItems(HWND hDlg, std::initializer_list<int> ids, bool show) {
    for (int id : ids) ShowWindow(GetDlgItem(hDlg, id), show ? SW_SHOW : SW_HIDE);
}

void VORN_TouchTone() {
    PlayTouchScreenTone();
}
