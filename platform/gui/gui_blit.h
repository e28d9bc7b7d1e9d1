// platform/gui/gui_blit.h — putting pixels through a DC's clip: blending, scaled copies, glyphs.
//
// Everything here is called with DcMutex held and takes the display lock itself when the target
// is the GUI plane. Rectangles are in target coordinates.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>

#include "gui_dc.h"
#include "pf_display.h"

namespace gui {

// Runs `f` on the DC with DcMutex held; `fallback` for an unknown DC.
template <class R, class F>
R WithDc(HDC hdc, R fallback, F f) {
    std::lock_guard lock(DcMutex());
    Dc* dc = FindDc(hdc);
    return dc == nullptr ? fallback : f(*dc);
}

// Holds the display lock while a DC's target is the GUI plane.
std::unique_lock<PF_PlanesMutex> LockTarget(const Dc& dc);

// `dst` with `src` laid over it at alpha a (0..255); the result is opaque.
inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, unsigned a) {
    if (a >= 255) return src | 0xFF000000u;
    const unsigned na = 255 - a;
    const unsigned r = (((src >> 16) & 0xFF) * a + ((dst >> 16) & 0xFF) * na + 127) / 255;
    const unsigned g = (((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * na + 127) / 255;
    const unsigned b = ((src & 0xFF) * a + (dst & 0xFF) * na + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

constexpr std::array<std::uint32_t, 4> kXrgbMasks{0x00FF0000, 0x0000FF00, 0x000000FF, 0};

// Pixels to copy from, and how they are laid over the target.
struct Source {
    const std::uint32_t* pixels = nullptr;
    int stride = 0;  // pixels per row
    int width = 0;
    int height = 0;
    std::array<std::uint32_t, 4> masks = kXrgbMasks;  // red, green, blue, alpha
    bool keyed = false;
    std::uint32_t key = 0;  // compared without the top byte
    bool pixelAlpha = false;
    unsigned alpha = 255;  // for all pixels (times the pixel's own alpha)
};

// Draws the source rectangle `from` scaled onto `image` (nearest pixel), only where it lies in
// `box`, the DC's clip and the target.
void DrawScaled(Dc& dc, const Source& src, const RECT& from, const RECT& image, const RECT& box);
// Lays `color` over the target at (x, y) by a w x h coverage mask (0..255), inside `box`. The
// caller holds LockTarget.
void DrawCoverage(Dc& dc, int x, int y, const std::uint8_t* cover, int w, int h, int pitch,
                  std::uint32_t color, const RECT& box);
// The target rectangle of client rectangle (x, y, w, h).
RECT TargetRect(const Dc& dc, int x, int y, int w, int h);

}  // namespace gui
