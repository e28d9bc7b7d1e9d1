// controls/zel_scrollbar_basic.h — the scroll bar ("zelscrollbar"): the position of a list beside
// it (total items, items per page, first visible item) shown as a thumb on a track, with page and
// line buttons. A released button moves its own position and tells the parent the action
// (MSG_SCROLL_NOTIFY); the parent scrolls its list and answers with MSG_SCROLL_CHANGENUM.
#pragma once
#include <cstdint>

#include "zel_control.h"

constexpr int MSG_SCROLL_NOTIFY = 3150;       // to the parent: wParam the action, lParam the bar's id
constexpr int MSG_SCROLL_CHANGENUM = 3151;    // wParam: first item, lParam: total (negative: kept)
constexpr int MSG_SCB_SETBKBITMAP = 3152;     // lParam: background, borrowed
constexpr int MSG_SCB_SETTHUMBBITMAP = 3153;  // wParam 0 top, 1 middle, else bottom; lParam: piece, borrowed

constexpr int IDS_SCROLL_PAGEUP = 1;
constexpr int IDS_SCROLL_PAGEDOWN = 2;
constexpr int IDS_SCROLL_LINEUP = 3;
constexpr int IDS_SCROLL_LINEDOWN = 4;

constexpr int SCB_STATUS_NORMAL = 0;
constexpr int SCB_STATUS_TOP = 1;
constexpr int SCB_STATUS_BOTTOM = 2;
constexpr int SCB_STATUS_NOSCROLL = 3;

constexpr std::uint64_t ZEL_SCB_DEBOUNCE_MS = 120;

// Button indexes: the touch areas and the actions they report.
constexpr int SCB_PAGEUP = 0;
constexpr int SCB_LINEUP = 1;
constexpr int SCB_LINEDOWN = 2;
constexpr int SCB_PAGEDOWN = 3;
constexpr int SCB_BUTTONS = 4;

struct ZEL_SCROLLBARINI {
    int total_item = 0;
    int page_item = 0;
    int cur_item = 0;   // the list's current item: it becomes the last visible one
    int twobutton = 0;  // 1: the line buttons only
    ZEL_PRESSPROC pressproc = nullptr;
};

// The pictures and colours of a look; the thumb pieces come as a frame drawn over a piece.
struct ZEL_SCROLLBARLOOK {
    BITMAP* bg;
    BITMAP* buttons[SCB_BUTTONS];
    BITMAP *topframe, *top, *middleframe, *middle, *bottomframe, *bottom;
    gal_pixel linecolor, buttoncolor;
};

struct ZEL_SCROLLBAR {
    int total_item, page_item;
    int cur_item;  // the first visible item
    int twobutton;
    int status;  // SCB_STATUS_*
    int pressed;
    int pressedbutton;  // -1: none
    int enabled;        // always 1: the disabled look is loaded but never shown
    int width, height;
    RECT buttons[SCB_BUTTONS];
    std::uint64_t touchms;
    ZEL_SCROLLBARLOOK look;
    ZEL_SCROLLBARLOOK lookdis;  // its four button pictures are the unavailable directions
    int distance, rowhigh, linemargin, barmargin;
    ZEL_PRESSPROC pressproc;
};

// The skin of all scroll bars (section SCROLLBAR, prefix scb_).
struct ZEL_SCROLLBARSKIN {
    ZEL_SKINPICTURE bg, pageup, lineup, linedown, pagedown, topframe, top, middleframe, middle, bottomframe,
        bottom;
    gal_pixel linecolor, buttoncolor;
};
struct ZEL_SCROLLBARDEFAULT {
    ZEL_SCROLLBARSKIN normal, disabled;
    int distance, rowhigh, linemargin, barmargin;
};
extern ZEL_SCROLLBARDEFAULT scbDefault;

BOOL RegisterZELScrollBar();
BOOL UnregisterZELScrollBar();
HWND CreateZELScrollBarWindow(HWND parent, int id, const RECT* rc, const ZEL_SCROLLBARINI* ini);
LRESULT ZELScrollBarProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_ScrollBar_UIInit(int style);
void ZEL_ScrollBar_UIDeInit();

// Where the thumb stands: its top and height, or a height of 0 when every item fits.
struct ZEL_SCBTHUMB {
    int top, height;
};
ZEL_SCBTHUMB ZEL_ScrollThumb(const ZEL_SCROLLBAR* scb);

int SetSCBBKBitmap(HWND hDlg, int id, BITMAP* bk);
int SetSCBThumbBitmap(HWND hDlg, int id, BITMAP* top, BITMAP* middle, BITMAP* bottom);
