// media/encode.cpp
#include "encode.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "capture.h"
#include "codec_engine.h"
#include "imgcodec.h"
#include "media_alloc.h"
#include "media_file.h"
#include "pf_console.h"
#include "video.h"

namespace {

// Encodes raw frames through an XDM video codec, cuts the result into stream packets, and saves
// stream headers to put in front of later frames. Creating an encoder also queries its buffer
// sizes, which later size the output table and describe the input planes. The encoder thread takes
// full input frames, encodes, packetises and time-stamps them into that table, and
// TI_MPI_VENC_GetStream reads them from there. The channel is opened before it is started, and
// closing it stops both threads before the table and the encoder are released.
constexpr int kMaxBitRate = 1000000;
constexpr int kIntraInterval = 30;
constexpr int kPalRate = 25000, kNtscRate = 30000;
constexpr int kVideoStdNtsc = 5;

constexpr std::array<std::int32_t, 17> kH264CreateExt = {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 1, 1, 0, 0, 0, 1, 1};
// The byte field after word 22 is one of the zero words here.
constexpr std::array<std::int32_t, 25> kH264DynExt = {16384, 0, 26, 26, 26, 45, 5, 36, 1, 1, 2000, 1, 1,
                                                      0,     0, 0,  1,  20, 0,  1, 1,  0, 0, 0,    0};
constexpr std::array<std::int32_t, 12> kMp4DynExt = {1, 30, 4, 25, 4, 0, 0, 0, 2, 3, 0, 0};

constexpr int kIdrHead = 128;
constexpr int kChunkMax = 2048;
constexpr int kForceFirst = 5, kForceLast = 55, kForceEvery = 5;
constexpr int kTicksPerKiloSecond = 90000000;  // 90 kHz over a rate in frames per 1000 s

// A length of 0, the state before the first Keep, makes PutInFront add nothing from this store.
struct HeaderStore {
    std::array<std::uint8_t, 128> bytes;
    int length;
};
struct Headers {
    std::mutex lock;
    HeaderStore h264Sps{}, h264Pps{}, mp4Vos{}, mp4Vol{};
};
Headers& headers() {
    static Headers h;
    return h;
}

// Leaves size at zero: the caller sets it after the copy, to the size of the whole H.264 or MPEG-4
// structure around these parameters.
VIDENC1_Params BaseParams(const VIDEO_CODEC_REQ_S& req, int chroma, int recon) {
    VIDENC1_Params p{};
    p.encodingPreset = 2;
    p.rateControlPreset = 1;
    p.maxHeight = req.height;
    p.maxWidth = req.width;
    p.maxFrameRate = req.videoStd == kVideoStdNtsc ? kNtscRate : kPalRate;
    p.maxBitRate = kMaxBitRate;
    p.dataEndianness = XDM_BYTE;
    p.maxInterFrameInterval = 0;
    p.inputChromaFormat = chroma;
    p.inputContentType = 0;
    p.reconChromaFormat = recon;
    return p;
}

VIDENC1_DynamicParams BaseDynamic(const VIDENC1_Params& p, int captureWidth) {
    VIDENC1_DynamicParams d{};
    d.inputHeight = p.maxHeight;
    d.inputWidth = p.maxWidth;
    d.refFrameRate = p.maxFrameRate;
    d.targetFrameRate = p.maxFrameRate;
    d.targetBitRate = p.maxBitRate;
    d.intraFrameInterval = kIntraInterval;
    d.generateHeader = 0;
    d.captureWidth = captureWidth;
    d.forceFrame = IVIDEO_NA_FRAME;
    return d;
}

VIDENC1_DynamicParams* Dynamic(VideoEnc_Handle h) {
    return h->codec == 0 ? &h->h264Dyn.videncDynamicParams : &h->mp4Dyn.videncDynamicParams;
}

int ApplyDynamic(VideoEnc_Handle h) {
    return VIDENC1_control(h->hCodec, XDM_SETPARAMS, Dynamic(h), &h->status) == XDM_EOK ? 0 : -1;
}

bool StartCode4(const std::uint8_t* p) {
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1;
}
bool StartCode3(const std::uint8_t* p) {
    return p[0] == 0 && p[1] == 0 && p[2] == 1;
}

// Finds, within the first `scan` positions, the header that starts at a code `isFirst` accepts
// and the one after it, each ending at the next start code.
struct Found {
    int firstAt = -1, secondAt = -1, end = -1;
};
// Works in three stages: a code 1 sets firstAt, a later code 2 sets secondAt, and the next start
// code of any kind sets end. Headers at 0 and 12 with a slice at 20 give 0, 12, 20. A position
// that is not found stays -1.
template <class StartsAt, class Code>
Found ScanHeaders(const std::uint8_t* data, int length, int codeLen, StartsAt startsAt, Code code, int scan) {
    Found f;
    // The second condition keeps the byte behind the start code inside the data, also for short or
    // empty frames.
    for (int i = 0; i <= scan && i + codeLen < length; ++i) {
        if (!startsAt(data + i)) continue;
        const int c = code(data[i + codeLen]);
        if (f.firstAt < 0) {
            if (c == 1) f.firstAt = i;
        } else if (f.secondAt < 0) {
            if (c == 2) f.secondAt = i;
        } else {
            f.end = i;
            break;
        }
    }
    return f;
}

// Stores both headers or neither: the checks come before the first copy, so an incomplete scan
// leaves the earlier pair. Offsets 0, 12 and 20 give lengths 12 and 8, start codes included.
void Keep(HeaderStore& first, HeaderStore& second, const std::uint8_t* data, const Found& f) {
    if (f.firstAt < 0 || f.secondAt < 0 || f.end < 0) return;
    const int l1 = f.secondAt - f.firstAt, l2 = f.end - f.secondAt;
    if (l1 > static_cast<int>(first.bytes.size()) || l2 > static_cast<int>(second.bytes.size())) return;
    std::memcpy(first.bytes.data(), data + f.firstAt, static_cast<std::size_t>(l1));
    first.length = l1;
    std::memcpy(second.bytes.data(), data + f.secondAt, static_cast<std::size_t>(l2));
    second.length = l2;
}

// Grows the frame in place: kept headers of 12 and 8 bytes turn a frame of 1000 bytes into one of
// 1020, and *length follows.
void PutInFront(const HeaderStore& a, const HeaderStore& b, std::uint8_t* data, int* length) {
    if (data == nullptr || length == nullptr || *length < 0) return;
    // The result is built aside first, because headers copied straight to data would overwrite
    // frame bytes that still have to move.
    std::vector<std::uint8_t> joined;
    joined.reserve(static_cast<std::size_t>(a.length + b.length + *length));
    joined.insert(joined.end(), a.bytes.begin(), a.bytes.begin() + a.length);
    joined.insert(joined.end(), b.bytes.begin(), b.bytes.begin() + b.length);
    joined.insert(joined.end(), data, data + *length);
    std::memcpy(data, joined.data(), joined.size());
    *length = static_cast<int>(joined.size());
}

}  // namespace

// Until the codec exists, a failure has only the memory to free; after that, Video_EncDelete
// undoes both. H.264 is set up for 4:2:0 semi-planar input, the other branch for interleaved
// 4:2:2.
VideoEnc_Handle Video_EncCreate(Engine_Handle engine, const VIDEO_CODEC_REQ_S* req) {
    if (engine == nullptr || req == nullptr) return nullptr;
    auto* h = MemNewZeroed<VideoEnc_Object>();
    if (h == nullptr) return nullptr;
    PF_Trace("Video_EncCreate 001\n");
    const char* name = "";
    VIDENC1_Params* params = nullptr;
    if (req->codec == VIDEO_CODEC_H264) {
        name = "h264enc";
        h->codec = 0;
        h->h264Params.videncParams = BaseParams(*req, XDM_YUV_420SP, XDM_YUV_420SP);
        h->h264Params.videncParams.size = sizeof(IH264VENC_Params);
        h->h264Params.profileIdc = 100;
        h->h264Params.levelIdc = 40;
        std::copy(kH264CreateExt.begin(), kH264CreateExt.end(), h->h264Params.ext);
        params = &h->h264Params.videncParams;
    } else {
        if (req->codec == VIDEO_CODEC_MPEG4) name = "mpeg4enc";
        h->codec = 1;
        h->mp4Params.videncParams = BaseParams(*req, XDM_YUV_422ILE, 1);
        h->mp4Params.videncParams.size = sizeof(IMP4VENC_Params);
        h->mp4Params.ext[0] = req->height;
        h->mp4Params.ext[1] = req->width;
        params = &h->mp4Params.videncParams;
    }
    PF_Trace("Video_EncCreate 002\n");
    PF_Trace("Video_EncCreate 003\n");
    h->hCodec = VIDENC1_create(engine, name, params);
    PF_Trace("Video_EncCreate 004\n");
    if (h->hCodec == nullptr) {
        MemFree(h);
        return nullptr;
    }
    PF_Trace("Video_EncCreate 004_1\n");
    if (Video_EncSetDynamicParams(h) != 0) {
        Video_EncDelete(h);
        return nullptr;
    }
    return h;
}

// Starts again from the default values, which also drops a frame type forced earlier. The buffer
// sizes are asked for after the parameters are applied, so they match them; Video_EncRun and the
// size functions read them from status.
int Video_EncSetDynamicParams(VideoEnc_Handle h) {
    if (h == nullptr) return -1;
    PF_Trace("Video_EncCreate 005\n");
    if (h->codec == 0) {
        h->h264Dyn = {};
        h->h264Dyn.videncDynamicParams = BaseDynamic(h->h264Params.videncParams, 0);
        h->h264Dyn.videncDynamicParams.size = sizeof(IH264VENC_DynamicParams);
        std::copy(kH264DynExt.begin(), kH264DynExt.end(), h->h264Dyn.ext);
    } else {
        const VIDENC1_Params& p = h->mp4Params.videncParams;
        h->mp4Dyn = {};
        h->mp4Dyn.videncDynamicParams = BaseDynamic(p, p.maxWidth);
        h->mp4Dyn.videncDynamicParams.size = sizeof(IMP4VENC_DynamicParams);
        std::copy(kMp4DynExt.begin(), kMp4DynExt.end(), h->mp4Dyn.ext);
    }
    PF_Trace("Video_EncCreate 006\n");
    h->status = {};
    h->status.size = sizeof h->status;
    if (ApplyDynamic(h) != 0 || VIDENC1_control(h->hCodec, XDM_GETBUFINFO, Dynamic(h), &h->status) != XDM_EOK)
        return -1;
    PF_Trace("Video_EncCreate 007\n");
    return 0;
}

// Passes the caller's buffers to the codec without copying pixels. Frame type and used bytes are
// set only after success; an unsupported colour space or a codec error leaves both alone.
int Video_EncRun(VideoEnc_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    if (h == nullptr || in == nullptr || out == nullptr) return -1;
    OSA_bufferResetDimensions(in);
    OSA_BUF_DIMS_S d{};
    OSA_bufferGetDimensions(in, &d);
    const int cs = OSA_bufferGetColorSpace(in);
    // Byte offset of the picture's top left corner: with 16 bits a pixel, x 16, y 8 and 1280-byte
    // lines it is 8 * 1280 + 16 * 16 / 8 = 10272.
    const int offset = d.y * d.lineLength + d.x * ColorSpace_getBpp(cs) / 8;
    const XDM_AlgBufInfo& info = h->status.bufInfo;
    IVIDEO1_BufDescIn inBufs{};
    inBufs.frameWidth = d.width;
    inBufs.frameHeight = d.height;
    inBufs.framePitch = d.lineLength;
    std::uint8_t* base = in->userAddr + offset;
    if (cs == ColorSpace_UYVY) {
        inBufs.numBufs = 1;
        inBufs.bufDesc[0] = {base, in->size};
    } else if (cs == ColorSpace_YUV420PSEMI) {
        inBufs.numBufs = 2;
        inBufs.bufDesc[0] = {base, info.minInBufSize[0]};
        // Luma takes the first two thirds of a 4:2:0 buffer: of the 460800 bytes for 640 x 480,
        // chroma starts at 307200.
        inBufs.bufDesc[1] = {base + in->size * 2 / 3, info.minInBufSize[1]};
    } else {
        return -1;
    }
    XDM1_BufDesc outBufs{};
    outBufs.numBufs = 1;
    outBufs.descs[0] = {out->userAddr, out->size};
    // XDM does not accept 0 as an input id, so ids go in one higher: buffer 0 becomes 1.
    VIDENC1_InArgs inArgs{sizeof(VIDENC1_InArgs), OSA_bufferGetId(in) + 1, 1};
    VIDENC1_OutArgs outArgs{};
    outArgs.size = sizeof outArgs;
    if (VIDENC1_process(h->hCodec, &inBufs, &outBufs, &inArgs, &outArgs) != XDM_EOK) return -1;
    out->frameType = outArgs.encodedFrameType;
    OSA_bufferSetNumBytesUsed(out, outArgs.bytesGenerated);
    return 0;
}

// A type outside 0..3 leaves the stored one alone, but the parameters are sent to the codec in
// either case.
int Video_EncForceFrame(VideoEnc_Handle h, int frameType) {
    if (h == nullptr) return -1;
    if (frameType >= 0 && frameType <= IVIDEO_IDR_FRAME) Dynamic(h)->forceFrame = frameType;
    return ApplyDynamic(h);
}

int Video_EncDelete(VideoEnc_Handle h) {
    if (h == nullptr) return -1;
    VIDENC1_delete(h->hCodec);
    MemFree(h);
    return 0;
}

int Video_EncGetInBufSize(VideoEnc_Handle h) {
    if (h == nullptr) return -1;
    int sum = 0;
    for (int i = 0; i < h->status.bufInfo.minNumInBufs && i < XDM_MAX_IO_BUFFERS; ++i)
        sum += h->status.bufInfo.minInBufSize[i];
    return sum;
}

int Video_EncGetOutBufSize(VideoEnc_Handle h) {
    return h != nullptr ? h->status.bufInfo.minOutBufSize[0] : -1;
}

// The lower bound matters for 0, which divides evenly by 5 but must not be forced.
bool Video_EncForcesIdr(int n) {
    return n >= kForceFirst && n <= kForceLast && n % kForceEvery == 0;
}

// 25000 frames per 1000 s give a step of 3600 ticks, 30000 give 3000. A rate of zero or less gives
// 0 and avoids the division.
int Video_EncTimeStampStep(int frameRate) {
    return frameRate > 0 ? kTicksPerKiloSecond / frameRate : 0;
}

// Searches backwards from the limit, so the last start code that fits wins: with 5000 bytes left
// and start codes 700 and 1500 bytes ahead, the packet is 1500 long. A code at pos itself is
// ignored, since it would make an empty packet.
int Video_EncChunkLength(const std::uint8_t* data, int pos, int used) {
    if (used - pos <= kChunkMax) return used - pos;
    // The test on pos + len + 4 keeps the four-byte comparison within the used bytes.
    int len = kChunkMax;
    while (len > 0 && (pos + len + 4 > used || !StartCode4(data + pos + len))) --len;
    return len > 0 ? len : kChunkMax;
}

// The chunk lengths add up to the used bytes. An IDR frame of 5000 bytes with no start code to cut
// at becomes 128, 2048, 2048 and 776; an empty frame gets no chunks.
void Video_EncPacketise(OSA_BUFFER_S* frame) {
    if (frame == nullptr) return;
    const int used = frame->bytesUsed;
    frame->numChunks = 0;
    frame->chunkLen = {};
    int pos = 0;
    auto add = [frame, &pos](int len) {
        frame->chunkLen[static_cast<std::size_t>(frame->numChunks++)] = len;
        pos += len;
    };
    if (frame->frameType == IVIDEO_IDR_FRAME && used > kIdrHead) add(kIdrHead);
    // Stops one short of the array's size, leaving a slot for the remainder added below.
    while (used - pos > kChunkMax && frame->numChunks < OSA_BUF_CHUNK_MAX - 1)
        add(Video_EncChunkLength(frame->userAddr, pos, used));
    if (used > pos) add(used - pos);
}

void TI_MPI_GET_H264_SPS(const std::uint8_t* data, int length) {
    if (data == nullptr) return;
    // 1: a sequence set, 2: a picture set, 3: anything after them
    const Found f = ScanHeaders(
        data, length, 4, StartCode4,
        [](std::uint8_t nal) {
            // The low five bits are the NAL unit type: 0x67 gives 7 and 0x68 gives 8.
            const int type = nal & 0x1F;
            return type == 7 ? 1 : type == 8 ? 2 : 3;
        },
        kIdrHead);
    Headers& h = headers();
    const std::lock_guard lock(h.lock);
    Keep(h.h264Sps, h.h264Pps, data, f);
}

void TI_MPI_GET_MEPG4_VOL(const std::uint8_t* data, int length) {
    if (data == nullptr) return;
    const Found f = ScanHeaders(
        data, length, 3, StartCode3,
        [](std::uint8_t code) {
            // MPEG-4 object start codes are 0x00 to 0x1F, layer codes 0x20 to 0x2F, and 0xB6 opens
            // a picture. Others, such as 0xB0, are passed over until both headers are found.
            return code <= 0x1F ? 1 : code >= 0x20 && code <= 0x2F ? 2 : code == 0xB6 ? 3 : 0;
        },
        kIdrHead);
    Headers& h = headers();
    const std::lock_guard lock(h.lock);
    Keep(h.mp4Vos, h.mp4Vol, data, f);
}

void TI_MPI_ADD_H264_SPS(std::uint8_t* data, int* length) {
    Headers& h = headers();
    const std::lock_guard lock(h.lock);
    PutInFront(h.h264Sps, h.h264Pps, data, length);
}

void TI_MPI_ADD_MEPG4_VOL(std::uint8_t* data, int* length) {
    Headers& h = headers();
    const std::lock_guard lock(h.lock);
    PutInFront(h.mp4Vos, h.mp4Vol, data, length);
}

// Five bytes hold the start code and the type byte; the length is tested before they are read.
int TI_MPI_CHK_H264_SPS(const std::uint8_t* data, int length) {
    return data != nullptr && length >= 5 && StartCode4(data) && (data[4] & 0x1F) == 7 ? 0 : -1;
}

int TI_MPI_CHK_MEPG4_VOL(const std::uint8_t* data, int length) {
    return data != nullptr && length >= 4 && StartCode3(data) && data[3] <= 31 ? 0 : -1;
}

// The colour space selects the codec in TI_MPI_VENC_Open too, so the parser matches the stream. In
// another colour space nothing is kept.
void TI_MPI_GET_HEADER(const std::uint8_t* data, int length) {
    if (Video_GetColorSpace() == ColorSpace_UYVY)
        TI_MPI_GET_MEPG4_VOL(data, length);
    else if (Video_GetColorSpace() == ColorSpace_YUV420PSEMI)
        TI_MPI_GET_H264_SPS(data, length);
}

void TI_MPI_ADD_HEADER(std::uint8_t* data, int* length) {
    if (Video_GetColorSpace() == ColorSpace_UYVY)
        TI_MPI_ADD_MEPG4_VOL(data, length);
    else if (Video_GetColorSpace() == ColorSpace_YUV420PSEMI)
        TI_MPI_ADD_H264_SPS(data, length);
}

int TI_MPI_CHK_HEADER(const std::uint8_t* data, int length) {
    if (Video_GetColorSpace() == ColorSpace_UYVY) return TI_MPI_CHK_MEPG4_VOL(data, length);
    if (Video_GetColorSpace() == ColorSpace_YUV420PSEMI) return TI_MPI_CHK_H264_SPS(data, length);
    return -1;
}

namespace {

constexpr int kOutBufs = 3;
// Bounds the wait for a buffer, so the encoder thread gets back to its stop flag when no frames
// arrive.
constexpr int kWaitMs = 100;
constexpr int kPictureWidth = 640, kPictureHeight = 480;

struct EncChannel {
    std::mutex lock;  // open and close against the stream's users
    VideoEnc_Handle encoder = nullptr;
    OSA_BUFTAB_S outTab{};
};
EncChannel& encChannel() {
    static EncChannel c;
    return c;
}

// Encodes every full VI frame into a free output frame, packetised and time-stamped.
void video_TskVenc2Buf(const std::atomic<int>& stop) {
    EncChannel& c = encChannel();
    // Read once, so a changed frame rate takes effect when the thread is started again.
    const int step = Video_EncTimeStampStep(g_stVideoConf.frameRate);
    int frameNumber = 0;
    int timeStamp = 0;
    while (stop.load() == 0) {
        int viId = -1;
        OSA_BUFFER_S* in = Video_ViGetFull(&viId, kWaitMs);
        if (in == nullptr) continue;
        int outId = -1;
        // A frame without data takes no output buffer. If none comes free in time, the input frame
        // is dropped and its buffer goes back.
        OSA_BUFFER_S* out =
            OSA_bufferGetNumBytesUsed(in) > 0 ? Media_bufGetEmpty(&c.outTab, &outId, kWaitMs) : nullptr;
        if (out == nullptr) {
            Video_ViPutEmpty(viId);
            continue;
        }
        if (Video_EncForcesIdr(frameNumber)) Video_EncForceFrame(c.encoder, IVIDEO_IDR_FRAME);
        // Counts attempts: a failed frame uses up its number too, while the time stamp below
        // advances only on success.
        ++frameNumber;
        if (Video_EncRun(c.encoder, in, out) != 0) {
            Media_bufPutEmpty(&c.outTab, outId);
            Video_ViPutEmpty(viId);
            continue;
        }
        Video_EncPacketise(out);
        timeStamp += step;
        out->timeStamp = timeStamp;
        Media_bufPutFull(&c.outTab, outId);
        Video_ViPutEmpty(viId);
    }
}

}  // namespace

// When the module cannot be taken, this returns 0 and changes nothing. The encoder comes before
// the table because its buffer query supplies the size of the output frames.
int TI_MPI_VENC_Open() {
    if (!Video_TakeModule(VIDEO_MODULE_VENC)) return 0;
    EncChannel& c = encChannel();
    {
        const std::lock_guard lock(c.lock);
        // The colour space doubles as the codec number: UYVY is 2 like VIDEO_CODEC_MPEG4, and
        // 4:2:0 is 0 like VIDEO_CODEC_H264.
        const VIDEO_CODEC_REQ_S req{g_stVideoConf.videoStd, kPictureWidth, kPictureHeight,
                                    Video_GetColorSpace()};
        c.encoder = Video_EncCreate(Media_GetEngine(), &req);
        if (c.encoder != nullptr &&
            Video_PictureTableAlloc(&c.outTab, kOutBufs, Video_EncGetOutBufSize(c.encoder)) == 0)
            return 0;
    }
    // Called only after the inner block has released the lock: Close takes the same mutex, which
    // is not recursive.
    TI_MPI_VENC_Close();
    return -1;
}

int TI_MPI_VENC_Close() {
    if (Video_CheckModule(VIDEO_MODULE_VENC) != 0) return 0;
    // The encoder thread uses the table and the encoder without the lock, so it has to end before
    // they are freed.
    TI_MPI_VENC_Stop();
    EncChannel& c = encChannel();
    {
        const std::lock_guard lock(c.lock);
        if (c.outTab.numBuf != 0) Media_bufFree(&c.outTab);
        c.outTab = {};
        Video_EncDelete(c.encoder);
        c.encoder = nullptr;
    }
    Video_ReleaseModule(VIDEO_MODULE_VENC);
    return 0;
}

namespace {

constexpr const char* kEncodeIn = "H264ENC_IN";
constexpr const char* kEncodeOut = "H264ENC_OUT";

// Every whole 4:2:0 frame of the input encoded by the channel's encoder and appended to the
// output. The encoder takes UYVY: the resizer converts each frame first.
int EncodeFrames(std::FILE* in, std::FILE* out) {
    EncChannel& c = encChannel();
    const VideoFrame raw(Video_BufferCreate(ColorSpace_YUV420PSEMI, kPictureWidth, kPictureHeight, 0));
    const VideoFrame picture(Video_BufferCreate(ColorSpace_UYVY, kPictureWidth, kPictureHeight, 0));
    if (raw == nullptr || picture == nullptr) return -1;
    const auto frameBytes = static_cast<std::size_t>(raw->size);
    while (std::fread(raw->userAddr, 1, frameBytes, in) == frameBytes) {
        OSA_bufferSetNumBytesUsed(raw.get(), raw->size);
        int id = -1;
        OSA_BUFFER_S* encoded = nullptr;
        // The resizer runs first: when it fails, no output buffer has been taken that would have
        // to go back.
        if (TI_MPI_RSZ_Execute(raw.get(), picture.get(), 0) != 0 ||
            (encoded = Media_bufGetEmpty(&c.outTab, &id, kWaitMs)) == nullptr)
            return -1;
        const bool written = Video_EncRun(c.encoder, picture.get(), encoded) == 0 &&
                             std::fwrite(encoded->userAddr, 1, static_cast<std::size_t>(encoded->bytesUsed),
                                         out) == static_cast<std::size_t>(encoded->bytesUsed);
        Media_bufPutEmpty(&c.outTab, id);
        if (!written) return -1;
    }
    return 0;
}

}  // namespace

// The input is opened before the geometry and the modules are touched, so a missing file changes
// nothing. The resizer is opened before the channel and closed after it.
int Video_EncodeFileTest() {
    // The channel's encoder serves one thread at a time.
    if (Video_CheckModule(VIDEO_MODULE_VENC) == 0) return -1;
    const File in(std::fopen(kEncodeIn, "rb"));
    if (in == nullptr) {
        std::perror(kEncodeIn);
        return -1;
    }
    Video_SetGeometry(0, 0, kPictureWidth, kPictureHeight);
    if (TI_MPI_RSZ_Open() != 0) return -1;
    int result = -1;
    if (TI_MPI_VENC_Open() == 0) {
        const File out(std::fopen(kEncodeOut, "wb"));
        if (out != nullptr) result = EncodeFrames(in.get(), out.get());
        // Buffered writes can fail late; the flush brings such an error into the result.
        if (out == nullptr || std::fflush(out.get()) != 0) result = -1;
        TI_MPI_VENC_Close();
    }
    TI_MPI_RSZ_Close();
    return result;
}

// The capture thread feeds the encoder thread and starts first. If the second start fails, the
// first is undone, so neither is left running.
int TI_MPI_VENC_Start() {
    if (Video_CheckModule(VIDEO_MODULE_VENC) != 0) return -1;
    if (Video_TaskStart(VIDEO_TASK_VI2BUF, video_TskVi2Buf) != 0) return -1;
    if (Video_TaskStart(VIDEO_TASK_VENC, video_TskVenc2Buf) == 0) return 0;
    Video_TaskStop(VIDEO_TASK_VI2BUF);
    return -1;
}

int TI_MPI_VENC_Stop() {
    Video_TaskStop(VIDEO_TASK_VENC);
    Video_TaskStop(VIDEO_TASK_VI2BUF);
    return 0;
}

int TI_MPI_VENC_GetStream(VENC_STREAM_S* stream) {
    if (stream == nullptr) return -1;
    EncChannel& c = encChannel();
    OSA_BUFTAB_S* tab = nullptr;
    {
        const std::lock_guard lock(c.lock);
        // numBuf is 0 before opening and after closing, so a closed channel fails here at once
        // instead of waiting.
        if (c.outTab.numBuf == 0) return -1;
        tab = &c.outTab;
    }
    int id = -1;
    OSA_BUFFER_S* buf = Media_bufGetFull(tab, &id, kWaitMs);
    if (buf == nullptr) return -1;
    *stream = {};
    stream->data = buf->userAddr;
    stream->used = buf->bytesUsed;
    stream->timeStamp = buf->timeStamp;
    stream->frameType = buf->frameType;
    stream->numChunks = buf->numChunks;
    std::copy(buf->chunkLen.begin(), buf->chunkLen.end(), stream->chunkLen);
    // Goes back only after its fields are copied. The chunk lengths now belong to the caller,
    // while data still points into the table's buffer.
    Media_bufPutEmpty(tab, id);
    return 0;
}
