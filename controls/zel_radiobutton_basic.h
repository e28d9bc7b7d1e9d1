// controls/zel_radiobutton_basic.h — the radio button ("radiobutton"): the check box's twin that a
// tap only switches on, switching off the other radio buttons of its group.
#pragma once
#include "zel_checkbutton_basic.h"

constexpr int MSG_RB_GETCHECK = MSG_CB_GETCHECK + 10;  // the check box's messages plus 10
constexpr int MSG_RB_SETCHECK = MSG_CB_SETCHECK + 10;
constexpr int MSG_RB_SETPAINTPROC = MSG_CB_SETPAINTPROC + 10;
constexpr int MSG_RB_SETTEXTCOLOR = MSG_CB_SETTEXTCOLOR + 10;
constexpr int MSG_RB_SETBKCOLOR = MSG_CB_SETBKCOLOR + 10;
constexpr int MSG_RB_SETBKPICTURE = MSG_CB_SETBKPICTURE + 10;
constexpr int MSG_RB_SETTEXTCOLORDIS = MSG_CB_SETTEXTCOLORDIS + 10;
constexpr int MSG_RB_SETBKCOLORDIS = MSG_CB_SETBKCOLORDIS + 10;
constexpr int MSG_RB_SETBKPICTUREDIS = MSG_CB_SETBKPICTUREDIS + 10;

constexpr int ZEL_RADIO_SIBLINGS = 10;
constexpr int ZEL_RADIO_GROUP_SIZE = 64;  // a group name of at most 63 bytes and its terminator

// The creation record, filled by name.
struct ZEL_RADIOBUTTONINI {
    int state = 0;
    int enabled = 0;
    int textid = 0;
    ZEL_PRESSPROC pressproc = nullptr;
    const char* group = nullptr;            // null: no group
    int siblings[ZEL_RADIO_SIBLINGS] = {};  // the group's other radio buttons (ids under the parent); 0: none
};

// The per-window record (pRadioButton). Its paint callback receives the first member, the
// check-box part.
struct RADIOBUTTONDATA_DETAIL {
    CHECKBUTTONDATA_DETAIL box;
    int hasgroup;
    char group[ZEL_RADIO_GROUP_SIZE];  // a copy: the creation record's strings may go away
    int siblings[ZEL_RADIO_SIBLINGS];
};

extern ZEL_CHOICEDEFAULT radiobuttonDefault;  // section RADIOBUTTON, prefix rb_

BOOL RegisterRadioButtonControl();
BOOL UnregisterRadioButtonControl();
// HWND_INVALID for a parent of 0 or HWND_INVALID, or a null rectangle or record.
HWND CreateRadioButtonWindow(HWND parent, int id, const RECT* rc, const ZEL_RADIOBUTTONINI* pAddData);
LRESULT RadioButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void Radio_Button_UIInit(int style);
void Radio_Button_UIDeInit();
BITMAP* GetRBSelBitmap();    // the enabled checked icon
BITMAP* GetRBUnselBitmap();  // the enabled unchecked icon

// Setters, with the check box's results.
int GetRBCheckStatus(HWND hDlg, int id);
int SetRBCheckStatus(HWND hDlg, int id, int state);
int SetRBPaintProc(HWND hDlg, int id, ZEL_CHECKPAINTPROC proc);
int SetRBTextColor(HWND hDlg, int id, gal_pixel colour);
int SetRBBKColor(HWND hDlg, int id, gal_pixel colour);
int SetRBBKPicture(HWND hDlg, int id, const char* file);
int SetRBTextColorDisable(HWND hDlg, int id, gal_pixel colour);
int SetRBBKColorDisable(HWND hDlg, int id, gal_pixel colour);
int SetRBBKPictureDisable(HWND hDlg, int id, const char* file);
