// src/appver/appver.h — the station's version texts and the main board's version record,
// asked from the bus interface.
#pragma once
#include <cstdint>

#include "minigui.h"

constexpr int MAIN_PCB_VER_LEN = 25;
constexpr int APP_VER_RECORD_LEN = 13;

// A version text such as "V1.56" read as its two numbers.
struct VersionNumbers {
    int high = 0;
    int low = 0;
};
// An eight-digit date "YYYYMMDD" read as the year within the century, month and day.
struct DateNumbers {
    std::uint8_t year = 0, month = 0, day = 0;
};

// "Vd.d" gives d and d*10, "Vd.dd" and "Vdd.dd" their numbers; any other length 0 and 0.
VersionNumbers ParseVersionText(const char* text, int length);
// The digits 2-3, 4-5 and 6-7 of an eight-digit date.
DateNumbers ParseDateText(const char* date);

// Stores the bus interface's reply (1..25 bytes, the rest of the 25 filled with '/') and
// wakes the waiting query; 1 when stored, 0 for null or another length.
int QueryVerStub(const char* text, int length);
// Fills out (25 bytes) with the main board's record, asking the bus interface and waiting up
// to 600 ms while none is stored; 1, or 0 for null or no answer (out then holds 25 '/').
int QueryMainPCBVer(char* out);
// Chooses the model and version texts of the active protocol; returns IsKeltixProtocol().
int AppVerInit();
// "model_version_date_release_chip" (KTV52_V1.56_20211214_MP_TIDM365 under Keltix), in a buffer
// the next call overwrites.
const char* GetSwVer();
// "model_hardware" with V1.30 when the audio codec reports the newer chip, else V1.00; in a
// buffer the next call overwrites.
const char* GetHwVer();
// The software text, the build time, the main board's version and the kernel's line. Until
// the main board has answered it lacks the board part and the next call asks again; once
// complete it stays for the run.
const char* GetAppVer();
// The application's own record (13 bytes: BCD version and date, five model characters, '/'
// last; bytes 10 and 11 untouched); 1, or 0 for null.
int QueryVer(char* out);
// Two bytes: the major and minor version in BCD (01 56 for V1.56).
const std::uint8_t* GetAppVerBCD();
// The application's version code that the home-automation module is told (65).
int GetVORNAppVersion();

// The system information page, opened by request (RequestNewWindow).
int SystemInformation(HWND hosting, int wparam, int pos);
