// platform/gui/gui_font_cache.h — the glyphs behind logical fonts (FreeType, cached).
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "minigui.h"

namespace gui {

struct Glyph {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<std::uint8_t> cover;  // width x height, 0..255
};

// Held while glyphs are looked up and used: the cache may drop glyphs between two holds.
std::unique_lock<std::mutex> LockGlyphs();
// The glyph of a code point in the font (never null: resolve it with FontOr before taking
// LockGlyphs), with LockGlyphs held.
// Characters no face has come out as the primary face's missing-glyph box.
const Glyph& GlyphOf(const LOGFONT* font, char32_t cp);
const LOGFONT* FontOr(const LOGFONT* font);  // the system font for null

}  // namespace gui
