// platform/video/video_pixels.h — the pixel work the simulated video hardware does in software:
// scaling (the resizer), colour conversion (the display's video plane), rectangle copies (the
// DMA engine) and the camera's test picture.
#pragma once
#include <cstdint>
#include <string_view>

// One colour component of a picture: `width` x `height` samples, `stride` bytes between
// neighbouring samples of a row (1 for a plane of its own, 2 or 4 when interleaved with other
// components), `pitch` bytes between rows.
struct PixComp {
    const std::uint8_t* base;
    int width, height, stride, pitch;
};
struct PixCompOut {
    std::uint8_t* base;
    int width, height, stride, pitch;
};

// Scales one component into another of any size (bilinear, sample centres aligned).
void PixScaleComp(const PixComp& src, const PixCompOut& dst);

// Scales a UYVY picture (even widths) into another UYVY picture.
void PixScaleUyvy(const std::uint8_t* src, int srcW, int srcH, int srcPitch, std::uint8_t* dst, int dstW,
                  int dstH, int dstPitch);

// Scales a UYVY picture into a 4:2:0 semi-planar one (NV12: the luma plane of dstH lines, then
// dstH / 2 lines of interleaved Cb, Cr), both planes `dstPitch` bytes a line.
void PixScaleUyvyToNv12(const std::uint8_t* src, int srcW, int srcH, int srcPitch, std::uint8_t* dst,
                        int dstW, int dstH, int dstPitch);

// Converts video-range BT.601 UYVY (even width) into XRGB8888; dstPitch is in pixels.
void PixUyvyToXrgb(const std::uint8_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int width,
                   int height);

// Copies `lines` lines of `bytesPerLine` bytes from one pitch to another.
void PixCopyRect(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int bytesPerLine,
                 int lines);

// Packs an RGB colour (0..255 each) as the UYVY word of two equal pixels: U, Y, V, Y in memory.
std::uint32_t PixRgbToUyvyPair(int r, int g, int b);

// The camera's test picture in UYVY: colour bars that move with `frame`, and a box near the
// bottom with `label` in large letters (letters, digits and - : / . # are drawn; lower case as
// upper case; anything else as a space) and the frame number.
void PixDrawTestPicture(std::uint8_t* uyvy, int width, int height, int pitch, unsigned frame,
                        std::string_view label);
