// platform/video/davinci_video.h — the interfaces of the board's video drivers beyond V4L2 and
// the framebuffer: the display driver's window request, the resizer and previewer, and the
// DMA copy of /dev/dm365mmap. Numbers are the drivers'; records are in the host's layout
// (addresses of configuration blocks are pointers).
#pragma once
#include <cstddef>
#include <cstdint>

// Display driver: place the framebuffer window (a 32-bit position).
constexpr unsigned long FBIO_SETPOS = 0x40044649;

// Resizer (/dev/davinci_resizer).
constexpr unsigned long RSZ_S_OPER_MODE = 0x40045206;  // 32-bit mode
constexpr unsigned long RSZ_G_OPER_MODE = 0x80045207;
constexpr unsigned long RSZ_S_CONFIG = 0xC00C5204;  // takes a RszChannelConfig
constexpr unsigned long RSZ_G_CONFIG = 0xC00C5205;
constexpr unsigned long RSZ_RESIZE = 0xC0305203;  // takes a RszResize

constexpr std::uint32_t RSZ_MODE_CONTINUOUS = 0;
constexpr std::uint32_t RSZ_MODE_SINGLE_SHOT = 1;

struct RszChannelConfig {
    std::uint32_t operMode;  // RSZ_MODE_*
    std::uint8_t chain;
    std::uint16_t len;  // bytes of the block; 0 asks the driver to load its defaults
    void* config;       // the configuration block, or null
};

// The single-shot configuration block and the fields the media layer writes.
constexpr std::size_t RSZ_SINGLE_SHOT_BYTES = 176;
constexpr std::size_t RSZ_CONTINUOUS_BYTES = 108;
namespace rsz {
constexpr std::size_t kInWidth = 0;       // 32-bit, pixels
constexpr std::size_t kInHeight = 4;      // 32-bit, lines
constexpr std::size_t kInLineOffset = 8;  // 32-bit, bytes between lines read; 0: from kInPpln
constexpr std::size_t kInPpln = 16;       // 32-bit, pixels per line including blanking
constexpr std::size_t kInLpfr = 20;       // 32-bit, lines per frame including blanking
constexpr std::size_t kInAvgFilter = 24;  // 8-bit
constexpr std::size_t kInMode = 25;       // 8-bit: 8 one field (deinterlace), 10 4:2:2
constexpr std::size_t kInPixFmt = 40;     // 32-bit, RSZ_PIX_FMT_*
constexpr std::size_t kOut1Enable = 44;   // 8-bit
constexpr std::size_t kOut1PixFmt = 48;   // 32-bit
constexpr std::size_t kOut1LineOffset =
    52;                                   // 32-bit, bytes between lines written; 0: width x bytes per pixel
constexpr std::size_t kOut1Width = 56;    // 32-bit
constexpr std::size_t kOut1Height = 60;   // 32-bit
constexpr std::size_t kOut2Enable = 104;  // 8-bit
}  // namespace rsz

constexpr std::int32_t RSZ_PIX_FMT_UYVY = 5;
constexpr std::int32_t RSZ_PIX_FMT_NV12 = 9;      // 4:2:0 semi-planar
constexpr std::int32_t RSZ_PIX_FMT_PLANE_Y = 10;  // the luma plane of a 4:2:0 frame
constexpr std::int32_t RSZ_PIX_FMT_PLANE_C = 11;  // the chroma plane (Cb, Cr pairs)

struct RszBuffer {
    std::int32_t index;    // -1: by address
    std::int32_t bufType;  // 0 input, 1 output 1, 2 output 2
    std::uint32_t physAddr;
    std::uint32_t size;
};
struct RszResize {
    RszBuffer in, out1, out2;
};
static_assert(sizeof(RszResize) == 48);

// Previewer (/dev/davinci_previewer).
constexpr unsigned long PREV_S_OPER_MODE = 0x40045009;
constexpr unsigned long PREV_G_OPER_MODE = 0x8004500A;
constexpr unsigned long PREV_S_CONFIG = 0xC00C5007;  // takes a PrevChannelConfig
constexpr unsigned long PREV_G_CONFIG = 0xC00C5008;
constexpr std::size_t PREV_CONTINUOUS_BYTES = 52;

struct PrevChannelConfig {
    std::uint32_t operMode;
    std::uint16_t len;
    void* config;
};

// DMA copy (/dev/dm365mmap): `lines` lines of `bytesPerLine` bytes between physical addresses.
constexpr unsigned long DM365MMAP_IOCDMACPY = 7;

struct DmaCopyRequest {
    std::uint32_t srcAddr, dstAddr;
    std::uint32_t srcMode, srcFifoWidth;
    std::int32_t srcLineStep, srcBlockStep;
    std::uint32_t dstMode, dstFifoWidth;
    std::int32_t dstLineStep, dstBlockStep;
    std::uint32_t bytesPerLine, lines, blocks, lineReload, syncMode;
};
static_assert(sizeof(DmaCopyRequest) == 60);
