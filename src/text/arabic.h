// src/text/arabic.h — Arabic shaping: logical-order text into the stored visual form.
//
// Needs nothing of the GUI layer, so that the build's table step shapes with the same code as
// the station.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

constexpr std::size_t ARABIC_MAX_UNITS = 500;  // units ArabicLogicalToVisual reads

// Shapes NUL-terminated logical-order UCS-2 into visual order: Arabic letters take their
// contextual presentation forms (lam-alef as one ligature), Arabic runs are reversed with their
// digits kept left to right, runs are laid out right to left. Text without Arabic letters is
// copied. Reads at most 500 units of `src`; `dst` holds that many units and the terminator it
// gets. Returns 0.
int ArabicLogicalToVisual(const std::uint16_t* src, std::uint16_t* dst);

// Logical-order UTF-8 shaped into stored (visual-order) UTF-8; at most 500 characters are read.
std::string ShapeArabicText(std::string_view logical);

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

// Character classes, on UCS-2 units.
constexpr bool IsArabicLetter(std::uint16_t u) {
    return (u >= 0x0621 && u <= 0x065F) || (u >= 0x066E && u <= 0x06FE);
}
constexpr bool IsArabicDigit(std::uint16_t u) {
    return (u >= 0x0030 && u <= 0x0039) || (u >= 0x0660 && u <= 0x0669);
}
inline bool IsNeutral(std::uint16_t u) {
    return u <= 254 && std::none_of(std::begin(puntionchar), std::end(puntionchar),
                                    [u](const std::uint16_t(&r)[2]) { return u >= r[0] && u <= r[1]; });
}
inline bool IsStrong(std::uint16_t u) {
    return !IsArabicLetter(u) && !IsArabicDigit(u) && !IsNeutral(u);
}
