// platform/video/sim_resizer.cpp — the resizer (/dev/davinci_resizer).
//
// Single shot: the configuration block says what to read (size, line period, format) and what
// to write; a resize request gives the physical addresses. The input window is scaled to the
// output window in software; in field mode (the line period is two lines) only every second
// line is read, which de-interlaces a captured frame. The planes of a 4:2:0 frame are read one
// at a time and written into a 4:2:0 or a UYVY frame. Continuous mode only keeps its block.
#include <array>
#include <cstring>

#include "davinci_video.h"
#include "sim_device.h"
#include "sim_video_mem.h"
#include "video_pixels.h"

namespace {

std::uint32_t Get32(const std::array<std::uint8_t, RSZ_SINGLE_SHOT_BYTES>& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

int BytesPerPixel(std::int32_t fmt) {
    return fmt == RSZ_PIX_FMT_UYVY ? 2 : 1;
}

struct SimResizer final : SimDevice {
    int ioctl(unsigned long request, void* arg) override {
        if (arg == nullptr) {
            errno = EFAULT;
            return -1;
        }
        switch (request) {
            case RSZ_S_OPER_MODE: {
                const auto mode = *static_cast<const std::uint32_t*>(arg);
                if (mode != RSZ_MODE_CONTINUOUS && mode != RSZ_MODE_SINGLE_SHOT) break;
                mode_ = mode;
                return 0;
            }
            case RSZ_G_OPER_MODE:
                *static_cast<std::uint32_t*>(arg) = mode_;
                return 0;
            case RSZ_S_CONFIG:
                return SetConfig(*static_cast<const RszChannelConfig*>(arg));
            case RSZ_G_CONFIG:
                return GetConfig(*static_cast<const RszChannelConfig*>(arg));
            case RSZ_RESIZE:
                return Resize(*static_cast<const RszResize*>(arg));
            default:
                return Unsupported();
        }
        errno = EINVAL;
        return -1;
    }

private:
    std::uint8_t* Block(const RszChannelConfig& c) {
        return c.operMode == RSZ_MODE_SINGLE_SHOT ? single_.data() : continuous_.data();
    }
    static std::size_t Bytes(const RszChannelConfig& c) {
        return c.operMode == RSZ_MODE_SINGLE_SHOT ? RSZ_SINGLE_SHOT_BYTES : RSZ_CONTINUOUS_BYTES;
    }

    int SetConfig(const RszChannelConfig& c) {
        if (c.operMode != mode_) {
            errno = EINVAL;
            return -1;
        }
        if (c.len == 0 || c.config == nullptr) {
            // The driver's defaults: one output of the input's format, field mode off.
            std::memset(Block(c), 0, Bytes(c));
            return 0;
        }
        if (c.len > Bytes(c)) {
            errno = EINVAL;
            return -1;
        }
        std::memcpy(Block(c), c.config, c.len);
        return 0;
    }

    int GetConfig(const RszChannelConfig& c) {
        if (c.operMode != mode_ || c.config == nullptr || c.len > Bytes(c)) {
            errno = EINVAL;
            return -1;
        }
        std::memcpy(c.config, Block(c), c.len);
        return 0;
    }

    int Resize(const RszResize& r) {
        using namespace rsz;
        const auto& b = single_;
        const int inW = static_cast<int>(Get32(b, kInWidth)), inH = static_cast<int>(Get32(b, kInHeight));
        const int outW = static_cast<int>(Get32(b, kOut1Width)),
                  outH = static_cast<int>(Get32(b, kOut1Height));
        const auto inFmt = static_cast<std::int32_t>(Get32(b, kInPixFmt));
        const auto outFmt = static_cast<std::int32_t>(Get32(b, kOut1PixFmt));
        const int ppln = static_cast<int>(Get32(b, kInPpln));
        int inPitch = static_cast<int>(Get32(b, kInLineOffset));
        if (inPitch == 0) inPitch = (ppln - 8) * BytesPerPixel(inFmt);
        int outPitch = static_cast<int>(Get32(b, kOut1LineOffset));
        if (outPitch == 0) outPitch = outW * BytesPerPixel(outFmt);
        if (mode_ != RSZ_MODE_SINGLE_SHOT || b[kOut1Enable] == 0 || inW < 2 || inH < 1 || outW < 2 ||
            outH < 2 || inPitch < inW * BytesPerPixel(inFmt) || outPitch < outW * BytesPerPixel(outFmt) ||
            // The hardware scales from 8x up to 1/16 down.
            inW * 256 / outW < 32 || inW * 256 / outW > 4096 || inH * 256 / outH < 32 ||
            inH * 256 / outH > 4096) {
            errno = EINVAL;
            return -1;
        }
        // Chroma planes have half the lines of their luma; into UYVY they are doubled again.
        const int outLines = outFmt == RSZ_PIX_FMT_NV12 && inFmt == RSZ_PIX_FMT_UYVY      ? outH * 3 / 2
                             : outFmt == RSZ_PIX_FMT_NV12 && inFmt == RSZ_PIX_FMT_PLANE_C ? outH / 2
                                                                                          : outH;
        const std::size_t inSpan = static_cast<std::size_t>(inH - 1) * inPitch + inW * BytesPerPixel(inFmt);
        const std::size_t outSpan =
            static_cast<std::size_t>(outLines - 1) * outPitch + outW * BytesPerPixel(outFmt);
        const std::uint8_t* in = SimDmaHost(r.in.physAddr, inSpan);
        std::uint8_t* out = SimDmaHost(r.out1.physAddr, outSpan);
        if (in == nullptr || out == nullptr) {
            errno = EFAULT;
            return -1;
        }
        if (inFmt == RSZ_PIX_FMT_UYVY && outFmt == RSZ_PIX_FMT_UYVY) {
            PixScaleUyvy(in, inW, inH, inPitch, out, outW, outH, outPitch);
        } else if (inFmt == RSZ_PIX_FMT_UYVY && outFmt == RSZ_PIX_FMT_NV12) {
            PixScaleUyvyToNv12(in, inW, inH, inPitch, out, outW, outH, outPitch);
        } else if (inFmt == RSZ_PIX_FMT_PLANE_Y && outFmt == RSZ_PIX_FMT_NV12) {
            PixScaleComp({in, inW, inH, 1, inPitch}, {out, outW, outH, 1, outPitch});
        } else if (inFmt == RSZ_PIX_FMT_PLANE_C && outFmt == RSZ_PIX_FMT_NV12) {
            for (int c = 0; c < 2; ++c)
                PixScaleComp({in + c, inW / 2, inH, 2, inPitch}, {out + c, outW / 2, outH / 2, 2, outPitch});
        } else if (inFmt == RSZ_PIX_FMT_PLANE_Y && outFmt == RSZ_PIX_FMT_UYVY) {
            PixScaleComp({in, inW, inH, 1, inPitch}, {out + 1, outW, outH, 2, outPitch});
        } else if (inFmt == RSZ_PIX_FMT_PLANE_C && outFmt == RSZ_PIX_FMT_UYVY) {
            for (int c = 0; c < 2; ++c)
                PixScaleComp({in + c, inW / 2, inH, 2, inPitch}, {out + 2 * c, outW / 2, outH, 4, outPitch});
        } else {
            errno = EINVAL;
            return -1;
        }
        return 0;
    }

    std::uint32_t mode_ = RSZ_MODE_SINGLE_SHOT;
    std::array<std::uint8_t, RSZ_SINGLE_SHOT_BYTES> single_{};
    std::array<std::uint8_t, RSZ_CONTINUOUS_BYTES> continuous_{};
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/davinci_resizer", SimResizer);
