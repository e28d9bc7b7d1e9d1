// platform/gui/gui_dc.h — device contexts: where a DC draws and what it may touch.
//
// A DC draws into a pixel target (the GUI plane for window DCs and HDC_SCREEN) through a clip
// region in the target's coordinates; drawing calls give client coordinates, which the DC's
// origin moves into the target. The drawing layer adds its state (pen, text, font) and its
// calls on top of this record.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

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
    RECT bounds{};              // a window DC's client area in the target; empty: the whole target
    RECT edges{};               // the part of it its parents and the screen let show
    // What the drawing layer keeps per DC.
    Region base;            // the clip the DC was made with; user clips stay inside it
    bool userClip = false;  // a clip rectangle was selected or included
    gal_pixel pen = 0xFFFFFFFF;
    int penWidth = 1;
    POINT pos{};  // MoveTo / LineTo
    gal_pixel textColor = 0xFFFFFFFF;
    gal_pixel bkColor = 0xFFFFFFFF;
    int bkMode = 0;  // BM_OPAQUE: text is drawn over its background colour
    PLOGFONT font = nullptr;
    // Memory DCs own their pixels and say how they are copied out.
    std::shared_ptr<std::vector<std::uint32_t>> store;
    DWORD memFlags = 0;  // MEMDC_FLAG_SRCCOLORKEY, MEMDC_FLAG_SRCALPHA
    Uint8 alpha = 255;
    gal_pixel colorKey = 0;
    bool pixelAlpha = false;  // the pixels carry their own alpha in the top byte
    std::array<Uint32, 4> masks{0x00FF0000, 0x0000FF00, 0x000000FF, 0};  // red, green, blue, alpha
};

std::mutex& DcMutex();
Dc* FindDc(HDC hdc);  // with DcMutex held; null for an unknown DC
HDC AddDc(Dc dc);     // files a new DC (without DcMutex held); its clip becomes its base
// Whether a window's DC on the screen is open: something is being drawn. With DcMutex held.
bool WindowDrawingLocked();

// Fills a rectangle given in target coordinates, inside the DC's clip. With DcMutex held.
void FillTargetRect(Dc& dc, const RECT& r, gal_pixel color);
// Narrows a DC's clip to a rectangle given in screen coordinates.
void ClipToScreenRect(HDC hdc, const RECT& screen);

}  // namespace gui
