// controls/zel_checkbutton_basic.h — the check box ("checkbutton"): a state icon and a caption
// that toggles on every pen-down and tells its parent MSG_COMMAND (its id, the new state).
//
// The radio button is its twin: it keeps the same record inside its own and shares the skin
// keys, the drawing and the messages declared at the end of this header.
#pragma once
#include "zel_control.h"

constexpr int MSG_CB_GETCHECK = 3228;         // the state (0 without record)
constexpr int MSG_CB_SETCHECK = 3229;         // wParam: the state; no callback, no notification
constexpr int MSG_CB_SETPAINTPROC = 3230;     // wParam: paint callback; 0 ignored
constexpr int MSG_CB_SETTEXTCOLOR = 3231;     // wParam: colour; 0 ignored
constexpr int MSG_CB_SETBKCOLOR = 3232;       // wParam: colour; 0 ignored
constexpr int MSG_CB_SETBKPICTURE = 3233;     // wParam: background file; null ignored
constexpr int MSG_CB_SETTEXTCOLORDIS = 3234;  // wParam: colour; 0 ignored
constexpr int MSG_CB_SETBKCOLORDIS = 3235;    // wParam: colour; 0 ignored
constexpr int MSG_CB_SETBKPICTUREDIS = 3236;  // wParam: disabled background file; null ignored

// The creation record, filled by name.
struct ZEL_CHECKBUTTONINI {
    int state = 0;                      // 1 checked
    int enabled = 0;                    // 0: drawn disabled, taps ignored
    int textid = 0;                     // the caption is GetText(textid), fetched once
    ZEL_PRESSPROC pressproc = nullptr;  // called after every toggle by a tap; null: none
};

// Indexes of the state icons.
constexpr int ZEL_ICON_ENABLED_CHECKED = 0;
constexpr int ZEL_ICON_ENABLED_UNCHECKED = 1;
constexpr int ZEL_ICON_DISABLED_CHECKED = 2;
constexpr int ZEL_ICON_DISABLED_UNCHECKED = 3;
constexpr int ZEL_ICONS = 4;

struct CHECKBUTTONDATA_DETAIL;
using ZEL_CHECKPAINTPROC = void (*)(HWND hwnd, HDC hdc, CHECKBUTTONDATA_DETAIL* data);

// The per-window record (pCheckButton).
struct CHECKBUTTONDATA_DETAIL {
    int state;
    int enabled;  // apart from the window's WS_DISABLED style
    int textid;
    ZEL_PRESSPROC pressproc;
    ZEL_CHECKPAINTPROC paintproc;
    RECT rc;          // client rectangle at creation
    int icontextdis;  // pixels between the icon cell and the caption
    ZEL_BMPSLOT bgbmp;
    gal_pixel bgcolor, textcolor;
    ZEL_BMPSLOT bgbmpdis;
    gal_pixel bgcolordis, textcolordis;
    BITMAP* icons[ZEL_ICONS];  // shared from the skin
    BITMAP* icon;              // the one drawn last
};

// The skin of the check boxes (section CHECKBUTTON, prefix cb_); the radio buttons have their own
// with the same keys.
struct ZEL_CHOICEDEFAULT {
    ZEL_SKINPICTURE bgbmp, bgbmpdis;
    ZEL_SKINPICTURE icons[ZEL_ICONS];
    gal_pixel bgcolor, textcolor, bgcolordis, textcolordis;
    int icontextdis;
};
extern ZEL_CHOICEDEFAULT checkbuttonDefault;

BOOL RegisterCheckButtonControl();
BOOL UnregisterCheckButtonControl();
// HWND_INVALID for a parent of 0 or HWND_INVALID, or a null rectangle or record.
HWND CreateCheckButtonWindow(HWND parent, int id, const RECT* rc, const ZEL_CHECKBUTTONINI* pAddData);
LRESULT CheckButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_CheckButton_UIInit(int style);
void ZEL_CheckButton_UIDeInit();
// The skin icon: 0 enabled unchecked, 1 enabled checked, 2 disabled unchecked, 3 disabled
// checked; null for any other kind.
BITMAP* GetCBDefaultBitmap(int kind);

// Setters: 1 after the message was sent; 0 for a dialog handle of 0 or HWND_INVALID, a missing
// item, a null callback or a null or empty file name.
int GetCBCheckStatus(HWND hDlg, int id);  // the state, 0 on failure
int SetCBCheckStatus(HWND hDlg, int id, int state);
int SetCBPaintProc(HWND hDlg, int id, ZEL_CHECKPAINTPROC proc);
int SetCBTextColor(HWND hDlg, int id, gal_pixel colour);
int SetCBBKColor(HWND hDlg, int id, gal_pixel colour);
int SetCBBKPicture(HWND hDlg, int id, const char* file);
int SetCBTextColorDisable(HWND hDlg, int id, gal_pixel colour);
int SetCBBKColorDisable(HWND hDlg, int id, gal_pixel colour);
int SetCBBKPictureDisable(HWND hDlg, int id, const char* file);

// ---- shared with the radio button ------------------------------------------------------------------
// What differs between the twins.
struct ZEL_CHOICEKIND {
    int msgGetCheck;           // the first of the kind's nine messages (MSG_CB_GETCHECK's order)
    bool uncheckWhenDisabled;  // the radio button
    bool centreWrapped;        // a wrapped caption is centred vertically (check box) or starts on top
};
void ZEL_ChoiceInit(HWND hwnd, CHECKBUTTONDATA_DETAIL* c, const ZEL_CHECKBUTTONINI& ini,
                    const ZEL_CHOICEDEFAULT& skin);
void ZEL_ChoiceRelease(CHECKBUTTONDATA_DETAIL* c);
// Handles painting, enabling, the caption and the kind's nine messages; false for others.
bool ZEL_ChoiceMessage(HWND hwnd, CHECKBUTTONDATA_DETAIL* c, const ZEL_CHOICEKIND& kind, int msg,
                       WPARAM wParam, LPARAM lParam, LRESULT* result);
// The state after a tap: the press callback, then MSG_COMMAND (id, state) to the parent.
void ZEL_ChoiceTapped(HWND hwnd, CHECKBUTTONDATA_DETAIL* c);
void ZEL_ChoiceLoadSkin(ZEL_CHOICEDEFAULT* skin, const char* section, const char* prefix, int style);
void ZEL_ChoiceUnloadSkin(ZEL_CHOICEDEFAULT* skin);
// The setters' rules for a kind's picture and paint-callback messages.
int ZEL_ChoiceSetPicture(HWND hDlg, int id, int msg, const char* file);
int ZEL_ChoiceSetPaintProc(HWND hDlg, int id, int msg, ZEL_CHECKPAINTPROC proc);
