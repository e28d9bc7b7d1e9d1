// platform/gui/minigui.h — the windowing layer the station's windows are written against.
//
// A small layer with the MiniGUI-style names and results the station's code uses: main
// windows, dialogs and controls; one message queue per thread with send, post, notify and
// broadcast; modal dialogs running nested loops; window timers in 10 ms ticks; hosting,
// capture and focus; paint with invalid areas and DCs drawing into the GUI plane of the
// display; the input-engine hook with five-point touch calibration. Everything lives in the
// GUI plane of platform/display; the back ends (headless, SDL2) show the composed screen.
#pragma once
#include <sys/select.h>
#include <sys/time.h>

#include <cstdint>
#include <span>

// ---- basic types -----------------------------------------------------------------------------
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using DWORD = unsigned long;  // pointer-sized: creation records travel as additional data
using Uint8 = std::uint8_t;
using Uint16 = std::uint16_t;
using Uint32 = std::uint32_t;
using Sint32 = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using GHANDLE = std::uintptr_t;
using HWND = GHANDLE;
using HDC = GHANDLE;
using HICON = GHANDLE;
using HMENU = GHANDLE;
using HCURSOR = GHANDLE;
using gal_pixel = Uint32;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles never alias: each window gets a new number that is never given out again.
constexpr HWND HWND_NULL = 0;
constexpr HWND HWND_DESKTOP = 0;
constexpr HWND HWND_INVALID = 0xFFFFFFFF;
constexpr HDC HDC_INVALID = 0;
constexpr HDC HDC_SCREEN = 1;  // the whole GUI plane, clipped to nothing

struct RECT {
    int left, top, right, bottom;
};
using PRECT = RECT*;
struct POINT {
    int x, y;
};
using PPOINT = POINT*;

constexpr WORD LOWORD(DWORD v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(DWORD v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr DWORD MAKELONG(unsigned low, unsigned high) {
    return static_cast<DWORD>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
// Pointer positions travel in lParam as signed 16-bit x (low) and y (high).
constexpr LPARAM MAKE_POS_LPARAM(int x, int y) {
    return static_cast<LPARAM>(MAKELONG(x & 0xFFFF, y & 0xFFFF));
}
constexpr int LOSWORD(LPARAM v) {
    return static_cast<std::int16_t>(v & 0xFFFF);
}
constexpr int HISWORD(LPARAM v) {
    return static_cast<std::int16_t>((v >> 16) & 0xFFFF);
}

// ---- messages ---------------------------------------------------------------------------------
constexpr int MSG_NULL = 0x0000;
constexpr int MSG_LBUTTONDOWN = 0x0001;
constexpr int MSG_LBUTTONUP = 0x0002;
constexpr int MSG_MOUSEMOVE = 0x0004;
constexpr int MSG_KEYDOWN = 16;
constexpr int MSG_CHAR = 17;
constexpr int MSG_KEYUP = 18;
constexpr int MSG_SETFOCUS = 48;
constexpr int MSG_KILLFOCUS = 49;
constexpr int MSG_ACTIVE = 51;
constexpr int MSG_CREATE = 96;
constexpr int MSG_NCCREATE = 97;
constexpr int MSG_DESTROY = 100;
constexpr int MSG_CLOSE = 102;
constexpr int MSG_QUIT = 104;
constexpr int MSG_SHOWWINDOW = 160;
constexpr int MSG_CHILDSHOWN = 161;  // this layer's own: ShowWindow
constexpr int MSG_ERASEBKGND = 176;
constexpr int MSG_PAINT = 177;
constexpr int MSG_COMMAND = 288;
constexpr int MSG_GETDLGCODE = 290;
constexpr int MSG_INITDIALOG = 291;
constexpr int MSG_FREEZECTRL = 302;
constexpr int MSG_FONTCHANGED = 305;
constexpr int MSG_GETTEXTLENGTH = 306;
constexpr int MSG_GETTEXT = 307;
constexpr int MSG_SETTEXT = 308;
constexpr int MSG_ENABLE = 309;
constexpr int MSG_TIMER = 324;
constexpr int MSG_USER = 0x0800;

struct MSG {
    HWND hwnd;
    int message;
    WPARAM wParam;
    LPARAM lParam;
    unsigned int time;  // 10 ms ticks when the message was queued
    void* pAdd;
};
using PMSG = MSG*;

// PeekMessageEx / PeekMessage removal flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Dialog end codes of the default dialog procedure.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// PostMessage results.
constexpr int ERR_OK = 0;
constexpr int ERR_INV_HWND = -1;
constexpr int ERR_QUEUE_FULL = -2;

// ---- styles -----------------------------------------------------------------------------------
constexpr DWORD WS_NONE = 0x00000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x08000000;
constexpr DWORD WS_DISABLED = 0x04000000;
constexpr DWORD WS_EX_NONE = 0x00000000;
constexpr DWORD WS_EX_TRANSPARENT = 0x00002000;

// ShowWindow commands.
constexpr int SW_HIDE = 0x0000;
constexpr int SW_SHOW = 0x0010;
constexpr int SW_SHOWNORMAL = 0x0100;

// ---- procedures and creation records ------------------------------------------------------------
using WNDPROC = LRESULT (*)(HWND, int, WPARAM, LPARAM);
using NOTIFPROC = void (*)(HWND hwnd, LRESULT id, int nc, DWORD add_data);
using TIMERPROC = BOOL (*)(HWND, LRESULT id, DWORD tick_count);
// Passed as the procedure to ResetTimerEx to keep the timer's procedure.
inline const TIMERPROC TIMERPROC_KEEP = reinterpret_cast<TIMERPROC>(static_cast<std::uintptr_t>(-1));

struct WINDOW_ELEMENT_ATTR;  // element attributes (drawing layer)
struct LOGFONT;              // logical fonts (drawing layer)
using PLOGFONT = LOGFONT*;

struct CTRLDATA {
    const char* class_name;
    DWORD dwStyle;
    int x, y, w, h;
    LRESULT id;
    const char* caption;
    DWORD dwAddData;
    DWORD dwExStyle;
    const char* werdr_name;
    const WINDOW_ELEMENT_ATTR* we_attrs;
};
using PCTRLDATA = CTRLDATA*;

struct DLGTEMPLATE {
    DWORD dwStyle;
    DWORD dwExStyle;
    int x, y, w, h;
    const char* caption;
    HICON hIcon;
    HMENU hMenu;
    int controlnr;
    PCTRLDATA controls;
    DWORD dwAddData;
};
using PDLGTEMPLATE = DLGTEMPLATE*;

struct MAINWINCREATE {
    DWORD dwStyle;
    DWORD dwExStyle;
    const char* spCaption;
    HMENU hMenu;
    HCURSOR hCursor;
    HICON hIcon;
    HWND hHosting;
    WNDPROC MainWindowProc;
    int lx, ty, rx, by;
    gal_pixel iBkColor;
    DWORD dwAddData;
    DWORD dwReserved;
};
using PMAINWINCREATE = MAINWINCREATE*;

struct WNDCLASS {
    const char* spClassName;
    DWORD opMask;
    DWORD dwStyle;
    DWORD dwExStyle;
    HCURSOR hCursor;
    gal_pixel iBkColor;
    WNDPROC WinProc;
    DWORD dwAddData;
};
using PWNDCLASS = WNDCLASS*;

// ---- start and loop -----------------------------------------------------------------------------
// Starts the layer: back end, input engine, plane drawing. 0 on success, else non-zero.
int InitGUI(int argc, const char* argv[]);
// Stops input and the back end; windows still alive are dropped without messages.
void TerminateGUI(int rcByGUI);
// The station's entry after InitGUI (defined by the program).
int MiniGUIMain(int argc, const char* argv[]);

// Waits for the next message of the calling thread's queue (hwnd names the queue, it is no
// filter). FALSE on MSG_QUIT, else TRUE.
BOOL GetMessage(PMSG msg, HWND hwnd);
// The next message without waiting (bWait FALSE) or waiting (TRUE); FALSE when none.
BOOL PeekMessageEx(PMSG msg, HWND hwnd, int iMsgFilterMin, int iMsgFilterMax, BOOL bWait, UINT uRemoveMsg);
BOOL PeekMessage(PMSG msg, HWND hwnd, int iMsgFilterMin, int iMsgFilterMax, UINT uRemoveMsg);
BOOL TranslateMessage(PMSG msg);  // nothing to translate: FALSE
LRESULT DispatchMessage(PMSG msg);
// Drops the queued (posted and notified) messages for the window and its descendants.
int ThrowAwayMessages(HWND hwnd);
// Ends the calling thread's loop: GetMessage returns FALSE.
int PostQuitMessage(HWND hwnd);
// Frees a destroyed main window; for the window that made its thread's queue, the queue too.
void MainWindowThreadCleanup(HWND hMainWnd);

// ---- messages across threads --------------------------------------------------------------------
// On the window's own thread, calls its procedure; from another thread, waits until that
// thread has handled it. 0 for a missing window.
LRESULT SendMessage(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
int PostMessage(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);        // ERR_*
int SendNotifyMessage(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);  // never blocks; ERR_*
// Posts the message to every main window; ERR_OK.
int BroadcastMessage(int msg, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND hDlg, LRESULT id, int msg, WPARAM wParam, LPARAM lParam);

// ---- windows ------------------------------------------------------------------------------------
HWND CreateMainWindow(PMAINWINCREATE pCreateInfo);
BOOL DestroyMainWindow(HWND hWnd);
HWND CreateMainWindowIndirectParamEx(PDLGTEMPLATE pDlgTemplate, HWND hOwner, WNDPROC WndProc, LPARAM lParam,
                                     const char* werdr_name, WINDOW_ELEMENT_ATTR* we_attrs,
                                     const char* window_name, const char* layer_name);
HWND CreateMainWindowIndirectParam(PDLGTEMPLATE pDlgTemplate, HWND hOwner, WNDPROC WndProc, LPARAM lParam);
// Runs the dialog modally: the owner is disabled, the thread's messages keep being dispatched
// until EndDialog; returns the code given to EndDialog.
int DialogBoxIndirectParamEx(PDLGTEMPLATE pDlgTemplate, HWND hOwner, WNDPROC DlgProc, LPARAM lParam,
                             const char* werdr_name, WINDOW_ELEMENT_ATTR* we_attrs, const char* window_name,
                             const char* layer_name);
int DialogBoxIndirectParam(PDLGTEMPLATE pDlgTemplate, HWND hOwner, WNDPROC DlgProc, LPARAM lParam);
BOOL EndDialog(HWND hDlg, LRESULT endCode);

BOOL RegisterWindowClass(PWNDCLASS pWndClass);  // FALSE when the name is taken or missing
BOOL UnregisterWindowClass(const char* szClassName);
HWND CreateWindowEx2(const char* spClassName, const char* spCaption, DWORD dwStyle, DWORD dwExStyle,
                     LRESULT id, int x, int y, int w, int h, HWND hParentWnd, const char* werdr_name,
                     const WINDOW_ELEMENT_ATTR* we_attrs, DWORD dwAddData);
HWND CreateWindowEx(const char* spClassName, const char* spCaption, DWORD dwStyle, DWORD dwExStyle,
                    LRESULT id, int x, int y, int w, int h, HWND hParentWnd, DWORD dwAddData);
BOOL DestroyWindow(HWND hWnd);  // a control
BOOL DestroyAllControls(HWND hWnd);

LRESULT DefaultMainWinProc(HWND hWnd, int message, WPARAM wParam, LPARAM lParam);
LRESULT DefaultDialogProc(HWND hDlg, int message, WPARAM wParam, LPARAM lParam);
LRESULT DefaultControlProc(HWND hWnd, int message, WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND hWnd);
BOOL IsMainWindow(HWND hWnd);
BOOL IsControl(HWND hWnd);
HWND GetDlgItem(HWND hDlg, LRESULT nIDDlgItem);  // a direct child with that id; 0 when none
LRESULT GetDlgCtrlID(HWND hwndCtl);
HWND GetParent(HWND hWnd);            // a control's parent; a main window's hosting window
HWND GetMainWindowHandle(HWND hWnd);  // the main window a control lives in
HWND GetHosting(HWND hMainWnd);
HWND GetFirstHosted(HWND hHosting);
HWND GetNextHosted(HWND hHosting, HWND hHosted);
HWND GetNextChild(HWND hWnd, HWND hChild);  // first child for hChild 0
// Moves a control to `position` among its siblings, counted from the lowest (0); a negative or
// too large position puts it on top. The sibling order is both the paint order (the last on top)
// and the order GetNextChild walks. A negative position raises it: it covers its siblings beneath
// on purpose (an open list), until it is placed again. Returns the position it had; -1 for a main
// window or a bad handle.
int SetChildZOrder(HWND hChild, int position);

// When a control's visibility changes, its parent is sent MSG_CHILDSHOWN (wParam the command,
// lParam the control) through its queue, before it next paints.
BOOL ShowWindow(HWND hWnd, int iCmdShow);
BOOL IsWindowVisible(HWND hWnd);  // visible itself and all its parents
// Whether some of the window is on the screen: visible, and not wholly covered by its parents'
// edges, its later siblings or the main windows above it.
BOOL GUI_IsWindowExposed(HWND hWnd);
BOOL MoveWindow(HWND hWnd, int x, int y, int w, int h, BOOL fPaint);
BOOL EnableWindow(HWND hWnd, BOOL fEnable);  // the previous enabled state
BOOL IsWindowEnabled(HWND hWnd);
BOOL InvalidateRect(HWND hWnd, const RECT* prc, BOOL bEraseBkgnd);
void UpdateWindow(HWND hWnd, BOOL bErase);

BOOL GetWindowRect(HWND hWnd, PRECT prc);  // in the parent's client coordinates (screen for main windows)
BOOL GetClientRect(HWND hWnd, PRECT prc);  // origin 0, 0
void ScreenToClient(HWND hWnd, int* x, int* y);
void ClientToScreen(HWND hWnd, int* x, int* y);
void ScreenToWindow(HWND hWnd, int* x, int* y);
void WindowToScreen(HWND hWnd, int* x, int* y);

HWND SetCapture(HWND hWnd);  // the previous capture window
void ReleaseCapture();
HWND GetCapture();

HWND SetFocusChild(HWND hWnd);  // focus to hWnd within its parent; the old focus child
HWND GetFocusChild(HWND hParent);
void SetNullFocus(HWND hParent);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hMainWnd);

DWORD GetWindowAdditionalData(HWND hWnd);
DWORD SetWindowAdditionalData(HWND hWnd, DWORD newData);  // the old value
DWORD GetWindowAdditionalData2(HWND hWnd);
DWORD SetWindowAdditionalData2(HWND hWnd, DWORD newData);
DWORD GetWindowStyle(HWND hWnd);
DWORD GetWindowExStyle(HWND hWnd);
BOOL ExcludeWindowStyle(HWND hWnd, DWORD dwStyle);
BOOL IncludeWindowStyle(HWND hWnd, DWORD dwStyle);
BOOL ExcludeWindowExStyle(HWND hWnd, DWORD dwStyle);
BOOL IncludeWindowExStyle(HWND hWnd, DWORD dwStyle);
WNDPROC GetWindowCallbackProc(HWND hWnd);
WNDPROC SetWindowCallbackProc(HWND hWnd, WNDPROC newProc);  // the old procedure
gal_pixel GetWindowBkColor(HWND hWnd);
gal_pixel SetWindowBkColor(HWND hWnd, gal_pixel newBkColor);
const char* GetWindowCaption(HWND hWnd);
BOOL SetWindowCaption(HWND hWnd, const char* spCaption);
// Text through the window's procedure (MSG_SETTEXT, MSG_GETTEXT, MSG_GETTEXTLENGTH), so that
// controls keeping their own text answer for it; the default procedures use the caption.
BOOL SetWindowText(HWND hWnd, const char* spString);
int GetWindowText(HWND hWnd, char* spString, int nMaxLen);  // bytes copied, NUL added
int GetWindowTextLength(HWND hWnd);

constexpr int IDC_ARROW = 0;
HCURSOR GetSystemCursor(int csrid);  // no pointer is drawn: every cursor is 0

// A control tells its parent: the callback when one is set, else MSG_COMMAND with
// wParam MAKELONG(id, code) and lParam the control, sent with SendNotifyMessage.
void NotifyParentEx(HWND hwnd, LRESULT id, int code, DWORD add_data);
NOTIFPROC SetNotificationCallback(HWND hwnd, NOTIFPROC notif_proc);  // the old callback
NOTIFPROC GetNotificationCallback(HWND hwnd);

// ---- timers (10 ms ticks) ----------------------------------------------------------------------
// FALSE when the window is missing or the timer is installed; a speed of 0 counts as 1 tick.
BOOL SetTimerEx(HWND hWnd, LRESULT id, unsigned int speed, TIMERPROC timer_proc);
inline BOOL SetTimer(HWND hWnd, LRESULT id, unsigned int speed) {
    return SetTimerEx(hWnd, id, speed, nullptr);
}
// Restarts an installed timer with a new speed (and procedure, unless TIMERPROC_KEEP).
BOOL ResetTimerEx(HWND hWnd, LRESULT id, unsigned int speed, TIMERPROC timer_proc);
inline BOOL ResetTimer(HWND hWnd, LRESULT id, unsigned int speed) {
    return ResetTimerEx(hWnd, id, speed, TIMERPROC_KEEP);
}
int KillTimer(HWND hWnd, LRESULT id);  // the number of timers removed
BOOL IsTimerInstalled(HWND hWnd, LRESULT id);
DWORD GetTickCount();  // 10 ms ticks of the layer's clock

// The layer's clock in milliseconds; the loops, timers and tick count read it. Defaults to the
// steady clock; a program may replace it (a null function restores the default).
using GUI_CLOCK_FN = std::uint64_t (*)();
void GUI_SetClock(GUI_CLOCK_FN nowMs);
std::uint64_t GUI_NowMs();
// When the pen event this thread took last (press, move or release) happened, on the layer's
// clock: what a control times a touch by, however long the event waited for a busy thread.
// GUI_NowMs() before the thread took any.
std::uint64_t GUI_PenMs();

// ---- input --------------------------------------------------------------------------------------
// Event bits of wait_event.
constexpr int IAL_MOUSEEVENT = 1;
constexpr int IAL_KEYEVENT = 2;
constexpr int NR_KEYS = 256;

// An input engine: the layer's loop calls these from its input thread.
struct INPUT {
    const char* id;
    int (*update_mouse)();
    void (*get_mouse_xy)(int* x, int* y);
    void (*set_mouse_xy)(int x, int y);
    int (*get_mouse_button)();
    void (*set_mouse_range)(int minx, int miny, int maxx, int maxy);
    void (*suspend_mouse)();
    int (*resume_mouse)();
    int (*update_keyboard)();
    const char* (*get_keyboard_state)();
    void (*suspend_keyboard)();
    int (*resume_keyboard)();
    void (*set_leds)(unsigned int leds);
    int (*wait_event)(int which, int maxfd, fd_set* in, fd_set* out, fd_set* except, struct timeval* timeout);
    // When the pen report update_mouse last took happened, in the input events' own time (the
    // monotonic clock, PF_InputClockNow); may be null, and the report is then taken as new.
    void (*get_mouse_time)(struct timeval* when);
};
using INPUT_INIT_FN = BOOL (*)(INPUT* input, const char* mdev, const char* mtype);
using INPUT_TERM_FN = void (*)();
// Chooses the engine InitGUI starts; without one, the layer's own engine reads the input FIFOs.
void SetCustomInputEngine(INPUT_INIT_FN init, INPUT_TERM_FN term);

// Five raw points and the five screen points they mean; raw pointer positions are mapped
// through the affine fit of the pairs. FALSE when the points cannot define a mapping.
BOOL SetMouseCalibrationParameters(const POINT* src_pts, const POINT* dst_pts);
// The factory calibration of the panel: raw points for the five screen points below.
extern const POINT GUI_DefaultTouchRaw[5];
extern const POINT GUI_DefaultTouchScreen[5];
int ShowCursor(BOOL fShow);  // the show count, never below 0; the pointer is drawn while it is above 0

// ---- colours and drawing (the core of the DC; the drawing layer extends it) ------------------------
struct RGB {
    Uint8 r, g, b, a;
};
// Pixels are XRGB8888; the top byte is ignored when drawing.
gal_pixel RGB2Pixel(HDC hdc, Uint8 r, Uint8 g, Uint8 b);
void RGB2Pixels(HDC hdc, const RGB* rgbs, gal_pixel* pixels, int count);

// System pixels.
constexpr gal_pixel PIXEL_transparent = 0x00000000;
constexpr gal_pixel PIXEL_black = 0xFF000000;
constexpr gal_pixel PIXEL_darkgray = 0xFF808080;
constexpr gal_pixel PIXEL_lightgray = 0xFFC0C0C0;
constexpr gal_pixel PIXEL_lightwhite = 0xFFFFFFFF;
constexpr gal_pixel PIXEL_red = 0xFFFF0000;
constexpr gal_pixel PIXEL_green = 0xFF00FF00;
constexpr gal_pixel PIXEL_blue = 0xFF0000FF;
constexpr gal_pixel PIXEL_darkred = 0xFF800000;
constexpr gal_pixel PIXEL_darkgreen = 0xFF008000;
constexpr gal_pixel PIXEL_darkblue = 0xFF000080;

// Window-element colours are packed alpha << 24 | blue << 16 | green << 8 | red.
constexpr DWORD MakeRGBA(Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    return static_cast<DWORD>(r) | (static_cast<DWORD>(g) << 8) | (static_cast<DWORD>(b) << 16) |
           (static_cast<DWORD>(a) << 24);
}
gal_pixel DWORD2Pixel(HDC hdc, DWORD rgba);
DWORD Pixel2DWORD(HDC hdc, gal_pixel pixel);  // alpha 0xFF

HDC GetDC(HWND hWnd);        // the window's whole client area
HDC GetClientDC(HWND hWnd);  // same as GetDC: windows have no non-client area here
void ReleaseDC(HDC hdc);
HDC BeginPaint(HWND hWnd);  // clipped to the invalid area, which it validates
void EndPaint(HWND hWnd, HDC hdc);
gal_pixel SetBrushColor(HDC hdc, gal_pixel color);  // the old colour
gal_pixel GetBrushColor(HDC hdc);
void FillBox(HDC hdc, int x, int y, int w, int h);

// The drawing half: DCs and drawing, bitmaps, fonts and text, window elements, controls.
#include "gui_bitmap.h"    // IWYU pragma: export
#include "gui_controls.h"  // IWYU pragma: export
#include "gui_draw.h"      // IWYU pragma: export
#include "gui_element.h"   // IWYU pragma: export
#include "gui_font.h"      // IWYU pragma: export
#include "gui_text.h"      // IWYU pragma: export
