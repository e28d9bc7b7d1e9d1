// media/speech.cpp
#include "speech.h"

#include "osa_mem.h"

// Wraps the codec engine's G.711 decoder and encoder in handles that work on OSA buffers. The
// public Sdec1 and Senc1 functions only pick a set of codec calls; the shared templates do the
// work: Create opens and queries a codec, Process runs one buffer through it, Delete releases it.
// A handle owns its codec instance and keeps the buffer needs the codec reported at creation.
const SPHDEC1_Params Sdec1_Params_DEFAULT = {sizeof(SPHDEC1_Params), 160, ISPEECH1_PCM_COMPAND_ALAW};
const SPHDEC1_DynamicParams Sdec1_DynamicParams_DEFAULT = {sizeof(SPHDEC1_DynamicParams)};
const SPHENC1_Params Senc1_Params_DEFAULT = {sizeof(SPHENC1_Params), 160, ISPEECH1_PCM_COMPAND_ALAW};
const SPHENC1_DynamicParams Senc1_DynamicParams_DEFAULT = {sizeof(SPHENC1_DynamicParams)};

namespace {

// 0 for a payload without a companding law.
std::int32_t LawOf(int payload) {
    if (payload == AUDIO_PT_G711A) return ISPEECH1_PCM_COMPAND_ALAW;
    if (payload == AUDIO_PT_G711U) return ISPEECH1_PCM_COMPAND_ULAW;
    // Create takes 0 as unsupported, so the PCM and MP3 payloads get no codec here.
    return 0;
}

// The in and out buffers as the codec sees them: the used bytes in, the whole buffer out.
bool Describe(OSA_BUFFER_S* in, OSA_BUFFER_S* out, XDM1_SingleBufDesc& inDesc, XDM1_SingleBufDesc& outDesc) {
    if (in == nullptr || out == nullptr) return false;
    inDesc = {OSA_bufferGetUserPtr(in), OSA_bufferGetNumBytesUsed(in)};
    outDesc = {OSA_bufferGetUserPtr(out), OSA_bufferGetSize(out)};
    // An input with 0 used bytes passes; a missing address or a negative count does not.
    return inDesc.buf != nullptr && outDesc.buf != nullptr && inDesc.bufSize >= 0;
}

// The encoder and the decoder differ only in their codec calls and defaults.
struct DecoderCalls {
    using Object = SDEC1_OBJ_S;
    static constexpr auto create = SPHDEC1_create;
    static constexpr auto control = SPHDEC1_control;
    static constexpr auto process = SPHDEC1_process;
    static constexpr auto remove = SPHDEC1_delete;
    static const SPHDEC1_Params& Params() { return Sdec1_Params_DEFAULT; }
    static const SPHDEC1_DynamicParams& Dynamic() { return Sdec1_DynamicParams_DEFAULT; }
    // One G.711 byte becomes one 16-bit sample: 160 bytes in, 320 out.
    static int OutBytes(int inBytes) { return inBytes * 2; }
};
struct EncoderCalls {
    using Object = SENC1_OBJ_S;
    static constexpr auto create = SPHENC1_create;
    static constexpr auto control = SPHENC1_control;
    static constexpr auto process = SPHENC1_process;
    static constexpr auto remove = SPHENC1_delete;
    static const SPHENC1_Params& Params() { return Senc1_Params_DEFAULT; }
    static const SPHENC1_DynamicParams& Dynamic() { return Senc1_DynamicParams_DEFAULT; }
    // The reverse: 320 bytes of samples in, 160 out.
    static int OutBytes(int inBytes) { return inBytes / 2; }
};

template <typename Calls>
typename Calls::Object* Create(Engine_Handle engine, const char* name, int payload) {
    // A copy, so that the law chosen here does not alter the shared defaults.
    auto params = Calls::Params();
    params.compandingLaw = LawOf(payload);
    if (params.compandingLaw == 0) return nullptr;
    auto* h = static_cast<typename Calls::Object*>(MemMalloc(sizeof(typename Calls::Object)));
    if (h == nullptr) return nullptr;
    *h = typename Calls::Object{};
    h->hCodec = Calls::create(engine, name, &params);
    // The encoder's status type serves both kinds of codec. Its size must be set before the calls,
    // as xDM codecs tell struct layouts apart by it.
    SPHENC1_Status status{};
    status.size = sizeof(status);
    // Parameters are set first, then the buffer needs are read. The checks run left to right, so a
    // codec that failed to open is never controlled.
    if (h->hCodec == nullptr ||
        Calls::control(h->hCodec, XDM_SETPARAMS, &Calls::Dynamic(), &status) != XDM_EOK ||
        Calls::control(h->hCodec, XDM_GETBUFINFO, &Calls::Dynamic(), &status) != XDM_EOK) {
        Calls::remove(h->hCodec);
        MemFree(h);
        return nullptr;
    }
    h->bufInfo = status.bufInfo;
    return h;
}

template <typename Calls>
int Process(typename Calls::Object* h, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    XDM1_SingleBufDesc inDesc{}, outDesc{};
    if (h == nullptr || !Describe(in, out, inDesc, outDesc)) return -1;
    const SPHENC1_InArgs inArgs{sizeof(SPHENC1_InArgs)};
    SPHENC1_OutArgs outArgs{sizeof(SPHENC1_OutArgs), 0};
    if (Calls::process(h->hCodec, &inDesc, &outDesc, &inArgs, &outArgs) != XDM_EOK) return -1;
    // The count follows from the input length by the fixed ratio, not from outArgs; after a codec
    // error the old count stays.
    OSA_bufferSetNumBytesUsed(out, Calls::OutBytes(inDesc.bufSize));
    return 0;
}

template <typename Calls>
int Delete(typename Calls::Object* h) {
    if (h == nullptr) return 0;
    // The codec goes before the object that holds its handle.
    Calls::remove(h->hCodec);
    MemFree(h);
    return 0;
}

}  // namespace

SDEC1_HANDLE Sdec1_create(Engine_Handle engine, const char* name, int payload) {
    return Create<DecoderCalls>(engine, name, payload);
}
SENC1_HANDLE Senc1_create(Engine_Handle engine, const char* name, int payload) {
    return Create<EncoderCalls>(engine, name, payload);
}
int Sdec1_process(SDEC1_HANDLE h, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    return Process<DecoderCalls>(h, in, out);
}
int Senc1_process(SENC1_HANDLE h, OSA_BUFFER_S* in, OSA_BUFFER_S* out) {
    return Process<EncoderCalls>(h, in, out);
}
int Sdec1_delete(SDEC1_HANDLE h) {
    return Delete<DecoderCalls>(h);
}
int Senc1_delete(SENC1_HANDLE h) {
    return Delete<EncoderCalls>(h);
}
