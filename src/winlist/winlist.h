// src/winlist/winlist.h — the window list (which windows are open, of which kind, under which
// window id) and the capture list (the stack of windows and controls holding the pointer).
//
// Every window registers at MSG_CREATE and leaves at MSG_DESTROY with the same three values.
// The window list is changed on the GUI thread and may be read from any thread (its lookups
// take its lock); the capture list belongs to the GUI thread alone.
#pragma once
#include "minigui.h"

// Window kinds of the window list and of window-open requests.
constexpr int TYPE_POPMENU = 0;  // the status-bar pop-up menu
constexpr int TYPE_POPWIN = 1;   // a pop window over the newest page
constexpr int TYPE_FUNCWIN = 2;  // a full page

// Kinds of the capture list.
constexpr int CL_TYPE_WINDOW = 0;   // a dialog that keeps the pointer while it is open
constexpr int CL_TYPE_CONTROL = 1;  // a control that keeps the pointer while it is pressed

// The window ids the whole system shares.
enum WINDOW_ID : int {
    IDW_DESKTOP = 1,
    IDW_STPOPMENU = 3,
    IDW_MANUALCALL = 4,
    IDW_CALLIN = 7,
    IDW_CALLOUT = 9,
    IDW_SYSINFO = 10,
    IDW_CALLHISTORY = 11,
    IDW_CALLHISTORY_DETAIL = 12,
    IDW_SCREENSAVER = 18,
    IDW_EDITNAME = 19,
    IDW_INTERCOM = 22,  // the intercom view and the intercom setting page
    IDW_RELAYSETTING = 23,
    IDW_RELAYUI = 24,
    IDW_MONITORSETTING = 25,
    IDW_MONITORVIEW = 26,
    IDW_WEATHER = 28,
    IDW_WINDOWSTATUS = 29,
    IDW_ENERGY = 30,
    IDW_LICENSETEXT = 31,
    IDW_SETTINGS = 120,
    IDW_VOLUMESETTING = 122,
    IDW_DISPLAYSETTING = 123,
    IDW_TOUCHCALIBRATION = 124,
    IDW_TIMESETTING = 125,
    IDW_LANGUAGESETTING = 126,
    IDW_DOORENTRYSETTING = 127,
    IDW_CALLOUTENTRY = 134,
    IDW_AUTOUNLOCK = 135,
    IDW_BLACKLIST = 136,
    IDW_LEAVEHOME = 137,
    IDW_DOORPASSWORD = 138,
    IDW_PROGRAMKEY = 139,
    IDW_SETUP = 140,
    IDW_RELAYENTRY = 141,
    IDW_BLACKLIST_ADD = 142,
    IDW_VOICEMESSAGE = 170,
    IDW_VOICEMESSAGE_RECORD = 171,
    IDW_VOICEMESSAGE_LISTEN = 172,
    IDW_TESTMODE = 193,
    IDW_TESTDIALOG = 194,
    IDW_ENGINEERSETTING = 196,
    IDW_POPWIN_SOS = 202,
    IDW_POPWIN_SDCARD = 206,
    IDW_POPWIN_CLEANSCREEN = 207,
    IDW_POPWIN_BUSY = 215,
    IDW_POPWIN_WAIT = 216,
    IDW_POPWIN_PHONEERROR = 217,
    IDW_SNAPCOPY = 218,
    IDW_POPWIN_RESET = 219,
    IDW_POPWIN_UPDATE = 226,
    IDW_POPWIN_TIMEERROR = 227,
    IDW_POPWIN_CAMERAINFO = 228,
    IDW_ALERT = 229,
    IDW_POPWIN_VERSION = 230,
    IDW_POPWIN_PUBLIC = 246,
    IDW_POPWIN_PUBLIC2 = 247,
    IDW_PINCODE = 248,
    IDW_HUE = 250,
    IDW_MEDIA = 251,
    IDW_NPINCODE = 252,
    IDW_VRX = 253,
};

// ---- window list (oldest first, newest last; duplicates allowed) --------------------------------
// Appends the window; 1, or 0 when it could not be stored (the list is unchanged).
int WLCreateNewWindow(HWND hWnd, int winid, int type);
// Removes the newest entry matching window, id and kind; 1 when one was removed, else 0.
int WLDeleteWindow(HWND hWnd, int winid, int type);
void WLDeleteAllWindow();
HWND WLFindTopFuncWindow();        // the newest TYPE_FUNCWIN window, or 0
HWND WLFindWindowByID(int winid);  // the newest window registered under the id (any kind), or 0
HWND WLFindFirstPopWindow();       // the oldest TYPE_POPWIN window, or 0
int WLFindFirstPopWindowID();      // its id, or 0
HWND WLFindLastPopWindow();        // the newest TYPE_POPWIN window, or 0
int WLFindLastPopWindowID();       // its id, or 0
int WLGetWindowCount();
int WLGetPopWindowCount();
// Posts the message (SendNotifyMessage) to every TYPE_FUNCWIN window, newest first; 1 when
// every post succeeded, else 0.
int WLBroadcastFuncWindow(int msg, WPARAM wParam, LPARAM lParam);

// ---- capture list (GUI thread only; the newest entry holds the pointer) -------------------------
// Pushes the window and gives it the capture; a control first replaces the control listed
// before it. 0 for a null window, a window already listed (it does not move), or no memory.
int CLAddWindow(HWND hWnd, int winid, int type);
// Remove the newest control entry / the window's entry; the capture then goes to the newest
// entry left, or is released when none is. 1 when an entry was removed, else 0 (no change).
int CLDeleteControlWindow();
int CLDeleteWindow(HWND hWnd);
void CLDeleteAllWindow();          // empties the list and releases the capture
HWND CLFindWindow(HWND hWnd);      // the window when listed, else 0
HWND CLFindWindowByID(int winid);  // the newest window listed under the id, or 0
HWND CLGetTopWindow();             // the newest entry's window, or 0
int CLGetWindowCount();
