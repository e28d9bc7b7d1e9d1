// src/bootscreen/bootscreen.h — the boot screen shown while the station starts.
#pragma once

// Starts the boot-screen thread; 1 when it was started, 0 when the station goes on without one.
int BootScreen();
