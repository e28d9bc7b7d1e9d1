// src/intercom/customkey.h — the PROGRAM BUTTON page: what the programmable key does (release
// the second lock, call the guard unit, call an intercom entry, switch an actuator, or nothing),
// stored as the chosen row of a list built from the intercom and actuator lists each time.
// GetCustomKeyAction (phonewin.h) turns the stored row into the key's action.
#pragma once
#include "minigui.h"

// Runs the page modally over `host`; returns when it has closed.
int CustomKeySetting(HWND host, int wparam, int pos);
