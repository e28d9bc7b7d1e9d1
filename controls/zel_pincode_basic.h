// controls/zel_pincode_basic.h — the PIN entry dialog: a caption, an explanatory text, a row of
// masked-digit positions, the numeric keypad and CANCEL and OK. It does not judge the code: OK
// hands the typed text to the caller's callback, which ends the dialog or leaves it open.
#pragma once
#include "zel_control.h"

constexpr int IDC_PINCODE_TITLE = 11201;
constexpr int IDC_PINCODE_EDIT = 11202;
constexpr int IDC_PINCODE_CANCEL = 11203;
constexpr int IDC_PINCODE_OK = 11204;
constexpr int IDC_PINCODE_KEYBOARD = 11206;
constexpr int ZEL_PINCODE_TEXT_SIZE = 32;  // the typed text with its terminator
constexpr const char* ZEL_PINCODE_KEYPAD_BG = "./res/numpad/keyboardbg_pincode.png";

// The creation record, zero-initialised and then filled; the dialog keeps a copy.
struct ZEL_PINCODEINI {
    RECT dlgrect;      // the dialog on the screen
    RECT titlerect;    // the caption (client coordinates, as all the following)
    RECT contentrect;  // the explanatory text, wrapped; empty: none shown
    RECT pwdrect;      // the row of masked-digit positions
    RECT editrect;     // the hidden edit that holds the digits
    RECT kbrect;       // the numeric keypad
    RECT cancelrect;
    RECT okrect;
    const char* canceltext;
    const char* oktext;
    ZEL_PRESSPROC pressproc;         // both buttons and the keypad
    PLOGFONT (*getfont)(int index);  // asked for index 4 for the explanatory text; null: the DC's
    int mode;                        // the caller's code, handed to the text callbacks
    const char* (*gettitle)(int mode, int param);
    const char* (*getcontent)(int mode, int param);
    // Called on OK with the typed text and IDC_PINCODE_EDIT; it ends the dialog with MSG_CLOSE,
    // or leaves it open (clearing the edit).
    int (*okproc)(HWND dialog, const char* text, int editid);
    int param;  // second argument of the text callbacks
    int kblongpress;
    int kbkey12;
};

// The skin of all PIN dialogs (section PINCODE, prefix pin_).
struct ZEL_PINCODEDEFAULT {
    ZEL_SKINPICTURE iconbgbmp, bgbmp, actpwdicon, defpwdicon;
    gal_pixel sbcolor, titlecolor, contentcolor, iconbgcolor, bgcolor;
    int sbheight, icondistance, maxpasswordnum;
};
extern ZEL_PINCODEDEFAULT pinDefault;

// The per-window record.
struct ZEL_PINCODE {
    ZEL_PINCODEINI ini;
    gal_pixel sbcolor;
    int sbheight;
    gal_pixel titlecolor, contentcolor, iconbgcolor;
    BITMAP* iconbgbmp;
    gal_pixel bgcolor;
    BITMAP* bgbmp;
    BITMAP* actpwdicon;
    BITMAP* defpwdicon;
    int icondistance;
    int maxpasswordnum;  // 1 .. ZEL_PINCODE_TEXT_SIZE - 1
};

// Runs the dialog over the parent until it ends: 0 after CANCEL, else the code the caller's
// okproc closed it with; -1 at once for a parent of 0 or HWND_INVALID or a null record.
int ZELPinCodeBox(HWND hParent, ZEL_PINCODEINI* pAddData);
LRESULT PinCodeEntryProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_PINCODE_UIInit(int style);
void ZEL_PINCODE_UIDeInit();
// Where the first position stands in the row of n positions w wide with gaps of g, centred in
// the area; a row wider than the area starts at its left edge.
int ZEL_PinRowLeft(const RECT& area, int n, int w, int g);
