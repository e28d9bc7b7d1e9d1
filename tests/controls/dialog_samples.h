// tests/controls/dialog_samples.h — the dialogs as the shell fills them, for the tests and the
// control gallery: a caption and message for each message-box kind, and a PIN dialog laid out as
// the service menus lay it out.
#pragma once
#include "zel_messagebox_basic.h"
#include "zel_pincode_basic.h"

// The caption and message of a notice of each kind: kinds 8 and 9 show a clock text in the big
// font, kind 10 one line in the button row, kinds 11 and 12 no message.
struct MessageBoxSample {
    const char* title;
    const char* text;
};
inline constexpr MessageBoxSample kMessageBoxSamples[ZEL_MSGBOX_KINDS] = {
    {"Alarm", "Zone 2 was opened while the alarm was set."},
    {"Error", "The SD card cannot be read."},
    {"Warning", "The memory for snapshots is almost full."},
    {"Confirm", "Restore the factory settings?"},
    {"Notice", "The door was opened."},
    {"Success", "The settings were saved."},
    {"Failed", "The update could not be installed."},
    {"Calendar", "Today: the technician's visit."},
    {"Alarm clock", "06:30"},
    {"Timer", "00:15"},
    {"Screen locked", "Touch the screen to unlock"},
    {"Progress", nullptr},
    {"Record", nullptr},
};

// The PIN dialog, 400 x 440, with its top-left corner at (left, top) on the screen: caption and
// text at the top, the row of positions, the keypad 100, 150 into it, CANCEL and OK along the
// bottom. Callbacks are the caller's.
inline ZEL_PINCODEINI PinDialogLayout(int left, int top) {
    ZEL_PINCODEINI ini{};
    ini.dlgrect = {left, top, left + 400, top + 440};
    ini.titlerect = {10, 20, 390, 50};
    ini.contentrect = {20, 55, 380, 95};
    ini.pwdrect = {78, 100, 322, 140};
    ini.editrect = ini.pwdrect;
    ini.kbrect = {100, 150, 291, 389};
    ini.cancelrect = {0, 400, 190, 440};
    ini.okrect = {210, 400, 400, 440};
    ini.canceltext = "Cancel";
    ini.oktext = "OK";
    return ini;
}
