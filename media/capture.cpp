// media/capture.cpp
#include "capture.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "media_neighbours.h"
#include "osa.h"
#include "osa_mem.h"
#include "pf_console.h"
#include "pf_dev.h"
#include "video.h"

namespace {

// Runs a V4L2 capture device with memory-mapped driver buffers and decides whether a video signal
// is present. Capture_open turns a channel record and the current standard's crop window into
// attributes; Capture_v4l2_create sets the format, maps and queues the buffers and starts
// streaming. A caller then waits with CaptureFd_Select, takes a frame with Capture_get, hands it
// back with Capture_put and ends with Capture_close. The standard, its NTSC flag and the presence
// counters live in one process-wide state, not in the handle, so all captures share them.
constexpr const char* kCaptureDevice = "/dev/video0";
constexpr v4l2_buf_type kCaptureType = V4L2_BUF_TYPE_VIDEO_CAPTURE;

// The cropX of both standards is even, because Capture_v4l2_create refuses an odd one.
constexpr VIDEO_STD_CONF_S kNtsc = {5, 720, 480, 30000, 16, 32, 688, 464};
constexpr VIDEO_STD_CONF_S kPal = {6, 720, 576, 25000, 8, 4, 688, 568};

// The video decoder's status byte: both signal bits, and the standard in bits 4 to 6.
constexpr int kStatusSignal = 0x05;
// A status of 0x45 gives 0x40 under this mask, which is PAL, and 0x05 under the signal mask, which
// means both signal bits are set.
constexpr int kStatusStdMask = 0x70;
constexpr int kStatusPal = 0x40;
constexpr int kSeenOnFrame = 7;
// Each call waits at most 50 ms, so 40 calls without a picture spend no more than about two
// seconds waiting.
constexpr int kNoVideoOnCall = 40;

struct ControlKind {
    int kind;
    std::uint32_t id;
};
constexpr ControlKind kControls[] = {
    {1, V4L2_CID_BRIGHTNESS}, {2, V4L2_CID_CONTRAST}, {3, V4L2_CID_SATURATION}, {4, V4L2_CID_AUTOGAIN}};

// The NTSC flag is atomic, while conf and the counters are plain members: threads that use those
// must not run at the same time.
struct CaptureState {
    VIDEO_STD_CONF_S conf = kNtsc;
    std::atomic<std::int16_t> ntsc{1};
    // The presence decision of one capture run, reset at every creation.
    int validStatusCount = 0;
    int selectCount = 0;
    int videoSeen = 0;
};
CaptureState& state() {
    static CaptureState s;
    return s;
}

// 0 marks a colour space that cannot be captured; SetFormat fails on it before it touches the
// device.
std::uint32_t PixelFormat(int colorSpace) {
    if (colorSpace == ColorSpace_YUV420PSEMI) return V4L2_PIX_FMT_NV12;
    if (colorSpace == ColorSpace_UYVY) return V4L2_PIX_FMT_UYVY;
    return 0;
}

bool Interlaced(int videoStd) {
    return videoStd == 1 || videoStd == 2 || videoStd == 3 || videoStd == 5 || videoStd == 6;
}

int Ioctl(int fd, unsigned long request, void* arg) {
    return PF_DevIoctl(fd, request, arg);
}

const ControlKind* FindControl(int kind) {
    for (const ControlKind& c : kControls)
        if (c.kind == kind) return &c;
    return nullptr;
}

}  // namespace

struct Capture_Object {
    int fd = -1;
    // Turns 0 once the table's buffers are mapped. Cleanup unmaps only then, and Capture_v4l2_get
    // asks for memory-mapped buffers from then on.
    std::int16_t userAlloc = 1;
    std::int16_t started = 0;
    int topOffset = 0;
    OSA_BUFTAB_S* bufTab = nullptr;
    int videoStd = 0;
    V4l2BufDesc* bufDescs = nullptr;
    int numBufs = 0;
};

// The crop sizes of -1 mean no cropping, since the crop is applied only when width and height are
// both positive.
const Capture_Attrs Capture_Attrs_DM365_DEFAULT = {
    3, 2, -1, -1, -1, -1, kCaptureDevice, 0, -1, 0, ColorSpace_YUV420PSEMI, nullptr};

// For the semi-planar formats this counts the luma plane alone, so a 720 pixel line is 720 bytes
// long, against 1440 in UYVY. The chroma is accounted for in ColorSpace_getFrameSize.
int ColorSpace_getBpp(int colorSpace) {
    switch (colorSpace) {
        case ColorSpace_YUV420PSEMI:
        case ColorSpace_YUV422PSEMI:
        case 6:
        case 7:
        case 9:
            return 8;
        case ColorSpace_UYVY:
            return 16;
        case 3:
        case 8:
            return 24;
        case 5:
            return 2;
        default:
            return 255;
    }
}

int ColorSpace_getLineLength(int width, int colorSpace) {
    return width * ColorSpace_getBpp(colorSpace) / 8;
}

// A 640 x 480 frame takes 460800 bytes in 4:2:0 and 614400 in the other colour spaces.
int ColorSpace_getFrameSize(int width, int height, int colorSpace) {
    return colorSpace == ColorSpace_YUV420PSEMI ? width * height * 3 / 2 : width * height * 2;
}

VIDEO_STD_CONF_S* VideoStd_Conf() {
    return &state().conf;
}

// Opening the device is just a probe: when it fails, the configuration keeps its earlier values.
// Capture_open reads the crop window from this configuration, so this has to run before it.
void Init_VideoStd() {
    const int fd = PF_DevOpen(kCaptureDevice, O_RDWR);
    if (fd < 0) return;
    PF_DevClose(fd);
    state().conf = state().ntsc.load() == 1 ? kNtsc : kPal;
}

// Changes the flag alone; g_stVideoConf follows at the next Init_VideoStd.
void SetVideoStdNtsc(int on) {
    state().ntsc = on != 0 ? 1 : 0;
}

int GetVideoStdNtsc() {
    return state().ntsc.load() != 0 ? 1 : 0;
}

// Black is zero luma with chroma at its neutral 0x80. A colour space without a case is left as it
// is and still answers 0.
int _Z6200_blackFill(OSA_BUFFER_S* buf) {
    if (buf == nullptr || buf->userAddr == nullptr) return -1;
    OSA_BUF_DIMS_S d{};
    OSA_bufferGetDimensions(buf, &d);
    std::uint8_t* p = buf->userAddr;
    const auto size = static_cast<std::size_t>(buf->size);
    switch (buf->colorSpace) {
        case ColorSpace_YUV420PSEMI: {
            // Just the visible part of a line is written; lineLength is the step from line to line
            // and may be larger.
            const auto row = static_cast<std::size_t>(d.width * ColorSpace_getBpp(buf->colorSpace) / 8);
            for (int r = 0; r < d.height; ++r)
                std::memset(p + static_cast<std::size_t>(r) * d.lineLength, 0x00, row);
            // The interleaved chroma starts after the last luma line. It has half as many lines,
            // each as many bytes wide as a luma line.
            std::uint8_t* chroma = p + static_cast<std::size_t>(d.height) * d.lineLength;
            for (int r = 0; r < d.height / 2; ++r)
                std::memset(chroma + static_cast<std::size_t>(r) * d.lineLength, 0x80, row);
            break;
        }
        case ColorSpace_YUV422PSEMI:
            std::memset(p, 0x00, size / 2);
            std::memset(p + size / 2, 0x80, size - size / 2);
            break;
        case ColorSpace_UYVY: {
            // One black pair, then what is filled copied behind itself, the copies doubling.
            const std::uint32_t black = 0x10801080;  // bytes 0x80, 0x10, 0x80, 0x10
            // Rounded down to whole pairs of pixels. With 20 bytes the first 4 are set, then 4, 8
            // and 4 more are copied; the minimum cuts the last copy short, and a copy never
            // overlaps its source.
            const std::size_t pairs = size / 4 * 4;
            if (pairs == 0) break;
            std::memcpy(p, &black, 4);
            for (std::size_t filled = 4; filled < pairs; filled *= 2)
                std::memcpy(p + filled, p, std::min(filled, pairs - filled));
            break;
        }
        case ColorSpace_OSD:
            std::memset(p, 0x00, size);
            break;
        default:
            break;
    }
    return 0;
}

int _Z6200_v4l2DriverAlloc(int fd, int n, v4l2_buf_type type, V4l2BufDesc** descs, OSA_BUFTAB_S* tab,
                           int topOffset, int colorSpace) {
    if (descs == nullptr || tab == nullptr || n < 1 || n > OSA_BUF_NUM_MAX) return -1;
    v4l2_format fmt{};
    fmt.type = type;
    // The sizes are taken from the driver's current format, so SetFormat must have run before.
    if (Ioctl(fd, VIDIOC_G_FMT, &fmt) != 0) return -1;
    v4l2_requestbuffers req{};
    req.count = static_cast<std::uint32_t>(n);
    req.type = type;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver may grant another number than was asked for. Fewer than n is a failure; of a
    // larger grant just the first n are used.
    if (Ioctl(fd, VIDIOC_REQBUFS, &req) != 0 || req.count < static_cast<std::uint32_t>(n) || req.count == 0)
        return -1;
    auto* d = static_cast<V4l2BufDesc*>(MemMalloc(static_cast<int>(sizeof(V4l2BufDesc)) * n));
    if (d == nullptr) return -1;
    // The descriptors are handed to the caller before the steps that can still fail, so that its
    // clean-up can free them.
    std::memset(d, 0, sizeof(V4l2BufDesc) * static_cast<std::size_t>(n));
    *descs = d;
    tab->numBuf = n;
    tab->bufSize = static_cast<int>(fmt.fmt.pix.sizeimage);
    tab->memType = 2;
    tab->noAlloc = 1;
    Buffer_Attrs attrs = Buffer_Attrs_DEFAULT;
    attrs.colorSpace = colorSpace;
    attrs.width = static_cast<int>(fmt.fmt.pix.width);
    attrs.height = static_cast<int>(fmt.fmt.pix.height);
    attrs.lineLength = static_cast<int>(fmt.fmt.pix.bytesperline);
    if (Media_bufAlloc(tab, &attrs) != 0) return -1;
    for (int i = 0; i < n; ++i) {
        v4l2_buffer& b = d[i].v4l2buf;
        b.index = static_cast<std::uint32_t>(i);
        b.type = type;
        b.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(fd, VIDIOC_QUERYBUF, &b) != 0) return -1;
        void* mapped = PF_DevMmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, b.m.offset);
        if (mapped == MAP_FAILED) return -1;
        OSA_BUFFER_S* buf = OSA_bufGetHandle(tab, i);
        // The buffer starts topOffset bytes into the mapping. _Z6200_v4l2Release subtracts the
        // same amount again, so both must be given the same value.
        OSA_bufferSetUserPtr(buf, static_cast<std::uint8_t*>(mapped) + topOffset);
        OSA_bufferSetNumBytesUsed(buf, static_cast<int>(fmt.fmt.pix.sizeimage));
        // The fill comes before VIDIOC_QBUF, because a queued buffer belongs to the driver, which
        // may write a picture into it.
        _Z6200_blackFill(buf);
        d[i].hBuf = buf;
        if (Ioctl(fd, VIDIOC_QBUF, &b) != 0) return -1;
    }
    return 0;
}

int _Z6200_v4l2Get(int fd, v4l2_buf_type type, bool userAlloc, V4l2BufDesc* descs, OSA_BUFFER_S** buf) {
    if (descs == nullptr || buf == nullptr) return -1;
    v4l2_buffer b{};
    b.type = type;
    b.memory = userAlloc ? V4L2_MEMORY_USERPTR : V4L2_MEMORY_MMAP;
    if (Ioctl(fd, VIDIOC_DQBUF, &b) != 0) return -1;
    // The mark tells _Z6200_v4l2Put which descriptor is out, and the time stamp is kept for
    // Capture_takenAt.
    descs[b.index].used = 1;
    descs[b.index].v4l2buf.timestamp = b.timestamp;
    *buf = descs[b.index].hBuf;
    return 0;
}

// Queues the first descriptor marked as held and binds buf to it, without comparing buf to the
// buffer it had. Holding one frame at a time keeps frame and descriptor together. Returns -1 when
// none is held.
int _Z6200_v4l2Put(int fd, v4l2_buf_type type, V4l2BufDesc* descs, int n, OSA_BUFFER_S* buf) {
    if (descs == nullptr || buf == nullptr) return -1;
    for (int i = 0; i < n; ++i) {
        if (descs[i].used != 1) continue;
        v4l2_buffer& b = descs[i].v4l2buf;
        b.m.userptr = reinterpret_cast<unsigned long>(buf->userAddr);
        b.type = type;
        if (Ioctl(fd, VIDIOC_QBUF, &b) != 0) return -1;
        // The descriptor changes after the driver has accepted it, so a failed call leaves it held
        // and can be repeated.
        descs[i].hBuf = buf;
        descs[i].used = 0;
        return 0;
    }
    return -1;
}

// A failed step is remembered but does not stop the later ones, so the device is closed in any
// case and fd must not be used afterwards.
int _Z6200_v4l2Release(int fd, v4l2_buf_type type, bool started, bool mapped, OSA_BUFTAB_S* tab,
                       const V4l2BufDesc* descs, int n, int topOffset) {
    int result = 0;
    if (started) {
        int t = type;
        if (Ioctl(fd, VIDIOC_STREAMOFF, &t) != 0) result = -1;
    }
    if (mapped && tab != nullptr && descs != nullptr) {
        for (int i = 0; i < n; ++i) {
            OSA_BUFFER_S* b = OSA_bufGetHandle(tab, i);
            // Unmapping needs the address and length of the original mapping, hence the offset
            // taken off and the length the driver reported in the descriptor.
            if (b != nullptr && b->userAddr != nullptr &&
                PF_DevMunmap(fd, b->userAddr - topOffset, descs[i].v4l2buf.length) != 0)
                result = -1;
        }
    }
    if (PF_DevClose(fd) != 0) result = -1;
    return result;
}

namespace {

// Releases what a capture object holds; -1 when a release step failed.
int Cleanup(Capture_Handle h) {
    int result = 0;
    // A negative fd means that creation failed at opening the device, so nothing but the object
    // itself is held.
    if (h->fd >= 0) {
        result = _Z6200_v4l2Release(h->fd, kCaptureType, h->started != 0, h->userAlloc == 0, h->bufTab,
                                    h->bufDescs, h->numBufs, h->topOffset);
        // The descriptors go after the release, which reads the mapping lengths from them.
        MemFree(h->bufDescs);
    }
    // The object was built by placement new in memory from MemMalloc, so destructor and memory are
    // dealt with separately.
    h->~Capture_Object();
    MemFree(h);
    return result;
}

bool SetFormat(int fd, int width, int height, int colorSpace, int videoStd) {
    const std::uint32_t pixelFormat = PixelFormat(colorSpace);
    if (pixelFormat == 0) return false;
    v4l2_format fmt{};
    fmt.type = kCaptureType;
    // Starting from the current format keeps the driver's values in the fields that are not set
    // here.
    if (Ioctl(fd, VIDIOC_G_FMT, &fmt) != 0) return false;
    fmt.fmt.pix.width = static_cast<std::uint32_t>(width);
    fmt.fmt.pix.height = static_cast<std::uint32_t>(height);
    fmt.fmt.pix.pixelformat = pixelFormat;
    fmt.fmt.pix.field = Interlaced(videoStd) ? V4L2_FIELD_INTERLACED : V4L2_FIELD_NONE;
    // Zero leaves line length and image size for the driver to work out.
    fmt.fmt.pix.bytesperline = 0;
    fmt.fmt.pix.sizeimage = 0;
    if (Ioctl(fd, VIDIOC_TRY_FMT, &fmt) != 0 || Ioctl(fd, VIDIOC_S_FMT, &fmt) != 0 ||
        Ioctl(fd, VIDIOC_G_FMT, &fmt) != 0)
        return false;
    // A driver may replace a pixel format it lacks and still report success, so the format read
    // back decides. A width or height it adjusted is accepted, and _Z6200_v4l2DriverAlloc picks it
    // up.
    return fmt.fmt.pix.pixelformat == pixelFormat;
}

}  // namespace

Capture_Handle Capture_v4l2_create(OSA_BUFTAB_S* tab, const Capture_Attrs* attrs) {
    CaptureState& s = state();
    s.validStatusCount = s.selectCount = s.videoSeen = 0;
    if (attrs == nullptr) return nullptr;
    void* mem = MemMalloc(sizeof(Capture_Object));
    if (mem == nullptr) return nullptr;
    // Constructing in place applies the member defaults that Cleanup depends on, above all fd =
    // -1.
    auto* h = new (mem) Capture_Object;
    // Usable after any step, because the handle records mapping and streaming only once they have
    // succeeded.
    auto fail = [h]() -> Capture_Handle {
        Cleanup(h);
        return nullptr;
    };
    h->fd = PF_DevOpen(attrs->captureDevice, O_RDWR);
    if (h->fd < 0) return fail();
    int width = 0, height = 0;
    // An unknown standard fails here even when captureDimension would replace the size.
    if (VideoStd_getResolution(attrs->videoStd, &width, &height) != 0) return fail();
    if (attrs->captureDimension != nullptr) {
        width = attrs->captureDimension->width;
        height = attrs->captureDimension->height;
    }
    v4l2_capability cap{};
    if (Ioctl(h->fd, VIDIOC_QUERYCAP, &cap) != 0 || (cap.capabilities & V4L2_CAP_VIDEO_CAPTURE) == 0 ||
        (cap.capabilities & V4L2_CAP_STREAMING) == 0)
        return fail();
    v4l2_cropcap cropcap{};
    cropcap.type = kCaptureType;
    if (Ioctl(h->fd, VIDIOC_CROPCAP, &cropcap) != 0) return fail();
    if (!SetFormat(h->fd, width, height, attrs->colorSpace, attrs->videoStd)) return fail();
    if (attrs->cropWidth > 0 && attrs->cropHeight > 0) {
        if (attrs->cropX % 2 != 0) return fail();
        v4l2_crop crop{};
        crop.type = kCaptureType;
        crop.c = {attrs->cropX, attrs->cropY, static_cast<std::uint32_t>(attrs->cropWidth),
                  static_cast<std::uint32_t>(attrs->cropHeight)};
        if (Ioctl(h->fd, VIDIOC_S_CROP, &crop) != 0) return fail();
    }
    h->numBufs = attrs->numBufs;
    if (_Z6200_v4l2DriverAlloc(h->fd, attrs->numBufs, kCaptureType, &h->bufDescs, tab, h->topOffset,
                               attrs->colorSpace) != 0)
        return fail();
    h->userAlloc = 0;
    h->bufTab = tab;
    h->videoStd = attrs->videoStd;
    int type = kCaptureType;
    if (Ioctl(h->fd, VIDIOC_STREAMON, &type) != 0) return fail();
    // Set after the stream has started, so that Cleanup does not stop one that never ran.
    h->started = 1;
    return h;
}

int Capture_v4l2_delete(Capture_Handle h) {
    return h != nullptr ? Cleanup(h) : 0;
}

int Capture_v4l2_get(Capture_Handle h, OSA_BUFFER_S** buf) {
    return h != nullptr ? _Z6200_v4l2Get(h->fd, kCaptureType, h->userAlloc != 0, h->bufDescs, buf) : -1;
}

int Capture_v4l2_put(Capture_Handle h, OSA_BUFFER_S* buf) {
    return h != nullptr ? _Z6200_v4l2Put(h->fd, kCaptureType, h->bufDescs, h->numBufs, buf) : -1;
}

// A stamp of 12 s and 500000 us becomes 12.5 s on the steady clock. Once the frame is put back its
// descriptor is no longer marked as held, and there is no answer for it.
std::optional<std::chrono::steady_clock::time_point> Capture_takenAt(Capture_Handle h,
                                                                     const OSA_BUFFER_S* buf) {
    if (h == nullptr || h->bufDescs == nullptr || buf == nullptr) return std::nullopt;
    for (int i = 0; i < h->numBufs; ++i) {
        const V4l2BufDesc& d = h->bufDescs[i];
        const timeval& t = d.v4l2buf.timestamp;
        if (d.used != 1 || d.hBuf != buf || (t.tv_sec == 0 && t.tv_usec == 0)) continue;
        return std::chrono::steady_clock::time_point(std::chrono::seconds(t.tv_sec) +
                                                     std::chrono::microseconds(t.tv_usec));
    }
    return std::nullopt;
}

Capture_Handle Capture_open(OSA_BUFTAB_S* tab, const VIDEO_CHN_ATTR_S* attr) {
    if (attr == nullptr) return nullptr;
    const VIDEO_STD_CONF_S& conf = g_stVideoConf;
    // A local is enough here, because Capture_v4l2_create reads the dimensions during the call and
    // keeps no pointer to them.
    OSA_BUF_DIMS_S dims{0, 0, attr->width, attr->height,
                        ColorSpace_getLineLength(attr->width, attr->colorSpace)};
    Capture_Attrs attrs = Capture_Attrs_DM365_DEFAULT;
    attrs.numBufs = attr->numBufs;
    attrs.videoInput = attr->input;
    attrs.cropWidth = conf.cropWidth;
    attrs.cropHeight = conf.cropHeight;
    attrs.cropX = conf.cropX;
    attrs.cropY = conf.cropY;
    attrs.videoStd = attr->videoStd;
    attrs.colorSpace = attr->colorSpace;
    attrs.captureDimension = &dims;
    return Capture_v4l2_create(tab, &attrs);
}

int Capture_close(Capture_Handle h) {
    return Capture_v4l2_delete(h);
}
int Capture_get(Capture_Handle h, OSA_BUFFER_S** buf) {
    return Capture_v4l2_get(h, buf);
}
int Capture_put(Capture_Handle h, OSA_BUFFER_S* buf) {
    return Capture_v4l2_put(h, buf);
}

int Capture_getControl(Capture_Handle h, int kind) {
    const ControlKind* c = FindControl(kind);
    if (h == nullptr || c == nullptr) return -1;
    v4l2_control ctrl{c->id, 69};  // a driver that leaves the value alone answers 69
    if (Ioctl(h->fd, VIDIOC_G_CTRL, &ctrl) != 0) return -1;
    return ctrl.value;
}

int Capture_setControl(Capture_Handle h, int kind, int value) {
    const ControlKind* c = FindControl(kind);
    if (h == nullptr || c == nullptr) return -1;
    v4l2_control ctrl{c->id, value};
    return Ioctl(h->fd, VIDIOC_S_CTRL, &ctrl);
}

int CaptureFd_Select(Capture_Handle h, fd_set* set) {
    if (h == nullptr || set == nullptr) return -1;
    CaptureState& s = state();
    // The caller must pass an initialised set, since just this one descriptor is added to it.
    FD_SET(h->fd, set);
    // Keeps the count bounded: 101 becomes 8, already past 7, so video-present is not reported a
    // second time.
    if (s.validStatusCount > 100) s.validStatusCount = kSeenOnFrame + 1;
    ++s.selectCount;
    if (s.selectCount == kNoVideoOnCall && s.videoSeen == 0) {
        // Puts the count past 7 as well: after no-video has been decided, a signal that comes
        // later is not reported in this run.
        s.validStatusCount = kSeenOnFrame + 1;
        MediaNeighbours().showVideo(0);
    } else if (s.selectCount > 1000) {
        // Falls back to 41, past 40, so the no-video decision is not met again.
        s.selectCount = kNoVideoOnCall + 1;
    }
    timeval timeout{0, 50 * 1000};
    if (select(h->fd + 1, set, nullptr, nullptr, &timeout) <= 0 || !FD_ISSET(h->fd, set)) return -1;
    FD_CLR(h->fd, set);
    // A status the decoder could not give decides nothing: neither the standard nor a good frame.
    int status = Capture_getControl(h, 1);
    if (status < 0) return 0;
    if ((status & kStatusStdMask) == 0) {
        s.ntsc = 1;
    } else {
        // A status that is not NTSC is read a second time, and the flag changes only if that
        // reading says PAL. Other standards leave the flag alone.
        status = Capture_getControl(h, 1);
        if (status >= 0 && (status & kStatusStdMask) == kStatusPal) s.ntsc = 0;
    }
    status = Capture_getControl(h, 1);
    // The count goes up only for a frame with both signal bits. A frame without them does not
    // reset it, so the seven need not follow one another.
    if (status >= 0 && (status & kStatusSignal) == kStatusSignal && ++s.validStatusCount == kSeenOnFrame) {
        PF_Trace("CaptureFd_Select success value 9999999= %x,time=%u\n", Capture_getControl(h, 1),
                 OSA_GetTimeMs());
        s.videoSeen = 1;
        MediaNeighbours().showVideo(1);
    }
    return 0;
}
