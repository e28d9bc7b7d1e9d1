// src/systemui/desktop.h — the desktop: the station's start page and main window, host of every
// page and pop-up, and the central dispatch of the messages the other threads send the GUI.
//
// Everything runs on the GUI thread; the accessors other threads call read single words.
#pragma once
#include <cstdint>

#include "desktop_link.h"  // IWYU pragma: export (GetDesktopWnd, SetDesktopWnd)
#include "minigui.h"

// Pictures the desktop loads for the pages that draw with them.
extern BITMAP s_bmp_edit_bk;                 // a list page's background
extern BITMAP s_bmp_edit_title_bk;           // a menu page's heading strip
extern BITMAP g_CallHistoryLargeDefaultBmp;  // the video rectangle without a picture
// The tiles' dialogs: backgrounds, the lists' pictures, the media dialog's and the split-unit
// dialog's keys (the arrays: one picture per function 1..6).
extern BITMAP s_bmp_bg, s_transparentBitmap, s_topBitmap, s_middleBitmap, s_bottomBitmap, s_checkBitmap,
    s_uncheckBitmap;
extern BITMAP s_bgbmp_sonos, s_sonos_play, s_sonos_pause, s_sonos_stop, s_sonos_prev_foc, s_sonos_prev_def,
    s_sonos_next_foc, s_sonos_next_def, s_sonos_unmute_foc, s_sonos_mute_foc, s_sonos_shuffle_foc,
    s_sonos_shuffle_def, s_sonos_repeate_foc, s_sonos_repeate_def, s_sonos_repeateone_foc, s_sonos_ctrl_foc,
    s_sonos_ctrl_def, s_sonos_fav_foc, s_sonos_fav_def, s_sonos_group_foc, s_sonos_group_def,
    s_sonos_slider_bmp, s_sonos_slider_fmp;
extern BITMAP s_bmp_vrx_bg, s_vrx_button_foc[6], s_vrx_button_dis[6], s_vrx_button_off[6], s_bmp_tempicon_act,
    s_bmp_tempicon_off, s_bmp_fanicon_act, s_bmp_fanicon_off, s_bmp_plus_act, s_bmp_plus_off, s_bmp_minus_act,
    s_bmp_minus_off;
extern BITMAP s_alarmIconBitmap, s_warmIconBitmap, s_infoIconBitmap;  // the alarm dialog's pages
// The arming PIN dialog's typed and free positions and its delete key, active and disabled.
extern BITMAP s_actpwdBitmap, s_defpwdBitmap, s_delActBitmap, s_delDefBitmap;
// Loads the pictures above once (a file that fails stays empty); the desktop does it when it is
// created and releases them when it is destroyed.
void LoadDesktopBitmaps();
void UnloadDesktopBitmaps();

// Application messages the desktop handles.
constexpr int MSG_TITLE_CORNER_TAP = 3469;
constexpr int MSG_BOOTSCREEN_CLOSED = 3448;
constexpr int MSG_SOS_POPUP = 3484;
constexpr int MSG_OPEN_SETTINGS = 3493;
constexpr int MSG_PHONE_ERROR_POPUP = 3509;
constexpr int MSG_UPDATE_AVAILABLE = 3512;
constexpr int MSG_CALLWIN_EXTEND_TALK = 3518;
constexpr int MSG_LANGUAGE_CHANGED = 4051;
constexpr int MSG_DSK2DSK_NEWWIN = 4058;
constexpr int MSG_AUTOTEST_START = 4070;
constexpr int MSG_AUTOTEST_STOP = 4071;
constexpr int MSG_CLOSE_WINDOW_ID = 4072;
constexpr int MSG_FCT2_TEST = 4073;
constexpr int MSG_TSCAL_START = 4075;
constexpr int MSG_DESKTOP_SHOWMODE = 4076;
constexpr int MSG_DESKTOP_RELAYOUT = 4077;
// From the home-automation link: the configuration download (wParam 1 started, 2 done, 3
// failed), a channel's status (wParam channel << 16 | datapoint, lParam value), the module's
// version notice, and a page's pictures to load (wParam the page's VORN_PAGE_*).
constexpr int MSG_VORN_CFG_STATUS = 9063;
constexpr int MSG_VORN_CHANNEL_STATUS = 9065;
constexpr int MSG_VORN_VERSION_NOTICE = 4103;
constexpr int MSG_VORN_LOAD_PICTURES = 9070;
// The user flash was erased: every store held in memory forgets what it held (RecordStoresForget).
constexpr int MSG_FORGET_STORES = 4098;

// The desktop's timers.
constexpr int TIMER_CAMERA_SCAN = 25038;
constexpr int TIMER_INFO_MODE = 25039;
constexpr int TIMER_NEWWIN_GUARD = 25040;
constexpr int TIMER_CLOSE_RETRY = 25042;
constexpr int TIMER_VORN_REBUILD = 25043;
constexpr int TIMER_VORN_READ_STATUS = 25044;
constexpr int TIMER_DELAY_UPDATE = 25046;
constexpr int TIMER_VORN_READ_ALARM = 25047;
constexpr int TIMER_VORN_READ_WINDOW = 25048;
constexpr int TIMER_CONTROLS_RETRY = 25049;  // the second look at the home-automation state

// The desktop's buttons (the Keltix start page).
constexpr int IDC_DESKTOP_SOS = 9004;
constexpr int IDC_DESKTOP_SURVEILLANCE = 9005;
constexpr int IDC_DESKTOP_INTERCOM = 9006;
constexpr int IDC_DESKTOP_GUARD = 9007;
constexpr int IDC_DESKTOP_ACTUATOR = 9008;

// The home-automation tiles: channel 0..15's tile has the id VORN_TILE_ID_FIRST + channel.
constexpr int VORN_TILE_ID_FIRST = 10800;
constexpr int VORN_TILE_CHANNELS = 16;

// Readiness bits: the desktop's and the status bar's first paints.
constexpr std::uint32_t DESKTOP_STATUS_PAINTED = 0x001;
constexpr std::uint32_t DESKTOP_STATUS_STBAR_PAINTED = 0x100;

// Creates the desktop and the status bar and runs the GUI loop until quit; 0, or -1 when the
// desktop cannot be created.
int DesktopMainLoop();
LRESULT DesktopProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam);

// ---- accessors (any thread) ---------------------------------------------------------------------
HWND GetSTBarWnd();  // HWND_INVALID before the status bar exists
void SetSTBarWnd(HWND hwnd);
HWND GetPopMenuWnd();
void SetPopMenuWnd(HWND hwnd);
int GetVerMismatch();
void SetVerMismatch(int v);
int GetSignalNewWin();
void SetSignalNewWin(int v);
int GetCreatingNewWin();
void SetCreatingNewWin(int v);
// Marks a window function starting: pop-up menus are refused for the guard time.
void BeginCreatingNewWin(HWND hwnd);
// 1 once the desktop and the status bar have both painted, else 0.
int IsDesktopReady();
// Sets readiness bits; the station says "station ready" once both are set.
void SetDesktopStatusBit(std::uint32_t bit);
void SetDesktopFunctionId(int id);  // the window function the desktop runs now; 0 none
int GetDesktopShowMode();           // 0 no buttons, 1 the five buttons, 2 the home-automation tiles
int GetDesktopEnvMode();            // 1 while a Keltix station shows the home-automation tiles, else 0
// The status bar's info icon: 0 the plain picture, 1 the buttons', 2 the tiles' (GUI thread).
int GetStatusInfoMode();
void SetStatusInfoMode(int mode);  // a mode outside 0..2 counts as 0
// 1 while nobody sees the screen: the backlight is off or the screen saver shows; else 0.
int IsScreenDark();

// ---- keys, commands and layout (GUI thread) -----------------------------------------------------
void DealKeyUpCmd(HWND hwnd, int key, LPARAM lParam);
void DealDesktopCmd(HWND hwnd, WPARAM wParam, LPARAM lParam);
void DecideDesktopMode();
void ShowDesktopMode(HWND hwnd, int mode);
void SetDesktopShowMode(int mode);
void CreateDesktopControl(HWND hwnd);
void RetextDesktopControls(HWND hwnd);
// Sends MSG_CLOSE to every window hosted by hwnd, directly or further down, innermost first,
// never to the status bar; the number of windows sent the close.
int Close_AllChildWindow(HWND hwnd);
// Sends MSG_CLOSE to the windows hosted by hwnd, innermost first, then to hwnd itself, so that it
// closes at once even while a page is open over it; nothing for 0 or HWND_INVALID.
void CloseWithHosted(HWND hwnd);
// "NN%" of the saturation and the contrast; "0%" when the maximum is 0 or less.
const char* GetSaturationText();
const char* GetContrastText();
// The left end of the title bar tapped: MSG_TITLE_CORNER_TAP to every main window.
void BroadcastTitleCornerTap(int x, int y);

// ---- the once-a-second housekeeping (GUI thread) ------------------------------------------------
// The idle tick; 1 when the message goes on to the default procedure.
int DesktopIdleTick(HWND hwnd);
// Opens the pop windows asked for while a dialog was open, oldest first, once no pop window is
// open; called on the tick.
void OpenHeldPopWindows(HWND hwnd);
