// src/text/bidi.h — drawing texts that may hold Arabic.
//
// Stored Arabic texts are already shaped (Arabic Presentation Forms-B) and in visual order, so
// they are broken into lines in reading order and drawn as stored. Arabic typed or loaded in
// logical order (names from the home-automation file) is shaped into that form first.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "arabic.h"
#include "minigui.h"

// Draws the text into the rectangle with the DT_* format, like DrawTextEx2 (length -1: up to
// the terminator). A text with Arabic letters in logical order is shaped first; a text with
// Arabic goes to DrawTextArabic; any other text to DrawTextEx2 unchanged (indent 0). Returns
// 0 and draws nothing for a NULL or empty text, else what the drawing call returns.
int DrawTextBidi(HDC hdc, const char* text, int length, RECT* rc, UINT format);

// The height DrawTextBidi gives the text wrapped at `width` in the DC's font (its lines at a line
// feed and where the room ends), and through `cut` whether a line had to end inside a word where
// the break rules allow no break (text_breaks.h). 0 for a NULL or empty text.
int MeasureTextBidi(HDC hdc, const char* text, int width, bool* cut);

// Draws a stored (shaped, visual-order) text as lines in reading order: the first line to read
// is the end of the stored text, broken by the break rules (text_breaks.h), and each line's slice is
// drawn with the caller's format, so horizontal alignment applies per line. DT_VCENTER and
// DT_BOTTOM place the block of lines. At most 100 lines. `count` -1: up to the terminator.
// Returns 1 after drawing, 0 for a NULL text or rectangle or an empty text. `rc` is not changed.
int DrawTextArabic(HDC hdc, const char* text, int count, RECT* rc, UINT format);

// 1 when the UTF-8 text holds a code point in U+0600..U+06FF, U+FB50..U+FDFF or U+FE70..U+FEFF;
// 0 otherwise and for NULL or empty text.
int IsArabicIn(const char* text);

// Pieces of one text joined as a reader of the first piece's language reads them: a translation
// and a figure ("Camera" and "2"), with the spaces, line feeds and marks between and after them
// as pieces of their own ({text, " ", version, "?"}). Joined in their order, unless the first
// piece is stored Arabic (visual order): then they are laid out from the right, the first piece
// rightmost and each later one to the left of it, so that a figure (a number, a version, a Latin
// phrase) stands where the sentence goes on, whole and read left to right, and a line feed
// between two pieces sets the later one on the line below.
std::string JoinInReadingOrder(std::initializer_list<std::string_view> pieces);

// The text `textId` of the current language and a number after it, as `numberFormat` prints the
// numbers that follow ("Camera" and "%02d-%d": "Camera 01-2"), joined by a space in reading order.
std::string TextWithNumber(int textId, const char* numberFormat, ...) __attribute__((format(printf, 2, 3)));
