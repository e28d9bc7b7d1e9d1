// platform/gui/gui_blit.cpp — the pixel loops every drawing call ends in.
#include "gui_blit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "pf_display.h"

namespace gui {

namespace {
// One channel of a masked pixel as 0..255.
unsigned Channel(std::uint32_t p, std::uint32_t mask) {
    // A mask of 0 means the source has no such channel, read as full (opaque for alpha). Returning
    // here also keeps the shift below valid, since countr_zero(0) is 32.
    if (mask == 0) return 255;
    const int shift = std::countr_zero(mask);
    const std::uint32_t max = mask >> shift;
    const std::uint32_t v = (p & mask) >> shift;
    // Narrow channels are stretched to 0..255 with rounding: 16 of a 5-bit channel (max 31) gives
    // (4080 + 15) / 31 = 132.
    return max == 255 ? v : (v * 255 + max / 2) / max;
}

// The source pixel as XRGB with its alpha (0..255).
std::uint32_t Canonical(const Source& s, std::uint32_t p, unsigned* a) {
    // kXrgbMasks has an alpha mask of 0, so per-pixel alpha must be taken from the top byte here;
    // Channel would report 255 for it.
    if (s.masks == kXrgbMasks) {
        *a = s.pixelAlpha ? p >> 24 : 255;
        return p & 0xFFFFFF;
    }
    *a = s.pixelAlpha ? Channel(p, s.masks[3]) : 255;
    return (Channel(p, s.masks[0]) << 16) | (Channel(p, s.masks[1]) << 8) | Channel(p, s.masks[2]);
}
}  // namespace

std::unique_lock<PF_PlanesMutex> LockTarget(const Dc& dc) {
    // The plane is recognised by the address of its buffer. Any other target gets an empty lock,
    // which tests false, so callers can hold the result either way.
    if (dc.pixels.data() == PF_GuiPlane().data()) return std::unique_lock(PF_DisplayMutex());
    return {};
}

RECT TargetRect(const Dc& dc, int x, int y, int w, int h) {
    // Right and bottom are exclusive, and nothing is clipped yet: the drawing calls do that.
    return {dc.originX + x, dc.originY + y, dc.originX + x + w, dc.originY + y + h};
}

// Works from target to source: each visible target pixel looks up its source pixel, so an enlarged
// picture has no gaps. Opaque, unkeyed XRGB rows are written directly, everything else is blended
// pixel by pixel.
void DrawScaled(Dc& dc, const Source& src, const RECT& from, const RECT& image, const RECT& box) {
    const int iw = image.right - image.left, ih = image.bottom - image.top;
    const int fw = from.right - from.left, fh = from.bottom - from.top;
    if (iw <= 0 || ih <= 0 || fw <= 0 || fh <= 0 || src.pixels == nullptr) return;
    const bool plain = src.masks == kXrgbMasks && !src.keyed && !src.pixelAlpha && src.alpha >= 255;
    auto lock = LockTarget(dc);
    std::uint32_t changed = 0;  // the bits any written pixel changed
    // Keeping to the target bounds the row and column indexes below; keeping to `image` means x -
    // image.left is never negative.
    const RECT area = RectIntersect(RectIntersect(box, image), {0, 0, dc.width, dc.height});
    std::vector<int> columns;  // the source column of each target column of a clip piece
    for (const RECT& c : dc.clip.Rects()) {
        const RECT f = RectIntersect(c, area);
        if (RectEmpty(f)) continue;
        columns.resize(static_cast<std::size_t>(f.right - f.left));
        // With 4 source pixels across 8 target ones, offsets 0 to 7 read columns 0, 0, 1, 1, 2, 2,
        // 3, 3. The product is taken in long long so that it cannot overflow int.
        for (int x = f.left; x < f.right; ++x)
            columns[x - f.left] =
                from.left + static_cast<int>(static_cast<long long>(x - image.left) * fw / iw);
        // Columns never decrease from left to right, so checking both ends covers the whole piece.
        // If one end is outside, the slow path tests each column.
        const bool inside = columns.front() >= 0 && columns.back() < src.width;
        for (int y = f.top; y < f.bottom; ++y) {
            const int sy = from.top + static_cast<int>(static_cast<long long>(y - image.top) * fh / ih);
            if (sy < 0 || sy >= src.height) continue;
            const std::uint32_t* srow = src.pixels + static_cast<std::size_t>(sy) * src.stride;
            std::uint32_t* drow = dc.pixels.data() + static_cast<std::size_t>(y) * dc.width;
            if (plain && inside) {
                // At equal widths the source columns are consecutive, so the row is copied as a
                // block. The comparison has to come before memcpy overwrites the old pixels.
                if (fw == iw) {
                    const std::uint32_t* from = srow + columns.front();
                    for (int x = f.left; x < f.right; ++x)
                        changed |= drow[x] ^ (from[x - f.left] | 0xFF000000u);
                    std::memcpy(drow + f.left, from, columns.size() * 4);
                    for (int x = f.left; x < f.right; ++x) drow[x] |= 0xFF000000u;
                } else {
                    for (int x = f.left; x < f.right; ++x) {
                        const std::uint32_t p = srow[columns[x - f.left]] | 0xFF000000u;
                        changed |= drow[x] ^ p;
                        drow[x] = p;
                    }
                }
                continue;
            }
            for (int x = f.left; x < f.right; ++x) {
                const int sx = columns[x - f.left];
                if (sx < 0 || sx >= src.width) continue;
                const std::uint32_t raw = srow[sx];
                // The key is compared with the raw pixel, before Canonical, so it is in the
                // source's own layout.
                if (src.keyed && ((raw ^ src.key) & 0xFFFFFF) == 0) continue;
                unsigned a = 255;
                const std::uint32_t p = Canonical(src, raw, &a);
                // The two alphas multiply: 128 with a bitmap alpha of 128 gives 16384 / 255 = 64.
                a = a * src.alpha / 255;
                if (a == 0) continue;
                const std::uint32_t blended = Blend(drow[x], p, a);
                changed |= drow[x] ^ blended;
                drow[x] = blended;
            }
        }
    }
    // `changed` collects differences over all clip pieces, so 0 means that every pixel written
    // kept its value, or that none was written. Targets other than the GUI plane hold no lock and
    // skip this.
    if (lock && changed == 0) lock.mutex()->NothingChanged();
}

void DrawCoverage(Dc& dc, int x, int y, const std::uint8_t* cover, int w, int h, int pitch,
                  std::uint32_t color, const RECT& box) {
    if (cover == nullptr || w <= 0 || h <= 0) return;
    const RECT area = RectIntersect(RectIntersect(box, {x, y, x + w, y + h}), {0, 0, dc.width, dc.height});
    for (const RECT& c : dc.clip.Rects()) {
        const RECT f = RectIntersect(c, area);
        for (int ty = f.top; ty < f.bottom; ++ty) {
            // The mask is indexed from (x, y), not from the clipped corner, so a glyph cut off at
            // the left keeps its shape: with x = -3, target column 0 reads mask column 3.
            const std::uint8_t* crow = cover + static_cast<std::size_t>(ty - y) * pitch;
            std::uint32_t* drow = dc.pixels.data() + static_cast<std::size_t>(ty) * dc.width;
            // Coverage acts as alpha: 0 leaves the target alone, 255 stores the plain colour, and
            // 128 of white over black gives 128 per channel.
            for (int tx = f.left; tx < f.right; ++tx)
                if (const unsigned a = crow[tx - x]; a != 0) drow[tx] = Blend(drow[tx], color, a);
        }
    }
}

}  // namespace gui
