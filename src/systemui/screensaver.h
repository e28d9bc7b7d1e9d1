// src/systemui/screensaver.h — screen saver and screen sleep, as the threads below the shell
// see them.
#pragma once

// 1 while the screen-saver window is open, else 0.
int IsScreenSaverRunning();
// Marks user activity and closes a running screen saver.
void CloseScreenSaver();
// off 0: the screen wakes (backlight on); off 1: it sleeps (backlight off).
void SetScreenSleep(int off);
// 1 when the idle time may count towards the saver now.
int IsScreenSaverAllowed();
// Reads the saver's settings and pictures; 2 when the saver wants SD pictures and has none.
int ScreenSaver_UI_Initialize();
