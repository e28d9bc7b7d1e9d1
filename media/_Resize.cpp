// media/_Resize.cpp
#include "_Resize.h"

#include <fcntl.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "capture.h"
#include "davinci_video.h"
#include "osa_mem.h"
#include "pf_dev.h"

// Scales a window of one frame into another by filling a configuration block and handing it to the
// resizer driver. Resize_create puts the device into single-shot mode, and Resize_Config loads the
// driver's defaults into the block, which has to happen before the first resize because a pass
// rewrites only some of its fields. Resize_execute checks sizes and ratios, then picks the field,
// 4:2:2 or 4:2:0 path, and each path ends in Run. The block is shared by all handles, so
// configuration and resizes must run one at a time.
struct Resize_Object {
    int fd = -1;
    int reserved = 0;
};

const Resize_Attrs Resize_Attrs_DEFAULT = {{2, 2, 1, 1, 14}};

namespace {

constexpr const char* kResizerDevice = "/dev/davinci_resizer";
constexpr std::uint8_t kModeField = 8;  // one field of an interlaced frame
constexpr std::uint8_t kMode422 = 10;

// The single-shot block of the process: each resize rewrites its fields.
std::array<std::uint8_t, RSZ_SINGLE_SHOT_BYTES>& block() {
    static std::array<std::uint8_t, RSZ_SINGLE_SHOT_BYTES> b{};
    return b;
}

void Put32(std::size_t at, std::int64_t v) {
    // Narrowing keeps the low 32 bits, so -1 is stored as 0xFFFFFFFF. The copy by memcpy needs no
    // alignment of the offset.
    const auto u = static_cast<std::uint32_t>(v);
    std::memcpy(&block()[at], &u, 4);
}

std::int32_t Resize_pixFormat(int colorSpace) {
    if (colorSpace == ColorSpace_YUV420PSEMI) return RSZ_PIX_FMT_NV12;
    if (colorSpace == ColorSpace_UYVY) return RSZ_PIX_FMT_UYVY;
    return -1;
}

struct Window {
    OSA_BUF_DIMS_S dims;
    std::uint32_t phys;  // of the window's first pixel
};

Window WindowOf(OSA_BUFFER_S* b) {
    Window w{};
    OSA_bufferGetDimensions(b, &w.dims);
    const int bytesPerPixel = ColorSpace_getBpp(OSA_bufferGetColorSpace(b)) / 8;
    // With x 16, y 8, 1440-byte lines and 2 bytes per pixel the window starts 8 * 1440 + 32 =
    // 11552 bytes into the buffer.
    w.phys = OSA_bufferGetPhysPtr(b) +
             static_cast<std::uint32_t>(w.dims.y * w.dims.lineLength + bytesPerPixel * w.dims.x);
    return w;
}

// The window's first chroma pair in a 4:2:0 frame, whose chroma plane starts two thirds into
// the buffer (as the decoder and the frame copier lay it out).
std::uint32_t ChromaOf(OSA_BUFFER_S* b, const OSA_BUF_DIMS_S& dims) {
    // Halving y before multiplying keeps the result on a line start: y 9 gives 4 chroma lines. x
    // is not halved, since a chroma pair takes two bytes for two pixels; it must be even to start
    // on a pair.
    return OSA_bufferGetPhysPtr(b) +
           static_cast<std::uint32_t>(OSA_bufferGetSize(b) * 2 / 3 + dims.y / 2 * dims.lineLength + dims.x);
}

// What one pass reads and writes.
struct Pass {
    // Line offsets are in bytes. ppln and lpfr are the input size plus a margin of 8 and 10: a
    // whole 720 x 480 picture gives 728 and 490.
    int inWidth, inHeight, inLineOffset, ppln, lpfr;
    std::uint8_t mode;
    std::int32_t inFormat, outFormat;
    int outWidth, outHeight, outLineOffset;
};

int Run(Resize_Handle h, const Pass& p, RszResize request) {
    using namespace rsz;
    Put32(kInWidth, p.inWidth);
    Put32(kInHeight, p.inHeight);
    Put32(kInLineOffset, p.inLineOffset);
    Put32(kInPpln, p.ppln);
    Put32(kInLpfr, p.lpfr);
    // A pass with mode 0 leaves both bytes as the block holds them.
    if (p.mode != 0) {
        block()[kInAvgFilter] = 1;
        block()[kInMode] = p.mode;
    }
    Put32(kInPixFmt, p.inFormat);
    block()[kOut1Enable] = 1;
    Put32(kOut1PixFmt, p.outFormat);
    Put32(kOut1LineOffset, p.outLineOffset);
    Put32(kOut1Width, p.outWidth);
    Put32(kOut1Height, p.outHeight);
    block()[kOut2Enable] = 0;
    RszChannelConfig config{RSZ_MODE_SINGLE_SHOT, 0, static_cast<std::uint16_t>(RSZ_SINGLE_SHOT_BYTES),
                            block().data()};
    // The configuration has to reach the driver before the resize that runs with it; if it is
    // refused, no resize is started.
    if (PF_DevIoctl(h->fd, RSZ_S_CONFIG, &config) != 0) return -1;
    return PF_DevIoctl(h->fd, RSZ_RESIZE, &request);
}

// The 4:2:2 resize, of the whole frame or of one field.
int Resize422(Resize_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst, bool field) {
    if (h == nullptr || src == nullptr || dst == nullptr) return -1;
    const Window s = WindowOf(src), d = WindowOf(dst);
    const int lines = field ? s.dims.height / 2 : s.dims.height;
    const int perLine = field ? 2 * s.dims.width + 8 : s.dims.width + 8;
    const Pass p{s.dims.width,
                 lines,
                 field ? 2 * s.dims.lineLength : s.dims.lineLength,
                 perLine,
                 lines + 10,
                 field ? kModeField : kMode422,
                 Resize_pixFormat(OSA_bufferGetColorSpace(src)),
                 Resize_pixFormat(OSA_bufferGetColorSpace(dst)),
                 d.dims.width,
                 d.dims.height,
                 d.dims.lineLength};
    // For 720 x 480 this is 518400 bytes in 4:2:0 and 691200 in 4:2:2.
    const int outSize = OSA_bufferGetColorSpace(dst) == ColorSpace_YUV420PSEMI
                            ? d.dims.width * d.dims.height * 3 / 2
                            : d.dims.width * d.dims.height * 2;
    const RszResize request{{-1, 0, s.phys, static_cast<std::uint32_t>(s.dims.width * lines * 2)},
                            {-1, 1, d.phys, static_cast<std::uint32_t>(outSize)},
                            {0, 0, 0, 0}};
    if (Run(h, p, request) != 0) return -1;
    // Set only after success, so a failed resize leaves the destination's used byte count alone.
    OSA_bufferSetNumBytesUsed(dst, outSize);
    return 0;
}

// One rule of Resize_execute: fails returns true when the sizes break it, and message is what gets
// printed.
struct Check {
    bool (*fails)(const OSA_BUF_DIMS_S& s, const OSA_BUF_DIMS_S& d);
    const char* message;
};
// Source over destination in 1/256 steps: 256 is unscaled, 90 to 720 pixels gives 32 (8x up), and
// 1600 to 100 gives 4096 (1/16 down). The destination width must not be 0.
unsigned RatioX(const OSA_BUF_DIMS_S& s, const OSA_BUF_DIMS_S& d) {
    return static_cast<unsigned>(s.width) * 256u / static_cast<unsigned>(d.width);
}
unsigned RatioY(const OSA_BUF_DIMS_S& s, const OSA_BUF_DIMS_S& d) {
    return static_cast<unsigned>(s.height) * 256u / static_cast<unsigned>(d.height);
}
// The order matters: the two zero checks come first because the ratio checks divide by the
// destination's width and height.
constexpr Check kChecks[] = {
    {[](const OSA_BUF_DIMS_S&, const OSA_BUF_DIMS_S& d) { return d.width == 0; },
     "Destination buffer width must be greater than zero"},
    {[](const OSA_BUF_DIMS_S&, const OSA_BUF_DIMS_S& d) { return d.height == 0; },
     "Destination buffer height must be greater than zero"},
    {[](const OSA_BUF_DIMS_S& s, const OSA_BUF_DIMS_S&) { return s.lineLength % 32 != 0; },
     "Source buffer pitch must be a multiple of 32 bytes"},
    {[](const OSA_BUF_DIMS_S&, const OSA_BUF_DIMS_S& d) { return d.lineLength % 32 != 0; },
     "Destination buffer pitch must be a multiple of 32 bytes"},
    {[](const OSA_BUF_DIMS_S& s, const OSA_BUF_DIMS_S& d) { return RatioX(s, d) < 32; },
     "Horizontal up-scaling must not exceed 8x"},
    {[](const OSA_BUF_DIMS_S& s, const OSA_BUF_DIMS_S& d) { return RatioX(s, d) > 4096; },
     "Horizontal down-scaling must not exceed 1/16x"},
    {[](const OSA_BUF_DIMS_S& s, const OSA_BUF_DIMS_S& d) { return RatioY(s, d) < 32; },
     "Vertical up-scaling must not exceed 8x"},
    {[](const OSA_BUF_DIMS_S& s, const OSA_BUF_DIMS_S& d) { return RatioY(s, d) > 4096; },
     "Vertical down-scaling must not exceed 1/16x"},
};

}  // namespace

Resize_Handle Resize_create(const Resize_Attrs* /*attrs*/) {
    void* mem = MemMalloc(sizeof(Resize_Object));
    if (mem == nullptr) return nullptr;
    // MemMalloc gives raw memory, so the object is constructed in place; Resize_delete runs the
    // destructor by hand to match.
    auto* h = new (mem) Resize_Object;
    h->fd = PF_DevOpen(kResizerDevice, O_RDWR);
    std::uint32_t mode = RSZ_MODE_SINGLE_SHOT;
    // The mode is cleared before it is read back, so a match shows that the driver reported it and
    // not that the old value was still there. A failed open stops the chain before any request is
    // made.
    if (h->fd < 0 || PF_DevIoctl(h->fd, RSZ_S_OPER_MODE, &mode) != 0 ||
        (mode = 0, PF_DevIoctl(h->fd, RSZ_G_OPER_MODE, &mode) != 0) || mode != RSZ_MODE_SINGLE_SHOT) {
        Resize_delete(h);
        return nullptr;
    }
    return h;
}

int Resize_Config(Resize_Handle h) {
    if (h == nullptr) return -1;
    // A null block of size 0 selects the driver's defaults; the request below then reads them back
    // into the shared block as the base for later passes.
    RszChannelConfig defaults{RSZ_MODE_SINGLE_SHOT, 0, 0, nullptr};
    if (PF_DevIoctl(h->fd, RSZ_S_CONFIG, &defaults) != 0) return -1;
    block().fill(0);
    RszChannelConfig get{RSZ_MODE_SINGLE_SHOT, 0, static_cast<std::uint16_t>(RSZ_SINGLE_SHOT_BYTES),
                         block().data()};
    return PF_DevIoctl(h->fd, RSZ_G_CONFIG, &get) == 0 ? 0 : -1;
}

int Resize_execute(Resize_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst, int mode) {
    if (h == nullptr || src == nullptr || dst == nullptr) return -1;
    OSA_BUF_DIMS_S s{}, d{};
    OSA_bufferGetDimensions(src, &s);
    OSA_bufferGetDimensions(dst, &d);
    // Stops at the first broken rule, so one message is printed per call.
    for (const Check& c : kChecks) {
        if (c.fails(s, d)) {
            std::printf("%s\n", c.message);
            return -1;
        }
    }
    // Mode 1 is taken before the colour space is looked at, and that path counts the source as 2
    // bytes per pixel.
    if (mode == 1) return Resize_deinterlace(h, src, dst);
    return OSA_bufferGetColorSpace(src) == ColorSpace_YUV420PSEMI ? Resize_420_execute(h, src, dst)
                                                                  : Resize_422_execute(h, src, dst);
}

int Resize_deinterlace(Resize_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst) {
    return Resize422(h, src, dst, true);
}
// Like the other direct entry points, it skips the pitch and ratio checks, which only
// Resize_execute makes.
int Resize_422_execute(Resize_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst) {
    return Resize422(h, src, dst, false);
}

int Resize_420_execute(Resize_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst) {
    if (h == nullptr || src == nullptr || dst == nullptr) return -1;
    const Window s = WindowOf(src), d = WindowOf(dst);
    const int w = s.dims.width, hgt = s.dims.height, dw = d.dims.width, dh = d.dims.height;
    // A UYVY destination takes both planes into its one interleaved picture.
    const bool toUyvy = OSA_bufferGetColorSpace(dst) == ColorSpace_UYVY;
    const std::int32_t outFormat = toUyvy ? RSZ_PIX_FMT_UYVY : RSZ_PIX_FMT_NV12;
    // The luma plane has one byte per pixel, so the input is w * hgt bytes, while the output size
    // depends on the destination: 345600 bytes of luma or 691200 of UYVY for 720 x 480.
    const Pass luma{w,  hgt, s.dims.lineLength, w + 8, hgt + 10, 0, RSZ_PIX_FMT_PLANE_Y, outFormat,
                    dw, dh,  d.dims.lineLength};
    const auto lumaOut = static_cast<std::uint32_t>(toUyvy ? dw * dh * 2 : dw * dh);
    const RszResize lumaReq{
        {-1, 0, s.phys, static_cast<std::uint32_t>(w * hgt)}, {-1, 1, d.phys, lumaOut}, {0, 0, 0, 0}};
    if (Run(h, luma, lumaReq) != 0) return -1;
    // Chroma keeps the luma width, as each two-byte pair spans two pixels, but has half the lines:
    // 480 become 240, with lpfr 250. The output fields stay those of the luma pass.
    Pass chroma = luma;
    chroma.inHeight = hgt / 2;
    chroma.lpfr = hgt / 2 + 10;
    chroma.inFormat = RSZ_PIX_FMT_PLANE_C;
    // For UYVY both passes write to the same address, the second adding chroma to the picture that
    // holds the luma; for 4:2:0 the chroma goes to its own plane.
    const RszResize chromaReq{
        {-1, 0, ChromaOf(src, s.dims), static_cast<std::uint32_t>(w * hgt / 2)},
        toUyvy ? RszBuffer{-1, 1, d.phys, lumaOut}
               : RszBuffer{-1, 1, ChromaOf(dst, d.dims), static_cast<std::uint32_t>(dw * dh / 2)},
        {0, 0, 0, 0}};
    // A failure here leaves the scaled luma in the destination, with the used byte count
    // unchanged.
    if (Run(h, chroma, chromaReq) != 0) return -1;
    OSA_bufferSetNumBytesUsed(dst, toUyvy ? dw * dh * 2 : dw * dh * 3 / 2);
    return 0;
}

int Resize_delete(Resize_Handle h) {
    if (h == nullptr) return -1;
    // Resize_create also comes here after a failed open, when fd is negative and there is nothing
    // to close.
    if (h->fd > 0) PF_DevClose(h->fd);
    h->~Resize_Object();
    MemFree(h);
    return 0;
}
