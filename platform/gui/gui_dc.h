// platform/gui/gui_dc.h — device contexts: where a DC draws and what it may touch.
//
// A DC draws into a pixel target (the GUI plane for window DCs and HDC_SCREEN) through a clip
// region in the target's coordinates; drawing calls give client coordinates, which the DC's
// origin moves into the target. The drawing layer adds its state (pen, text, font) and its
// calls on top of this record.
#pragma once
#include <cstdint>
#include <mutex>
#include <span>

#include "gui_region.h"
#include "minigui.h"

namespace gui {

struct Dc {
    HWND hwnd = 0;
    int originX = 0;  // target position of the client origin
    int originY = 0;
    Region clip;  // target coordinates
    gal_pixel brush = PIXEL_lightwhite;
    std::span<std::uint32_t> pixels;  // the target, `width` pixels per row
    int width = 0;
    int height = 0;
};

std::mutex& DcMutex();
Dc* FindDc(HDC hdc);  // with DcMutex held; null for an unknown DC

// Fills a rectangle given in target coordinates, inside the DC's clip. With DcMutex held.
void FillTargetRect(Dc& dc, const RECT& r, gal_pixel color);
// Narrows a DC's clip to a rectangle given in screen coordinates.
void ClipToScreenRect(HDC hdc, const RECT& screen);

}  // namespace gui
