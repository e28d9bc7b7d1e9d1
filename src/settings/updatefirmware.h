// src/settings/updatefirmware.h — the application update from the SD card: the package path and
// version the system has chosen, and the updater's full-screen "UPDATE VERSION" window, whose
// worker stops the application, runs the update script on the package, and whose window tells
// the outcome and reboots the unit.
//
// The application keeps the path and version here too (the settings menu finds the package and
// starts the updater with them); only the updater opens the window.
#pragma once
#include "minigui.h"

constexpr int UPDATE_PACKAGE_NAME_MAX = 256;  // characters of the stored path
constexpr int UPDATE_PACKAGE_VER_MAX = 299;   // characters of the stored version

// Posted by the worker to the window, lParam 0; every value but the last two known ones ends
// in a box, each in a reboot.
constexpr int MSG_UPDATE_RESULT = 3479;
enum UpdateResult : int {
    UPDATE_RESULT_DONE = 0,         // the script ended with status 0
    UPDATE_RESULT_NO_CARD = 1,      // no mounted card when the worker needed it
    UPDATE_RESULT_FAILED = 2,       // the script failed
    UPDATE_RESULT_CARD_PULLED = 3,  // the script failed after the card was taken out under it
    UPDATE_RESULT_NO_PACKAGE = 4,   // the path names no file in a folder
};

// Store a copy, cut to UPDATE_PACKAGE_NAME_MAX / UPDATE_PACKAGE_VER_MAX characters; null
// stores an empty text.
void SetUpdatePackageName(const char* path);
void SetUpdatePackageVer(const char* version);
const char* GetUpdatePackageName();  // "" until set
const char* GetUpdatePackageVer();   // "" until set

// Creates the update window and runs its loop; returns when the loop ends (in practice the
// unit reboots first), or at once after "HWND_INVALID " when the window cannot be made.
void RunUpdateWindow();
LRESULT UpdateProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam);

// Unmounts the SD card at its mount point `path` (OSA_GetVFAT), first leaving it when it is the
// working directory; 0, or -1 for another path or a failed unmount.
int UmountDir(const char* path);
