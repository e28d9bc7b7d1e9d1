// platform/gui/gui_draw.h — memory DCs, clipping, pens and shapes, blits (part of minigui.h).
//
// Coordinates are the DC's client coordinates; everything is clipped to the DC's clip region.
// Colours are pixels as RGB2Pixel makes them (XRGB8888). A bad DC draws nothing.
#pragma once
// Included at the end of minigui.h.

// ---- memory DCs ---------------------------------------------------------------------------------
constexpr DWORD MEMDC_FLAG_NONE = 0x00000000;
constexpr DWORD MEMDC_FLAG_SWSURFACE = 0x00000000;
constexpr DWORD MEMDC_FLAG_HWSURFACE = 0x00000001;
constexpr DWORD MEMDC_FLAG_SRCCOLORKEY = 0x00001000;  // pixels equal to the key are not copied
constexpr DWORD MEMDC_FLAG_SRCALPHA = 0x00010000;     // copied blended (constant or per-pixel alpha)

// A w x h off-screen DC with the pixel format of `hdc`, filled black; HDC_INVALID when the
// size is not positive or too large.
HDC CreateCompatibleDCEx(HDC hdc, int width, int height);
HDC CreateCompatibleDC(HDC hdc);  // the size of `hdc`
// An off-screen DC with its own channel masks (depth 32). With MEMDC_FLAG_SRCALPHA and an alpha
// mask its pixels carry their own alpha. `bits` is not supported: it must be null.
HDC CreateMemDCEx(int width, int height, int depth, DWORD flags, Uint32 Rmask, Uint32 Gmask, Uint32 Bmask,
                  Uint32 Amask, void* bits, int pitch);
void DeleteMemDC(HDC hdc);
void DeleteCompatibleDC(HDC hdc);
BOOL SetMemDCAlpha(HDC mem_dc, DWORD flags, Uint8 alpha);  // flags 0: copied opaque
BOOL SetMemDCColorKey(HDC mem_dc, DWORD flags, gal_pixel color_key);

// ---- clipping ------------------------------------------------------------------------------------
// The clip becomes the rectangle within what the DC may touch (null: all of it).
void SelectClipRect(HDC hdc, const RECT* prc);
// Adds a rectangle to the clip; the first one included replaces the DC's whole area.
void IncludeClipRect(HDC hdc, const RECT* prc);
void ExcludeClipRect(HDC hdc, const RECT* prc);
void ClipRectIntersect(HDC hdc, const RECT* prc);
int GetClipBox(HDC hdc, RECT* clipbox);  // bounding box of the clip in client coordinates

// ---- colours and modes ---------------------------------------------------------------------------
constexpr int BM_OPAQUE = 0;
constexpr int BM_TRANSPARENT = 1;
int SetBkMode(HDC hdc, int bkmode);  // the old mode
int GetBkMode(HDC hdc);
gal_pixel SetBkColor(HDC hdc, gal_pixel color);
gal_pixel GetBkColor(HDC hdc);
gal_pixel SetTextColor(HDC hdc, gal_pixel color);
gal_pixel GetTextColor(HDC hdc);
gal_pixel SetPenColor(HDC hdc, gal_pixel color);
gal_pixel GetPenColor(HDC hdc);
unsigned int SetPenWidth(HDC hdc, unsigned int width);  // the old width
unsigned int GetPenWidth(HDC hdc);
// Red, green, blue of pixels (alpha 255).
void Pixel2RGBs(HDC hdc, const gal_pixel* pixels, RGB* rgbs, int count);

// ---- shapes --------------------------------------------------------------------------------------
void SetPixel(HDC hdc, int x, int y, gal_pixel pixel);
gal_pixel GetPixel(HDC hdc, int x, int y);  // 0 outside the DC
void MoveTo(HDC hdc, int x, int y);
void LineTo(HDC hdc, int x, int y);  // pen width 1
// A line of the DC's pen width and colour; the pen is square, centred on the line.
void LineEx(HDC hdc, int x1, int y1, int x2, int y2);
void Rectangle(HDC hdc, int x0, int y0, int x1, int y1);  // outline in the pen colour, corners inclusive
void Circle(HDC hdc, int sx, int sy, int r);
void FillCircle(HDC hdc, int sx, int sy, int r);  // brush colour
// Fills the part of the ellipse in the box (x, y, width, height) from angle1 through angle2
// more (1/64 degree, counter-clockwise from three o'clock) in the brush colour.
void FillArcEx(HDC hdc, int x, int y, int width, int height, int angle1, int angle2);
// A box from (x0, y0) to (x1, y1) with corners of radius rw, rh: filled with the brush, edged
// with the pen of its width. FALSE for a bad DC.
BOOL RoundRect(HDC hdc, int x0, int y0, int x1, int y1, int rw, int rh);

// ---- blits ---------------------------------------------------------------------------------------
// Copies (sx, sy, sw, sh) of hsdc (sw or sh <= 0: the whole source) to (dx, dy) of hddc, through
// the source memory DC's colour key or alpha.
void BitBlt(HDC hsdc, int sx, int sy, int sw, int sh, HDC hddc, int dx, int dy, DWORD dwRop);
// The same, scaled to dw x dh (nearest pixel).
void StretchBlt(HDC hsdc, int sx, int sy, int sw, int sh, HDC hddc, int dx, int dy, int dw, int dh,
                DWORD dwRop);
