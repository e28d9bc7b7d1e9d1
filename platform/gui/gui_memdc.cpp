// platform/gui/gui_memdc.cpp — memory DCs, clip selection, DC attributes and blits.
#include <algorithm>
#include <utility>

#include "gui_blit.h"
#include "gui_dc.h"
#include "gui_drawcheck.h"
#include "pf_display.h"

using namespace gui;

namespace {
// The bound applies to each side separately. At the limit a DC holds 4096 * 4096 = 16,777,216
// pixels of four bytes, 64 MiB.
constexpr int kMaxMemDcSide = 4096;

HDC NewMemDc(int width, int height, DWORD flags, const std::array<Uint32, 4>& masks) {
    if (width <= 0 || height <= 0 || width > kMaxMemDcSide || height > kMaxMemDcSide) return HDC_INVALID;
    Dc dc;
    // The width is widened before the multiplication, so the product is computed as size_t. Each
    // pixel starts as 0xFF000000: top byte full, the other three zero.
    dc.store =
        std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(width) * height, 0xFF000000u);
    // pixels refers to the buffer that store owns, so store must live as long as the DC. Moving dc
    // into AddDc hands over the pointer and leaves the buffer where it is.
    dc.pixels = *dc.store;
    dc.width = width;
    dc.height = height;
    dc.clip = Region({0, 0, width, height});
    dc.masks = masks;
    dc.memFlags = flags & (MEMDC_FLAG_SRCALPHA | MEMDC_FLAG_SRCCOLORKEY);
    // Decided once, here: SetMemDCAlpha changes the flag and the constant alpha but never
    // pixelAlpha. A DC made without MEMDC_FLAG_SRCALPHA, or with a zero alpha mask, can later
    // blend only by its constant alpha.
    dc.pixelAlpha = (flags & MEMDC_FLAG_SRCALPHA) && masks[3] != 0;
    return AddDc(std::move(dc));
}

// The DC's clip rectangle in target coordinates.
RECT ToTarget(const Dc& dc, const RECT& r) {
    return RectOffset(r, dc.originX, dc.originY);
}

// Describes a DC as something to read from. Only a DC with a store carries a colour key or alpha;
// for others those fields keep the defaults of Source.
Source SourceOf(const Dc& dc) {
    Source s;
    s.pixels = dc.pixels.data();
    s.stride = dc.width;
    s.width = dc.width;
    s.height = dc.height;
    s.masks = dc.masks;
    if (dc.store) {
        s.keyed = (dc.memFlags & MEMDC_FLAG_SRCCOLORKEY) != 0;
        s.key = dc.colorKey;
        s.pixelAlpha = dc.pixelAlpha && (dc.memFlags & MEMDC_FLAG_SRCALPHA);
        // Per-pixel and constant alpha exclude each other: with pixelAlpha set, or the flag off,
        // the constant is 255 and dc.alpha has no effect.
        s.alpha = (dc.memFlags & MEMDC_FLAG_SRCALPHA) && !dc.pixelAlpha ? dc.alpha : 255;
    }
    return s;
}

// With DcMutex held; false when nothing was copied. `covered`: the target box, when the copy
// covers it whole (no transparency).
bool BlitLocked(HDC hsdc, int sx, int sy, int sw, int sh, HDC hddc, int dx, int dy, int dw, int dh,
                RECT& covered) {
    Dc* src = FindDc(hsdc);
    Dc* dst = FindDc(hddc);
    if (src == nullptr || dst == nullptr) return false;
    // If either side is missing, both are replaced by what lies right of and below the start
    // point. With a width of 100, origin 0 and sx 30, sw becomes 70.
    if (sw <= 0 || sh <= 0) {
        sw = src->width - src->originX - sx;
        sh = src->height - src->originY - sy;
    }
    if (dw <= 0 || dh <= 0) {
        dw = sw;
        dh = sh;
    }
    // Still possible after the fallback, when the start point lies on or past the source's right
    // or bottom edge.
    if (sw <= 0 || sh <= 0) return false;
    Source s = SourceOf(*src);
    // Copying within one target reads from a snapshot so that overlapping boxes stay whole.
    std::vector<std::uint32_t> snapshot;
    // Buffers are compared, not handles, because two different DCs can draw on the same pixels.
    // The snapshot takes the whole buffer, so stride and coordinates in s stay valid.
    if (src->pixels.data() == dst->pixels.data()) {
        auto guard = LockTarget(*src);
        snapshot.assign(src->pixels.begin(), src->pixels.end());
        s.pixels = snapshot.data();
    }
    const RECT from = TargetRect(*src, sx, sy, sw, sh);
    const RECT image = TargetRect(*dst, dx, dy, dw, dh);
    DrawScaled(*dst, s, from, image, image);
    // With a key or any alpha, old target pixels may show through, so covered stays empty and Blit
    // skips its check.
    if (!s.keyed && !s.pixelAlpha && s.alpha == 255) covered = image;
    return true;
}

// Copies a box of one DC onto another; what the target had there is gone.
void Blit(HDC hsdc, int sx, int sy, int sw, int sh, HDC hddc, int dx, int dy, int dw, int dh) {
    HWND window = 0;
    RECT covered{};
    {
        std::lock_guard lock(DcMutex());
        if (!BlitLocked(hsdc, sx, sy, sw, sh, hddc, dx, dy, dw, dh, covered)) return;
        // The lock is still the one BlitLocked ran under, so hddc is known to exist here.
        // CheckFilled runs after it is released.
        window = FindDc(hddc)->hwnd;
    }
    if (!RectEmpty(covered)) CheckFilled(hddc, window, covered);
}
}  // namespace

// The new DC takes the pixel layout of hdc, or kXrgbMasks when there is no such DC, but none of
// its alpha or key flags.
HDC CreateCompatibleDCEx(HDC hdc, int width, int height) {
    const auto masks = WithDc(hdc, kXrgbMasks, [](Dc& dc) { return dc.masks; });
    return NewMemDc(width, height, MEMDC_FLAG_NONE, masks);
}

// Without a valid hdc the size is 0 by 0, which NewMemDc answers with HDC_INVALID.
HDC CreateCompatibleDC(HDC hdc) {
    const auto size = WithDc(hdc, std::pair{0, 0}, [](Dc& dc) { return std::pair{dc.width, dc.height}; });
    return CreateCompatibleDCEx(hdc, size.first, size.second);
}

// Accepts only 32-bit pixels in memory the DC allocates itself; caller-supplied bits are refused.
// Amask may be 0, which rules out per-pixel alpha.
HDC CreateMemDCEx(int width, int height, int depth, DWORD flags, Uint32 Rmask, Uint32 Gmask, Uint32 Bmask,
                  Uint32 Amask, void* bits, int) {
    if (bits != nullptr || depth != 32 || Rmask == 0 || Gmask == 0 || Bmask == 0) return HDC_INVALID;
    return NewMemDc(width, height, flags, {Rmask, Gmask, Bmask, Amask});
}

void DeleteMemDC(HDC hdc) {
    // A DC without a store is not a memory DC and is left alone.
    if (WithDc(hdc, false, [](Dc& dc) { return dc.store != nullptr; })) ReleaseDC(hdc);
}

void DeleteCompatibleDC(HDC hdc) {
    DeleteMemDC(hdc);
}

// Replaces only the alpha flag and keeps the colour key flag. Leaving MEMDC_FLAG_SRCALPHA out of
// flags turns blending off, though alpha is still stored.
BOOL SetMemDCAlpha(HDC mem_dc, DWORD flags, Uint8 alpha) {
    return WithDc(mem_dc, FALSE, [&](Dc& dc) {
        if (!dc.store) return FALSE;
        dc.memFlags = (dc.memFlags & ~MEMDC_FLAG_SRCALPHA) | (flags & MEMDC_FLAG_SRCALPHA);
        dc.alpha = alpha;
        return TRUE;
    });
}

BOOL SetMemDCColorKey(HDC mem_dc, DWORD flags, gal_pixel color_key) {
    return WithDc(mem_dc, FALSE, [&](Dc& dc) {
        if (!dc.store) return FALSE;
        dc.memFlags = (dc.memFlags & ~MEMDC_FLAG_SRCCOLORKEY) | (flags & MEMDC_FLAG_SRCCOLORKEY);
        dc.colorKey = color_key;
        return TRUE;
    });
}

void SelectClipRect(HDC hdc, const RECT* prc) {
    WithDc(hdc, 0, [&](Dc& dc) {
        // Starting from base discards earlier clip calls, so a new rectangle may be larger than
        // the last. A null prc restores the full base.
        dc.clip = dc.base;
        if (prc != nullptr) dc.clip.Intersect(ToTarget(dc, *prc));
        dc.userClip = prc != nullptr;
        return 0;
    });
}

void IncludeClipRect(HDC hdc, const RECT* prc) {
    if (prc == nullptr) return;
    WithDc(hdc, 0, [&](Dc& dc) {
        // With no user clip, clip already equals base and adding to it would change nothing, so
        // the first rectangle starts from an empty region.
        if (!dc.userClip) dc.clip = Region();
        dc.userClip = true;
        // Cutting the addition to base first keeps the clip from growing past what the DC may draw
        // on.
        Region add = dc.base;
        add.Intersect(ToTarget(dc, *prc));
        for (const RECT& r : add.Rects()) dc.clip.Include(r);
        return 0;
    });
}

void ExcludeClipRect(HDC hdc, const RECT* prc) {
    if (prc == nullptr) return;
    WithDc(hdc, 0, [&](Dc& dc) {
        dc.clip.Subtract(ToTarget(dc, *prc));
        dc.userClip = true;
        return 0;
    });
}

void ClipRectIntersect(HDC hdc, const RECT* prc) {
    if (prc == nullptr) return;
    WithDc(hdc, 0, [&](Dc& dc) {
        dc.clip.Intersect(ToTarget(dc, *prc));
        dc.userClip = true;
        return 0;
    });
}

int GetClipBox(HDC hdc, RECT* clipbox) {
    return WithDc(hdc, 0, [&](Dc& dc) {
        RECT box{};
        for (const RECT& r : dc.clip.Rects()) box = RectUnion(box, r);
        // Back to the DC's own coordinates, the reverse of ToTarget. The box is written even when
        // it is empty; the return value 0 tells that case.
        if (clipbox != nullptr) *clipbox = RectOffset(box, -dc.originX, -dc.originY);
        return RectEmpty(box) ? 0 : 1;
    });
}

namespace {
// Field is a member pointer fixed at compile time, so one body serves each attribute. The setter
// returns the previous value, letting callers restore it later, or T{} when there is no such DC.
template <auto Field, class T>
T Exchange(HDC hdc, T value) {
    return WithDc(hdc, T{}, [&](Dc& dc) { return static_cast<T>(std::exchange(dc.*Field, value)); });
}
template <auto Field, class T>
T Read(HDC hdc) {
    return WithDc(hdc, T{}, [](Dc& dc) { return static_cast<T>(dc.*Field); });
}
}  // namespace

int SetBkMode(HDC hdc, int bkmode) {
    return Exchange<&Dc::bkMode>(hdc, bkmode);
}
int GetBkMode(HDC hdc) {
    return Read<&Dc::bkMode, int>(hdc);
}
gal_pixel SetBkColor(HDC hdc, gal_pixel color) {
    return Exchange<&Dc::bkColor>(hdc, color);
}
gal_pixel GetBkColor(HDC hdc) {
    return Read<&Dc::bkColor, gal_pixel>(hdc);
}
gal_pixel SetTextColor(HDC hdc, gal_pixel color) {
    return Exchange<&Dc::textColor>(hdc, color);
}
gal_pixel GetTextColor(HDC hdc) {
    return Read<&Dc::textColor, gal_pixel>(hdc);
}
gal_pixel SetPenColor(HDC hdc, gal_pixel color) {
    return Exchange<&Dc::pen>(hdc, color);
}
gal_pixel GetPenColor(HDC hdc) {
    return Read<&Dc::pen, gal_pixel>(hdc);
}

// The width is held within 1 to 256: 0 is stored as 1 and 1000 as 256. The return value is the
// width before the call.
unsigned int SetPenWidth(HDC hdc, unsigned int width) {
    return WithDc(hdc, 0u, [&](Dc& dc) {
        return static_cast<unsigned>(
            std::exchange(dc.penWidth, static_cast<int>(std::clamp(width, 1u, 256u))));
    });
}

unsigned int GetPenWidth(HDC hdc) {
    return WithDc(hdc, 0u, [](Dc& dc) { return static_cast<unsigned>(dc.penWidth); });
}

// Reads red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, whatever the DC's masks:
// 0x00102030 gives 16, 32, 48. Alpha is set to 255, and a null array makes the loop do nothing.
void Pixel2RGBs(HDC, const gal_pixel* pixels, RGB* rgbs, int count) {
    for (int i = 0; i < count && pixels != nullptr && rgbs != nullptr; ++i)
        rgbs[i] = {static_cast<Uint8>(pixels[i] >> 16), static_cast<Uint8>(pixels[i] >> 8),
                   static_cast<Uint8>(pixels[i]), 255};
}

void BitBlt(HDC hsdc, int sx, int sy, int sw, int sh, HDC hddc, int dx, int dy, DWORD) {
    // The zero target size makes BlitLocked use the source size, so nothing is scaled.
    Blit(hsdc, sx, sy, sw, sh, hddc, dx, dy, 0, 0);
}

void StretchBlt(HDC hsdc, int sx, int sy, int sw, int sh, HDC hddc, int dx, int dy, int dw, int dh, DWORD) {
    // Needed because Blit would take an empty target size as a request for an unscaled copy.
    if (dw <= 0 || dh <= 0) return;
    Blit(hsdc, sx, sy, sw, sh, hddc, dx, dy, dw, dh);
}
