// src/text/bidi.h — drawing texts that may hold Arabic, and Arabic shaping.
//
// Stored Arabic texts are already shaped (Arabic Presentation Forms-B) and in visual order, so
// they are broken into lines in reading order and drawn as stored. Arabic typed or loaded in
// logical order (names from the home-automation file) is shaped into that form first.
#pragma once
#include <cstdint>

#include "minigui.h"

// Draws the text into the rectangle with the DT_* format, like DrawTextEx2 (length -1: up to
// the terminator). A text with Arabic letters in logical order is shaped first; a text with
// Arabic goes to DrawTextArabic; any other text to DrawTextEx2 unchanged (indent 0). Returns
// 0 and draws nothing for a NULL or empty text, else what the drawing call returns.
int DrawTextBidi(HDC hdc, const char* text, int length, RECT* rc, UINT format);

// Draws a stored (shaped, visual-order) text as lines in reading order: the first line to read
// is the end of the stored text, broken at a blank or punctuation, and each line's slice is
// drawn with the caller's format, so horizontal alignment applies per line. DT_VCENTER and
// DT_BOTTOM place the block of lines. At most 100 lines. `count` -1: up to the terminator.
// Returns 1 after drawing, 0 for a NULL text or rectangle or an empty text. `rc` is not changed.
int DrawTextArabic(HDC hdc, const char* text, int count, RECT* rc, UINT format);

// 1 when the UTF-8 text holds a code point in U+0600..U+06FF, U+FB50..U+FDFF or U+FE70..U+FEFF;
// 0 otherwise and for NULL or empty text.
int IsArabicIn(const char* text);

// Shapes NUL-terminated logical-order UCS-2 into visual order: Arabic letters take their
// contextual presentation forms (lam-alef as one ligature), Arabic runs are reversed with their
// digits kept left to right, runs are laid out right to left. Text without Arabic letters is
// copied. Reads at most 500 units of `src`; `dst` holds that many units and the terminator it
// gets. Returns 0.
int ArabicLogicalToVisual(const std::uint16_t* src, std::uint16_t* dst);

// The shaping tables.
constexpr int ARABIC_FORM_ROWS = 42;  // U+0621..U+064A
// Per letter: isolated, final, initial, medial form. Letters that join only to the letter
// before carry their isolated form as initial and their final form as medial.
extern const std::uint16_t ArbicPosition[ARABIC_FORM_ROWS][4];
extern const std::uint16_t preSet[24];        // letters joining to the following letter
extern const std::uint16_t nextSet[36];       // letters joining to the preceding letter
extern const std::uint16_t specSet[4];        // alefs forming a ligature after lam
extern const std::uint16_t ArbicSpecs[4][2];  // those ligatures: isolated, final
// Six inclusive ranges of letters and digits below U+0100; any other unit up to 254 is neutral
// (blanks, controls, punctuation and symbols), a place where a line may break.
extern const std::uint16_t puntionchar[6][2];
