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
#include "gui_utf8.h"

using namespace gui;

namespace {
struct Line {
    std::size_t start = 0;  // bytes of the text
    std::size_t end = 0;
    int width = 0;        // with the hyphen
    bool hyphen = false;  // a word too wide for any line was cut here, and a hyphen marks the cut
};

constexpr std::string_view kHyphen = "-";

std::string_view TextOf(const char* text, int len) {
    if (text == nullptr) return {};
    return len < 0 ? std::string_view(text)
                   : std::string_view(text, strnlen(text, static_cast<std::size_t>(len)));
}

bool Skipped(char32_t cp) {
    return cp == '\n' || cp == '\r';
}

// Where a line may break: after a space, after a hyphen that joins two parts of a word, and
// before and after ideographs.
bool BreakBefore(char32_t cp) {
    return cp >= 0x2E80 && cp < 0xFB00;
}
bool BreakAfter(char32_t cp, char32_t before) {
    return cp == ' ' || cp == '\t' || BreakBefore(cp) || (cp == '-' && before != 0 && before != ' ');
}

int Advance(const LOGFONT* font, char32_t cp) {
    return Skipped(cp) ? 0 : GlyphOf(font, cp).advance;
}

int Width(const LOGFONT* font, std::string_view s) {
    int w = 0;
    for (std::size_t i = 0; i < s.size();) w += Advance(font, Utf8Next(s, i));
    return w;
}

// The line ends inside a word no line holds whole: it keeps the characters that leave room for a
// hyphen (one at least), and the hyphen marks the cut.
void CutWord(const LOGFONT* font, std::string_view s, int limit, Line& line) {
    const int hyphen = Width(font, kHyphen);
    std::size_t i = line.start;
    line.width = 0;
    line.end = i;
    while (i < s.size()) {
        std::size_t next = i;
        const int adv = Advance(font, Utf8Next(s, next));
        if (line.end > line.start && line.width + adv + hyphen > limit) break;
        line.width += adv;
        line.end = i = next;
    }
    line.width += hyphen;
    line.hyphen = true;
}

// Breaks a paragraph (no '\n' inside) into lines no wider than `room` (the first `firstRoom`).
// A word wider than a whole line is cut with a hyphen.
void Wrap(const LOGFONT* font, std::string_view s, std::size_t from, std::size_t to, int firstRoom, int room,
          std::vector<Line>& out) {
    std::size_t i = from;
    bool first = true;
    while (true) {
        Line line{i, i, 0};
        std::size_t breakAt = 0;  // 0: no break seen in this line yet
        int breakWidth = 0;
        char32_t before = 0;
        const int limit = first ? firstRoom : room;
        while (i < to) {
            std::size_t next = i;
            const char32_t cp = Utf8Next(s, next);
            const int adv = Advance(font, cp);
            if (line.width + adv > limit && i > line.start) {
                const bool insideWord = breakAt != i && cp != ' ' && !BreakBefore(cp);
                if (insideWord && breakAt > line.start) {
                    line.end = breakAt;
                    line.width = breakWidth;
                    i = breakAt;
                } else if (insideWord) {
                    CutWord(font, s.substr(0, to), limit, line);
                    i = line.end;
                }
                break;
            }
            line.width += adv;
            i = next;
            line.end = i;
            if (BreakAfter(cp, before)) {
                breakAt = i;
                breakWidth = line.width;
            }
            before = cp;
        }
        // Spaces at a wrap belong to neither line.
        int trailing = 0;
        while (line.end > line.start && s[line.end - 1] == ' ') --line.end, ++trailing;
        if (trailing) line.width = Width(font, s.substr(line.start, line.end - line.start));
        out.push_back(line);
        while (i < to && s[i] == ' ') ++i;
        if (i >= to) return;
        first = false;
    }
}

std::vector<Line> Layout(const LOGFONT* font, std::string_view s, int width, int indent, UINT format) {
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back({0, s.size(), Width(font, s)});
        return lines;
    }
    std::size_t from = 0;
    while (from <= s.size()) {
        std::size_t to = s.find('\n', from);
        if (to == std::string_view::npos) to = s.size();
        if (format & DT_WORDBREAK) {
            const int firstRoom = lines.empty() ? width - indent : width;
            Wrap(font, s, from, to, firstRoom, width, lines);
        } else {
            lines.push_back({from, to, Width(font, s.substr(from, to - from))});
        }
        if (to >= s.size()) break;
        from = to + 1;
    }
    return lines;
}

// Draws one run of text with its top left at target (x, y), inside `box`; the width drawn.
// `ink` grows by the glyphs' pixels, clipped or not.
int DrawRun(Dc& dc, const LOGFONT* font, std::string_view s, int x, int y, const RECT& box, RECT& ink) {
    const int start = x;
    const int baseline = y + font->ascent;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t cp = Utf8Next(s, i);
        if (Skipped(cp)) continue;
        const Glyph& g = GlyphOf(font, cp);
        DrawCoverage(dc, x + g.left, baseline - g.top, g.cover.data(), g.width, g.height, g.width,
                     dc.textColor, box);
        if (g.width > 0 && g.height > 0)
            ink = RectUnion(
                ink, {x + g.left, baseline - g.top, x + g.left + g.width, baseline - g.top + g.height});
        x += g.advance;
    }
    return x - start;
}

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
        auto glyphs = LockGlyphs();
        const int w = Width(font, s);
        const RECT all{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
        FillBackground(dc, TargetRect(dc, x, y, w, font->height), all);
        auto target = LockTarget(dc);
        drawn = DescribeDc(hdc, dc);
        drawn.needed = {w, font->height};
        const int width = DrawRun(dc, font, s, dc.originX + x, dc.originY + y, all, drawn.ink);
        return width;
    });
    drawn.text = s;
    CheckDrawnText(drawn);
    return width;
}

int TextOut(HDC hdc, int x, int y, const char* spText) {
    return TextOutLen(hdc, x, y, spText, -1);
}

int DrawTextEx2(HDC hdc, const char* pText, int nCount, RECT* pRect, int nIndent, UINT nFormat,
                DTFIRSTLINE* firstline) {
    const std::string_view s = TextOf(pText, nCount);
    if (pRect == nullptr) return 0;
    DrawnText drawn;
    const int height = WithDc(hdc, 0, [&](Dc& dc) {
        const LOGFONT* font = FontOr(dc.font);
        auto glyphs = LockGlyphs();
        const RECT rc = *pRect;
        const int width = rc.right - rc.left;
        const auto lines = Layout(font, s, width, nIndent, nFormat);
        const int lh = font->height;
        const int total = s.empty() ? 0 : static_cast<int>(lines.size()) * lh;
        int top = rc.top;
        if (nFormat & DT_SINGLELINE) {
            if (nFormat & DT_VCENTER) top = rc.top + (rc.bottom - rc.top - lh) / 2;
            if (nFormat & DT_BOTTOM) top = rc.bottom - lh;
        }
        auto lineX = [&](const Line& l, bool first) {
            if (nFormat & DT_CENTER) return rc.left + (width - l.width) / 2;
            if (nFormat & DT_RIGHT) return rc.right - l.width;
            return rc.left + (first ? nIndent : 0);
        };
        if (firstline != nullptr && !lines.empty()) {
            const Line& l = lines.front();
            *firstline = {static_cast<int>(l.start),
                          static_cast<int>(l.end - l.start),
                          lineX(l, true),
                          top,
                          l.width,
                          lh};
        }
        if (nFormat & DT_CALCRECT) {
            int widest = 0;
            for (const Line& l : lines) widest = std::max(widest, l.width);
            pRect->right = pRect->left + widest;
            pRect->bottom = pRect->top + total;
            return total;
        }
        if (s.empty()) return 0;
        const RECT box = (nFormat & DT_NOCLIP)
                             ? RECT{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2}
                             : RectOffset(rc, dc.originX, dc.originY);
        drawn = DescribeDc(hdc, dc);
        drawn.hasBox = true;
        drawn.box = RectOffset(rc, dc.originX, dc.originY);
        drawn.format = nFormat;
        drawn.needed.cy = total;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Line& l = lines[k];
            const int x = lineX(l, k == 0), y = top + static_cast<int>(k) * lh;
            FillBackground(dc, TargetRect(dc, x, y, l.width, lh), box);
            auto target = LockTarget(dc);
            const int run = DrawRun(dc, font, s.substr(l.start, l.end - l.start), dc.originX + x,
                                    dc.originY + y, box, drawn.ink);
            if (l.hyphen) DrawRun(dc, font, kHyphen, dc.originX + x + run, dc.originY + y, box, drawn.ink);
            drawn.needed.cx = std::max(drawn.needed.cx, l.width);
            drawn.brokenWord = drawn.brokenWord || l.hyphen;  // a word was cut, if with a hyphen
        }
        return total;
    });
    drawn.text = s;
    if (drawn.hasBox) CheckDrawnText(drawn);
    return height;
}

int DrawTextEx(HDC hdc, const char* pText, int nCount, RECT* pRect, int nIndent, UINT nFormat) {
    return DrawTextEx2(hdc, pText, nCount, pRect, nIndent, nFormat, nullptr);
}

int DrawText(HDC hdc, const char* pText, int nCount, RECT* pRect, UINT nFormat) {
    return DrawTextEx2(hdc, pText, nCount, pRect, 0, nFormat, nullptr);
}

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

int GetTextExtentPoint(HDC hdc, const char* text, int len, int max_extent, int* fit_chars, int* pos_chars,
                       int* dx_chars, SIZE* size) {
    const std::string_view s = TextOf(text, len);
    return WithDc(hdc, 0, [&](Dc& dc) {
        const LOGFONT* font = FontOr(dc.font);
        auto glyphs = LockGlyphs();
        int x = 0, n = 0;
        std::size_t i = 0;
        while (i < s.size()) {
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
