// src/callhistory/yuv2rgb.h — the decoder's UYVY snapshots as bitmaps for the history pages, and
// the other YUV converters of the station.
//
// The colour rule is full-range (JPEG) YUV: R = Y + 1.4075 (V - 128), G = Y - 0.3455 (U - 128)
// - 0.7169 (V - 128), B = Y + 1.779 (U - 128), each chroma term rounded on its own, the sum
// clamped to 0..255 and cut to 5/6/5 bits. Buffers are rows without padding; the caller gives
// every output buffer unless a line says otherwise.
#pragma once
#include <array>
#include <cstdint>

#include "minigui.h"

// The lookup tables of the rule. The chroma tables carry an offset of 300 so that every sum of
// Y and chroma terms indexes the component tables, which hold the 5/6/5 fields of RGB565.
using ChromaTableT = std::array<std::int16_t, 256>;
using ComponentTableT = std::array<std::uint16_t, 800>;
extern const ChromaTableT Table_CR;
extern const ChromaTableT Table_CB;
extern const ChromaTableT Table_CGU;
extern const ChromaTableT Table_CGV;
extern const ComponentTableT Table_R;
extern const ComponentTableT Table_G;
extern const ComponentTableT Table_B;

constexpr int YUV_FRAME_MAX_SIDE = 720;

// Fills `picture` (its old pixels released first) with the UYVY frame as 32-bit pixels B, G, R,
// 7. 0 for a null frame or a side outside 0..720 (the bitmap untouched), or when memory runs
// out (the bitmap then without pixels); else 1.
int YUV422ToBitmap(const unsigned char* yuvsrc, short width, short high, BITMAP* picture);

// UYVY or YUYV to packed 4:4:4 (Y, U, V per pixel; 3 x width x height bytes).
void YUV422UYVYTo444_Packed(const unsigned char* uyvy, short width, short height, unsigned char* out);
void YUV422YUYVTo444_Packed(const unsigned char* yuyv, short width, short height, unsigned char* out);
// UYVY to three zeroed planes allocated with malloc (freed by the caller); null as soon as one
// allocation fails, the planes already made staying with the caller.
unsigned char* YUV422UYVYTo444_YUV(const unsigned char* uyvy, short width, short height, unsigned char** y,
                                   unsigned char** u, unsigned char** v);

// Packed 4:4:4 to the bitmap pixels B, G, R, 7 through the tables.
void YUV444ToRGB888_Table(const unsigned char* yuv444, short width, short height, unsigned char* out);
// Packed 4:4:4 to RGB888 by integer rules; the interleaved form also weaves the top and bottom
// halves (two stacked fields) into one interlaced frame.
void YUV444ToRGB888_LineByLine_INT(const unsigned char* yuv444, short width, short height,
                                   unsigned char* out);
void YUV444ToRGB888_LineByLine_NearINT(const unsigned char* yuv444, short width, short height,
                                       unsigned char* out);
void YUV444ToRGB888_Interleaved_INT(const unsigned char* yuv444, short width, short height,
                                    unsigned char* out);

// To RGB565, one little-endian word per pixel.
void RGB888ToRGB565(const unsigned char* rgb, short width, short height, unsigned char* out);
void YUV444PackedToRGB565_Table(const unsigned char* yuv444, short width, short height, unsigned char* out);
void YUV444_ToRGB565_Table(const unsigned char* y, const unsigned char* u, const unsigned char* v,
                           short width, short height, unsigned char* out);
void YUV422uyuvToRGB565(const unsigned char* uyvy, short width, short height, unsigned char* out);
