// media/image.cpp
#include "image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "codec_engine.h"
#include "media_alloc.h"
#include "media_file.h"
#include "osa_mem.h"
#include "pf_root.h"
#include "video.h"

// Decodes JPEG files into packed 4:2:2 pictures and encodes raw frames to JPEG through the XDM
// image codecs. The Imagdec1 and Imagenc1 functions wrap one codec instance, while the JpegDec and
// JpegEnc functions keep one shared instance of each kind and supply buffers. An instance
// remembers the buffer sizes its codec asked for at creation, and allocations and buffer
// descriptors are built from them. Init has to succeed before the matching start function can
// work, and the decoder is not set up while a video codec channel is open.
const IMGDEC1_Params Imagdec1_Params_DEFAULT = {24, 800, 600, 0, XDM_BYTE, XDM_YUV_422ILE};
// The size in these defaults does not reach the codec: the code that passes them on copies them
// and sets the size of the larger JPEG structure.
const IMGDEC1_DynamicParams Imagdec1_DynamicParams_DEFAULT = {16, 0, 0, 0};
const IMGENC1_Params Imagenc1_Params_DEFAULT = {24, 480, 640, 15, XDM_BYTE, XDM_YUV_422P};
const IMGENC1_DynamicParams Imagenc1_DynamicParams_DEFAULT = {32, 0, XDM_YUV_420SP, 480, 640, 0, 0, 97};

namespace {

constexpr int kAlignment = 32;

// The parameters are remembered beside the instance so that JpegDec_start can open a new codec
// after a failed picture without another JpegDec_Init. The lock covers them as well.
struct Decoder {
    std::mutex lock;  // one for the whole run: decodes from every thread are serialised
    Imagdec1_Handle instance = nullptr;
    IJPEGDEC_Params params{};
    IMGDEC1_DynamicParams dynParams{};
};
Decoder& decoder() {
    static Decoder d;
    return d;
}

struct Encoder {
    Imagenc1_Handle instance = nullptr;
};
Encoder& encoder() {
    static Encoder e;
    return e;
}

// Buffers laid one after another from `base`, each of its minimum size.
XDM1_BufDesc Lay(std::uint8_t* base, std::int32_t count, const std::int32_t* sizes) {
    XDM1_BufDesc d{};
    // The cap keeps the index inside the descriptor array. Sizes 1000 and 500 give one buffer at
    // base and one at base + 1000.
    d.numBufs = std::min(count, XDM_MAX_IO_BUFFERS);
    std::uint8_t* at = base;
    for (int i = 0; i < d.numBufs; ++i) {
        d.descs[i] = {at, sizes[i]};
        at += sizes[i];
    }
    return d;
}

// Uses the same cap as Lay, so the sum equals the bytes that Lay spreads out.
int SumOf(std::int32_t count, const std::int32_t* sizes) {
    int sum = 0;
    for (int i = 0; i < std::min(count, XDM_MAX_IO_BUFFERS); ++i) sum += sizes[i];
    return sum;
}

// A template because decoder and encoder objects are separate types with the same field names. The
// sizes outlive the status structure, which is local to the caller.
template <typename Object>
void KeepBufInfo(Object* o, const XDM_AlgBufInfo& info) {
    o->minNumInBufs = info.minNumInBufs;
    o->minNumOutBufs = info.minNumOutBufs;
    std::memcpy(o->minInBufSize, info.minInBufSize, sizeof o->minInBufSize);
    std::memcpy(o->minOutBufSize, info.minOutBufSize, sizeof o->minOutBufSize);
}

// The size is set after the base is copied in, since the copy would otherwise overwrite it.
IJPEGDEC_DynamicParams DecDynamic(const IMGDEC1_DynamicParams& base, int resizeOption) {
    IJPEGDEC_DynamicParams d{};
    d.imgdecDynamicParams = base;
    d.imgdecDynamicParams.size = sizeof(IJPEGDEC_DynamicParams);
    d.resizeOption = resizeOption;
    return d;
}

// A fresh decoder instance with its two buffers, for the decoder's remembered parameters.
Imagdec1_Handle NewDecoder(Decoder& d) {
    const IJPEGDEC_DynamicParams dyn = DecDynamic(d.dynParams, 0);
    Imagdec1_Handle h =
        Imagdec1_create(Media_GetEngine(), "jpegdec", &d.params.imgdecParams, &dyn.imgdecDynamicParams);
    if (h == nullptr) return nullptr;
    // A buffer is allocated only when the codec asks for one. If either allocation fails, the
    // instance is given up as a whole.
    if (h->minInBufSize[0] > 0) h->inBuf = OSA_cmemAlloc(h->minInBufSize[0], kAlignment);
    if (h->minOutBufSize[0] > 0) h->outBuf = OSA_cmemAlloc(h->minOutBufSize[0], kAlignment);
    if ((h->minInBufSize[0] > 0 && h->inBuf == nullptr) ||
        (h->minOutBufSize[0] > 0 && h->outBuf == nullptr)) {
        OSA_cmemFree(h->inBuf);
        OSA_cmemFree(h->outBuf);
        Imagdec1_delete(h);
        return nullptr;
    }
    return h;
}

// The buffers come from NewDecoder, not from Imagdec1_create, so Imagdec1_delete does not free
// them. They go first, because deleting the instance frees the object that holds their pointers.
void DeleteDecoder(Imagdec1_Handle h) {
    if (h == nullptr) return;
    OSA_cmemFree(h->inBuf);
    OSA_cmemFree(h->outBuf);
    Imagdec1_delete(h);
}

// Creates the codec of a decoder instance and keeps the buffer sizes it asks for.
bool OpenDecoderCodec(Imagdec1_Object* h, Engine_Handle engine, const char* name,
                      const IMGDEC1_Params& params, const IMGDEC1_DynamicParams& dynParams) {
    IJPEGDEC_Params p{};
    p.imgdecParams = params;
    p.imgdecParams.size = sizeof(IJPEGDEC_Params);
    h->hCodec = IMGDEC1_create(engine, name, &p.imgdecParams);
    if (h->hCodec == nullptr) return false;
    const IJPEGDEC_DynamicParams dyn = DecDynamic(dynParams, 0);
    IJPEGDEC_Status status{};
    status.imgdecStatus.size = sizeof(IJPEGDEC_Status);
    // The parameters are applied before the buffer query, so the sizes kept below belong to the
    // settings in use.
    if (IMGDEC1_control(h->hCodec, XDM_SETPARAMS, &dyn.imgdecDynamicParams, &status.imgdecStatus) !=
            XDM_EOK ||
        IMGDEC1_control(h->hCodec, XDM_GETBUFINFO, &dyn.imgdecDynamicParams, &status.imgdecStatus) !=
            XDM_EOK) {
        IMGDEC1_delete(h->hCodec);
        // Marks the object as having no codec, so that a later Imagdec1_delete does not delete it
        // a second time.
        h->hCodec = nullptr;
        return false;
    }
    KeepBufInfo(h, status.imgdecStatus.bufInfo);
    return true;
}

bool VideoCodecOpen() {
    return Video_CheckModule(VIDEO_MODULE_VENC) == 0 || Video_CheckModule(VIDEO_MODULE_VDEC) == 0;
}

}  // namespace

// Creates the codec and learns its buffer sizes but allocates no picture buffers; the caller
// provides those, as NewDecoder does.
Imagdec1_Handle Imagdec1_create(Engine_Handle engine, const char* name, const IMGDEC1_Params* params,
                                const IMGDEC1_DynamicParams* dynParams) {
    if (engine == nullptr || name == nullptr || params == nullptr || dynParams == nullptr) return nullptr;
    auto* h = MemNewZeroed<Imagdec1_Object>();
    if (h == nullptr) return nullptr;
    if (!OpenDecoderCodec(h, engine, name, *params, *dynParams)) {
        MemFree(h);
        return nullptr;
    }
    return h;
}

int Imagdec1_delete(Imagdec1_Handle h) {
    if (h == nullptr) return 0;
    if (h->hCodec != nullptr) IMGDEC1_delete(h->hCodec);
    MemFree(h);
    return 0;
}

// Applies this picture's parameters, decodes, then asks for the status; the first failing step
// skips the rest. The result is accepted only if the source was planar 4:2:0, 4:2:2 or 4:4:4, and
// the output's dimensions are changed only after that.
int Imagdec1_process(Imagdec1_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out,
                     const IJPEGDEC_DynamicParams* dynParams) {
    if (h == nullptr || in == nullptr || out == nullptr || dynParams == nullptr) return -1;
    const XDM1_BufDesc inBufs = Lay(in->userAddr, h->minNumInBufs, h->minInBufSize);
    XDM1_BufDesc outBufs = Lay(out->userAddr, h->minNumOutBufs, h->minOutBufSize);
    IJPEGDEC_InArgs inArgs{};
    inArgs.imgdecInArgs = {sizeof(IJPEGDEC_InArgs), in->bytesUsed};
    inArgs.ringBufStart = in->userAddr;
    inArgs.ringBufSize = 2 * h->minInBufSize[0];
    IMGDEC1_OutArgs outArgs{};
    outArgs.size = sizeof outArgs;
    IJPEGDEC_Status status{};
    status.imgdecStatus.size = sizeof(IJPEGDEC_Status);
    if (IMGDEC1_control(h->hCodec, XDM_SETPARAMS, &dynParams->imgdecDynamicParams, &status.imgdecStatus) !=
            XDM_EOK ||
        IMGDEC1_process(h->hCodec, &inBufs, &outBufs, &inArgs.imgdecInArgs, &outArgs) != XDM_EOK ||
        IMGDEC1_control(h->hCodec, XDM_GETSTATUS, &dynParams->imgdecDynamicParams, &status.imgdecStatus) !=
            XDM_EOK)
        return -1;
    const std::int32_t chroma = status.decodedChromaFormat;
    if (chroma != XDM_YUV_420P && chroma != XDM_YUV_422P && chroma != XDM_YUV_444P) return -1;
    const int w = status.imgdecStatus.outputWidth, hgt = status.imgdecStatus.outputHeight;
    OSA_BUF_DIMS_S dims{};
    // The dimensions are read first so that fields other than width and height keep their values
    // when written back.
    OSA_bufferGetDimensions(out, &dims);
    dims.width = w;
    dims.height = hgt;
    OSA_bufferSetDimensions(out, &dims);
    // Packed 4:2:2 takes two bytes a pixel: a 640 x 480 picture uses 614400 bytes.
    OSA_bufferSetNumBytesUsed(out, w * 2 * hgt);
    return 0;
}

// While a video codec is open this fails before touching an existing decoder. Otherwise the
// parameters are stored first, because NewDecoder reads them, and the old instance goes before the
// new one is made. If that fails, no decoder is left.
int JpegDec_Init(int maxWidth, int maxHeight) {
    if (VideoCodecOpen()) return -1;
    Decoder& d = decoder();
    std::lock_guard lock(d.lock);
    d.params = {};
    d.params.imgdecParams = Imagdec1_Params_DEFAULT;
    d.params.imgdecParams.maxWidth = maxWidth;
    d.params.imgdecParams.maxHeight = maxHeight;
    d.dynParams = Imagdec1_DynamicParams_DEFAULT;
    DeleteDecoder(d.instance);
    d.instance = NewDecoder(d);
    return d.instance != nullptr ? 0 : -1;
}

void JpegDec_DeInit() {
    Decoder& d = decoder();
    std::lock_guard lock(d.lock);
    DeleteDecoder(d.instance);
    d.instance = nullptr;
}

Imagdec1_Handle JpegDec_Handle() {
    Decoder& d = decoder();
    std::lock_guard lock(d.lock);
    return d.instance;
}

// The returned pointer is the decoder's own output buffer: the caller must not free it, the next
// decode overwrites it, and JpegDec_Init or JpegDec_DeInit frees it. On failure the result is null
// and width and height are not written.
std::uint8_t* JpegDec_start(const char* path, int* width, int* height, int option) {
    if (path == nullptr) return nullptr;
    Decoder& d = decoder();
    std::lock_guard lock(d.lock);
    Imagdec1_Handle h = d.instance;
    if (h == nullptr) return nullptr;
    const IJPEGDEC_DynamicParams dyn = DecDynamic(Imagdec1_DynamicParams_DEFAULT, option);
    OSA_BUFFER_S in{}, out{};
    in.size = h->minInBufSize[0];
    in.userAddr = h->inBuf;
    out.size = h->minOutBufSize[0];
    out.userAddr = h->outBuf;
    {
        File f(std::fopen(PF_Path(path).c_str(), "r"));
        if (f == nullptr) return nullptr;
        // Reads at most the size of the input buffer. An empty file returns before the codec is
        // used, so the decoder stays as it was.
        in.bytesUsed =
            static_cast<int>(std::fread(in.userAddr, 1, static_cast<std::size_t>(in.size), f.get()));
        if (in.bytesUsed <= 0) {
            std::fprintf(stderr, "file read error: %s is empty or cannot be read\n", path);
            return nullptr;
        }
    }
    if (Imagdec1_process(h, &in, &out, &dyn) == 0) {
        OSA_BUF_DIMS_S dims{};
        OSA_bufferGetDimensions(&out, &dims);
        if (width != nullptr) *width = dims.width;
        if (height != nullptr) *height = dims.height;
        return h->outBuf;
    }
    // A damaged picture may leave the codec in any state: the next picture gets a fresh codec
    // (the buffers and the lock stay). While a video codec channel is open there is none.
    IMGDEC1_delete(h->hCodec);
    // Needed before DeleteDecoder below, which reaches Imagdec1_delete and would otherwise delete
    // the same codec again.
    h->hCodec = nullptr;
    if (VideoCodecOpen() ||
        !OpenDecoderCodec(h, Media_GetEngine(), "jpegdec", d.params.imgdecParams, d.dynParams)) {
        DeleteDecoder(h);
        d.instance = nullptr;
    }
    return nullptr;
}

// Works on copies of both parameter sets, so the caller's stay unchanged. Once the codec exists, a
// failure has to delete it before the object that holds its handle.
Imagenc1_Handle Imagenc1_create(Engine_Handle engine, const char* name, const IMGENC1_Params* params,
                                const IMGENC1_DynamicParams* dynParams) {
    if (engine == nullptr || name == nullptr || params == nullptr || dynParams == nullptr) return nullptr;
    auto* h = MemNewZeroed<Imagenc1_Object>();
    if (h == nullptr) return nullptr;
    IJPEGENC_Params p{};
    p.imgencParams = *params;
    p.imgencParams.size = sizeof(IJPEGENC_Params);
    h->hCodec = IMGENC1_create(engine, name, &p.imgencParams);
    if (h->hCodec == nullptr) {
        MemFree(h);
        return nullptr;
    }
    IJPEGENC_DynamicParams dyn{};
    dyn.imgencDynamicParams = *dynParams;
    dyn.imgencDynamicParams.size = sizeof(IJPEGENC_DynamicParams);
    dyn.rstInterval = 84;
    IMGENC1_Status status{};
    status.size = sizeof status;
    if (IMGENC1_control(h->hCodec, XDM_SETPARAMS, &dyn.imgencDynamicParams, &status) != XDM_EOK ||
        IMGENC1_control(h->hCodec, XDM_GETBUFINFO, &dyn.imgencDynamicParams, &status) != XDM_EOK) {
        IMGENC1_delete(h->hCodec);
        MemFree(h);
        return nullptr;
    }
    KeepBufInfo(h, status.bufInfo);
    return h;
}

int Imagenc1_delete(Imagenc1_Handle h) {
    if (h == nullptr) return 0;
    if (h->hCodec != nullptr) IMGENC1_delete(h->hCodec);
    MemFree(h);
    return 0;
}

int Imagenc1_getInBufSize(Imagenc1_Handle h) {
    return h != nullptr ? SumOf(h->minNumInBufs, h->minInBufSize) : -1;
}

int Imagenc1_getOutBufSize(Imagenc1_Handle h) {
    return h != nullptr ? SumOf(h->minNumOutBufs, h->minOutBufSize) : -1;
}

int Imagenc1_process(Imagenc1_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    // The codec reads its whole minimum input: a smaller frame would be read past its end.
    if (h == nullptr || in == nullptr || out == nullptr || in->size < Imagenc1_getInBufSize(h)) return -1;
    const XDM1_BufDesc inBufs = Lay(in->userAddr, h->minNumInBufs, h->minInBufSize);
    XDM1_BufDesc outBufs{};
    outBufs.numBufs = h->minNumOutBufs;
    // Never more room than the output frame has.
    outBufs.descs[0] = {out->userAddr, std::min(out->size, h->minOutBufSize[0])};
    IJPEGENC_InArgs inArgs{};
    inArgs.imgencInArgs.size = sizeof inArgs;
    inArgs.ringBufStart = in->userAddr;
    inArgs.ringBufSize = 2 * h->minInBufSize[0];
    IMGENC1_OutArgs outArgs{};
    outArgs.size = sizeof outArgs;
    if (IMGENC1_process(h->hCodec, &inBufs, &outBufs, &inArgs.imgencInArgs, &outArgs) != XDM_EOK) return -1;
    // The used bytes are the length of the JPEG data; size remains the room in the buffer.
    OSA_bufferSetNumBytesUsed(out, outArgs.bytesGenerated);
    return 0;
}

// Replaces an existing encoder; when creation fails, none is left. The frames given to
// JpegEnc_start have to be interleaved 4:2:2 of the width and height set here.
int JpegEnc_Init(int width, int height) {
    IMGENC1_Params params = Imagenc1_Params_DEFAULT;
    params.maxWidth = width;
    params.maxHeight = height;
    IMGENC1_DynamicParams dyn = Imagenc1_DynamicParams_DEFAULT;
    dyn.inputChromaFormat = XDM_YUV_422ILE;
    dyn.inputWidth = width;
    dyn.inputHeight = height;
    Encoder& e = encoder();
    Imagenc1_delete(e.instance);
    e.instance = Imagenc1_create(Media_GetEngine(), "jpegenc", &params, &dyn);
    return e.instance != nullptr ? 0 : -1;
}

void JpegEnc_DeInit() {
    Encoder& e = encoder();
    Imagenc1_delete(e.instance);
    e.instance = nullptr;
}

Imagenc1_Handle JpegEnc_Handle() {
    return encoder().instance;
}

// The unnamed width and height have no effect; the picture size is the one from JpegEnc_Init. The
// output buffer is allocated here, replacing whatever pointer out held, and after success the
// caller owns it and releases it with OSA_cmemFree. On failure out->userAddr is null if an
// allocation was tried.
int JpegEnc_start(int /*width*/, int /*height*/, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    Imagenc1_Handle h = encoder().instance;
    if (h == nullptr || in == nullptr || out == nullptr) return -1;
    out->size = h->minOutBufSize[0];
    out->userAddr = OSA_cmemAlloc(out->size, kAlignment);
    if (out->userAddr == nullptr) return -1;
    if (Imagenc1_process(h, in, out) != 0) {
        OSA_cmemFree(out->userAddr);
        out->userAddr = nullptr;
        return -1;
    }
    return 0;
}
