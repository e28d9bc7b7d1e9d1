// platform/gui/gui_text.cpp — laying out and drawing UTF-8 text with the DC's font.
//
// Texts are drawn left to right in stored order: texts in right-to-left scripts come already
// shaped and in visual order. Glyphs are blended in the text colour; in opaque mode each line's
// box is filled with the background colour first.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "gui_blit.h"
#include "gui_dc.h"
#include "gui_drawcheck.h"
#include "gui_font_cache.h"
#include "gui_region.h"
#include "text_breaks.h"
#include "text_utf8.h"

using namespace gui;

namespace {
// Measures, wraps and draws text in one pipeline: TextOf bounds the input, Layout splits it into
// lines, and DrawRun places the glyphs along a baseline. The measuring calls use the same Width
// and Layout as the drawing calls, so their results agree. Work on a DC runs inside WithDc with
// the glyph cache locked, and drawing also locks the target, after the glyphs. The drawing calls
// gather a DrawnText on the way and hand it to CheckDrawnText once WithDc has returned.
constexpr std::string_view kHyphen = "-";

// A negative length takes the text up to its terminator. Otherwise the length is a limit in bytes,
// and an earlier terminator still ends the text: "abc" with length 10 gives three bytes. Null
// gives an empty text.
std::string_view TextOf(const char* text, int len) {
    if (text == nullptr) return {};
    return len < 0 ? std::string_view(text)
                   : std::string_view(text, strnlen(text, static_cast<std::size_t>(len)));
}

bool Skipped(char32_t cp) {
    return cp == '\n' || cp == '\r';
}

// Line feeds and carriage returns take no room, matching DrawRun, which skips them. The callers
// hold the glyph lock, as this reads the cache.
int Advance(const LOGFONT* font, char32_t cp) {
    return Skipped(cp) ? 0 : GlyphOf(font, cp).advance;
}

int Width(const LOGFONT* font, std::string_view s) {
    int w = 0;
    // Utf8Next moves `i` past the character it reads, so the loop has no step of its own.
    for (std::size_t i = 0; i < s.size();) w += Advance(font, Utf8Next(s, i));
    return w;
}

// The text's lines: at line feeds, and with DT_WORDBREAK wrapped within `width` (the first line
// within `width - indent`) by the break rules of `language`.
std::vector<TB_Line> Layout(const LOGFONT* font, std::string_view s, int width, int indent, UINT format,
                            std::string_view language) {
    // Line feeds do not split here; the text stays one line and they count as zero width.
    if (format & DT_SINGLELINE) return {{0, s.size(), Width(font, s)}};
    if (format & DT_WORDBREAK) {
        // Indexed by byte, not by character: the advance stands at a character's first byte and
        // its other bytes stay 0. A two-byte letter followed by "1" fills entries 0 and 2.
        std::vector<int> advance(s.size());
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t at = i;
            advance[at] = Advance(font, Utf8Next(s, i));
        }
        // The indent narrows the first line alone: width 200 and indent 30 leave 170 for it and
        // 200 for the rest.
        const TB_Room room{width - indent, width, Width(font, kHyphen), true};
        return TB_BreakLines(s, advance, room, language);
    }
    std::vector<TB_Line> lines;
    // The text after the last line feed is a line even when empty: "a\n" gives the byte ranges 0
    // to 1 and 2 to 2. An empty text gives one empty line, so callers that want height 0 for it
    // test for that themselves.
    for (std::size_t from = 0;;) {
        const std::size_t to = std::min(s.find('\n', from), s.size());
        lines.push_back({from, to, Width(font, s.substr(from, to - from))});
        if (to >= s.size()) return lines;
        from = to + 1;
    }
}

// Grows `cut` by the glyph's pixels (at target x, y) that lie outside `shown` beyond its soft edge.
void NoteCut(const Glyph& g, int x, int y, const RECT& shown, RECT& cut) {
    const RECT whole{shown.left - kGlyphSoftEdge, shown.top - kGlyphSoftEdge, shown.right + kGlyphSoftEdge,
                     shown.bottom + kGlyphSoftEdge};
    // Most glyphs lie wholly inside, and this spares them the walk over their pixels.
    if (x >= whole.left && y >= whole.top && x + g.width <= whole.right && y + g.height <= whole.bottom)
        return;
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col)
            if (const POINT p{x + col, y + row};
                g.cover[static_cast<std::size_t>(row) * g.width + col] != 0 &&
                (p.x < whole.left || p.x >= whole.right || p.y < whole.top || p.y >= whole.bottom))
                cut = RectUnion(cut, {p.x, p.y, p.x + 1, p.y + 1});
}

// Draws one run of text with its top left at target (x, y), inside `box`; the width drawn.
// The drawn text's ink grows by the glyphs' pixels, clipped or not, and with the check on its
// cut by those the box or the window's edges cut off.
int DrawRun(Dc& dc, const LOGFONT* font, std::string_view s, int x, int y, const RECT& box,
            DrawnText& drawn) {
    const int start = x;
    // `y` is the top of the line. A glyph's `top` counts upwards from the baseline, hence the
    // subtraction below.
    const int baseline = y + font->ascent;
    const RECT shown = RectIntersect(box, drawn.edges);
    for (std::size_t i = 0; i < s.size();) {
        const char32_t cp = Utf8Next(s, i);
        if (Skipped(cp)) continue;
        const Glyph& g = GlyphOf(font, cp);
        const int left = x + g.left, top = baseline - g.top;
        DrawCoverage(dc, left, top, g.cover.data(), g.width, g.height, g.width, dc.textColor, box);
        // A glyph without pixels, such as a space, adds no ink but still moves the pen on.
        if (g.width > 0 && g.height > 0) {
            drawn.ink = RectUnion(drawn.ink, {left, top, left + g.width, top + g.height});
            if (DrawCheckOn()) NoteCut(g, left, top, shown, drawn.cut);
        }
        x += g.advance;
    }
    return x - start;
}

// The rectangle is in target coordinates, and the fill is clipped to the same box as the glyphs.
// It must come before the glyphs of its line, or it would paint over them.
void FillBackground(Dc& dc, const RECT& r, const RECT& box) {
    if (dc.bkMode == BM_OPAQUE) FillTargetRect(dc, RectIntersect(r, box), dc.bkColor);
}
}  // namespace

int TextOutLen(HDC hdc, int x, int y, const char* spText, int len) {
    const std::string_view s = TextOf(spText, len);
    if (s.empty()) return 0;
    DrawnText drawn;
    const int width = WithDc(hdc, 0, [&](Dc& dc) {
        const LOGFONT* font = FontOr(dc.font);
        // Held until the drawing is done, because DrawRun works with references into the glyph
        // cache.
        auto glyphs = LockGlyphs();
        const int w = Width(font, s);
        // Stands for no clipping. Half the integer range leaves room to add or subtract offsets
        // without overflow.
        const RECT all{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
        FillBackground(dc, TargetRect(dc, x, y, w, font->height), all);
        auto target = LockTarget(dc);
        drawn = DescribeDc(hdc, dc);
        drawn.needed = {w, font->height};
        if (DrawCheckOn()) drawn.lines.emplace_back(s);
        drawn.baseline = dc.originY + y + font->ascent;
        const int width = DrawRun(dc, font, s, dc.originX + x, dc.originY + y, all, drawn);
        return width;
    });
    drawn.text = s;
    CheckDrawnText(drawn);
    return width;
}

int TextOut(HDC hdc, int x, int y, const char* spText) {
    return TextOutLen(hdc, x, y, spText, -1);
}

// Returns the height of the laid out lines, or 0 for an empty text or a null rectangle. With
// DT_CALCRECT it measures and changes the rectangle instead of drawing.
int DrawTextEx2(HDC hdc, const char* pText, int nCount, RECT* pRect, int nIndent, UINT nFormat,
                DTFIRSTLINE* firstline) {
    const std::string_view s = TextOf(pText, nCount);
    if (pRect == nullptr) return 0;
    // Asked before the DC is locked: the station answers from its settings.
    const std::string language = (nFormat & DT_WORDBREAK) ? TB_Language() : std::string();
    DrawnText drawn;
    const int height = WithDc(hdc, 0, [&](Dc& dc) {
        const LOGFONT* font = FontOr(dc.font);
        auto glyphs = LockGlyphs();
        const RECT rc = *pRect;
        const int width = rc.right - rc.left;
        const auto lines = Layout(font, s, width, nIndent, nFormat, language);
        const int lh = font->height;
        // Layout returns one line even for an empty text, which must still have no height.
        const int total = s.empty() ? 0 : static_cast<int>(lines.size()) * lh;
        int top = rc.top;
        // Vertical alignment applies to single lines alone. A 20 pixel line centred in a rectangle
        // from 0 to 40 starts at 10; in one from 0 to 10 it starts at -5 and sticks out evenly
        // above and below.
        if (nFormat & DT_SINGLELINE) {
            if (nFormat & DT_VCENTER) top = rc.top + (rc.bottom - rc.top - lh) / 2;
            if (nFormat & DT_BOTTOM) top = rc.bottom - lh;
        }
        auto lineX = [&](const TB_Line& l, bool first) {
            if (nFormat & DT_CENTER) return rc.left + (width - l.width) / 2;
            if (nFormat & DT_RIGHT) return rc.right - l.width;
            return rc.left + (first ? nIndent : 0);
        };
        // Filled before the DT_CALCRECT return, so a caller can learn where the first line falls
        // without drawing it. The position is relative to the DC, not the target.
        if (firstline != nullptr && !lines.empty()) {
            const TB_Line& l = lines.front();
            *firstline = {static_cast<int>(l.start),
                          static_cast<int>(l.end - l.start),
                          lineX(l, true),
                          top,
                          l.width,
                          lh};
        }
        if (nFormat & DT_CALCRECT) {
            int widest = 0;
            for (const TB_Line& l : lines) widest = std::max(widest, l.width);
            // The left and top edges stay; right and bottom are set from the text, so the
            // rectangle may shrink as well as grow.
            pRect->right = pRect->left + widest;
            pRect->bottom = pRect->top + total;
            return total;
        }
        if (s.empty()) return 0;
        // Glyphs are clipped in target coordinates, so the rectangle is moved by the DC's origin
        // first.
        const RECT box = (nFormat & DT_NOCLIP)
                             ? RECT{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2}
                             : RectOffset(rc, dc.originX, dc.originY);
        drawn = DescribeDc(hdc, dc);
        drawn.hasBox = true;
        drawn.box = RectOffset(rc, dc.originX, dc.originY);
        drawn.format = nFormat;
        drawn.needed.cy = total;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const TB_Line& l = lines[k];
            const int x = lineX(l, k == 0), y = top + static_cast<int>(k) * lh;
            FillBackground(dc, TargetRect(dc, x, y, l.width, lh), box);
            // The lock lasts for one pass of the loop, so the next line's background is filled
            // without it being held.
            auto target = LockTarget(dc);
            const int run = DrawRun(dc, font, s.substr(l.start, l.end - l.start), dc.originX + x,
                                    dc.originY + y, box, drawn);
            // The hyphen of a broken word is not in the text, so it is drawn as a run of its own,
            // starting where the line's glyphs ended.
            if (l.hyphen) DrawRun(dc, font, kHyphen, dc.originX + x + run, dc.originY + y, box, drawn);
            drawn.needed.cx = std::max(drawn.needed.cx, l.width);
            if (DrawCheckOn())
                drawn.lines.push_back(std::string(s.substr(l.start, l.end - l.start)) +
                                      (l.hyphen ? std::string(kHyphen) : std::string()));
            drawn.baseline = dc.originY + y + font->ascent;
        }
        return total;
    });
    drawn.text = s;
    // `hasBox` is set once drawing begins, so measuring and empty texts are not checked.
    if (drawn.hasBox) CheckDrawnText(drawn);
    return height;
}

int DrawTextEx(HDC hdc, const char* pText, int nCount, RECT* pRect, int nIndent, UINT nFormat) {
    return DrawTextEx2(hdc, pText, nCount, pRect, nIndent, nFormat, nullptr);
}

int DrawText(HDC hdc, const char* pText, int nCount, RECT* pRect, UINT nFormat) {
    return DrawTextEx2(hdc, pText, nCount, pRect, 0, nFormat, nullptr);
}

// Wraps with the same Layout as DrawTextEx2 under DT_WORDBREAK without an indent, so the height
// matches what that would draw. `cut` may be null; otherwise it tells whether a line is marked as
// cut.
int GetWrappedTextHeight(HDC hdc, const char* text, int len, int width, BOOL* cut) {
    const std::string_view s = TextOf(text, len);
    const std::string language = TB_Language();
    return WithDc(hdc, 0, [&](Dc& dc) {
        const LOGFONT* font = FontOr(dc.font);
        auto glyphs = LockGlyphs();
        const auto lines = Layout(font, s, width, 0, DT_WORDBREAK, language);
        if (cut != nullptr)
            *cut = std::any_of(lines.begin(), lines.end(), [](const TB_Line& l) { return l.cut; }) ? TRUE
                                                                                                   : FALSE;
        return s.empty() ? 0 : static_cast<int>(lines.size()) * font->height;
    });
}

// Measures the text as one line: "ab\ncd" is as wide as "abcd", and the height is one line even
// for an empty text.
int GetTextExtent(HDC hdc, const char* spText, int len, SIZE* pSize) {
    const std::string_view s = TextOf(spText, len);
    return WithDc(hdc, 0, [&](Dc& dc) {
        const LOGFONT* font = FontOr(dc.font);
        auto glyphs = LockGlyphs();
        const SIZE size{Width(font, s), font->height};
        if (pSize != nullptr) *pSize = size;
        return size.cx;
    });
}

// Finds how much of the text fits in `max_extent`; a negative value means no limit. The result
// counts bytes, while `fit_chars` counts characters. With advances of 10 and a limit of 25, a
// two-byte letter followed by "ab" returns 3 bytes and 2 characters, with positions 0 and 2 and
// offsets 0 and 10. The arrays need an entry for each character that fits.
int GetTextExtentPoint(HDC hdc, const char* text, int len, int max_extent, int* fit_chars, int* pos_chars,
                       int* dx_chars, SIZE* size) {
    const std::string_view s = TextOf(text, len);
    return WithDc(hdc, 0, [&](Dc& dc) {
        const LOGFONT* font = FontOr(dc.font);
        auto glyphs = LockGlyphs();
        int x = 0, n = 0;
        std::size_t i = 0;
        while (i < s.size()) {
            // Reads ahead on a copy, so that `i` still points at the first character that does not
            // fit when the loop breaks.
            std::size_t next = i;
            const int adv = Advance(font, Utf8Next(s, next));
            if (max_extent >= 0 && x + adv > max_extent) break;
            if (pos_chars != nullptr) pos_chars[n] = static_cast<int>(i);
            if (dx_chars != nullptr) dx_chars[n] = x;
            x += adv;
            ++n;
            i = next;
        }
        if (fit_chars != nullptr) *fit_chars = n;
        if (size != nullptr) *size = {x, font->height};
        return static_cast<int>(i);
    });
}
