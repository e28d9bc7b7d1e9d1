// controls/zel_expandlistview_basic.h — the expandable list view ("zelexlv"): rows with a name on
// the left and a value on the right, as a tree of groups that open and close (kind 0), a single
// choice (kind 1) or a multiple choice (kind 2). It has no scroll bar of its own: after every
// paint it reports its position to the parent (MSG_EXLV_SCROLLCHANGED), which passes it on to a
// scroll bar and turns the bar's actions into the line and page messages. The rows themselves
// are kept by the store of zel_exlv_store.h.
#pragma once
#include "zel_exlv_store.h"

constexpr int MSG_EXLV_SETBKCOLOR = 3698;     // lParam: colour
constexpr int MSG_EXLV_SETPAINTPROC = 3699;   // lParam: paint procedure
constexpr int MSG_EXLV_SETITEMPROC = 3700;    // lParam: a pointer the list passes on unread
constexpr int MSG_EXLV_ADDELEMENT = 3701;     // lParam: ZEL_EXLV_ELEMENT*; no redraw
constexpr int MSG_EXLV_ADDSUBELEMENT = 3702;  // lParam: ZEL_EXLV_SUBELEMENT*; trees only
constexpr int MSG_EXLV_LINEUP = 3703;
constexpr int MSG_EXLV_LINEDOWN = 3704;
constexpr int MSG_EXLV_PAGEUP = 3705;
constexpr int MSG_EXLV_PAGEDOWN = 3706;
constexpr int MSG_EXLV_UPDATESCROLL = 3707;   // counts the rows and reports them to the parent
constexpr int MSG_EXLV_SCROLLCHANGED = 3708;  // to the parent: wParam rows above, lParam rows
constexpr int MSG_EXLV_CLEARSUBELEMENTS = 3709;
constexpr int MSG_EXLV_DELETEALL = 3710;
constexpr int MSG_EXLV_UPDATEELEMENT = 3711;     // lParam: ZEL_EXLV_ELEMENT*
constexpr int MSG_EXLV_DELETEELEMENT = 3712;     // lParam: element id
constexpr int MSG_EXLV_UPDATESUBELEMENT = 3713;  // lParam: ZEL_EXLV_SUBELEMENT*
constexpr int MSG_EXLV_DELETESUBELEMENT = 3714;  // wParam: element id, lParam: key
constexpr int MSG_EXLV_SELECTELEMENT = 3715;     // lParam: element id
constexpr int MSG_EXLV_SETCOLWIDTH = 3716;       // lParam: value column width
constexpr int MSG_EXLV_ITEMCLICKED = 3717;       // to the parent: wParam the flag, lParam the id
constexpr int MSG_EXLV_SHOWOPENELEMENT = 3718;   // single choice: the chosen element on top

constexpr int ZEL_EXLV_NAMEWIDTH = 293;
constexpr int ZEL_EXLV_VALUEWIDTH = 162;
constexpr int ZEL_EXLV_COLUMNS = 445;  // a new value column width leaves this much for the name

struct ZEL_EXLISTVIEWINI {
    int kind = 0;  // EXLV_KIND_*; any other draws nothing
    int reserved1 = 0;
    BITMAP* openbmp = nullptr;   // mark of an open group
    BITMAP* closebmp = nullptr;  // mark of a closed group
    int sorted = 0;              // 1: by ascending id and key
    int ownerselect = 0;  // non-zero: a touch only notifies; the parent chooses with MSG_EXLV_SELECTELEMENT
    ZEL_PRESSPROC clickproc = nullptr;  // after every touch on a row
    int reserved2 = 0;
};

// The skin of all expandable lists (section EXPANDEDLISTVIEW, prefix exlv_): colours only.
struct ZEL_EXLISTVIEWSKIN {
    gal_pixel bgcolor, exbgcolor, textcolor, extextcolor, linecolor, lineshadow_color, linelight_color;
};
extern ZEL_EXLISTVIEWSKIN exlvDefault;

BOOL RegisterZELEXListviewControl();
BOOL UnregisterZELEXListviewControl();
HWND CreateZELEXListviewWindow(HWND parent, int id, const RECT* rc, const ZEL_EXLISTVIEWINI* pAddData);
LRESULT ZELEXListviewProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_EXListview_UIInit(int style);
void ZEL_EXListview_UIDeInit();

// Setters: 1 for a dialog handle of 0 or HWND_INVALID (and for a null pointer), else 0.
int SetEXLVColumnWidth(HWND hDlg, int id, int width);
int SetEXLVBKColor(HWND hDlg, int id, gal_pixel color);
int SetEXLVPaintProc(HWND hDlg, int id, ZEL_EXLVPAINTPROC proc);
int SetEXLVItemProc(HWND hDlg, int id, void* proc);
