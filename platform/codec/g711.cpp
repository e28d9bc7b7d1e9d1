// platform/codec/g711.cpp
#include "g711.h"

#include <array>
#include <cstring>
#include <string_view>

#include "instance_table.h"

namespace {

// Upper ends of the eight segments of the 13-bit (A-law) and 14-bit (mu-law) magnitudes.
constexpr std::array<int, 8> kAlawSegEnd = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr std::array<int, 8> kUlawSegEnd = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
// In 16-bit scale; the encoder works on 14-bit magnitudes and so adds 132 >> 2 = 33.
constexpr int kUlawBias = 0x84;
constexpr int kUlawClip = 8159;

// The index of the first segment whose end is not below the magnitude, or 8 beyond the last one.
// With the A-law ends, 100 is above 0x3F but not 0x7F, so it gives 2.
constexpr int Segment(int magnitude, const std::array<int, 8>& ends) {
    int seg = 0;
    while (seg < 8 && magnitude > ends[seg]) ++seg;
    return seg;
}

// The XOR undoes the inversion of alternate bits. The 8 is half a step, which puts the result
// mid-step; from segment 1 up, 0x100 restores the leading bit that the code leaves out. 0xFA
// becomes 0xAF: segment 2, (240 + 264) << 1 = 1008.
constexpr std::int16_t AlawDecode(std::uint8_t code) {
    const int a = code ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else
        t = (t + 0x108) << (seg - 1);
    return static_cast<std::int16_t>((a & 0x80) ? t : -t);
}

// The bias goes in before the shift and comes off after it: 0xCE inverts to 0x31, segment 3, (8 +
// 132) << 3 = 1120, less 132 gives 988.
constexpr std::int16_t UlawDecode(std::uint8_t code) {
    const int u = ~code & 0xFF;
    const int t = (((u & 0x0F) << 3) + kUlawBias) << ((u & 0x70) >> 4);
    return static_cast<std::int16_t>((u & 0x80) ? (kUlawBias - t) : (t - kUlawBias));
}

template <std::int16_t (*Decode)(std::uint8_t)>
constexpr std::array<std::int16_t, 256> DecodeTable() {
    std::array<std::int16_t, 256> t{};
    // The counter is an int because a byte would wrap at 255 and the loop would not end.
    for (int i = 0; i < 256; ++i) t[i] = Decode(static_cast<std::uint8_t>(i));
    return t;
}
constexpr auto kAlawTable = DecodeTable<AlawDecode>();
constexpr auto kUlawTable = DecodeTable<UlawDecode>();

}  // namespace

std::uint8_t G711_LinearToAlaw(std::int16_t sample) {
    int pcm = sample >> 3;
    int mask = 0xD5;
    if (pcm < 0) {
        mask = 0x55;
        // The extra one maps -1..-4096 onto 0..4095, so the most negative sample still fits the
        // last segment.
        pcm = -pcm - 1;
    }
    const int seg = Segment(pcm, kAlawSegEnd);
    if (seg >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    int code = seg << 4;
    // Segments 0 and 1 share a step of 2, hence the same shift. Sample 1000 is 125 here: segment
    // 2, 125 >> 2 = 31, low four bits 15, code 0x2F, returned as 0xFA.
    code |= (seg < 2 ? (pcm >> 1) : (pcm >> seg)) & 0x0F;
    return static_cast<std::uint8_t>(code ^ mask);
}

std::int16_t G711_AlawToLinear(std::uint8_t code) {
    return kAlawTable[code];
}

std::uint8_t G711_LinearToUlaw(std::int16_t sample) {
    int pcm = sample >> 2;
    int mask = 0xFF;
    if (pcm < 0) {
        pcm = -pcm;
        mask = 0x7F;
    }
    if (pcm > kUlawClip) pcm = kUlawClip;
    pcm += kUlawBias >> 2;
    const int seg = Segment(pcm, kUlawSegEnd);
    // Reached by clipped magnitudes, since 8159 + 33 = 8192 is one past the last end: the result
    // is 0x80 for positive samples and 0x00 for negative ones.
    if (seg >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    // Sample 1000 is 250, or 283 with the bias: segment 3, 283 >> 4 = 17, low four bits 1, code
    // 0x31, returned as 0xCE.
    const int code = (seg << 4) | ((pcm >> (seg + 1)) & 0x0F);
    return static_cast<std::uint8_t>(code ^ mask);
}

std::int16_t G711_UlawToLinear(std::uint8_t code) {
    return kUlawTable[code];
}

bool G711_Encode(std::int32_t law, std::span<const std::int16_t> in, std::span<std::uint8_t> out) {
    if (out.size() < in.size()) return false;
    if (law == ISPEECH1_PCM_COMPAND_ALAW) {
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = G711_LinearToAlaw(in[i]);
    } else if (law == ISPEECH1_PCM_COMPAND_ULAW) {
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = G711_LinearToUlaw(in[i]);
    } else {
        return false;
    }
    return true;
}

bool G711_Decode(std::int32_t law, std::span<const std::uint8_t> in, std::span<std::int16_t> out) {
    if (out.size() < in.size()) return false;
    const std::array<std::int16_t, 256>* table = law == ISPEECH1_PCM_COMPAND_ALAW   ? &kAlawTable
                                                 : law == ISPEECH1_PCM_COMPAND_ULAW ? &kUlawTable
                                                                                    : nullptr;
    if (table == nullptr) return false;
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = (*table)[in[i]];
    return true;
}

// One type serves both directions. Nothing in it changes after creation, and no signal history is
// kept between calls.
struct SpeechCodecObject {
    bool encoder;
    std::int32_t law;
    std::int32_t frameSize;
};

namespace {

InstanceTable<SpeechCodecObject>& codecs() {
    static InstanceTable<SpeechCodecObject> t;
    return t;
}

constexpr std::int32_t kDefaultFrameSize = 160;

// The name must match the direction, so "g711enc" cannot make a decoder. The engine is checked
// here but not stored: closing it later leaves the codec usable.
SpeechCodecObject* Create(bool encoder, Engine_Handle engine, const char* name, std::int32_t frameSize,
                          std::int32_t law) {
    const std::string_view want = encoder ? "g711enc" : "g711dec";
    if (Engine_isOpen(engine) == 0 || name == nullptr || want != name) return nullptr;
    if (law != ISPEECH1_PCM_COMPAND_ALAW && law != ISPEECH1_PCM_COMPAND_ULAW) return nullptr;
    if (frameSize <= 0) frameSize = kDefaultFrameSize;
    return codecs().add(std::make_unique<SpeechCodecObject>(SpeechCodecObject{encoder, law, frameSize}));
}

// The table lookup comes before the read of h->encoder, so a deleted handle is not dereferenced.
// Both handle types are the same pointer type, so this flag is what tells an encoder from a
// decoder.
bool Live(const SpeechCodecObject* h, bool encoder) {
    return h != nullptr && codecs().contains(h) && h->encoder == encoder;
}

std::int32_t Control(const SpeechCodecObject* h, bool encoder, std::int32_t cmd, SPHENC1_Status* status) {
    if (!Live(h, encoder) || status == nullptr) return XDM_EFAIL;
    status->extendedError = 0;
    // Accepted without effect: the law and frame size stay as created.
    if (cmd == XDM_SETPARAMS || cmd == XDM_RESET || cmd == XDM_GETSTATUS) return XDM_EOK;
    if (cmd != XDM_GETBUFINFO) return XDM_EFAIL;
    // Samples are 2 bytes, codes 1 byte.
    const std::int32_t pcmBytes = h->frameSize * 2;
    status->bufInfo = XDM_AlgBufInfo{};
    status->bufInfo.minNumInBufs = 1;
    status->bufInfo.minNumOutBufs = 1;
    // For a frame of 160 samples the encoder reports 320 bytes in and 160 out, the decoder the
    // reverse.
    status->bufInfo.minInBufSize[0] = encoder ? pcmBytes : h->frameSize;
    status->bufInfo.minOutBufSize[0] = encoder ? h->frameSize : pcmBytes;
    return XDM_EOK;
}

// Samples travel as 16-bit little-endian bytes (the host's order), codes as one byte each.
std::int32_t Process(const SpeechCodecObject* h, bool encoder, const XDM1_SingleBufDesc* in,
                     XDM1_SingleBufDesc* out, SPHENC1_OutArgs* outArgs) {
    if (!Live(h, encoder) || in == nullptr || out == nullptr || in->buf == nullptr || out->buf == nullptr ||
        in->bufSize < 0)
        return XDM_EFAIL;
    // The length comes from the input, not from frameSize. An odd last byte given to the encoder
    // is dropped: 321 bytes make 160 samples.
    const std::size_t samples = static_cast<std::size_t>(in->bufSize) / (encoder ? 2 : 1);
    const std::size_t outBytes = encoder ? samples : samples * 2;
    if (static_cast<std::size_t>(out->bufSize) < outBytes) return XDM_EFAIL;
    // Samples pass through this array because the byte buffers need not be aligned for 16-bit
    // access. 600 samples go as 256, 256 and 88.
    std::array<std::int16_t, 256> chunk{};
    for (std::size_t done = 0; done < samples; done += chunk.size()) {
        const std::size_t n = std::min(chunk.size(), samples - done);
        const std::span pcm(chunk.data(), n);
        if (encoder) {
            std::memcpy(chunk.data(), in->buf + done * 2, n * 2);
            // The result can be ignored: both spans have n entries and Create admitted only the
            // two known laws.
            G711_Encode(h->law, pcm, std::span(out->buf + done, n));
        } else {
            G711_Decode(h->law, std::span(in->buf + done, n), pcm);
            // Output grows twice as fast as input is read, so decoding in place would overwrite
            // codes not yet read.
            std::memcpy(out->buf + done * 2, chunk.data(), n * 2);
        }
    }
    if (outArgs != nullptr) outArgs->extendedError = 0;
    return XDM_EOK;
}

}  // namespace

SPHENC1_Handle SPHENC1_create(Engine_Handle engine, const char* name, const SPHENC1_Params* params) {
    if (params == nullptr) return nullptr;
    return Create(true, engine, name, params->frameSize, params->compandingLaw);
}

std::int32_t SPHENC1_control(SPHENC1_Handle h, std::int32_t cmd, const SPHENC1_DynamicParams* /*params*/,
                             SPHENC1_Status* status) {
    return Control(h, true, cmd, status);
}

std::int32_t SPHENC1_process(SPHENC1_Handle h, const XDM1_SingleBufDesc* in, XDM1_SingleBufDesc* out,
                             const SPHENC1_InArgs* /*inArgs*/, SPHENC1_OutArgs* outArgs) {
    return Process(h, true, in, out, outArgs);
}

void SPHENC1_delete(SPHENC1_Handle h) {
    // Null, an already removed handle or a decoder's handle is ignored.
    if (Live(h, true)) codecs().remove(h);
}

// Shares the encoder's path; the false flag selects the name "g711dec" and marks the instance as a
// decoder.
SPHDEC1_Handle SPHDEC1_create(Engine_Handle engine, const char* name, const SPHDEC1_Params* params) {
    if (params == nullptr) return nullptr;
    return Create(false, engine, name, params->frameSize, params->compandingLaw);
}

std::int32_t SPHDEC1_control(SPHDEC1_Handle h, std::int32_t cmd, const SPHDEC1_DynamicParams* /*params*/,
                             SPHDEC1_Status* status) {
    return Control(h, false, cmd, status);
}

std::int32_t SPHDEC1_process(SPHDEC1_Handle h, const XDM1_SingleBufDesc* in, XDM1_SingleBufDesc* out,
                             const SPHDEC1_InArgs* /*inArgs*/, SPHDEC1_OutArgs* outArgs) {
    return Process(h, false, in, out, outArgs);
}

void SPHDEC1_delete(SPHDEC1_Handle h) {
    if (Live(h, false)) codecs().remove(h);
}
