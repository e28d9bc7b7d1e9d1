// media/speech.cpp
#include "speech.h"

#include <algorithm>

#include "osa_mem.h"

const SPHDEC1_Params Sdec1_Params_DEFAULT = {sizeof(SPHDEC1_Params), 160, ISPEECH1_PCM_COMPAND_ALAW};
const SPHDEC1_DynamicParams Sdec1_DynamicParams_DEFAULT = {sizeof(SPHDEC1_DynamicParams)};
const SPHENC1_Params Senc1_Params_DEFAULT = {sizeof(SPHENC1_Params), 160, ISPEECH1_PCM_COMPAND_ALAW};
const SPHENC1_DynamicParams Senc1_DynamicParams_DEFAULT = {sizeof(SPHENC1_DynamicParams)};

namespace {

// 0 for a payload without a companding law.
std::int32_t LawOf(int payload) {
    if (payload == AUDIO_PT_G711A) return ISPEECH1_PCM_COMPAND_ALAW;
    if (payload == AUDIO_PT_G711U) return ISPEECH1_PCM_COMPAND_ULAW;
    return 0;
}

// The in and out buffers as the codec sees them: the used bytes in, the whole buffer out.
bool Describe(OSA_BUFFER_S* in, OSA_BUFFER_S* out, XDM1_SingleBufDesc& inDesc, XDM1_SingleBufDesc& outDesc) {
    if (in == nullptr || out == nullptr) return false;
    inDesc = {static_cast<std::uint8_t*>(OSA_bufferGetUserPtr(in)), OSA_bufferGetNumBytesUsed(in)};
    outDesc = {static_cast<std::uint8_t*>(OSA_bufferGetUserPtr(out)), OSA_bufferGetSize(out)};
    return inDesc.buf != nullptr && outDesc.buf != nullptr && inDesc.bufSize >= 0;
}

}  // namespace

SDEC1_HANDLE Sdec1_create(Engine_Handle engine, const char* name, int payload) {
    SPHDEC1_Params params = Sdec1_Params_DEFAULT;
    SPHDEC1_DynamicParams dynamic = Sdec1_DynamicParams_DEFAULT;
    params.compandingLaw = LawOf(payload);
    if (params.compandingLaw == 0) return nullptr;
    auto* h = static_cast<SDEC1_OBJ_S*>(MemMalloc(sizeof(SDEC1_OBJ_S)));
    if (h == nullptr) return nullptr;
    *h = SDEC1_OBJ_S{};
    h->hCodec = SPHDEC1_create(engine, name, &params);
    SPHDEC1_Status status{};
    status.size = sizeof(status);
    if (h->hCodec == nullptr || SPHDEC1_control(h->hCodec, XDM_SETPARAMS, &dynamic, &status) != XDM_EOK ||
        SPHDEC1_control(h->hCodec, XDM_GETBUFINFO, &dynamic, &status) != XDM_EOK) {
        SPHDEC1_delete(h->hCodec);
        MemFree(h);
        return nullptr;
    }
    h->minNumInBufs = status.bufInfo.minNumInBufs;
    h->minNumOutBufs = status.bufInfo.minNumOutBufs;
    std::copy(std::begin(status.bufInfo.minInBufSize), std::end(status.bufInfo.minInBufSize),
              h->minInBufSize);
    std::copy(std::begin(status.bufInfo.minOutBufSize), std::end(status.bufInfo.minOutBufSize),
              h->minOutBufSize);
    return h;
}

SENC1_HANDLE Senc1_create(Engine_Handle engine, const char* name, int payload) {
    SPHENC1_Params params = Senc1_Params_DEFAULT;
    SPHENC1_DynamicParams dynamic = Senc1_DynamicParams_DEFAULT;
    params.compandingLaw = LawOf(payload);
    if (params.compandingLaw == 0) return nullptr;
    auto* h = static_cast<SENC1_OBJ_S*>(MemMalloc(sizeof(SENC1_OBJ_S)));
    if (h == nullptr) return nullptr;
    *h = SENC1_OBJ_S{};
    h->hCodec = SPHENC1_create(engine, name, &params);
    SPHENC1_Status status{};
    status.size = sizeof(status);
    if (h->hCodec == nullptr || SPHENC1_control(h->hCodec, XDM_SETPARAMS, &dynamic, &status) != XDM_EOK ||
        SPHENC1_control(h->hCodec, XDM_GETBUFINFO, &dynamic, &status) != XDM_EOK) {
        SPHENC1_delete(h->hCodec);
        MemFree(h);
        return nullptr;
    }
    h->minInBufSize = status.bufInfo.minInBufSize[0];
    h->minOutBufSize = status.bufInfo.minOutBufSize[0];
    return h;
}

int Sdec1_process(SDEC1_HANDLE h, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    XDM1_SingleBufDesc inDesc{}, outDesc{};
    if (h == nullptr || !Describe(in, out, inDesc, outDesc)) return -1;
    SPHDEC1_InArgs inArgs{sizeof(SPHDEC1_InArgs)};
    SPHDEC1_OutArgs outArgs{sizeof(SPHDEC1_OutArgs), 0};
    if (SPHDEC1_process(h->hCodec, &inDesc, &outDesc, &inArgs, &outArgs) != XDM_EOK) return -1;
    OSA_bufferSetNumBytesUsed(out, inDesc.bufSize * 2);
    return 0;
}

int Senc1_process(SENC1_HANDLE h, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    XDM1_SingleBufDesc inDesc{}, outDesc{};
    if (h == nullptr || !Describe(in, out, inDesc, outDesc)) return -1;
    SPHENC1_InArgs inArgs{sizeof(SPHENC1_InArgs)};
    SPHENC1_OutArgs outArgs{sizeof(SPHENC1_OutArgs), 0};
    if (SPHENC1_process(h->hCodec, &inDesc, &outDesc, &inArgs, &outArgs) != XDM_EOK) return -1;
    OSA_bufferSetNumBytesUsed(out, inDesc.bufSize / 2);
    return 0;
}

int Sdec1_delete(SDEC1_HANDLE h) {
    if (h == nullptr) return 0;
    SPHDEC1_delete(h->hCodec);
    MemFree(h);
    return 0;
}

int Senc1_delete(SENC1_HANDLE h) {
    if (h == nullptr) return 0;
    SPHENC1_delete(h->hCodec);
    MemFree(h);
    return 0;
}
