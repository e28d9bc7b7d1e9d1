// media/audio.cpp
#include "audio.h"

#include <array>

#include "osa_mem.h"

// Wraps one audio decoder of the codec engine behind a handle. Adec1_create opens the codec, sets
// its parameters and asks which buffers it needs; each Adec1_process call then decodes from one
// caller's buffer into another, until Adec1_delete closes the codec. The handle keeps the buffer
// sizes learnt at creation, which the two size getters answer from, and the sample rate of the
// last successful decode.
const AUDDEC1_Params Adec1_Params_DEFAULT = {sizeof(AUDDEC1_Params), 16, IAUDIO_INTERLEAVED, XDM_LE_16};
const AUDDEC1_DynamicParams Adec1_DynamicParams_DEFAULT = {sizeof(AUDDEC1_DynamicParams), 0};

namespace {

// Channels by the channel mode the codec reports.
constexpr std::array<int, 11> kChannelsByMode = {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7};

}  // namespace

Adec1_Handle Adec1_create(Engine_Handle engine, const char* name) {
    if (engine == nullptr || name == nullptr) return nullptr;
    auto* h = static_cast<Adec1_Object*>(MemMalloc(sizeof(Adec1_Object)));
    if (h == nullptr) return nullptr;
    *h = Adec1_Object{};
    h->hCodec = AUDDEC1_create(engine, name, &Adec1_Params_DEFAULT);
    AUDDEC1_Status status{};
    status.size = sizeof(status);
    // A codec that could not be created leaves hCodec null, so Adec1_delete skips it and frees
    // just the object.
    if (h->hCodec == nullptr ||
        AUDDEC1_control(h->hCodec, XDM_SETPARAMS, &Adec1_DynamicParams_DEFAULT, &status) != XDM_EOK ||
        AUDDEC1_control(h->hCodec, XDM_GETBUFINFO, &Adec1_DynamicParams_DEFAULT, &status) != XDM_EOK) {
        Adec1_delete(h);
        return nullptr;
    }
    h->bufInfo = status.bufInfo;
    return h;
}

int Adec1_delete(Adec1_Handle h) {
    if (h == nullptr) return 0;
    if (h->hCodec != nullptr) AUDDEC1_delete(h->hCodec);
    MemFree(h);
    return 0;
}

int Adec1_process(Adec1_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    if (h == nullptr || in == nullptr || out == nullptr || OSA_bufferGetUserPtr(in) == nullptr) return -1;
    XDM1_BufDesc inDesc{};
    inDesc.numBufs = 1;
    inDesc.descs[0] = {OSA_bufferGetUserPtr(in), OSA_bufferGetNumBytesUsed(in)};
    XDM1_BufDesc outDesc{};
    outDesc.numBufs = 1;
    outDesc.descs[0] = {OSA_bufferGetUserPtr(out), OSA_bufferGetSize(out)};
    const AUDDEC1_InArgs inArgs{sizeof(AUDDEC1_InArgs), inDesc.descs[0].bufSize, 1, 0};
    AUDDEC1_OutArgs outArgs{};
    outArgs.size = sizeof(outArgs);
    if (AUDDEC1_process(h->hCodec, &inDesc, &outDesc, &inArgs, &outArgs) != XDM_EOK) return -1;
    // A channel mode without an entry counts as stereo, the decoder's own output layout.
    const bool known =
        outArgs.channelMode >= 0 && outArgs.channelMode < static_cast<int>(kChannelsByMode.size());
    // Mode 1 gives 2 channels, so 1152 samples take 1152 * 2 bytes * 2 channels = 4608 bytes of
    // output.
    const int channels = known ? kChannelsByMode[static_cast<std::size_t>(outArgs.channelMode)] : 2;
    // This overwrites the packet's length, so a caller that wants the unread rest must have kept
    // the old count.
    OSA_bufferSetNumBytesUsed(in, outArgs.bytesConsumed);
    OSA_bufferSetNumBytesUsed(out, outArgs.numSamples * 2 * channels);
    h->sampleRate = outArgs.sampleRate;
    return 0;
}

int Adec1_getInBufSize(Adec1_Handle h) {
    return h == nullptr ? -1 : h->bufInfo.minInBufSize[0];
}

int Adec1_getOutBufSize(Adec1_Handle h) {
    return h == nullptr ? -1 : h->bufInfo.minOutBufSize[0];
}
