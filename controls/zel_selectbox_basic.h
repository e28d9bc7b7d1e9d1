// controls/zel_selectbox_basic.h — the select box ("zelselectbox"): a one-row box showing the
// current choice; a tap opens a list of up to seven choices below or above it, a tap on a choice
// takes it, and the list closes by itself after 5 s.
#pragma once
#include "zel_control.h"

constexpr int MSG_SB_SETCURSEL = 3159;      // lParam: index (outside the items: 0); the previous index
constexpr int MSG_SB_GETCURSEL = 3160;      // the current index
constexpr int MSG_SB_SETTEXTID = 3161;      // wParam: item 0..6, lParam: text id (0 refused); 0, or -1
constexpr int MSG_SB_GETTEXTID = 3162;      // wParam: item 0..6; the text id, or -1
constexpr int MSG_SB_CURSELCHANGED = 3169;  // to the parent after ZELSBN_SELCHANGED: wParam the box's id
constexpr int MSG_SB_SETCOUNT =
    3170;  // wParam: item count, held to 0..7, the selection kept in it; the count
constexpr int MSG_SB_SETPAINTPROC = MSG_BT_SETPAINTPROC;
constexpr int TIMER_SELECTBOX_CLOSE = 20051;
constexpr int ZEL_SB_CLOSE_TICKS = 500;  // 5 s

constexpr int SB_MODE_CLOSED = 0;
constexpr int SB_MODE_OPEN = 1;
constexpr int SB_MODE_DISABLED = 2;
constexpr int ZEL_SB_ITEMS = 7;

// The creation record, filled by name.
struct ZEL_SELECTBOXINI {
    DWORD style = 0;                    // WS_CHILD | WS_VISIBLE; WS_DISABLED creates the box disabled
    int cursel = 0;                     // the current item; one outside the items gives 0
    int dropup = 0;                     // 0: the list opens downwards
    int textids[ZEL_SB_ITEMS] = {};     // the items' text ids; the first 0 ends the list
    ZEL_PRESSPROC pressproc = nullptr;  // called on every press
};

// The pictures and colours of one look (enabled or disabled).
struct ZEL_SELECTBOXLOOK {
    BITMAP* upbmp;    // the arrow of a box opening upwards
    BITMAP* downbmp;  // the arrow of a box opening downwards
    BITMAP* bgbmp;    // the box row's background
    BITMAP* fgbmp;    // loaded with the skin, not drawn
    gal_pixel bgcolor, bgcolorhighlight, menubgcolor, linecolor, textcolor, seplinecolor;
};

struct ZEL_SELECTBOX;
using ZEL_SELECTBOXPAINTPROC = void (*)(HWND hwnd, HDC hdc, ZEL_SELECTBOX* data);

// The per-window record. Row codes: 0 the box row; downwards item k is row k + 1, upwards -(k + 1).
struct ZEL_SELECTBOX {
    int count;
    int cursel;
    int hover;  // the row last pressed while open
    int textids[ZEL_SB_ITEMS];
    int style;
    int mode;  // SB_MODE_*
    int dropup;
    int width, rowheight;
    RECT closedrc;  // in the parent's coordinates
    RECT openrc;
    int textformat;
    ZEL_SELECTBOXLOOK look, lookdis;
    ZEL_SELECTBOXPAINTPROC paintproc;
    ZEL_PRESSPROC pressproc;
    int closedplace;  // its place among its siblings, kept while the list is open on top of them
};

// The skin of all select boxes (section SELECTBOX, prefix sb_).
struct ZEL_SELECTBOXSKIN {
    ZEL_SKINPICTURE upbmp, downbmp, bgbmp, fgbmp;
    gal_pixel bgcolor, bgcolorhighlight, menubgcolor, linecolor, textcolor, seplinecolor;
};
struct ZEL_SELECTBOXDEFAULT {
    ZEL_SELECTBOXSKIN normal, disabled;
};
extern ZEL_SELECTBOXDEFAULT selectboxDefault;

BOOL RegisterSelectboxButtonControl();
BOOL UnregisterSelectboxButtonControl();
// HWND_INVALID for a parent of 0 or HWND_INVALID, or a null rectangle or record.
HWND CreateSelectBoxButtonWindow(HWND parent, int id, const RECT* rc, const ZEL_SELECTBOXINI* ini);
LRESULT SelectBoxButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Selectbox_UIInit(int style);
void ZEL_Selectbox_UIDeInit();
// The row code under the client y of the open box.
int GetSBItemFromPoint(const ZEL_SELECTBOX* sb, int y);

// Setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0; getters -1 for a bad handle or a
// missing item.
int SetSBCurSelect(HWND hDlg, int id, int index);
int GetSBCurSelect(HWND hDlg, int id);
int SetSBTextID(HWND hDlg, int id, int index, int textid);
int SetSBCount(HWND hDlg, int id, int count);
int GetSBTextID(HWND hDlg, int id, int index);
int SetSBPaintProc(HWND hDlg, int id, ZEL_SELECTBOXPAINTPROC proc);  // also 1 for a null callback
