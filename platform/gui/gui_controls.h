// platform/gui/gui_controls.h — the built-in controls and the soft keypad (part of minigui.h).
//
// Classes "static", "button", "sledit", "mledit", "listview", "combobox" and "listbox" exist
// from the start. Controls tell their parent through NotifyParentEx with the codes below.
#pragma once
// Included at the end of minigui.h.

// Key scan codes the controls act on.
constexpr int SCANCODE_BACKSPACE = 14;
constexpr int SCANCODE_ENTER = 28;
constexpr int SCANCODE_HOME = 102;
constexpr int SCANCODE_CURSORBLOCKUP = 103;
constexpr int SCANCODE_CURSORBLOCKLEFT = 105;
constexpr int SCANCODE_CURSORBLOCKRIGHT = 106;
constexpr int SCANCODE_END = 107;
constexpr int SCANCODE_CURSORBLOCKDOWN = 108;
constexpr int SCANCODE_REMOVE = 111;

// The MSG_CHAR wParam of one character's UTF-8 bytes (at most four): the first byte in bits
// 0..7, the next ones above, as the edits read it.
WPARAM GUI_CharMessage(const char* bytes, int length);

constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_VSCROLL = 0x00080000;

// ---- static ---------------------------------------------------------------------------------------
constexpr DWORD SS_SIMPLE = 0x00000000;  // text on one line
constexpr DWORD SS_BITMAP = 0x00000009;  // dwAddData is a BITMAP* drawn stretched over the control
constexpr DWORD SS_TYPEMASK = 0x0000000F;
constexpr DWORD SS_LEFT = 0x00000010;    // wrapped text, left aligned
constexpr DWORD SS_CENTER = 0x00000020;  // wrapped text, centred
constexpr DWORD SS_RIGHT = 0x00000030;   // wrapped text, right aligned
constexpr DWORD SS_ALIGNMASK = 0x000000F0;
constexpr DWORD SS_NOTIFY = 0x00000100;         // clicks reach the parent as STN_CLICKED
constexpr DWORD SS_CENTERIMAGE = 0x00000200;    // with SS_BITMAP: natural size, centred
constexpr DWORD SS_REALSIZEIMAGE = 0x00000800;  // with SS_BITMAP: natural size at the top left
constexpr DWORD SS_VCENTER = 0x00001000;        // the text block centred vertically
constexpr int STM_SETIMAGE = 0xF0F6;            // wParam = BITMAP*; the old one
constexpr int STM_GETIMAGE = 0xF0F7;
constexpr int STN_CLICKED = 0;

// ---- button and check button ------------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
constexpr DWORD BS_CHECKBOX = 0x00000002;
constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;
constexpr DWORD BS_RADIOBUTTON = 0x00000004;
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000006;
constexpr DWORD BS_TYPEMASK = 0x0000000F;
constexpr DWORD BS_NOTIFY = 0x00000080;   // also BN_PUSHED, BN_UNPUSHED and BN_UNHILITE
constexpr DWORD BS_CHECKED = 0x00004000;  // a check button made checked
constexpr int BM_GETCHECK = 0xF0F0;
constexpr int BM_SETCHECK = 0xF0F1;
constexpr int BM_GETSTATE = 0xF0F2;
constexpr int BM_SETSTATE = 0xF0F3;
constexpr int BM_CLICK = 0xF0F5;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_PUSHED = 4;
constexpr int BN_CLICKED = 0;
constexpr int BN_UNHILITE = 2;  // released away from the button: no click
constexpr int BN_PUSHED = 4;
constexpr int BN_UNPUSHED = 5;  // released on the button: a click follows

// ---- single- and multi-line edit ----------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x00000000;
constexpr DWORD ES_CENTER = 0x00000001;
constexpr DWORD ES_RIGHT = 0x00000002;
constexpr DWORD ES_PASSWORD = 0x00000020;
constexpr DWORD ES_BASELINE = 0x00000100;
constexpr DWORD ES_READONLY = 0x00000800;
constexpr DWORD ES_AUTOWRAP = 0x00002000;
constexpr int EM_GETCARETPOS = 0xF0B9;  // wParam = int* line, lParam = int* position (characters)
constexpr int EM_SETCARETPOS = 0xF0BA;  // wParam = line (0 for sledit), lParam = character position
constexpr int EM_GETLINECOUNT = 0xF0BC;
constexpr int EM_LIMITTEXT = 0xF0C5;  // wParam = most characters; 0: none may be typed
constexpr int EM_SETPASSWORDCHAR = 0xF0CC;
constexpr int EM_SETREADONLY = 0xF0CF;
constexpr int EM_SETLINECARETPOS = 0xF0D9;  // wParam = line, lParam = position in it; scrolls to it
constexpr int EM_GETLINECARETPOS = 0xF0DA;  // wParam = int* line, lParam = int* position in it
// The caret of an edit: its top left in the edit's client coordinates (the view as it will be
// drawn), FALSE for a window that is no edit; ShowCaretEx redraws the edit with its caret shown.
BOOL GetCaretPos(HWND hWnd, PPOINT pPt);
BOOL ShowCaretEx(HWND hWnd);
constexpr int EN_CLICKED = 0x0001;
constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;
constexpr int EN_ENTER = 0x0400;
constexpr int EN_MAXTEXT = 0x0501;

// ---- list view ---------------------------------------------------------------------------------------
using HLVITEM = GHANDLE;
constexpr DWORD LVS_NOTIFY = 0x0001;
constexpr DWORD LVFLAG_BITMAP = 0x0001;  // the cell's image is a BITMAP*
constexpr DWORD LVFLAG_ICON = 0x0002;
constexpr DWORD LVCF_LEFTALIGN = 0x0000;
constexpr DWORD LVCF_RIGHTALIGN = 0x0001;
constexpr DWORD LVCF_CENTERALIGN = 0x0002;
constexpr DWORD LVHF_LEFTALIGN = 0x0000;
constexpr DWORD LVHF_CENTERALIGN = 0x0008;

struct LVCOLUMN {
    int nCols;  // the column's index
    int width;
    char* pszHeadText;
    int nTextMax;
    DWORD image;
    int (*pfnCompare)(HLVITEM nItem1, HLVITEM nItem2, void* info);
    DWORD colFlags;
};
using PLVCOLUMN = LVCOLUMN*;

struct LVITEM {
    int nItem;  // the row's index
    int nItemHeight;
    DWORD itemData;
    DWORD dwFlags;
};
using PLVITEM = LVITEM*;

struct LVSUBITEM {
    DWORD flags;  // LVFLAG_BITMAP: `image` is a BITMAP* drawn in the cell
    int nItem;    // the row's index (when the message names no row)
    int subItem;  // the column
    char* pszText;
    int nTextMax;
    int nTextColor;  // a pixel; -1 (all bits) is white
    DWORD image;
};
using PLVSUBITEM = LVSUBITEM*;

constexpr int LVM_ADDITEM = 0xF110;    // lParam = LVITEM*; the new row's handle, 0 when refused
constexpr int LVM_ADDCOLUMN = 0xF112;  // lParam = LVCOLUMN*; 0, or -1
constexpr int LVM_DELITEM = 0xF113;    // wParam = index, or lParam = handle; 0, or -1
constexpr int LVM_DELCOLUMN = 0xF115;  // wParam = index; 0, or -1
constexpr int LVM_GETITEMCOUNT = 0xF11A;
constexpr int LVM_GETCOLUMNCOUNT = 0xF11B;
constexpr int LVM_GETSELECTEDITEM = 0xF11C;  // the handle, 0 for none
constexpr int LVM_DELALLITEM = 0xF11D;
constexpr int LVM_SELECTITEM = 0xF11F;        // wParam = index, or lParam = handle
constexpr int LVM_SHOWITEM = 0xF120;          // wParam = index, or lParam = handle: scrolled into view
constexpr int LVM_SETSUBITEM = 0xF124;        // wParam = handle (0: the record's row), lParam = LVSUBITEM*
constexpr int LVM_SETSUBITEMTEXT = 0xF125;    // as LVM_SETSUBITEM, the text only
constexpr int LVM_GETSUBITEMTEXT = 0xF126;    // wParam = handle, lParam = LVSUBITEM* with pszText, nTextMax
constexpr int LVM_GETSELECTEDINDEX = 0xF127;  // the selected row's index, -1 for none
constexpr int LVM_SETHEADHEIGHT = 0xF136;     // wParam = height of the heading row (0: none)
constexpr int LVM_CHOOSEITEM = 0xF139;        // wParam = index: selected and scrolled into view
constexpr int LVM_GETSELECTEDITEMRECT = 0xF144;  // lParam = RECT*, client coordinates; 1, or 0 without one
constexpr int LVN_ITEMCLK = 1;                   // a row was clicked
constexpr int LVN_SELCHANGE = 2;

// ---- list box and combo box ----------------------------------------------------------------------------
constexpr DWORD LBS_NOTIFY = 0x00000002;
constexpr DWORD LBS_CHECKBOX = 0x00001000;
constexpr DWORD LBS_USEICON = 0x00004000;

struct LISTBOXITEMINFO {
    char* string;
    DWORD cmFlag;
    HICON hIcon;
};
using PLISTBOXITEMINFO = LISTBOXITEMINFO*;

constexpr int LB_ERR = -1;
constexpr int LB_ADDSTRING = 0xF180;     // lParam = LISTBOXITEMINFO* (LBS_CHECKBOX, LBS_USEICON) or text
constexpr int LB_DELETESTRING = 0xF182;  // wParam = index
constexpr int LB_GETCOUNT = 0xF188;
constexpr int LB_GETCURSEL = 0xF189;
constexpr int LB_SETCURSEL = 0xF18A;  // wParam = index
constexpr int LB_GETTEXT = 0xF18B;    // wParam = index, lParam = buffer (long enough)
constexpr int LB_GETTEXTLEN = 0xF18C;
constexpr int LB_RESETCONTENT = 0xF18D;
constexpr int LB_SETITEMHEIGHT = 0xF1A0;  // lParam = height
constexpr int LBN_CLICKED = 1;
constexpr int LBN_SELCHANGE = 2;

constexpr DWORD CBS_SIMPLE = 0x00000000;
constexpr DWORD CBS_DROPDOWNLIST = 0x00000003;
constexpr DWORD CBS_READONLY = 0x00000008;
constexpr int CB_ERR = -1;
constexpr int CB_ADDSTRING = 0xF143;     // lParam = text; the index, CB_ERR
constexpr int CB_DELETESTRING = 0xF144;  // wParam = index
constexpr int CB_GETCOUNT = 0xF146;
constexpr int CB_GETCURSEL = 0xF147;
constexpr int CB_SETCURSEL = 0xF14E;  // wParam = index
constexpr int CB_GETLBTEXT = 0xF148;  // wParam = index, lParam = buffer
constexpr int CB_RESETCONTENT = 0xF14B;
constexpr int CB_SETITEMHEIGHT = 0xF153;  // lParam = height
constexpr int CB_GETCHILDREN = 0xF173;    // wParam = HWND* edit, lParam = HWND* list
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_DROPDOWN = 7;
constexpr int CBN_CLOSEUP = 8;

// ---- soft keypad -------------------------------------------------------------------------------------
// The on-screen keypad edit fields use: a main window of 598 x 228 with pages of keys that types
// into the focused control of the window that was active when it was shown.
using IME_STATUS_CB = int (*)(int shown);  // hears 1 when the keypad is shown, 0 when hidden
using PLAY_AUDIO_CB = int (*)();           // called on every key press; its result is not used
constexpr int SOFTKEYPAD_WIDTH = 598;
constexpr int SOFTKEYPAD_HEIGHT = 228;
// Creates the keypad window (hidden) at (x, y); HWND_INVALID when it cannot be made.
HWND mgiCreateSoftKeypadEx(IME_STATUS_CB status_cb, int x, int y, int flag1, int flag2, int flag3);
void mgiEnableSoftKeypad(BOOL enable);  // a disabled keypad types nothing
// Resets the keypad to a page: the letters (1) or the digits and signs (0).
void initSoftKeypad(int letters);
void setPlayAudioCallback(PLAY_AUDIO_CB cb);
