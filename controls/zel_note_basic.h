// controls/zel_note_basic.h — the note ("zelnote"): a tile-sized message board showing a caption,
// one of up to 30 messages (the newest first) with its page number, and two arrows at the bottom
// that page through them; "CLOSED" while there is none. Its geometry fits a double-height tile
// (about 191 x 188). No page of the station creates one, and the station registers no note class.
#pragma once
#include <cstdint>

#include "zel_control.h"

constexpr int MSG_NOTE_SETITEM = 3658;  // wParam 1 adds the text lParam, any other value removes it

constexpr int ZEL_NOTE_ITEMS = 30;
constexpr int ZEL_NOTE_TEXT_SIZE = 128;  // a message of at most 127 bytes and its terminator
constexpr int NOTE_PREV_UNAVAILABLE = 0x10;
constexpr int NOTE_NEXT_UNAVAILABLE = 0x01;
constexpr int NOTE_ARROW_NONE = 0;
constexpr int NOTE_ARROW_PREV = 1;
constexpr int NOTE_ARROW_NEXT = 2;

struct ZEL_NOTEINI {
    int first = 0;  // kept, not used
    const char* caption = nullptr;
    ZEL_PRESSPROC pressproc = nullptr;  // on every accepted arrow press
};

struct ZEL_NOTE;
using ZEL_NOTEPAINTPROC = void (*)(HWND hwnd, HDC hdc, ZEL_NOTE* data);

struct ZEL_NOTE {
    int first;
    std::uint64_t touchms;
    int current;  // the message shown, 0-based
    int count;
    char items[ZEL_NOTE_ITEMS][ZEL_NOTE_TEXT_SIZE];  // slot 0 is the newest
    int arrows;                                      // NOTE_*_UNAVAILABLE bits
    int pressed;                                     // NOTE_ARROW_*
    int textformat;
    int linehigh, captionhigh;
    ZEL_BMPSLOT bg;
    BITMAP *prev, *prevdis, *next, *nextdis;
    gal_pixel bgcolor, bgcolorhilight, linecolor, labelcolor, valuecolor;
    PLOGFONT labelfont, valuefont;
    int width, height;
    RECT client, caption, message, prevpicture, nextpicture, prevarea, nextarea;
    ZEL_NOTEPAINTPROC paintproc;
    ZEL_PRESSPROC pressproc;
};

// The skin of all notes (section NOTE, prefix note_): the arrows' cells are cut from the strips.
struct ZEL_NOTESKIN {
    ZEL_SKINPICTURE bg, leftstrip, rightstrip;
    BITMAP prev, prevdis, next, nextdis;
    gal_pixel bgcolor, bgcolorhilight, linecolor, labelcolor, valuecolor;
    int labelsize, valuesize, linehigh, captionhigh;
    PLOGFONT labelfont, valuefont;
};
extern ZEL_NOTESKIN noteDefault;

BOOL RegisterZELNoteControl();
BOOL UnregisterZELNoteControl();
HWND CreateZELNoteWindow(HWND parent, int id, const RECT* rc, const ZEL_NOTEINI* pAddData);
LRESULT ZELNoteProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_NOTE_UIInit(int style);
void ZEL_NOTE_UIDeInit();

int SetNoteItem(HWND hNote, int add, const char* text);  // 1 for a handle of 0 or HWND_INVALID
int SetNoteBKPicture(HWND hDlg, int id, const char* file);
int SetNoteBKColor(HWND hDlg, int id, gal_pixel colour);
int SetNoteLineColor(HWND hDlg, int id, gal_pixel colour);
int SetNotePaintProc(HWND hDlg, int id, ZEL_NOTEPAINTPROC proc);
