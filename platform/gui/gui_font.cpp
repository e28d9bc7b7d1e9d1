// platform/gui/gui_font.cpp — logical fonts, their faces and the glyph cache.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "gui_blit.h"
#include "gui_dc.h"
#include "gui_font_cache.h"
#include "gui_internal.h"

using namespace gui;

namespace {
// Faces: every family maps to DejaVu Sans; Chinese comes from the CJK face.
enum FaceId { kRegular, kBold, kCjk, kFaceCount };
// Indexed by FaceId, so the order must match the enum.
constexpr std::array<const char*, kFaceCount> kFaceFiles = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};
constexpr int kSystemFontSize = 16;
// A bound on entries, not bytes; GlyphOf empties the whole cache when it is reached.
constexpr std::size_t kMaxCachedGlyphs = 8192;

struct FaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
struct LibraryDeleter {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};

struct Fonts {
    std::mutex guard;  // faces, cache
    // Declared before `faces` so that it is destroyed after them: FT_Done_Face needs its library
    // still alive.
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library;
    std::array<std::unique_ptr<FT_FaceRec_, FaceDeleter>, kFaceCount> faces;
    // Marks a face whose loading was attempted, whether or not it worked.
    std::array<bool, kFaceCount> tried{};
    std::unordered_map<std::uint64_t, Glyph> cache;
    std::mutex fontsGuard;  // the logical fonts
    // Owns every font from CreateLogFont; the key is the pointer handed to the caller, which
    // DestroyLogFont looks up again.
    std::map<const LOGFONT*, std::unique_ptr<LOGFONT>> logFonts;
};
Fonts& fonts() {
    static Fonts f;
    return f;
}

// With `guard` held.
FT_Face Face(FaceId id) {
    auto& f = fonts();
    if (!f.tried[id]) {
        // Set before the attempt, so a face that cannot be opened is tried once and then stays
        // null, without going back to the disk for each glyph.
        f.tried[id] = true;
        if (!f.library) {
            FT_Library lib = nullptr;
            if (FT_Init_FreeType(&lib) != 0) return nullptr;
            f.library.reset(lib);
        }
        FT_Face face = nullptr;
        if (FT_New_Face(f.library.get(), kFaceFiles[id], 0, &face) == 0) f.faces[id].reset(face);
    }
    return f.faces[id].get();
}

// The station's family is one face: demibold draws as the book face (as a single-face font
// would); bold takes DejaVu Sans Bold.
FaceId PrimaryOf(const LOGFONT& font) {
    // The low byte of the style is the weight, as MakeFont packs it.
    const char weight = static_cast<char>(font.style & 0xFF);
    return weight == FONT_WEIGHT_BOLD ? kBold : kRegular;
}

// Takes `guard` itself, so it must not be called while LockGlyphs is held.
void Measure(LOGFONT& font) {
    std::lock_guard lock(fonts().guard);
    FT_Face face = Face(PrimaryOf(font));
    if (face == nullptr || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.size)) != 0) {
        // Without a usable face the font still gets a height, equal to its size, so line layout
        // has something to work with.
        font.ascent = font.size;
        font.descent = 0;
    } else {
        // FreeType gives 26.6 fixed point, 64 units to a pixel; adding 63 rounds up, so 909 units
        // (14.2 px) become 15. The descender is negative below the baseline, hence the sign
        // change.
        font.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        font.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    }
    font.height = font.ascent + font.descent;
}

void CopyName(char (&field)[LEN_LOGFONT_NAME_FIELD + 1], const char* name) {
    // strncpy leaves a name that fills the field unterminated, so the next line ends it.
    std::strncpy(field, name == nullptr ? "" : name, LEN_LOGFONT_NAME_FIELD);
    field[LEN_LOGFONT_NAME_FIELD] = '\0';
}

std::unique_ptr<LOGFONT> MakeFont(const char* type, const char* family, const char* charset,
                                  const char (&style)[6], int size) {
    auto font = std::make_unique<LOGFONT>();
    CopyName(font->type, type);
    CopyName(font->family, family);
    CopyName(font->charset, charset);
    // One byte per style letter, the first lowest. The cast through unsigned char keeps a negative
    // char from spreading its sign into the other bytes.
    for (int i = 0; i < 6; ++i)
        font->style |= static_cast<DWORD>(static_cast<unsigned char>(style[i])) << (8 * i);
    // A size of 0 becomes 4 and 300 becomes 200; the bound also keeps the size inside its bits of
    // the glyph key.
    font->size = std::clamp(size, 4, 200);
    Measure(*font);
    return font;
}

// Any failure gives an empty glyph, which GlyphOf caches like the others, so it is not rendered
// again. Call with `guard` held, as the size is set on the shared face.
Glyph Render(FT_Face face, int size, char32_t cp) {
    Glyph g;
    if (face == nullptr || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0 ||
        FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0)
        return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // Rounds to the nearest pixel: 600 units (9.375 px) give 9, 610 (9.53 px) give 10.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // A blank has no bitmap to copy but keeps the advance set above.
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.buffer != nullptr) {
        g.width = static_cast<int>(b.width);
        g.height = static_cast<int>(b.rows);
        g.cover.resize(static_cast<std::size_t>(g.width) * g.height);
        // Copied row by row because FreeType's pitch may be wider than the row, while `cover` is
        // packed at `width` bytes a row.
        for (int y = 0; y < g.height; ++y)
            std::memcpy(g.cover.data() + static_cast<std::size_t>(y) * g.width, b.buffer + y * b.pitch,
                        g.width);
    }
    return g;
}
}  // namespace

namespace gui {

// Hold this around GlyphOf and for as long as the glyph it returned is in use.
std::unique_lock<std::mutex> LockGlyphs() {
    return std::unique_lock(fonts().guard);
}

const LOGFONT* FontOr(const LOGFONT* font) {
    return font != nullptr ? font : GetSystemFont(0);
}

// Call with LockGlyphs held and a non-null font (see FontOr). The reference lasts only until a
// later call clears the full cache, so copy what must outlive the next lookup.
const Glyph& GlyphOf(const LOGFONT* font, char32_t cp) {
    auto& f = fonts();
    FaceId id = PrimaryOf(*font);
    FT_Face face = Face(id);
    // The CJK face steps in only when it has the character; if neither has it, the primary face
    // stays and draws its missing-character glyph.
    if (face == nullptr || FT_Get_Char_Index(face, cp) == 0) {
        if (FT_Face cjk = Face(kCjk); cjk != nullptr && FT_Get_Char_Index(cjk, cp) != 0)
            id = kCjk, face = cjk;
    }
    // Face from bit 40, size from bit 24, code point below, which fits since it ends at 0x10FFFF.
    // An "A" at size 16 in the regular face is 0x10000041. The id is the face really used, so bold
    // and regular text share their CJK glyphs.
    const std::uint64_t key =
        static_cast<std::uint64_t>(id) << 40 | static_cast<std::uint64_t>(font->size) << 24 | cp;
    if (auto it = f.cache.find(key); it != f.cache.end()) return it->second;
    if (f.cache.size() >= kMaxCachedGlyphs) f.cache.clear();
    return f.cache.emplace(key, Render(face, font->size, cp)).first->second;
}

}  // namespace gui

PLOGFONT CreateLogFont(const char* type, const char* family, const char* charset, char weight, char slant,
                       char flip, char other, char underline, char struckout, int size, int) {
    if (type == nullptr || std::strcmp(type, "ttf") != 0) return nullptr;
    const char style[6] = {weight, slant, flip, other, underline, struckout};
    auto font = MakeFont(type, family, charset, style, size);
    auto& f = fonts();
    std::lock_guard lock(f.fontsGuard);
    // Taken before the move, after which `font` is empty.
    const PLOGFONT p = font.get();
    f.logFonts.emplace(p, std::move(font));
    return p;
}

// The system font is not in the map and is never destroyed.
void DestroyLogFont(PLOGFONT log_font) {
    if (log_font == nullptr || log_font == GetSystemFont(0)) return;
    {
        // Windows still naming the font fall back to the system font rather than to freed memory.
        Lock lock(state().guard);
        for (auto& [h, w] : state().windows)
            if (w->font == log_font) w->font = nullptr;
    }
    auto& f = fonts();
    std::lock_guard lock(f.fontsGuard);
    // Done after the windows have let go of the font. A pointer that is not in the map erases
    // nothing.
    f.logFonts.erase(log_font);
}

// The argument is ignored: there is one system font, built on the first call. That call measures
// it and so takes the glyph lock, which the caller must not hold then.
PLOGFONT GetSystemFont(int) {
    static const std::unique_ptr<LOGFONT> system =
        MakeFont("ttf", "qor14", "UTF-8", {'r', 'r', 'n', 'c', 'n', 'n'}, kSystemFontSize);
    return system.get();
}

// Returns the earlier selection as stored, so null stands for the system font and can be selected
// back. The DC borrows the font, which must outlive the selection.
PLOGFONT SelectFont(HDC hdc, PLOGFONT log_font) {
    return WithDc(hdc, PLOGFONT{}, [&](Dc& dc) { return std::exchange(dc.font, log_font); });
}

PLOGFONT GetCurFont(HDC hdc) {
    return WithDc(hdc, PLOGFONT{}, [](Dc& dc) { return const_cast<PLOGFONT>(FontOr(dc.font)); });
}

PLOGFONT SetWindowFont(HWND hwnd, PLOGFONT pLogFont) {
    PLOGFONT old = nullptr;
    {
        Lock lock(state().guard);
        Window* w = Find(hwnd);
        if (w == nullptr) return nullptr;
        old = std::exchange(w->font, pLogFont);
    }
    // Sent after the lock is released, so the window's handler does not run under it; the new font
    // is already in place.
    SendMessage(hwnd, MSG_FONTCHANGED, 0, 0);
    return old != nullptr ? old : GetSystemFont(0);
}

PLOGFONT GetWindowFont(HWND hwnd) {
    PLOGFONT font = nullptr;
    {
        Lock lock(state().guard);
        Window* w = Find(hwnd);
        if (w == nullptr) return nullptr;
        font = w->font;
    }
    return font != nullptr ? font : GetSystemFont(0);
}

int GetFontHeight(HDC hdc) {
    return GetCurFont(hdc) == nullptr ? 0 : GetCurFont(hdc)->height;
}

// Answers with the font's pixel size, not with a measured widest glyph.
int GetMaxFontWidth(HDC hdc) {
    const LOGFONT* font = GetCurFont(hdc);
    return font == nullptr ? 0 : font->size;
}
