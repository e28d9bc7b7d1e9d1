// src/bootscreen/bootscreen.h — the boot screen shown while the station starts, and the brand
// the unit is set up for, which chooses its logo.
#pragma once
#include "minigui.h"

// Starts the boot-screen thread: a full-screen window with the brand's logo, a running bar and
// the system information, in a message loop of its own, holding the pointer so that no tap
// reaches another window. It closes once the desktop reports ready. 1 when the thread was
// started, 0 when the station goes on without a boot screen.
int BootScreen();
// The boot window; HWND_INVALID when none is open. The desktop closes it early with MSG_CLOSE.
HWND GetBootScreenWnd();
// Closes the boot screen when it is still open and waits for its thread to end; the shut-down
// calls it, since the station may stop before the desktop was ever ready.
void CloseBootScreen();

// The brand in "./.__logo": 1 for "qor" in any case, else 0. Read once and kept; a missing or
// empty file gets "zel" written and gives 0 without being kept; one that cannot be read gives 0
// for the run, said once, and is left as it is.
int QueryLogoType();
// Writes "qor" for type 1, "zel" for any other and keeps the brand; the result of closing the
// file (1), or -1 when it could not be opened.
int SetLogoType(int type);
