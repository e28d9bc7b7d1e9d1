// platform/codec/mp3dec.cpp — "mp3dec" over libmpg123 in feed mode.
#include "mp3dec.h"

#include <mpg123.h>

#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "instance_table.h"
#include "mpa_header.h"

namespace {

struct Mpg123Deleter {
    void operator()(mpg123_handle* h) const { mpg123_delete(h); }
};
using Mpg123 = std::unique_ptr<mpg123_handle, Mpg123Deleter>;

// The largest frame (MPEG 1 layer I at 448 kbit/s, 32 kHz, padded) and the most output one
// frame can give at the output rate (576 samples at 8 kHz become 1152 stereo samples).
constexpr std::int32_t kMinInBufSize = 2048;
constexpr std::int32_t kMinOutBufSize = 1152 * 2 * 2;
constexpr std::size_t kId3HeaderBytes = 10;

Mpg123 OpenDecoder() {
    static const int initialised = mpg123_init();
    if (initialised != MPG123_OK) return nullptr;
    int err = 0;
    Mpg123 h(mpg123_new(nullptr, &err));
    if (!h) return nullptr;
    if (mpg123_param(h.get(), MPG123_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0) != MPG123_OK ||
        mpg123_param(h.get(), MPG123_FORCE_RATE, kMp3OutputRate, 0) != MPG123_OK ||
        mpg123_format_none(h.get()) != MPG123_OK ||
        mpg123_format(h.get(), kMp3OutputRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_open_feed(h.get()) != MPG123_OK)
        return nullptr;
    return h;
}

// Where the next whole frame starts: its offset and length, or how many bytes can be skipped
// as junk (an offset with length 0).
struct FrameSpot {
    std::size_t offset;
    std::size_t length;
};

FrameSpot FindFrame(std::span<const std::uint8_t> in) {
    for (std::size_t i = 0; i + 4 <= in.size(); ++i) {
        if (in[i] != 0xFF) continue;
        const auto h = MpaParseHeader(in.subspan(i));
        if (!h || h->frameBytes == 0) continue;
        const auto length = static_cast<std::size_t>(h->frameBytes);
        if (in.size() - i < length) return {i, 0};  // the frame is not complete yet
        return {i, length};
    }
    // Keep the last three bytes: they may begin a header.
    return {in.size() < 3 ? 0 : in.size() - 3, 0};
}

}  // namespace

struct AudioDecoderObject {
    Mpg123 decoder;
    std::size_t tagBytesLeft = 0;  // of an ID3v2 tag still to skip
    bool atStart = true;
};

namespace {

InstanceTable<AudioDecoderObject>& decoders() {
    static InstanceTable<AudioDecoderObject> t;
    return t;
}

bool Live(const AudioDecoderObject* h) {
    return h != nullptr && decoders().contains(h);
}

// Bytes at the start of the input that are not frames: the rest of an ID3v2 tag, or junk.
std::size_t SkipTag(AudioDecoderObject& d, std::span<const std::uint8_t> in) {
    if (d.atStart && in.size() >= kId3HeaderBytes && std::memcmp(in.data(), "ID3", 3) == 0) {
        d.tagBytesLeft = kId3HeaderBytes + ((in[6] & 0x7FU) << 21 | (in[7] & 0x7FU) << 14 |
                                            (in[8] & 0x7FU) << 7 | (in[9] & 0x7FU));
    }
    const std::size_t skip = std::min(d.tagBytesLeft, in.size());
    d.tagBytesLeft -= skip;
    return skip;
}

}  // namespace

AUDDEC1_Handle AUDDEC1_create(Engine_Handle engine, const char* name, const AUDDEC1_Params* params) {
    if (Engine_isOpen(engine) == 0 || name == nullptr || std::string_view(name) != "mp3dec" ||
        params == nullptr)
        return nullptr;
    if (params->outputPCMWidth != 16 || params->pcmFormat != IAUDIO_INTERLEAVED ||
        params->dataEndianness != XDM_LE_16)
        return nullptr;
    Mpg123 decoder = OpenDecoder();
    if (!decoder) return nullptr;
    auto object = std::make_unique<AudioDecoderObject>();
    object->decoder = std::move(decoder);
    return decoders().add(std::move(object));
}

std::int32_t AUDDEC1_control(AUDDEC1_Handle h, std::int32_t cmd, const AUDDEC1_DynamicParams* /*params*/,
                             AUDDEC1_Status* status) {
    if (!Live(h) || status == nullptr) return XDM_EFAIL;
    status->extendedError = 0;
    status->sampleRate = kMp3OutputRate;
    status->channelMode = IAUDIO_2P0;
    if (cmd == XDM_SETPARAMS || cmd == XDM_GETSTATUS) return XDM_EOK;
    if (cmd == XDM_RESET) {
        h->tagBytesLeft = 0;
        h->atStart = true;
        return mpg123_open_feed(h->decoder.get()) == MPG123_OK ? XDM_EOK : XDM_EFAIL;
    }
    if (cmd != XDM_GETBUFINFO) return XDM_EFAIL;
    status->bufInfo = XDM_AlgBufInfo{};
    status->bufInfo.minNumInBufs = 1;
    status->bufInfo.minNumOutBufs = 1;
    status->bufInfo.minInBufSize[0] = kMinInBufSize;
    status->bufInfo.minOutBufSize[0] = kMinOutBufSize;
    return XDM_EOK;
}

std::int32_t AUDDEC1_process(AUDDEC1_Handle h, const XDM1_BufDesc* in, XDM1_BufDesc* out,
                             const AUDDEC1_InArgs* inArgs, AUDDEC1_OutArgs* outArgs) {
    if (!Live(h) || in == nullptr || out == nullptr || inArgs == nullptr || outArgs == nullptr ||
        in->numBufs < 1 || out->numBufs < 1 || in->descs[0].buf == nullptr || out->descs[0].buf == nullptr ||
        inArgs->numBytes < 0 || inArgs->numBytes > in->descs[0].bufSize || out->descs[0].bufSize < 0)
        return XDM_EFAIL;
    const std::span<const std::uint8_t> input(in->descs[0].buf, static_cast<std::size_t>(inArgs->numBytes));
    outArgs->extendedError = 0;
    outArgs->numSamples = 0;
    outArgs->channelMode = IAUDIO_2P0;
    outArgs->sampleRate = kMp3OutputRate;
    outArgs->lfeFlag = 0;
    outArgs->dualMonoMode = 0;

    std::size_t consumed = SkipTag(*h, input);
    if (!input.empty()) h->atStart = false;
    if (consumed == 0) {
        const FrameSpot spot = FindFrame(input);
        consumed = spot.offset;
        if (spot.length != 0) {
            if (mpg123_feed(h->decoder.get(), input.data() + spot.offset, spot.length) != MPG123_OK)
                return XDM_EFAIL;
            consumed += spot.length;
        }
    }
    outArgs->bytesConsumed = static_cast<std::int32_t>(consumed);

    // What the frame gave (the first frame may come out with the second).
    std::size_t produced = 0;
    auto* dst = out->descs[0].buf;
    const auto room = static_cast<std::size_t>(out->descs[0].bufSize);
    while (produced < room) {
        std::size_t done = 0;
        const int r = mpg123_read(h->decoder.get(), dst + produced, room - produced, &done);
        produced += done;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
        if (done == 0 && r == MPG123_OK) break;
    }
    outArgs->numSamples = static_cast<std::int32_t>(produced / 4);
    return XDM_EOK;
}

void AUDDEC1_delete(AUDDEC1_Handle h) {
    if (Live(h)) decoders().remove(h);
}
