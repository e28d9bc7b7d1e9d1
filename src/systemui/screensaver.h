// src/systemui/screensaver.h — screen saver and screen sleep: the idle counter, the thresholds
// of the display settings, the rule that lets a saver run, the saver window (a moving clock or
// the SD card's pictures) and the two calls every source of activity makes.
#pragma once
#include <cstdint>

#include "minigui.h"

constexpr int TIMER_SCREENSAVER = 25045;
constexpr int SCREENSAVER_NEVER = -20000;  // a threshold that is never reached
constexpr int SCREENSAVER_MAX_PICTURES = 100;
constexpr int SCREENSAVER_PATH_MAX = 256;  // bytes of a picture's path
constexpr int SCREENSAVER_CLOCK_W = 220;
constexpr int SCREENSAVER_CLOCK_H = 60;

enum E_SCREENSAVER_TYPE : int { eFromDigitClock = 0, eFromSDCard = 1 };

// The idle seconds the desktop counts; any thread.
std::uint32_t GetIdleTick();
std::uint32_t CountIdleSecond();  // one more idle second; the count now
void ResetIdleTick();

// 1 while the saver window is open, else 0; any thread.
int IsScreenSaverRunning();
// Activity: the idle count starts again, the key light comes back and a running saver is
// asked to close. Any thread; the saver leaves the window list on the GUI thread. 1.
int CloseScreenSaver();
// off 1: the screen sleeps (backlight off); off 0: it wakes. Tells the bus side and starts the
// idle count again. Any thread.
void SetScreenSleep(int off);
// Forbids (0) or allows (1) the saver: the clean-screen lock and the like run without it.
void SetScreenSaverEnable(int enable);
int GetScreenSaverEnable();
// 1, and remembered, when the idle time may count now: no test mode, no recording, no sound
// with a priority, system state 1 or 5; else 0.
int IsScreenSaverAllowed();

// The start-time and off-time settings in seconds (30/60/120 and 300/900/1800; never
// SCREENSAVER_NEVER).
int GetScreensaverTime();
int GetShutdownTime();
// What the last ScreenSaver_UI_Initialize stored: the idle seconds to the saver, and to the dark
// screen (the saver's start plus the off time; negative for never).
int GetScreenSaverStartSeconds();
int GetScreenSaverOffSeconds();
E_SCREENSAVER_TYPE GetScreenSaverType();
// Reads the thresholds and picks the saver: the SD card's pictures when the card is mounted and
// the method setting asks for them. 0; 2 when pictures were asked for and none is usable (the
// clock is used then).
int ScreenSaver_UI_Initialize();
// Lists the JPEG pictures of the card's "DCIM/" (at most SCREENSAVER_MAX_PICTURES); 1 when at
// least one is listed.
int LoadingSDCardImage();
int GetScreenSaverPictureCount();
const char* GetScreenSaverPicture(int index);  // null outside the list

// Switches the key lights off so that they show only the pending mute and timed auto-unlock
// states; nothing while the key light is not configured.
void ShowPendingKeyLights();
// Draws the clock box at its current place.
void DrawDigitClock(HDC hdc);

// The screen saver, opened by request (RequestNewWindow).
int ScreenSaver(HWND hosting, int wparam, int pos);
