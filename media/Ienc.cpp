// media/Ienc.cpp
#include "Ienc.h"

#include <mutex>

#include "capture.h"
#include "codec_engine.h"
#include "media_alloc.h"
#include "video.h"

// Runs a JPEG encoder on windows of frames and keeps one shared encoder for the full picture.
// Ienc_create ties an encoder instance to one picture size, and Ienc_process moves a copy of the
// input descriptor to the window's start before encoding. The TI_MPI_IENC functions open, close
// and hand out the shared encoder, whose pointer a mutex guards.
const IMGENC1_Params Ienc1_Params_DEFAULT = {24, 0, 0, 0, XDM_BYTE, XDM_YUV_422P};
const IMGENC1_DynamicParams Ienc1_DynamicParams_DEFAULT = {32, 0, XDM_YUV_422ILE, 0, 0, 0, 0, 75};

namespace {

struct Channel {
    std::mutex lock;
    Ienc_Handle encoder = nullptr;
};
Channel& channel() {
    static Channel c;
    return c;
}

}  // namespace

Ienc_Handle Ienc_create(Engine_Handle engine, const char* name, const IENC_REQ_S* req) {
    if (engine == nullptr || name == nullptr || req == nullptr) return nullptr;
    auto* h = MemNewZeroed<Ienc1_Object>();
    if (h == nullptr) return nullptr;
    IMGENC1_Params params = Ienc1_Params_DEFAULT;
    params.maxHeight = req->height;
    params.maxWidth = req->width;
    params.forceChromaFormat = XDM_YUV_420P;
    h->dynParams = Ienc1_DynamicParams_DEFAULT;
    h->dynParams.inputHeight = req->height;
    h->dynParams.inputWidth = req->width;
    h->dynParams.captureWidth = req->width;
    h->instance = Imagenc1_create(engine, name, &params, &h->dynParams);
    if (h->instance == nullptr) {
        MemFree(h);
        return nullptr;
    }
    return h;
}

int Ienc_process(Ienc_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    if (h == nullptr || in == nullptr || out == nullptr) return -1;
    OSA_BUF_DIMS_S d{};
    OSA_bufferGetDimensions(in, &d);
    // Bytes to the window's first pixel: at x 16, y 2, with 1440-byte lines and 16 bits per pixel,
    // 2 * 1440 + 16 * 16 / 8 = 2912.
    const int offset = d.y * d.lineLength + d.x * ColorSpace_getBpp(OSA_bufferGetColorSpace(in)) / 8;
    if (offset < 0 || offset > in->size) return -1;
    // Only this copy is moved and shortened, so the caller's frame keeps its own start and size.
    OSA_BUFFER_S picture = *in;
    picture.userAddr += offset;
    picture.size -= offset;
    return Imagenc1_process(h->instance, &picture, out);
}

int Ienc_delete(Ienc_Handle h) {
    if (h == nullptr) return 0;
    Imagenc1_delete(h->instance);
    MemFree(h);
    return 0;
}

IMGENC1_Handle Ienc_getVisaHandle(Ienc_Handle h) {
    return h != nullptr && h->instance != nullptr ? h->instance->hCodec : nullptr;
}

int Ienc_getInBufSize(Ienc_Handle h) {
    return h != nullptr ? Imagenc1_getInBufSize(h->instance) : -1;
}

int Ienc_getOutBufSize(Ienc_Handle h) {
    return h != nullptr ? Imagenc1_getOutBufSize(h->instance) : -1;
}

int TI_MPI_IENC_Open() {
    Channel& c = channel();
    const std::lock_guard lock(c.lock);
    // An open encoder keeps its size; a changed video configuration takes effect only after a
    // close.
    if (c.encoder != nullptr) return 0;
    const VIDEO_STD_CONF_S& conf = g_stVideoConf;
    const IENC_REQ_S req{conf.videoStd, -1, conf.width, conf.height, Video_GetColorSpace()};
    c.encoder = Ienc_create(Media_GetEngine(), "jpegenc", &req);
    return c.encoder != nullptr ? 0 : -1;
}

int TI_MPI_IENC_Close() {
    Channel& c = channel();
    const std::lock_guard lock(c.lock);
    const int result = Ienc_delete(c.encoder);
    c.encoder = nullptr;
    return result;
}

Ienc_Handle TI_MPI_IENC_GetHandle() {
    Channel& c = channel();
    const std::lock_guard lock(c.lock);
    // The lock covers just this read. The handle dies with TI_MPI_IENC_Close, so its users must
    // have finished by then.
    return c.encoder;
}
