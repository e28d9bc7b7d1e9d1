// platform/video/sim_dm365mmap.cpp — the DMA engine's copy request (/dev/dm365mmap): lines of
// bytes from one physical address to another, each side with its own line step.
#include "davinci_video.h"
#include "sim_device.h"
#include "sim_video_mem.h"
#include "video_pixels.h"

namespace {

// The bytes a side of a copy touches, or 0 for a step that would walk backwards.
std::size_t Span(std::int32_t step, std::uint32_t bytes, std::uint32_t lines) {
    if (step < 0) return 0;
    return static_cast<std::size_t>(lines - 1) * static_cast<std::uint32_t>(step) + bytes;
}

struct SimDm365Mmap final : SimDevice {
    int ioctl(unsigned long request, void* arg) override {
        if (request != DM365MMAP_IOCDMACPY) return Unsupported();
        if (arg == nullptr) {
            errno = EFAULT;
            return -1;
        }
        const auto& r = *static_cast<const DmaCopyRequest*>(arg);
        if (r.bytesPerLine == 0 || r.lines == 0 || r.blocks != 1) {
            errno = EINVAL;
            return -1;
        }
        const std::size_t srcSpan = Span(r.srcLineStep, r.bytesPerLine, r.lines);
        const std::size_t dstSpan = Span(r.dstLineStep, r.bytesPerLine, r.lines);
        const std::uint8_t* src = srcSpan == 0 ? nullptr : SimDmaHost(r.srcAddr, srcSpan);
        std::uint8_t* dst = dstSpan == 0 ? nullptr : SimDmaHost(r.dstAddr, dstSpan);
        if (src == nullptr || dst == nullptr) {
            errno = EFAULT;
            return -1;
        }
        PixCopyRect(src, r.srcLineStep, dst, r.dstLineStep, static_cast<int>(r.bytesPerLine),
                    static_cast<int>(r.lines));
        return 0;
    }
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/dm365mmap", SimDm365Mmap);
