// platform/gui/gui_font.h — logical fonts over FreeType (part of minigui.h).
//
// Every TrueType family maps to DejaVu Sans (its bold face for bold), with a CJK face
// for what DejaVu lacks. Sizes are pixel heights.
#pragma once
// Included at the end of minigui.h.

constexpr int LEN_LOGFONT_NAME_FIELD = 31;
constexpr char FONT_WEIGHT_DEMIBOLD = 'd';
constexpr char FONT_WEIGHT_BOLD = 'b';
constexpr char FONT_WEIGHT_REGULAR = 'r';
constexpr char FONT_SLANT_ROMAN = 'r';
constexpr char FONT_FLIP_NIL = 'n';
constexpr char FONT_OTHER_TTFNOCACHE = 'c';
constexpr char FONT_UNDERLINE_NONE = 'n';
constexpr char FONT_STRUCKOUT_NONE = 'n';

struct LOGFONT {
    char type[LEN_LOGFONT_NAME_FIELD + 1];
    char family[LEN_LOGFONT_NAME_FIELD + 1];
    char charset[LEN_LOGFONT_NAME_FIELD + 1];
    DWORD style;  // the six style letters, one per byte from the low end (weight first)
    int size;
    int rotation;
    int ascent;   // pixels above the baseline
    int descent;  // pixels below it
    int height;   // line height: ascent + descent
};

// A font of `size` pixels (clamped to 4..200); null for a type other than "ttf" or when no
// face can be opened.
PLOGFONT CreateLogFont(const char* type, const char* family, const char* charset, char weight, char slant,
                       char flip, char other, char underline, char struckout, int size, int rotation);
void DestroyLogFont(PLOGFONT log_font);           // null and the system font are ignored
PLOGFONT GetSystemFont(int font_id);              // the layer's own 16-pixel font, whatever the id
PLOGFONT SelectFont(HDC hdc, PLOGFONT log_font);  // the old font
PLOGFONT GetCurFont(HDC hdc);
PLOGFONT SetWindowFont(HWND hwnd, PLOGFONT pLogFont);  // the old font; MSG_FONTCHANGED follows
PLOGFONT GetWindowFont(HWND hwnd);                     // the system font when none was set
int GetFontHeight(HDC hdc);
int GetMaxFontWidth(HDC hdc);
