// src/systemui/statusbar.h — the status bar's icon states, as the threads below the shell set
// and read them.
#pragma once
#include "desktop.h"
#include "minigui.h"

constexpr int MSG_STDOORBELL_SET = 4086;  // lParam 1: the doorbell icon blinks
constexpr int MSG_STBUSY_SET = 4088;      // lParam 1: the line-busy icon shows for 5 s
constexpr int ST_MESSAGE_CATEGORIES = 6;
constexpr int ST_MESSAGE_MISSED_CALLS = 0;

constexpr int MSG_STINFOMODE_SET = 4101;  // lParam the info icon mode
constexpr int STBAR_TOP = 420;
constexpr int STBAR_HEIGHT = 60;

// Creates the status bar along the bottom of the desktop; its window, or HWND_INVALID.
HWND CreateSTBarWnd(HWND desktop);
// Remaining minutes of the ringer mute; 0 when the ringer is not muted.
int GetSTMuteStatus();
// The microphone state of the mute icon: 1 on.
int GetSTMicStatus();
// The unlock icon: 0 off, 1 door just unlocked, 3 timed automatic unlock running.
int GetSTUnlockStatus();
// Shows (1) or hides (0) the line-busy icon; the busy state now.
int SetSTBusy(int on);
int GetSTBusyStatus();
// The ringer mute for that many minutes (0: off).
void SetSTMute(int minutes);
void SetSTUnlock(int state);  // 1: the door was just unlocked (icon for 5 s)
void SetSTLight(int on);
void SetSTDoorbell(int on);
// The clean-screen mode: 1 while the screen is being cleaned (only the unlock key counts).
void SetSTClean(int on);
int GetSTCleanStatus();
// Which menu the status-bar pop-up menu shows (4: the mute menu).
int GetSTPopMenuIndex();

// Gives the status bar the new count of one category (0..5; any other category only makes it
// look at its counts again). Never waits.
void SetSTMessage(int category, int count);
// The new-message flag: 1 while the counts add up to at least 1 (the icon blinks), else 0.
int GetSTMessageStatus();

// ---- for the call windows, until the status bar shows it ----
// The microphone icon: 1 on, 0 off.
void SetSTMic(int on);
