// platform/gui/gui_text.h — drawing and measuring UTF-8 text (part of minigui.h).
#pragma once
// Included at the end of minigui.h.

struct SIZE {
    int cx, cy;
};
using PSIZE = SIZE*;

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;  // single line only
constexpr UINT DT_BOTTOM = 0x0008;   // single line only
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;  // measure only: the rectangle gets the text's size

// px a text keeps from the sides of the face it lies on, from the controls beside it and from the
// texts on its line: the gap between things a reader tells apart (4 px already reads as touching).
// The controls lay their captions out by it; the draw check judges what was drawn by it.
constexpr int TEXT_MARGIN = 6;

// What DrawTextEx2 tells about the first line it laid out.
struct DTFIRSTLINE {
    int startpos;  // byte offset of the line in the text
    int nr_chars;  // its bytes
    int startx, starty;
    int width, height;
};

// Text at (x, y) (top left) in the DC's font and text colour, with the background filled in
// opaque mode. Returns the width drawn. len -1: up to the terminating NUL.
int TextOutLen(HDC hdc, int x, int y, const char* spText, int len);
int TextOut(HDC hdc, int x, int y, const char* spText);
// Lays the text out in the rectangle by the DT_* format: lines at '\n', words wrapped with
// DT_WORDBREAK, the first line indented by `nIndent`. Returns the height of the text; with
// DT_CALCRECT draws nothing and sets the rectangle's right and bottom to the text's extent.
int DrawTextEx2(HDC hdc, const char* pText, int nCount, RECT* pRect, int nIndent, UINT nFormat,
                DTFIRSTLINE* firstline);
int DrawTextEx(HDC hdc, const char* pText, int nCount, RECT* pRect, int nIndent, UINT nFormat);
int DrawText(HDC hdc, const char* pText, int nCount, RECT* pRect, UINT nFormat);
// The height DrawText gives the text wrapped (DT_WORDBREAK) at `width` in the DC's font, and
// through `cut` (may be NULL) whether a line had to end inside a word where the break rules allow
// none. len -1: up to the terminating NUL.
int GetWrappedTextHeight(HDC hdc, const char* text, int len, int width, BOOL* cut);
// Width and line height of the text on one line.
int GetTextExtent(HDC hdc, const char* spText, int len, SIZE* pSize);
// Measures up to `max_extent` pixels (-1: all): the characters that fit, their byte offsets and
// end positions, and the size of that part. Returns the bytes that fit.
int GetTextExtentPoint(HDC hdc, const char* text, int len, int max_extent, int* fit_chars, int* pos_chars,
                       int* dx_chars, SIZE* size);

// For the tests' draw check (VALLORN_DRAW_CHECK, see gui_drawcheck.h): a text its caller lays
// out itself and draws line by line is checked whole, against its box and the size it needs,
// while this lives; the lines this thread draws meanwhile count as its ink and its lines, whose
// ends are judged against the text (`rightToLeft`: the text and its lines are in visual order, as
// stored Arabic is). Does nothing without the check.
class WholeTextCheck {
public:
    // Whether the check is on: the size a text needs is worth measuring only then.
    static bool On();
    WholeTextCheck(HDC hdc, const char* text, int len, const RECT& box, SIZE needed, UINT format = DT_LEFT,
                   bool rightToLeft = false);
    ~WholeTextCheck();
    WholeTextCheck(const WholeTextCheck&) = delete;
    WholeTextCheck& operator=(const WholeTextCheck&) = delete;

private:
    bool open_ = false;
};
