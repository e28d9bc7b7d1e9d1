// media/decode.cpp
#include "decode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "capture.h"
#include "codec_engine.h"
#include "imgcodec.h"
#include "media_alloc.h"
#include "video.h"

namespace {

constexpr int kMaxBitRate = 10485760;
constexpr std::array<std::int32_t, 7> kH264CreateExt = {16, 0, 0, 0, 1, 0, 1};

struct RateByStd {
    int std, rate;
};
constexpr RateByStd kRates[] = {{6, 25000}, {5, 30000}, {4, 60000}, {3, 25000}, {2, 30000}, {1, 30000}};
constexpr int kDefaultRate = 25000;

int RateOf(int videoStd) {
    for (const RateByStd& r : kRates)
        if (r.std == videoStd) return r.rate;
    return kDefaultRate;
}

}  // namespace

VideoDec_Handle Video_DecCreate(Engine_Handle engine, const VIDEO_CODEC_REQ_S* req) {
    if (engine == nullptr || req == nullptr) return nullptr;
    auto* h = MemNewZeroed<VideoDec_Object>();
    if (h == nullptr) return nullptr;
    const char* name = "";
    if (req->codec == VIDEO_CODEC_H264) {
        name = "h264dec";
        VIDDEC2_Params& p = h->params.viddecParams;
        p.size = sizeof(IH264VDEC_Params);
        p.maxHeight = req->height;
        p.maxWidth = req->width;
        p.maxFrameRate = RateOf(req->videoStd);
        p.maxBitRate = kMaxBitRate;
        p.dataEndianness = XDM_BYTE;
        p.forceChromaFormat = XDM_YUV_420SP;
        std::copy(kH264CreateExt.begin(), kH264CreateExt.end(), h->params.ext);
    } else {
        if (req->codec == VIDEO_CODEC_MPEG4) name = "mpeg4dec";
        h->codec = 1;
    }
    h->hCodec = VIDDEC2_create(engine, name, &h->params.viddecParams);
    if (h->hCodec == nullptr) {
        MemFree(h);
        return nullptr;
    }
    if (Video_DecSetDynamicParams(h) != 0) {
        Video_DecDelete(h);
        return nullptr;
    }
    return h;
}

int Video_DecSetDynamicParams(VideoDec_Handle h) {
    if (h == nullptr) return -1;
    h->dyn = {};
    if (h->codec == 0) {
        h->dyn.viddecDynamicParams.size = sizeof(IH264VDEC_DynamicParams);
        h->dyn.getDataFxn = dataSyncPutData;
        h->dyn.resetHDVICPeveryFrame = 1;
    }
    h->status = {};
    h->status.size = sizeof h->status;
    if (VIDDEC2_control(h->hCodec, XDM_SETPARAMS, &h->dyn.viddecDynamicParams, &h->status) != XDM_EOK ||
        VIDDEC2_control(h->hCodec, XDM_GETBUFINFO, &h->dyn.viddecDynamicParams, &h->status) != XDM_EOK)
        return -1;
    return 0;
}

OSA_BUF_DIMS_S Video_DecPlacement(int offset, int pitch, int bytesPerPixel, int width, int height) {
    if (pitch <= 0 || bytesPerPixel <= 0 || offset < 0) return {0, 0, width, height, pitch};
    const int y = offset / pitch;
    return {(offset - y * pitch) / bytesPerPixel, y, width, height, pitch};
}

int Video_DecProcess(VideoDec_Handle h, OSA_BUFFER_S* packet, OSA_BUFFER_S* out) {
    if (h == nullptr || packet == nullptr || out == nullptr) return -1;
    const int used = OSA_bufferGetNumBytesUsed(packet);
    XDM1_BufDesc inBufs{};
    inBufs.numBufs = 1;
    inBufs.descs[0] = {packet->userAddr, std::max(Vdec_getInBufSize(h), used)};
    XDM1_BufDesc outBufs{};
    outBufs.numBufs = 2;
    outBufs.descs[0] = {out->userAddr, out->size * 2 / 3};
    outBufs.descs[1] = {out->userAddr + out->size * 2 / 3, out->size / 3};
    IH264VDEC_InArgs inArgs{};
    inArgs.viddecInArgs = {sizeof(IH264VDEC_InArgs), used, 1};
    inArgs.ext[3] = used;
    VIDDEC2_OutArgs outArgs{};
    outArgs.size = sizeof outArgs;
    if (VIDDEC2_process(h->hCodec, &inBufs, &outBufs, &inArgs.viddecInArgs, &outArgs) != XDM_EOK) return -1;
    const IVIDEO1_BufDesc& shown = outArgs.displayBufs;
    if (shown.numBufs == 0) return -1;  // the packet held no whole picture
    const int offset = static_cast<int>(shown.bufDesc[0].buf - out->userAddr);
    const OSA_BUF_DIMS_S place =
        Video_DecPlacement(offset, shown.framePitch, ColorSpace_getBpp(OSA_bufferGetColorSpace(out)) / 8,
                           shown.frameWidth, shown.frameHeight);
    OSA_bufferSetDimensions(out, &place);
    OSA_bufferSetNumBytesUsed(out, Vdec_getOutBufSize(h));
    return 0;
}

int Video_DecDelete(VideoDec_Handle h) {
    if (h == nullptr) return -1;
    VIDDEC2_delete(h->hCodec);
    MemFree(h);
    return 0;
}

int Vdec_getInBufSize(VideoDec_Handle h) {
    return h != nullptr ? h->status.bufInfo.minInBufSize[0] : -1;
}

int Vdec_getOutBufSize(VideoDec_Handle h) {
    if (h == nullptr) return -1;
    int sum = 0;
    for (int i = 0; i < h->status.bufInfo.minNumOutBufs && i < XDM_MAX_IO_BUFFERS; ++i)
        sum += h->status.bufInfo.minOutBufSize[i];
    return sum;
}

namespace {

constexpr int kStreamBufs = 24;
constexpr int kStreamBufSize = 2048;
constexpr int kOutBufs = 3;
constexpr int kNoPacket = kStreamBufs;
constexpr int kWaitMs = 100;
constexpr int kPictureWidth = 640, kPictureHeight = 480;

struct Channel {
    std::mutex lock;  // open and close against the stream's users
    VideoDec_Handle decoder = nullptr;
    OSA_BUFTAB_S inTab{};
    OSA_BUFTAB_S outTab{};
    int held = kNoPacket;
    std::atomic<int> firstCheck{-1};
    std::atomic<bool> checked{false};
};
Channel& channel() {
    static Channel c;
    return c;
}

}  // namespace

int TI_MPI_VDEC_Open() {
    if (!Video_TakeModule(VIDEO_MODULE_VDEC)) return 0;
    Channel& c = channel();
    {
        const std::lock_guard lock(c.lock);
        const VIDEO_CODEC_REQ_S req{g_stVideoConf.videoStd, kPictureWidth, kPictureHeight, VIDEO_CODEC_H264};
        c.decoder = Video_DecCreate(Media_GetEngine(), &req);
        c.held = kNoPacket;
        if (c.decoder != nullptr && Video_PictureTableAlloc(&c.inTab, kStreamBufs, kStreamBufSize) == 0 &&
            Video_PictureTableAlloc(&c.outTab, kOutBufs, Vdec_getOutBufSize(c.decoder)) == 0)
            return 0;
    }
    TI_MPI_VDEC_Close();
    return -1;
}

int TI_MPI_VDEC_Close() {
    if (Video_CheckModule(VIDEO_MODULE_VDEC) != 0) return 0;
    Channel& c = channel();
    {
        const std::lock_guard lock(c.lock);
        for (OSA_BUFTAB_S* tab : {&c.inTab, &c.outTab}) {
            if (tab->numBuf != 0) Media_bufFree(tab);
            *tab = {};
        }
        Video_DecDelete(c.decoder);
        c.decoder = nullptr;
        c.held = kNoPacket;
    }
    Video_ReleaseModule(VIDEO_MODULE_VDEC);
    return 0;
}

VideoDec_Handle TI_MPI_VDEC_GetDecoder() {
    Channel& c = channel();
    const std::lock_guard lock(c.lock);
    return c.decoder;
}

void TI_MPI_VDEC_SendStream(const std::uint8_t* data, int length) {
    if (data == nullptr || length <= 0) return;
    Channel& c = channel();
    // Only the first packet ever decides: a stream that did not start with its header stays shut.
    if (!c.checked.exchange(true)) c.firstCheck = TI_MPI_CHK_H264_SPS(data, length);
    if (c.firstCheck == 0) TI_MPI_VDEC_PutStream(data, length);
}

int TI_MPI_VDEC_PutStream(const std::uint8_t* data, int length) {
    Channel& c = channel();
    const std::lock_guard lock(c.lock);
    if (c.inTab.numBuf == 0 || data == nullptr || length <= 0 || length > kStreamBufSize) return -1;
    int id = -1;
    OSA_BUFFER_S* buf = Media_bufGetEmpty(&c.inTab, &id, kWaitMs);
    if (buf == nullptr) return -1;
    std::memcpy(buf->userAddr, data, static_cast<std::size_t>(length));
    OSA_bufferSetNumBytesUsed(buf, length);
    Media_bufPutFull(&c.inTab, id);
    return 0;
}

int TI_MPI_VDEC_GetStream(std::uint8_t** data, int* length) {
    if (data == nullptr || length == nullptr) return -1;
    Channel& c = channel();
    const std::lock_guard lock(c.lock);
    if (c.inTab.numBuf == 0) return -1;
    if (c.held != kNoPacket && c.held != -1) Media_bufPutEmpty(&c.inTab, c.held);
    c.held = kNoPacket;
    int id = -1;
    OSA_BUFFER_S* buf = Media_bufGetFull(&c.inTab, &id, kWaitMs);
    if (buf == nullptr) return -1;
    c.held = id;
    *data = buf->userAddr;
    *length = OSA_bufferGetNumBytesUsed(buf);
    return 0;
}

std::int32_t dataSyncPutData(XDM_DataSyncHandle /*handle*/, XDM_DataSyncDesc* desc) {
    std::uint8_t* data = nullptr;
    int length = 0;
    if (desc == nullptr || TI_MPI_VDEC_GetStream(&data, &length) != 0) {
        std::puts("dataSyncPutData  --FAIL---! ");
        return -1;
    }
    desc->baseAddr = data;
    desc->blockSizes = length;
    desc->numBlocks = 1;
    return 0;
}
