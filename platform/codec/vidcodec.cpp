// platform/codec/vidcodec.cpp
#include "vidcodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version_major.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/version.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imgcodec.h"
#include "instance_table.h"
#include "pf_library.h"

namespace {

// The functions of libavcodec and libavutil the codecs call. The libraries, and the hundred
// others they load, are opened when a codec is first made: most runs never make one.
struct AvLibrary {
    // Each pointer takes its type from the library header, so calls through this table are
    // type-checked like direct ones. A new member also needs its AV_FIND line in Av(), or it stays
    // null without the load failing.
    decltype(&::avcodec_find_encoder_by_name) avcodec_find_encoder_by_name;
    decltype(&::avcodec_find_encoder) avcodec_find_encoder;
    decltype(&::avcodec_find_decoder) avcodec_find_decoder;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
    decltype(&::avcodec_free_context) avcodec_free_context;
    decltype(&::avcodec_open2) avcodec_open2;
    decltype(&::avcodec_send_packet) avcodec_send_packet;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame;
    decltype(&::avcodec_send_frame) avcodec_send_frame;
    decltype(&::avcodec_receive_packet) avcodec_receive_packet;
    decltype(&::av_packet_alloc) av_packet_alloc;
    decltype(&::av_packet_free) av_packet_free;
    decltype(&::av_new_packet) av_new_packet;
    decltype(&::av_frame_alloc) av_frame_alloc;
    decltype(&::av_frame_free) av_frame_free;
    decltype(&::av_frame_get_buffer) av_frame_get_buffer;
    decltype(&::av_frame_unref) av_frame_unref;
    decltype(&::av_frame_move_ref) av_frame_move_ref;
    decltype(&::av_opt_set) av_opt_set;
    decltype(&::av_opt_set_int) av_opt_set_int;
};

// The libraries of the headers built against, opened once; null when one cannot be loaded or
// lacks a function.
const AvLibrary* Av() {
    // The result of the first call is kept, a failure included: once loading has failed, later
    // calls return null without trying again.
    static const std::optional<AvLibrary> av = []() -> std::optional<AvLibrary> {
        // The major version in the name must match the headers, because this code reads and writes
        // fields of AVCodecContext, AVFrame and AVPacket directly and their layout may change
        // between major versions.
        void* codec = PF_OpenLibrary(("libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR)).c_str());
        void* util = PF_OpenLibrary(("libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR)).c_str());
        AvLibrary a{};
        bool found = true;
// The lookup stands before `&& found`, so every function is looked up even after one was missing.
#define AV_FIND(library, function) found = PF_FindFunction(a.function, library, #function) && found
        AV_FIND(codec, avcodec_find_encoder_by_name);
        AV_FIND(codec, avcodec_find_encoder);
        AV_FIND(codec, avcodec_find_decoder);
        AV_FIND(codec, avcodec_alloc_context3);
        AV_FIND(codec, avcodec_free_context);
        AV_FIND(codec, avcodec_open2);
        AV_FIND(codec, avcodec_send_packet);
        AV_FIND(codec, avcodec_receive_frame);
        AV_FIND(codec, avcodec_send_frame);
        AV_FIND(codec, avcodec_receive_packet);
        AV_FIND(codec, av_packet_alloc);
        AV_FIND(codec, av_packet_free);
        AV_FIND(codec, av_new_packet);
        AV_FIND(util, av_frame_alloc);
        AV_FIND(util, av_frame_free);
        AV_FIND(util, av_frame_get_buffer);
        AV_FIND(util, av_frame_unref);
        AV_FIND(util, av_frame_move_ref);
        AV_FIND(util, av_opt_set);
        AV_FIND(util, av_opt_set_int);
#undef AV_FIND
        if (!found) return std::nullopt;
        return a;
    }();
    // Points into the static object, so callers may keep the pointer and need not free it.
    return av ? &*av : nullptr;
}

}  // namespace

// The state of one encoder or decoder; both kinds share the type, and `encoder` tells which API a
// handle belongs to. The rate, group and forced-frame settings serve encoders, while the data-sync
// function and `pending` serve the H.264 decoder.
struct VideoCodecObject {
    bool encoder = false;
    bool h264 = false;
    int maxWidth = 0, maxHeight = 0;
    // The frame rate is in frames per 1000 s, so 25000 means 25 pictures a second.
    int frameRate = 25000, bitRate = 1000000, chroma = XDM_YUV_420SP;
    // A sliceMax of 0 or less selects kDefaultSliceMax when the encoder is opened.
    int gop = 30, sliceMax = 0;
    int forceFrame = IVIDEO_NA_FRAME;
    // Number of the next picture to encode, in units of the context's time base.
    std::int64_t pts = 0;
    // True once avcodec_open2 has succeeded. A decoder is opened when it is created, an encoder
    // only by its first successful XDM_SETPARAMS.
    bool opened = false;
    // Called by DecodeStream for more data; null until XDM_SETPARAMS brings an extended H.264
    // record, and then DecodeStream treats the stream as having nothing more to fetch.
    XDM_DataSyncGetFxn getData = nullptr;
    XDM_DataSyncHandle getDataHandle = nullptr;
    std::vector<std::uint8_t> pending;  // H.264: the NAL unit whose end has not been seen yet
    struct ContextFree {
        // The library wants the address of a pointer, which it sets to null; here that is only the
        // local copy. Av() cannot be null at this point, since no codec is created without it.
        void operator()(AVCodecContext* c) const { Av()->avcodec_free_context(&c); }
    };
    std::unique_ptr<AVCodecContext, ContextFree> ctx;
};

namespace {

// Owns the codecs of both kinds; the handles callers hold are pointers to its objects.
InstanceTable<VideoCodecObject>& codecs() {
    static InstanceTable<VideoCodecObject> t;
    return t;
}
// A live handle of the wanted side.
bool Live(const VideoCodecObject* h, bool encoder) {
    return h != nullptr && h->encoder == encoder && codecs().contains(h);
}

// Freeing a frame also drops its references to the picture buffers, so early returns need no
// clean-up of their own.
struct FrameFree {
    void operator()(AVFrame* f) const { Av()->av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { Av()->av_packet_free(&p); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

struct CodecName {
    std::string_view name;
    bool encoder, h264;
};
constexpr CodecName kCodecs[] = {
    {"h264enc", true, true},
    {"mpeg4enc", true, false},
    {"h264dec", false, true},
    {"mpeg4dec", false, false},
};

// The side must match as well as the name: asking for "h264dec" as an encoder gives null.
const CodecName* FindCodec(const char* name, bool encoder) {
    if (name == nullptr) return nullptr;
    for (const CodecName& c : kCodecs)
        if (c.name == name && c.encoder == encoder) return &c;
    return nullptr;
}

// Also keeps the size sums within int: 4096 * 4096 * 3 is about 50 million.
constexpr int kMaxSide = 4096;
constexpr int kDefaultSliceMax = 2000;

// Output buffer needs: the worst an intra picture takes, with room for the headers.
int EncodedBound(int w, int h) {
    // A 4:2:0 picture takes one and a half bytes per pixel, so 720 x 576 gives 622080 + 4096 =
    // 626176 bytes. XDM_GETBUFINFO reports this figure; VIDENC1_process checks the real packet
    // against the real buffer.
    return w * h * 3 / 2 + 4096;
}

// Builds the context from the settings in `o`, which must be complete by now because they are read
// only here. After a failure `opened` stays false, and the next XDM_SETPARAMS starts over with a
// new context.
bool OpenEncoder(VideoCodecObject& o) {
    // H.264 asks for libx264 by name because the private options set below, such as "x264-params",
    // belong to that encoder; a lookup by codec id could give another one.
    const AVCodec* codec = o.h264 ? Av()->avcodec_find_encoder_by_name("libx264")
                                  : Av()->avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (codec == nullptr) return false;
    o.ctx.reset(Av()->avcodec_alloc_context3(codec));
    if (o.ctx == nullptr) return false;
    AVCodecContext* c = o.ctx.get();
    c->width = o.maxWidth;
    c->height = o.maxHeight;
    // NV12 has the same layout as the semi-planar input, so its rows can be copied whole. The
    // MPEG-4 encoder gets separate U and V planes, which FillEncoderFrame splits out of the UYVY
    // data.
    c->pix_fmt = o.h264 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    // One tick is one picture: a rate of 25000 gives 1000/25000, or 1/25 s. The lower limit of
    // 1000 means at least one picture a second and keeps zero or negative rates out of the
    // fraction.
    c->time_base = {1000, std::max(o.frameRate, 1000)};
    c->framerate = {std::max(o.frameRate, 1000), 1000};
    c->bit_rate = o.bitRate;
    c->gop_size = o.gop > 0 ? o.gop : 30;
    // B-frames would hold pictures back for reordering, but VIDENC1_process expects the packet of
    // each picture right after sending it.
    c->max_b_frames = 0;
    // A single thread, since frame threading would also delay the output.
    c->thread_count = 1;
    if (o.h264) {
        Av()->av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        // Turns off the look-ahead and other buffering of x264, again so that each picture gives
        // its packet at once.
        Av()->av_opt_set(c->priv_data, "tune", "zerolatency", 0);
        Av()->av_opt_set_int(c->priv_data, "forced-idr", 1, 0);
        const std::string params =
            "slice-max-size=" + std::to_string(o.sliceMax > 0 ? o.sliceMax : kDefaultSliceMax);
        Av()->av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
    }
    // The options above must be set before this call, which is where the encoder takes them up.
    o.opened = Av()->avcodec_open2(c, codec, nullptr) == 0;
    return o.opened;
}

// Needs nothing from the dynamic parameters, so VIDDEC2_create can call it at once. The largest
// width and height are not passed to the library; they are checked against the finished picture in
// VIDDEC2_process.
bool OpenDecoder(VideoCodecObject& o) {
    const AVCodec* codec = Av()->avcodec_find_decoder(o.h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG4);
    if (codec == nullptr) return false;
    o.ctx.reset(Av()->avcodec_alloc_context3(codec));
    if (o.ctx == nullptr) return false;
    o.ctx->thread_count = 1;
    // Asks the decoder not to hold pictures back for reordering.
    o.ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Slices arrive one by one: a picture ends when all its macroblocks are decoded.
    if (o.h264) o.ctx->flags2 |= AV_CODEC_FLAG2_CHUNKS;
    o.opened = Av()->avcodec_open2(o.ctx.get(), codec, nullptr) == 0;
    return o.opened;
}

// The picture of the input descriptor in the encoder's format.
bool FillEncoderFrame(const VideoCodecObject& o, const IVIDEO1_BufDescIn& in, AVFrame* f) {
    // The size comes from the encoder, not from the descriptor's frameWidth and frameHeight, which
    // are not read; only the pitch and the buffer sizes are checked against it.
    const int w = o.maxWidth, h = o.maxHeight;
    const int pitch = in.framePitch;
    const std::uint8_t* src = in.bufDesc[0].buf;
    if (src == nullptr) return false;
    if (o.chroma == XDM_YUV_420SP) {
        const std::uint8_t* uv = in.numBufs > 1 ? in.bufDesc[1].buf : nullptr;
        // The interleaved chroma plane has the luma pitch but half the lines. At 720 x 576 with
        // pitch 720 the buffers need 414720 and 207360 bytes.
        if (uv == nullptr || pitch < w || in.bufDesc[0].bufSize < pitch * h ||
            in.bufDesc[1].bufSize < pitch * h / 2)
            return false;
        // Copied line by line because the frame's linesize may be larger than the width, and the
        // input pitch may differ from both.
        for (int y = 0; y < h; ++y) std::memcpy(f->data[0] + y * f->linesize[0], src + y * pitch, w);
        for (int y = 0; y < h / 2; ++y) std::memcpy(f->data[1] + y * f->linesize[1], uv + y * pitch, w);
        return true;
    }
    // UYVY: luma from every pixel, chroma from every second line.
    if (pitch < w * 2 || in.bufDesc[0].bufSize < pitch * h) return false;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* line = src + y * pitch;
        std::uint8_t* luma = f->data[0] + y * f->linesize[0];
        // Four bytes U Y V Y hold two pixels, which puts the luma of pixel x at 2x + 1 and the
        // chroma of pair x at 4x and 4x + 2. Pixel 5 has its luma at byte 11, and its pair 2 has U
        // at byte 8 and V at byte 10.
        for (int x = 0; x < w; ++x) luma[x] = line[x * 2 + 1];
        // Chroma of the odd lines is dropped, not averaged, which turns 4:2:2 into 4:2:0.
        if (y % 2 != 0) continue;
        std::uint8_t* u = f->data[1] + y / 2 * f->linesize[1];
        std::uint8_t* v = f->data[2] + y / 2 * f->linesize[2];
        for (int x = 0; x < w / 2; ++x) {
            u[x] = line[x * 4];
            v[x] = line[x * 4 + 2];
        }
    }
    return true;
}

// The decoded picture as 4:2:0 semi-planar into the two output buffers, pitch = its width.
bool StoreDecoded(const AVFrame* f, XDM1_BufDesc* out, IVIDEO1_BufDesc* display) {
    const int w = f->width, h = f->height;
    // Checked before anything is written, so buffers that are too small are left untouched. The
    // need follows from the decoded picture's own size, not from the size given at creation.
    if (out->numBufs < 2 || out->descs[0].bufSize < w * h || out->descs[1].bufSize < w * h / 2) return false;
    std::uint8_t* luma = out->descs[0].buf;
    std::uint8_t* chroma = out->descs[1].buf;
    for (int y = 0; y < h; ++y) std::memcpy(luma + y * w, f->data[0] + y * f->linesize[0], w);
    // Planar pictures have their U and V samples woven together, U first; otherwise plane 1 is
    // copied as it stands, already interleaved.
    const bool planar = f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* line = chroma + y * w;
        if (planar) {
            for (int x = 0; x < w / 2; ++x) {
                line[x * 2] = f->data[1][y * f->linesize[1] + x];
                line[x * 2 + 1] = f->data[2][y * f->linesize[2] + x];
            }
        } else {
            std::memcpy(line, f->data[1] + y * f->linesize[1], w);
        }
    }
    *display = {};
    // The descriptor points into the caller's output buffers, so the shown picture lasts only
    // until those are reused.
    display->numBufs = 2;
    display->frameWidth = w;
    display->frameHeight = h;
    display->framePitch = w;
    display->bufDesc[0] = {luma, w * h};
    display->bufDesc[1] = {chroma, w * h / 2};
    return true;
}

// Hands one unit of stream data to the decoder; the newest picture that came out is kept in
// `picture`.
bool SendUnit(VideoCodecObject& o, const std::uint8_t* data, int length, AVFrame* picture, bool& got) {
    // An empty packet would tell libavcodec that the stream has ended, and it would then refuse
    // further data, so empty input is skipped and counts as success.
    if (length <= 0) return true;
    Packet pkt(Av()->av_packet_alloc());
    Frame out(Av()->av_frame_alloc());
    // av_new_packet adds the padding that the library's decoders may read past the end of the
    // data; the caller's buffer need not have it, hence the copy.
    if (pkt == nullptr || out == nullptr || Av()->av_new_packet(pkt.get(), length) != 0) return false;
    std::memcpy(pkt->data, data, static_cast<std::size_t>(length));
    const int sent = Av()->avcodec_send_packet(o.ctx.get(), pkt.get());
    if (sent != 0 && sent != AVERROR(EAGAIN)) return false;
    // Takes out every picture that is ready. The old content of `picture` must be released first,
    // because av_frame_move_ref overwrites its target without freeing it.
    while (Av()->avcodec_receive_frame(o.ctx.get(), out.get()) == 0) {
        Av()->av_frame_unref(picture);
        Av()->av_frame_move_ref(picture, out.get());
        got = true;
    }
    return true;
}

// Where the NAL unit after the one starting at `from` starts (its start code, with the zero
// byte of a 4-byte code); npos when the data holds no further start code.
std::size_t NextUnit(const std::vector<std::uint8_t>& b, std::size_t from) {
    constexpr std::uint8_t kCode[] = {0, 0, 1};
    // Keeps the start of the search below from lying beyond the end of the data.
    if (b.size() < from + 3) return std::string_view::npos;
    // Starts three bytes in, past the unit's own start code, which would otherwise be found again.
    const auto at = std::search(b.begin() + static_cast<std::ptrdiff_t>(from + 3), b.end(), kCode, kCode + 3);
    if (at == b.end()) return std::string_view::npos;
    auto pos = static_cast<std::size_t>(at - b.begin());
    // Steps back over the extra zero so that it goes with the next unit. For 00 00 01 65 AA 00 00
    // 00 01 and `from` 0 the search finds index 6, and the result is 5. The first condition keeps
    // the step from reaching into the unit's own start code.
    if (pos > from + 3 && b[pos - 1] == 0) --pos;
    return pos;
}

// Gathers H.264 data in pieces of any size and decodes every NAL unit whose end it has seen.
bool Feed(VideoCodecObject& o, const std::uint8_t* data, int length, AVFrame* picture, bool& got) {
    std::vector<std::uint8_t>& b = o.pending;
    // Appending to the kept bytes first means that a start code split between two calls is still
    // found whole.
    b.insert(b.end(), data, data + length);
    std::size_t start = 0;
    bool ok = true;
    // A unit's end is known only when the next start code has arrived, so the last unit stays in
    // `pending` for a later call or for DecodeStream to send.
    for (std::size_t next = NextUnit(b, start); ok && next != std::string_view::npos;
         next = NextUnit(b, start)) {
        ok = SendUnit(o, b.data() + start, static_cast<int>(next - start), picture, got);
        // Moves on even when the decoder refused the unit, so the erase below removes it and it is
        // not sent again.
        start = next;
    }
    // Erased once after the loop: doing it for each unit would move the rest of the data every
    // time and make the offsets invalid.
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(start));
    return ok;
}

// The data of one process call and, while no picture came out, the packets the data-sync
// function hands over. When it has nothing more, what was gathered ends the picture.
bool DecodeStream(VideoCodecObject& o, const std::uint8_t* data, int length, AVFrame* picture, bool& got) {
    constexpr int kMorePackets = 1024;  // 2 MiB of 2,048-byte packets: more than any picture takes
    if (!Feed(o, data, length, picture, got)) return false;
    // Stops asking as soon as a picture is out; packets not yet fetched stay with the data-sync
    // function for the next process call.
    for (int round = 0; !got && round < kMorePackets; ++round) {
        XDM_DataSyncDesc desc{};
        desc.size = sizeof desc;
        // Four cases count as nothing more: no function set, a nonzero result, a null address, or
        // a length of zero or less.
        if (o.getData == nullptr || o.getData(o.getDataHandle, &desc) != 0 || desc.baseAddr == nullptr ||
            desc.blockSizes <= 0) {
            // The last unit has no start code after it to mark its end, so Feed has not sent it.
            // The clear() is needed because a moved-from vector is not guaranteed to be empty.
            const std::vector<std::uint8_t> last = std::move(o.pending);
            o.pending.clear();
            return SendUnit(o, last.data(), static_cast<int>(last.size()), picture, got);
        }
        // Feed copies the bytes, so the packet's memory need not outlast this round.
        if (!Feed(o, desc.baseAddr, desc.blockSizes, picture, got)) return false;
    }
    // Reached with a picture, or without one after the last round; the bytes in `pending` are kept
    // for the next call either way.
    return true;
}

}  // namespace

// Only checks and records the settings. The encoder itself is opened by XDM_SETPARAMS in
// VIDENC1_control, and VIDENC1_process fails until that has succeeded.
VIDENC1_Handle VIDENC1_create(Engine_Handle engine, const char* name, const VIDENC1_Params* params) {
    const CodecName* kind = FindCodec(name, true);
    // Av() is tested last, so a wrong name, a closed engine or missing parameters do not load the
    // libraries.
    if (Engine_isOpen(engine) == 0 || kind == nullptr || params == nullptr || Av() == nullptr) return nullptr;
    // Both sides must be even because 4:2:0 chroma has half the width and half the height.
    if (params->maxWidth <= 0 || params->maxHeight <= 0 || params->maxWidth > kMaxSide ||
        params->maxHeight > kMaxSide || params->maxWidth % 2 != 0 || params->maxHeight % 2 != 0)
        return nullptr;
    // Each encoder takes exactly one input layout, and FillEncoderFrame later chooses its
    // conversion by this value.
    const int chroma = kind->h264 ? XDM_YUV_420SP : XDM_YUV_422ILE;
    if (params->inputChromaFormat != chroma) return nullptr;
    auto o = std::make_unique<VideoCodecObject>();
    o->encoder = true;
    o->h264 = kind->h264;
    o->maxWidth = params->maxWidth;
    o->maxHeight = params->maxHeight;
    o->frameRate = params->maxFrameRate;
    o->bitRate = params->maxBitRate;
    o->chroma = chroma;
    return codecs().add(std::move(o));
}

std::int32_t VIDENC1_control(VIDENC1_Handle h, std::int32_t cmd, const VIDENC1_DynamicParams* params,
                             VIDENC1_Status* status) {
    if (!Live(h, true) || params == nullptr || status == nullptr) return XDM_EFAIL;
    if (cmd == XDM_SETPARAMS) {
        // The size given at creation is the coded size, so a different one is refused rather than
        // scaled.
        if (params->inputWidth != h->maxWidth || params->inputHeight != h->maxHeight) return XDM_EFAIL;
        h->forceFrame = params->forceFrame;
        // The forced frame type above is taken from every call, but the group length, bit rate and
        // slice size only until the encoder has been opened; later calls leave them as they are.
        if (!h->opened) {
            h->gop = params->intraFrameInterval;
            if (params->targetBitRate > 0) h->bitRate = params->targetBitRate;
            // The size field tells the record: 48 bytes for the base, 212 with the H.264
            // extension. Reading `ext` from a base record would run past its end.
            if (h->h264 && params->size >= static_cast<std::int32_t>(sizeof(IH264VENC_DynamicParams)))
                h->sliceMax =
                    reinterpret_cast<const IH264VENC_DynamicParams*>(params)->ext[kH264SliceSizeWord];
            if (!OpenEncoder(*h)) return XDM_EFAIL;
        }
        return XDM_EOK;
    }
    if (cmd == XDM_GETBUFINFO) {
        XDM_AlgBufInfo& info = status->bufInfo;
        info = {};
        // For 720 x 576 this is 414720 pixels: semi-planar input needs buffers of 414720 and
        // 207360 bytes, UYVY input a single one of 829440.
        const int pixels = h->maxWidth * h->maxHeight;
        if (h->chroma == XDM_YUV_420SP) {
            info.minNumInBufs = 2;
            info.minInBufSize[0] = pixels;
            info.minInBufSize[1] = pixels / 2;
        } else {
            info.minNumInBufs = 1;
            info.minInBufSize[0] = pixels * 2;
        }
        info.minNumOutBufs = 1;
        info.minOutBufSize[0] = EncodedBound(h->maxWidth, h->maxHeight);
        return XDM_EOK;
    }
    return cmd == XDM_GETSTATUS || cmd == XDM_RESET ? XDM_EOK : XDM_EFAIL;
}

std::int32_t VIDENC1_process(VIDENC1_Handle h, const IVIDEO1_BufDescIn* inBufs, XDM1_BufDesc* outBufs,
                             const VIDENC1_InArgs* inArgs, VIDENC1_OutArgs* outArgs) {
    if (!Live(h, true) || !h->opened || inBufs == nullptr || outBufs == nullptr || inArgs == nullptr ||
        outArgs == nullptr || outBufs->numBufs < 1 || outBufs->descs[0].buf == nullptr)
        return XDM_EFAIL;
    AVCodecContext* c = h->ctx.get();
    Frame f(Av()->av_frame_alloc());
    if (f == nullptr) return XDM_EFAIL;
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    f->format = c->pix_fmt;
    f->width = c->width;
    f->height = c->height;
    if (Av()->av_frame_get_buffer(f.get(), 0) != 0 || !FillEncoderFrame(*h, *inBufs, f.get()))
        return XDM_EFAIL;
    // Counted up for each picture that could be read, whether or not encoding then succeeds, so
    // timestamps never repeat or go back.
    f->pts = h->pts++;
    // A forced type applies to the next picture only.
    if (h->forceFrame == IVIDEO_IDR_FRAME || h->forceFrame == IVIDEO_I_FRAME)
        f->pict_type = AV_PICTURE_TYPE_I;
    h->forceFrame = IVIDEO_NA_FRAME;
    Packet pkt(Av()->av_packet_alloc());
    // One picture in, one packet out: this relies on the settings in OpenEncoder that rule out
    // delay. An encoder that held the picture back would make the call fail here.
    if (pkt == nullptr || Av()->avcodec_send_frame(c, f.get()) != 0 ||
        Av()->avcodec_receive_packet(c, pkt.get()) != 0)
        return XDM_EFAIL;
    // Tested before the copy, so a packet that is too large writes nothing and leaves outArgs
    // unset.
    if (pkt->size > outBufs->descs[0].bufSize) return XDM_EFAIL;
    std::memcpy(outBufs->descs[0].buf, pkt->data, static_cast<std::size_t>(pkt->size));
    const bool key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
    outArgs->extendedError = 0;
    outArgs->bytesGenerated = pkt->size;
    outArgs->encodedFrameType = key ? (h->h264 ? IVIDEO_IDR_FRAME : IVIDEO_I_FRAME) : IVIDEO_P_FRAME;
    outArgs->inputFrameSkip = 0;
    // The packet belongs to the picture just sent, so the caller's id can be passed straight
    // through.
    outArgs->outputID = inArgs->inputID;
    return XDM_EOK;
}

void VIDENC1_delete(VIDENC1_Handle h) {
    if (Live(h, true)) codecs().remove(h);
}

VIDDEC2_Handle VIDDEC2_create(Engine_Handle engine, const char* name, const VIDDEC2_Params* params) {
    const CodecName* kind = FindCodec(name, false);
    if (Engine_isOpen(engine) == 0 || kind == nullptr || params == nullptr || Av() == nullptr) return nullptr;
    auto o = std::make_unique<VideoCodecObject>();
    o->h264 = kind->h264;
    // A record left all zero (as the MPEG-4 one is) takes the largest picture of the unit.
    o->maxWidth = params->maxWidth > 0 ? params->maxWidth : 720;
    // Each side falls back on its own: a width of 352 with a height of 0 gives 352 x 576.
    o->maxHeight = params->maxHeight > 0 ? params->maxHeight : 576;
    // If opening fails, the object and its context are freed on return, so a decoder handle that
    // exists is always open.
    if (o->maxWidth > kMaxSide || o->maxHeight > kMaxSide || !OpenDecoder(*o)) return nullptr;
    return codecs().add(std::move(o));
}

std::int32_t VIDDEC2_control(VIDDEC2_Handle h, std::int32_t cmd, const VIDDEC2_DynamicParams* params,
                             VIDDEC2_Status* status) {
    if (!Live(h, false) || params == nullptr || status == nullptr) return XDM_EFAIL;
    if (cmd == XDM_SETPARAMS) {
        // The function pointer lies beyond the base record, so it is read only when the size
        // covers the extension. A base record leaves an earlier function in place.
        if (h->h264 && params->size >= static_cast<std::int32_t>(sizeof(IH264VDEC_DynamicParams))) {
            const auto* ext = reinterpret_cast<const IH264VDEC_DynamicParams*>(params);
            h->getData = ext->getDataFxn;
            h->getDataHandle = ext->getDataHandle;
        }
        return XDM_EOK;
    }
    if (cmd == XDM_GETBUFINFO) {
        XDM_AlgBufInfo& info = status->bufInfo;
        info = {};
        info.minNumInBufs = 1;
        info.minInBufSize[0] = 2048;
        info.minNumOutBufs = 2;
        // Room for the largest picture VIDDEC2_process will accept: 414720 bytes of luma and
        // 207360 of chroma at 720 x 576.
        info.minOutBufSize[0] = h->maxWidth * h->maxHeight;
        info.minOutBufSize[1] = h->maxWidth * h->maxHeight / 2;
        status->outputWidth = h->maxWidth;
        status->outputHeight = h->maxHeight;
        return XDM_EOK;
    }
    return cmd == XDM_GETSTATUS || cmd == XDM_RESET ? XDM_EOK : XDM_EFAIL;
}

std::int32_t VIDDEC2_process(VIDDEC2_Handle h, const XDM1_BufDesc* inBufs, XDM1_BufDesc* outBufs,
                             const VIDDEC2_InArgs* inArgs, VIDDEC2_OutArgs* outArgs) {
    if (!Live(h, false) || inBufs == nullptr || outBufs == nullptr || inArgs == nullptr ||
        outArgs == nullptr || inBufs->numBufs < 1 || inArgs->numBytes < 0 ||
        inArgs->numBytes > inBufs->descs[0].bufSize)
        return XDM_EFAIL;
    Frame picture(Av()->av_frame_alloc());
    if (picture == nullptr) return XDM_EFAIL;
    // Cleared before decoding, so numBufs stays 0 on each path that stores no picture.
    outArgs->displayBufs = {};
    // All input counts as consumed, even when no picture comes out: bytes the H.264 decoder cannot
    // use yet have been copied to `pending`, and the caller must not send them again.
    outArgs->bytesConsumed = inArgs->numBytes;
    outArgs->outputID = 0;
    bool got = false;
    const std::uint8_t* data = inBufs->descs[0].buf;
    // Only H.264 is gathered into units and may ask for more data; an MPEG-4 call passes its input
    // to the decoder as one packet.
    const bool decoded = h->h264 ? DecodeStream(*h, data, inArgs->numBytes, picture.get(), got)
                                 : SendUnit(*h, data, inArgs->numBytes, picture.get(), got);
    if (!decoded) return XDM_EFAIL;
    // Data taken without a picture yet: not an error, no picture shown.
    if (!got) return XDM_EOK;
    // The stream sets the picture's size, so it is held to the limits given at creation before
    // StoreDecoded compares it with the actual buffers.
    if (picture->width > h->maxWidth || picture->height > h->maxHeight ||
        !StoreDecoded(picture.get(), outBufs, &outArgs->displayBufs))
        return XDM_EFAIL;
    // The id is that of the call in which the picture came out, even if earlier calls brought part
    // of its data.
    outArgs->outputID = inArgs->inputID;
    return XDM_EOK;
}

void VIDDEC2_delete(VIDDEC2_Handle h) {
    // A null handle or an encoder's handle is ignored.
    if (Live(h, false)) codecs().remove(h);
}
