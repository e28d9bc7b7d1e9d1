// src/appver/appver.h — the main board's version record, asked from the bus interface.
#pragma once

constexpr int MAIN_PCB_VER_LEN = 25;

// Stores the bus interface's reply (1..25 bytes, the rest of the 25 filled with '/') and
// wakes the waiting query; 1 when stored, 0 for null or another length.
int QueryVerStub(const char* text, int length);
// Fills out (25 bytes) with the main board's record, asking the bus interface and waiting up
// to 600 ms while none is stored; 1, or 0 for null or no answer (out then holds 25 '/').
int QueryMainPCBVer(char* out);
// Chooses the model and version texts of the active protocol.
void AppVerInit();
// "model_version_date_release_chip" (KTV52_V1.56_20211214_MP_TIDM365 under Keltix), in a buffer
// the next call overwrites.
const char* GetSwVer();
// "model_hardware" with V1.30 when the audio codec reports the newer chip, else V1.00; in a
// buffer the next call overwrites.
const char* GetHwVer();
// The application's version code that the home-automation module is told (65).
int GetVORNAppVersion();
