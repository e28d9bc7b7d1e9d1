// media/_Framecopy.cpp
#include "_Framecopy.h"

#include <fcntl.h>

#include "capture.h"
#include "davinci_video.h"
#include "osa_mem.h"
#include "pf_dev.h"

namespace {

// Copies a rectangle between two frames of the same colour space through the DMA device.
// Framecopy_config must come before Framecopy_execute, because it stores the pixel size from which
// the line length and offsets are computed. Execution sends one request for the packed picture or
// luma plane and a second for the chroma of a 4:2:0 frame, each under a lock shared by all
// handles.
constexpr const char* kDmaDevice = "/dev/dm365mmap";

struct Side {
    std::uint32_t addr;
    std::int32_t step;
};

// One plane: `lines` lines of `bytes` bytes, under the process-wide DMA lock.
int Copy(const Framecopy_Handle h, Side src, Side dst, std::uint32_t bytes, std::uint32_t lines) {
    DmaCopyRequest r{};
    r.srcAddr = src.addr;
    r.dstAddr = dst.addr;
    r.srcLineStep = src.step;
    r.dstLineStep = dst.step;
    r.bytesPerLine = bytes;
    r.lines = lines;
    r.blocks = 1;
    r.lineReload = lines;
    r.syncMode = 1;
    pthread_mutex_lock(&Z6200_DM365dmaLock);
    const int rc = PF_DevIoctl(h->fd, DM365MMAP_IOCDMACPY, &r);
    pthread_mutex_unlock(&Z6200_DM365dmaLock);
    return rc == 0 ? 0 : -1;
}

}  // namespace

pthread_mutex_t* Framecopy_DmaLock() {
    static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    return &lock;
}

Framecopy_Handle Framecopy_create() {
    auto* h = static_cast<Framecopy_Handle>(MemMalloc(sizeof(Framecopy_Object)));
    if (h == nullptr) return nullptr;
    *h = {};
    h->fd = PF_DevOpen(kDmaDevice, O_RDWR | O_SYNC);
    if (h->fd < 0) {
        MemFree(h);
        return nullptr;
    }
    return h;
}

int Framecopy_config(Framecopy_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst) {
    if (h == nullptr || src == nullptr || dst == nullptr) return -1;
    const int cs = OSA_bufferGetColorSpace(src);
    // The request moves bytes without converting them, so both sides must have the same layout.
    if (cs != OSA_bufferGetColorSpace(dst) || cs == ColorSpace_YUV422PSEMI) return -1;
    h->bpp = ColorSpace_getBpp(cs);
    return h->bpp < 0 ? h->bpp : 0;
}

int Framecopy_execute(Framecopy_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst) {
    if (h == nullptr || src == nullptr || dst == nullptr) return -1;
    // Whole bytes only: 16 bits give 2, while 8 and 12 both give 1, the size of a luma sample.
    const int bytesPerPixel = h->bpp / 8;
    OSA_BUF_DIMS_S s{}, d{};
    OSA_bufferGetDimensions(src, &s);
    OSA_bufferGetDimensions(dst, &d);
    const std::uint32_t srcPhys = OSA_bufferGetPhysPtr(src), dstPhys = OSA_bufferGetPhysPtr(dst);
    // The source window sets the size of the copy; the destination gives only position and pitch
    // and must have room for it.
    const auto bytes = static_cast<std::uint32_t>(s.width * bytesPerPixel);
    if (Copy(h,
             {srcPhys + static_cast<std::uint32_t>(s.y * s.lineLength + s.x * bytesPerPixel), s.lineLength},
             {dstPhys + static_cast<std::uint32_t>(d.y * d.lineLength + d.x * bytesPerPixel), d.lineLength},
             bytes, static_cast<std::uint32_t>(s.height)) != 0)
        return -1;
    if (OSA_bufferGetColorSpace(src) == ColorSpace_YUV420PSEMI) {
        // The chroma plane starts two thirds into each buffer.
        const auto srcChroma = srcPhys + static_cast<std::uint32_t>(OSA_bufferGetSize(src) * 2 / 3);
        // Two thirds is exact only for a buffer of 3/2 times its luma size: 518400 bytes for 720 x
        // 480 put chroma at 345600.
        const auto dstChroma = dstPhys + static_cast<std::uint32_t>(OSA_bufferGetSize(dst) * 2 / 3);
        // Chroma has half the lines, so y must be even to land on a line start: y 10 skips 5
        // lines. If this request fails, the luma is already copied and the used byte count stays
        // as it was.
        if (Copy(h,
                 {srcChroma + static_cast<std::uint32_t>(s.y * s.lineLength / 2 + s.x * bytesPerPixel),
                  s.lineLength},
                 {dstChroma + static_cast<std::uint32_t>(d.y * d.lineLength / 2 + d.x * bytesPerPixel),
                  d.lineLength},
                 bytes, static_cast<std::uint32_t>(s.height / 2)) != 0)
            return -1;
    }
    OSA_bufferSetNumBytesUsed(dst, OSA_bufferGetColorSpace(dst) == ColorSpace_YUV420PSEMI
                                       ? d.width * d.height * 3 / 2
                                       : d.width * d.height * bytesPerPixel);
    return 0;
}

int Framecopy_delete(Framecopy_Handle h) {
    if (h == nullptr) return 0;
    if (h->fd > 0) PF_DevClose(h->fd);
    MemFree(h);
    return 0;
}
