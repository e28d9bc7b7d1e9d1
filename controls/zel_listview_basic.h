// controls/zel_listview_basic.h — the table list view ("zellistview"): columns of given widths,
// rows of one height, a text per cell, one selected row shown highlighted, paging by whole
// windows. It answers the layer's list-view messages (LVM_*, with its LVITEM, LVCOLUMN and
// LVSUBITEM records) for rows, columns and cells. No page of the station creates one.
#pragma once
#include "zel_control.h"

constexpr int MSG_LV_SETBKCOLOR = 3528;    // lParam: colour
constexpr int MSG_LV_SETPAINTPROC = 3529;  // lParam: paint procedure
constexpr int MSG_LV_SETACTIVE = 3530;     // lParam: 0 hides the selection
constexpr int MSG_LV_GETACTIVE = 3531;
constexpr int MSG_LV_SETBUTTONUPPROC = 3532;  // lParam: called with the window on a pen-up
constexpr int MSG_LV_LINEUP = 3533;
constexpr int MSG_LV_LINEDOWN = 3534;
constexpr int MSG_LV_PAGEUP = 3535;
constexpr int MSG_LV_PAGEDOWN = 3536;
constexpr int MSG_LV_GETSELECT = 3537;
constexpr int MSG_LV_GETROWCOUNT = LVM_GETITEMCOUNT;
constexpr int MSG_LV_GETCOLUMNCOUNT = LVM_GETCOLUMNCOUNT;
constexpr int MSG_LV_GETSELECTEDROW = LVM_GETSELECTEDITEM;  // the row record, or 0
constexpr int MSG_LV_SELECTROW = LVM_SELECTITEM;            // wParam: row index
constexpr int MSG_LV_SELECTSHOWROW = LVM_CHOOSEITEM;        // wParam: row index, selected and shown

constexpr int ZEL_LV_TEXT_SIZE = 256;  // a cell text of at most 255 bytes and its terminator

struct ZEL_LISTVIEWINI {
    int first = 0;  // kept, not used
    int kind = 0;   // a negative value is set to 0
    int reserved[3] = {};
    ZEL_PRESSPROC clickproc = nullptr;  // after a touch that selects a cell's row
};

struct ZEL_LISTVIEW_COLUMW {
    int nCols;
    int width;
    int x;  // the sum of the widths before it
    ZEL_LISTVIEW_COLUMW *prev, *next;
};

struct ZEL_LISTVIEW_ROWH {
    int nItem;
    int height;
    int y;  // the sum of the heights before it
    ZEL_LISTVIEW_ROWH *prev, *next;
};

struct ZEL_LISTVIEW_ELEMENT {
    int row, col;
    char text[ZEL_LV_TEXT_SIZE];
    ZEL_LISTVIEW_ELEMENT *prev, *next;
};

struct ZEL_LISTVIEWUI {
    int first;
    HDC s_hCopyDc;  // the enabled background, for restoring a row; HDC_INVALID until the first paint
    BITMAP* bgbmp;
    gal_pixel bgcolor, bgcolorhighlight, textcolor;
    BITMAP* bgbmpdis;
    gal_pixel bgcolordis, bgcolorhighlightdis, textcolordis;
};

struct ZEL_LISTVIEW;
using ZEL_LVPAINTPROC = void (*)(HWND hwnd, HDC hdc, ZEL_LISTVIEW* data);
using ZEL_LVBUTTONUPPROC = void (*)(HWND hwnd);

struct ZEL_LISTVIEW {
    int kind;
    int enabled, active;
    RECT client;
    int width, height;
    ZEL_LISTVIEWUI ui;
    int rowcount, colcount, selected, top, pagerows;
    ZEL_LISTVIEW_ROWH* rowhead;
    ZEL_LISTVIEW_COLUMW* colhead;
    ZEL_LISTVIEW_ELEMENT* cellhead;
    ZEL_LVPAINTPROC paintproc;
    ZEL_PRESSPROC clickproc;
    ZEL_LVBUTTONUPPROC buttonupproc;
};

// The skin of all table lists (section LISTVIEW).
struct ZEL_LISTVIEWSKIN {
    ZEL_SKINPICTURE bgbmp, bgbmpdis;
    gal_pixel bgcolor, bgcolorhighlight, textcolor, bgcolordis, bgcolorhighlightdis, textcolordis;
};
extern ZEL_LISTVIEWSKIN lvDefault;

BOOL RegisterZELListviewControl();
BOOL UnregisterZELListviewControl();
HWND CreateZELListviewWindow(HWND parent, int id, const RECT* rc, ZEL_LISTVIEWINI* pAddData);
LRESULT ZELListviewProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Listview_UIInit(int style);
void ZEL_Listview_UIDeInit();

int SetLVBKColor(HWND hDlg, int id, gal_pixel color);
int SetLVPaintProc(HWND hDlg, int id, ZEL_LVPAINTPROC proc);
int SetLVButtonUpProc(HWND hDlg, int id, ZEL_LVBUTTONUPPROC proc);
int SetLVActiveStatus(HWND hDlg, int id, int active);  // 1 also for a missing item
int GetLVActiveStatus(HWND hDlg, int id);              // 0 for a missing item, 1 for a bad handle
