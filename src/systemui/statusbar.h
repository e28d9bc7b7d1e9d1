// src/systemui/statusbar.h — the status bar: the 800 x 60 strip under every page with the date,
// the time and nine icons, their time-outs, blinking and count-downs, the once-a-second date
// check and the summer-time switch of the clock.
//
// The window runs on the GUI thread. The setters send it their message and wait for the GUI
// thread (SendMessage); before the window exists they return 0 at once. The getters without a
// message read words that any thread may read.
#pragma once
#include "call_neighbours.h"  // IWYU pragma: export (MSG_STDOORBELL_SET)
#include "desktop.h"
#include "minigui.h"

// Messages of the status bar.
constexpr int MSG_STPOPMENU_CLOSE = 4061;  // wParam 1: closed by a touch; lParam the icon
constexpr int MSG_STMUTE_SET = 4078;       // lParam minutes
constexpr int MSG_STMUTE_GET = 4079;
constexpr int MSG_STUNLOCK_SET = 4080;  // lParam 0, 1, 3 or 4 (4: wParam 1 blinks, 0 settles)
constexpr int MSG_STUNLOCK_GET = 4081;
constexpr int MSG_STMESSAGE_SET = 4082;  // wParam category, lParam count
constexpr int MSG_STMESSAGE_GET = 4083;
// MSG_STDOORBELL_SET (4086) lives with the call logic, which posts it (call_neighbours.h).
constexpr int MSG_STDOORBELL_GET = 4087;
constexpr int MSG_STBUSY_SET = 4088;  // lParam 1: the line-busy icon shows for 5 s
constexpr int MSG_STBUSY_GET = 4089;
constexpr int MSG_STCLEAN_GET = 4090;
constexpr int MSG_STCLEAN_SET = 4091;
constexpr int MSG_STDATETIME_UPDATE = 4092;
constexpr int MSG_STMIC_SET = 4093;
constexpr int MSG_STMIC_GET = 4094;
constexpr int MSG_STLIGHT_GET = 4095;
constexpr int MSG_STLIGHT_SET = 4096;
constexpr int MSG_STDOORBELL_REDRAW = 4097;
constexpr int MSG_STINFOMODE_SET = 4101;  // lParam the information icon's mode 0, 1, 2

// The status bar's timers.
constexpr int TIMER_STBUSY = 25013;
constexpr int TIMER_STUNLOCK = 25015;
constexpr int TIMER_STMESSAGE_BLINK = 25016;
constexpr int TIMER_STLIGHT = 25017;
constexpr int TIMER_STDOORBELL = 25018;
constexpr int TIMER_STCLOCK = 25019;
constexpr int TIMER_STUNLOCK_BLINK = 25022;

constexpr int STBAR_TOP = 420;
constexpr int STBAR_WIDTH = 800;
constexpr int STBAR_HEIGHT = 60;
constexpr int STBAR_ICONS = 11;
constexpr int ST_MESSAGE_CATEGORIES = 6;
constexpr int ST_MESSAGE_MISSED_CALLS = 0;
constexpr int ST_MESSAGE_VOICE = 3;

// The icons, by their place from the left.
enum ST_ICON : int {
    ST_ICON_DATE = 0,
    ST_ICON_TIME = 1,
    ST_ICON_INFO = 2,
    ST_ICON_MESSAGE = 3,
    ST_ICON_MUTE = 4,
    ST_ICON_UNLOCK = 5,
    ST_ICON_DOORBELL = 6,  // or the weather station
    ST_ICON_BUSY = 7,      // or the window contacts
    ST_ICON_SDCARD = 8,
    ST_ICON_LIGHT = 9,  // or the energy system
    ST_ICON_CLEAN = 10,
};
// Icon states.
constexpr int ST_STATE_NORMAL = 4;
constexpr int ST_STATE_PRESSED = 6;
// Icon visibility.
constexpr int ST_SHOWN = 0;
constexpr int ST_HIDDEN = 2;

// ---- creation (GUI thread) ----------------------------------------------------------------------
// Loads the icons and the pop-up menus and creates the bar along the bottom of the screen,
// hosted by the desktop; the window, or HWND_INVALID.
HWND CreateSTBarWnd(HWND hosting);
void InitSTBar();    // loads the icon pictures
void DeInitSTBar();  // frees them
LRESULT STBarProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
// The x of icon 0..10; -1 for any other number.
int GetSTIconX(int icon);
int GetSTIconWidth(int icon);  // 0 for any other number
// Every pressed icon back to normal, redrawn (nothing while the window does not exist).
void ResetSTPressedIcons();
// Stores the icon's state and redraws it; an unknown icon or an unchanged state is ignored.
void SetSTIconState(HDC hdc, int icon, int state);

// ---- wrappers (any thread) ----------------------------------------------------------------------
int UpdateSTDateTime();  // 0
// The new-message flag: 1 while the counts add up to at least 1 (the icon blinks), else 0.
int GetSTMessageStatus();
// Gives the bar the new count of one category (0..5; any other category only makes it look at
// its counts again). Never waits.
void SetSTMessage(int category, int count);
// Fills the six counts from the call history and the voice messages.
void LoadSTMessageCount(int* counts);
// The ringer mute: remaining minutes (0 off); the setter returns the minutes now set (0 for a
// negative count, which is ignored).
int GetSTMuteStatus();
int SetSTMute(int minutes);
// The microphone-off state shown in the mute icon; the setter returns the new state, or 0 when
// it did not change.
int GetSTMicStatus();
int SetSTMic(int state);
// The unlock icon: 0 off, 1 door just unlocked (icon for 5 s), 3 timed automatic unlock.
int GetSTUnlockStatus();
int GetSTUnlockTime();  // remaining seconds of the timed automatic unlock
int SetSTUnlock(int state);
// The doorbell (blinks ten half-seconds), line busy (5 s) and light (5 s) icons; each setter
// returns the state now set.
int GetSTDoorbellStatus();
int SetSTDoorbell(int on);
int GetSTBusyStatus();
int SetSTBusy(int on);
int GetSTLightStatus();
int SetSTLight(int on);
// The clean-screen mode: 1 while the screen is being cleaned (only the unlock key counts).
int GetSTCleanStatus();
int SetSTClean(int on);

// Whether the home-automation link has data for the weather (ST_ICON_DOORBELL), the window
// contacts (ST_ICON_BUSY) or the energy system (ST_ICON_LIGHT): the bar offers their pages
// while home automation is on. Any thread; other icons are ignored (0).
void SetSTInfoPresent(int icon, int present);
int GetSTInfoPresent(int icon);
