// platform/gui/gui_bitmap.h — bitmaps: loading pictures and drawing them (part of minigui.h).
//
// A bitmap's pixels are XRGB8888 rows (`bmPitch` bytes apart); with BMP_TYPE_ALPHA the top
// byte of each pixel is its alpha. A bitmap that did not load is empty (width 0, no bits) and
// draws nothing.
#pragma once
// Included at the end of minigui.h.

constexpr Uint8 BMP_TYPE_NORMAL = 0x00;
constexpr Uint8 BMP_TYPE_ALPHA = 0x02;         // per-pixel alpha in the top byte
constexpr Uint8 BMP_TYPE_ALPHACHANNEL = 0x04;  // one alpha for the whole bitmap: bmAlpha
constexpr Uint8 BMP_TYPE_COLORKEY = 0x10;      // pixels equal to bmColorKey are not drawn

struct BITMAP {
    Uint8 bmType;
    Uint8 bmBitsPerPixel;   // 32
    Uint8 bmBytesPerPixel;  // 4
    Uint8 bmAlpha;
    Uint32 bmColorKey;
    Uint32 bmWidth;
    Uint32 bmHeight;
    Uint32 bmPitch;
    Uint8* bmBits;  // owned by the layer: released by UnloadBitmap
};
using PBITMAP = BITMAP*;

// LoadBitmapFromFile results.
constexpr int ERR_BMP_OK = 0;
constexpr int ERR_BMP_IMAGE_TYPE = -1;
constexpr int ERR_BMP_CANT_READ = -4;
constexpr int ERR_BMP_MEM = -7;
constexpr int ERR_BMP_LOAD = -8;
constexpr int ERR_BMP_FILEIO = -9;
constexpr int ERR_BMP_ERROR_SOURCE = -10;

// Loads a PNG, JPEG or BMP picture (chosen by its contents); an absolute unit path goes through
// the device root. ERR_BMP_OK, or an error with the bitmap left empty.
int LoadBitmapFromFile(HDC hdc, PBITMAP pBitmap, const char* spFileName);
// Loads files[i] into *bitmaps[i] as LoadBitmapFromFile does, for every i, several pictures at a
// time (a start loads hundreds of small ones); results[i], when there, gets what that gave.
void LoadBitmapsFromFiles(std::span<const PBITMAP> bitmaps, std::span<const char* const> files,
                          std::span<int> results = {});
// The same from bytes in memory; `ext` is not looked at.
int LoadBitmapFromMem(HDC hdc, PBITMAP pBitmap, const void* mem, int size, const char* ext);
void UnloadBitmap(PBITMAP pBitmap);  // frees the bits; the bitmap becomes empty
// Gives the bitmap new zeroed w x h pixels of its own (type normal, alpha 0) for the caller to
// fill, without releasing any it had; FALSE for a negative side or when memory runs out.
BOOL AllocBitmapPixels(PBITMAP pBitmap, int w, int h);

// Draws the bitmap with its top left at (x, y) in w x h (both 0: its natural size; one 0: that
// side in proportion). FALSE for a bad DC or an empty bitmap.
BOOL FillBoxWithBitmap(HDC hdc, int x, int y, int w, int h, const BITMAP* pBitmap);
// Draws the box (x, y, w, h) from the bitmap scaled to bw x bh (0: natural), taking the scaled
// picture from (xo, yo) on.
BOOL FillBoxWithBitmapPart(HDC hdc, int x, int y, int w, int h, int bw, int bh, const BITMAP* pBitmap, int xo,
                           int yo);
// A copy of (x, y, w, h) of the DC into a new bitmap (released with UnloadBitmap). FALSE when
// the box lies outside the DC or the bitmap cannot be made.
BOOL GetBitmapFromDC(HDC hdc, int x, int y, int w, int h, BITMAP* bmp);
// The pixel at (x, y); 0 outside. The Ex form also gives its alpha (255 without per-pixel alpha).
gal_pixel GetPixelInBitmap(const BITMAP* bmp, int x, int y);
gal_pixel GetPixelInBitmapEx(const BITMAP* bmp, int x, int y, Uint8* alpha);
