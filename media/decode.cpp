// media/decode.cpp
#include "decode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "_Framecopy.h"
#include "capture.h"
#include "codec_engine.h"
#include "imgcodec.h"
#include "media_alloc.h"
#include "media_file.h"
#include "pf_console.h"
#include "video.h"

namespace {

// Decodes H.264 packets and shows the pictures in a window of the video plane. Producers queue
// packets in the channel's input table; video_TskVdec2Buf decodes them into free frames of the
// output table, and video_TskVdecBuf2Vo scales and shows those. While decoding, the codec can
// fetch further packets from the same input queue through dataSyncPutData. One shared channel owns
// the decoder and both tables, and its users must have stopped before it closes.
// Video_DecodeShowStart and Video_DecodeShowStop bring the whole chain up and down, and two tests
// run it on files.
constexpr int kMaxBitRate = 10485760;
constexpr std::array<std::int32_t, 7> kH264CreateExt = {16, 0, 0, 0, 1, 0, 1};

struct RateByStd {
    int std, rate;
};
constexpr RateByStd kRates[] = {{6, 25000}, {5, 30000}, {4, 60000}, {3, 25000}, {2, 30000}, {1, 30000}};
constexpr int kDefaultRate = 25000;

// Rates are in frames per 1000 seconds: standard 5 gives 30000, which is 30 a second, and a
// standard without an entry gets 25000.
int RateOf(int videoStd) {
    for (const RateByStd& r : kRates)
        if (r.std == videoStd) return r.rate;
    return kDefaultRate;
}

}  // namespace

// Only H.264 fills in creation parameters; for it codec stays at 0, which relies on the object
// starting zeroed. Another codec sets it to 1, and Video_DecSetDynamicParams then leaves out the
// H.264 settings.
VideoDec_Handle Video_DecCreate(Engine_Handle engine, const VIDEO_CODEC_REQ_S* req) {
    if (engine == nullptr || req == nullptr) return nullptr;
    auto* h = MemNewZeroed<VideoDec_Object>();
    if (h == nullptr) return nullptr;
    const char* name = "";
    if (req->codec == VIDEO_CODEC_H264) {
        name = "h264dec";
        VIDDEC2_Params& p = h->params.viddecParams;
        // The size is that of the extended struct although the codec gets a pointer to its base
        // part; this is how it learns that further fields follow.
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
    // There is no codec to delete yet, so just the memory is freed instead of going through
    // Video_DecDelete.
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

// Sets the parameters first and then asks for the buffer needs. The second call fills
// status.bufInfo, from which both Vdec size getters answer, so they mean something only after this
// has succeeded.
int Video_DecSetDynamicParams(VideoDec_Handle h) {
    if (h == nullptr) return -1;
    h->dyn = {};
    if (h->codec == 0) {
        h->dyn.viddecDynamicParams.size = sizeof(IH264VDEC_DynamicParams);
        // The codec calls this function when it needs more stream data, which can happen in the
        // middle of a VIDDEC2_process call.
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
    // Two thirds of the frame are luma and the last third is chroma, as 4:2:0 needs: 460800 bytes
    // split into 307200 and 153600.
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
    // The codec may put the picture some way into the frame, behind padding. Its place is stored
    // in the dimensions, so that whoever reads the frame starts at the picture and not at the
    // padding.
    const int offset = static_cast<int>(shown.bufDesc[0].buf - out->userAddr);
    const OSA_BUF_DIMS_S place =
        Video_DecPlacement(offset, shown.framePitch, ColorSpace_getBpp(OSA_bufferGetColorSpace(out)) / 8,
                           shown.frameWidth, shown.frameHeight);
    OSA_bufferSetDimensions(out, &place);
    // The used count is the codec's whole output size, padding included, and not the size of the
    // visible picture.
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

// Adds up the planes, since a frame is one block of memory: 307200 and 153600 give 460800. The
// second bound keeps the index inside the codec's array.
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
// One past the last buffer index, so it cannot be mistaken for a packet.
constexpr int kNoPacket = kStreamBufs;
constexpr int kWaitMs = 100;
constexpr int kPictureWidth = 640, kPictureHeight = 480;

struct Channel {
    std::mutex lock;  // open and close against the stream's users
    VideoDec_Handle decoder = nullptr;
    OSA_BUFTAB_S inTab{};
    OSA_BUFTAB_S outTab{};
    std::atomic<int> held{kNoPacket};  // the packet the decoder works on
    // Stays -1 until the first packet has been checked; TI_MPI_VDEC_SendStream passes packets on
    // only while it is 0.
    std::atomic<int> firstCheck{-1};
    std::atomic<bool> checked{false};

    std::mutex showLock;  // start and stop of the decoded video
    bool showing = false;
};
Channel& channel() {
    static Channel c;
    return c;
}

}  // namespace

// A module that is already taken counts as success and leaves the channel as it is. The decoder is
// created before the output table, because the size of the frames comes from it.
int TI_MPI_VDEC_Open() {
    if (!Video_TakeModule(VIDEO_MODULE_VDEC)) return 0;
    Channel& c = channel();
    {
        const std::lock_guard lock(c.lock);
        const VIDEO_CODEC_REQ_S req{g_stVideoConf.videoStd, kPictureWidth, kPictureHeight, VIDEO_CODEC_H264};
        c.decoder = Video_DecCreate(Media_GetEngine(), &req);
        c.held = kNoPacket;
        if (c.decoder != nullptr && Video_PictureTableAlloc(&c.inTab, kStreamBufs, kStreamBufSize) == 0 &&
            Video_PictureTableAlloc(&c.outTab, kOutBufs, Vdec_getOutBufSize(c.decoder),
                                    ColorSpace_YUV420PSEMI) == 0)
            return 0;
    }
    // The lock was released at the end of the block above. TI_MPI_VDEC_Close takes it again, and a
    // std::mutex must not be locked twice by one thread.
    TI_MPI_VDEC_Close();
    return -1;
}

// Also undoes an open that stopped halfway, which is why a table without buffers is skipped and
// the decoder may be null.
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
    // The module is given up last, so that nobody can open the channel while it is still being
    // taken down.
    Video_ReleaseModule(VIDEO_MODULE_VDEC);
    return 0;
}

// The lock covers just the read: the pointer holds until TI_MPI_VDEC_Close, and the caller has to
// make sure that does not run meanwhile.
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
    // While the first packet is still being checked the result is -1, so a packet arriving on
    // another thread in that moment is dropped.
    if (c.firstCheck == 0) TI_MPI_VDEC_PutStream(data, length);
}

namespace {

// The stream's producers and its decoder stop before the channel closes, so the queue waits run
// without the channel lock (a producer waiting for room must not keep the decoder out).
bool TableOpen(const OSA_BUFTAB_S& tab) {
    Channel& c = channel();
    const std::lock_guard lock(c.lock);
    return tab.numBuf != 0;
}

}  // namespace

// Copies the data, so the caller may reuse its memory at once. A packet above 2048 bytes is
// refused, not split, and a full queue gives -1 after 100 ms, so callers that must not lose data
// repeat the call.
int TI_MPI_VDEC_PutStream(const std::uint8_t* data, int length) {
    Channel& c = channel();
    if (!TableOpen(c.inTab) || data == nullptr || length <= 0 || length > kStreamBufSize) return -1;
    int id = -1;
    OSA_BUFFER_S* buf = Media_bufGetEmpty(&c.inTab, &id, kWaitMs);
    if (buf == nullptr) return -1;
    std::memcpy(buf->userAddr, data, static_cast<std::size_t>(length));
    OSA_bufferSetNumBytesUsed(buf, length);
    Media_bufPutFull(&c.inTab, id);
    return 0;
}

// The pointer leads into the queue's own buffer and stays valid until the next call, which hands
// that buffer back to the producers. Asking for a packet therefore says that the previous one is
// finished with, even when no new one arrives.
int TI_MPI_VDEC_GetStream(std::uint8_t** data, int* length) {
    if (data == nullptr || length == nullptr) return -1;
    Channel& c = channel();
    if (!TableOpen(c.inTab)) return -1;
    // The exchange clears the mark in the same step, so a buffer cannot be given back twice.
    const int held = c.held.exchange(kNoPacket);
    if (held != kNoPacket && held != -1) Media_bufPutEmpty(&c.inTab, held);
    int id = -1;
    OSA_BUFFER_S* buf = Media_bufGetFull(&c.inTab, &id, kWaitMs);
    if (buf == nullptr) return -1;
    c.held = id;
    *data = buf->userAddr;
    *length = OSA_bufferGetNumBytesUsed(buf);
    return 0;
}

// Runs inside the codec's process call and gives it one block per request. It takes the next
// packet through TI_MPI_VDEC_GetStream, which frees the one handed out before, and fails when none
// arrives within 100 ms.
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

namespace {

constexpr int kPanelWidth = 800, kPanelHeight = 480;

// One decoded picture into the window: the resizer converts it to UYVY at the window's size.
void ShowDecoded(OSA_BUFFER_S* picture, OSA_BUFFER_S* scaled, Framecopy_Handle copier, bool& configured) {
    VIDEO_AREA_S window{};
    Video_GetDisplayRect(&window.x, &window.y, &window.width, &window.height, &window.lineLength);
    // The scaled frame was allocated for the whole panel, so a larger window would not fit into
    // it. An empty window shows nothing.
    if (window.width <= 0 || window.height <= 0 || window.width > kPanelWidth || window.height > kPanelHeight)
        return;
    const OSA_BUF_DIMS_S dims{0, 0, window.width, window.height, window.lineLength};
    // Set for every picture, because the window can move or change its size between two of them.
    OSA_bufferSetDimensions(scaled, &dims);
    if (TI_MPI_RSZ_Execute(picture, scaled, 0) != 0) return;
    Video_ShowInWindow(scaled, window, copier, &configured);
}

}  // namespace

// Its waits end after 100 ms, so a stop is noticed soon even when no stream arrives. It uses the
// decoder without the channel lock and therefore must have ended before TI_MPI_VDEC_Close.
void video_TskVdec2Buf(const std::atomic<int>& stop) {
    Channel& c = channel();
    if (!TableOpen(c.outTab)) return;
    while (stop.load() == 0) {
        // Just a descriptor on the stack: it points at the queued packet, which is not copied.
        OSA_BUFFER_S packet{};
        if (TI_MPI_VDEC_GetStream(&packet.userAddr, &packet.bytesUsed) != 0) continue;
        packet.size = kStreamBufSize;
        // A packet taken is decoded: it waits for a free frame as long as the worker runs.
        int id = -1;
        OSA_BUFFER_S* out = nullptr;
        while (out == nullptr && stop.load() == 0) out = Media_bufGetEmpty(&c.outTab, &id, kWaitMs);
        // No frame at this point means that the worker was told to stop. The packet stays marked
        // as held until the channel closes.
        if (out == nullptr) break;
        // Only a picture is shown: a packet that completed none gives its frame back.
        if (Video_DecProcess(c.decoder, &packet, out) == 0)
            Media_bufPutFull(&c.outTab, id);
        else
            Media_bufPutEmpty(&c.outTab, id);
    }
}

void video_TskVdecBuf2Vo(const std::atomic<int>& stop) {
    Channel& c = channel();
    // Sized for the whole panel: the full-screen window is larger than a 640 x 480 picture.
    OSA_BUFFER_S* scaled = Video_BufferCreate(ColorSpace_UYVY, kPanelWidth, kPanelHeight, 0);
    Framecopy_Handle copier = Framecopy_create();
    bool configured = false;
    while (scaled != nullptr && copier != nullptr && TableOpen(c.outTab) && stop.load() == 0) {
        int id = -1;
        OSA_BUFFER_S* picture = Media_bufGetFull(&c.outTab, &id, kWaitMs);
        if (picture == nullptr) continue;
        // A frozen display skips the drawing but still gives the frame back; otherwise the decoder
        // would soon run out of its three frames.
        if (TI_MPI_VO_IsFrozen() == 0) ShowDecoded(picture, scaled, copier, configured);
        Media_bufPutEmpty(&c.outTab, id);
    }
    Framecopy_delete(copier);
    Video_BufferDelete(scaled);
}

int Video_DecodeShowStart() {
    Channel& c = channel();
    const std::lock_guard lock(c.showLock);
    // Another user's plane or decoder would be closed under it by the undo below.
    if (c.showing || Video_CheckModule(VIDEO_MODULE_VO) == 0 || Video_CheckModule(VIDEO_MODULE_VDEC) == 0)
        return -1;
    // The pictures are 4:2:0 and the video plane UYVY: every one goes through the resizer.
    if (TI_MPI_RSZ_Open() != 0) return -1;
    // Each stage opens only after the one before it, and a failure closes those already open in
    // reverse order.
    if (TI_MPI_VDEC_Open() == 0) {
        if (TI_MPI_VO_Open() == 0) {
            if (TI_MPI_VO_Start(VIDEO_PREVIEW_TYPE_VDEC) == 0) {
                c.showing = true;
                return 0;
            }
            TI_MPI_VO_Close();
        }
        TI_MPI_VDEC_Close();
    }
    TI_MPI_RSZ_Close();
    return -1;
}

int Video_DecodeShowStop() {
    Channel& c = channel();
    const std::lock_guard lock(c.showLock);
    if (!c.showing) return 0;
    // The output stops first, since closing the decoder channel frees the tables its pictures come
    // from.
    TI_MPI_VO_Stop(VIDEO_PREVIEW_TYPE_VDEC);
    TI_MPI_VDEC_Close();
    TI_MPI_VO_Close();
    TI_MPI_RSZ_Close();
    c.showing = false;
    return 0;
}

int Video_OsdHideRect(int x, int y, int w, int h) {
    return Set_OsdHide(x, y, w, h, 0);
}

int Video_OsdShowRect(int x, int y, int w, int h) {
    return Set_OsdShow(x, y, w, h, 0);
}

void Video_SetWindow(int x, int y, int w, int h) {
    Video_SetGeometry(x, y, w, h);
}

namespace {

// The file test's window and stream.
constexpr int kTestX = 96, kTestY = 48, kTestWidth = 352, kTestHeight = 288;
constexpr const char* kTestStream = "hisi.h264";
constexpr std::size_t kRefill = 512;
constexpr std::size_t kGatherMax = 24576;
constexpr std::size_t kGatherMin = 1001;  // smaller slices travel together with the next
constexpr auto kPacketGap = std::chrono::milliseconds(20);

// Looks for a four-byte start code followed by a slice's type byte. 0x65 has type 5 and 0x41 has
// type 1, so both match; 0x67 has type 7, a parameter set, and does not.
bool EndsWithSliceStart(const std::vector<std::uint8_t>& b) {
    const std::size_t n = b.size();
    if (n < 5 || b[n - 5] != 0 || b[n - 4] != 0 || b[n - 3] != 0 || b[n - 2] != 1) return false;
    const int type = b[n - 1] & 0x1F;
    return type == 1 || type == 5;
}

// Queues a gathered packet in pieces that fit the stream buffers, each as soon as one is free.
void QueueGathered(const std::vector<std::uint8_t>& packet) {
    // 5000 bytes go out as pieces of 2048, 2048 and 904.
    for (std::size_t at = 0; at < packet.size(); at += kStreamBufSize) {
        const auto len = static_cast<int>(std::min<std::size_t>(kStreamBufSize, packet.size() - at));
        // No pause is needed between tries, because a full queue already makes the call wait. The
        // check on the module ends the loop once the channel has been closed.
        while (TI_MPI_VDEC_PutStream(packet.data() + at, len) != 0)
            if (Video_CheckModule(VIDEO_MODULE_VDEC) != 0) return;
    }
}

// Reads the stream and queues it in packets that end before a slice, 20 ms apart.
void StreamSlices(std::FILE* file) {
    std::vector<std::uint8_t> gathered;
    std::size_t longest = 0;
    auto queue = [&longest](const std::vector<std::uint8_t>& packet) {
        if (packet.size() >= longest) {
            longest = packet.size();
            PF_Trace("02 baklen = %d\n", static_cast<int>(longest));
        }
        QueueGathered(packet);
        std::this_thread::sleep_for(kPacketGap);
    };
    bool sliceSeen = false;
    std::array<std::uint8_t, kRefill> chunk{};
    for (std::size_t n = 0; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            gathered.push_back(chunk[i]);
            // Without this limit a stream in which no slice start is found would gather without
            // end. The packet is then cut wherever it happens to be.
            if (gathered.size() >= kGatherMax) {
                queue(gathered);
                gathered.clear();
            } else if (EndsWithSliceStart(gathered)) {
                // The five bytes just matched belong to the next slice and stay behind: of 3005
                // bytes gathered, 3000 are queued and 5 open the next packet.
                const std::size_t before = gathered.size() - 5;
                // No cut is made at the first slice, so the headers in front of it travel with it.
                if (sliceSeen && before >= kGatherMin) {
                    queue({gathered.begin(), gathered.begin() + static_cast<std::ptrdiff_t>(before)});
                    gathered.erase(gathered.begin(), gathered.begin() + static_cast<std::ptrdiff_t>(before));
                }
                sliceSeen = true;
            }
        }
    }
    // The last slice has no start code after it to trigger a cut, so the rest is queued here.
    if (!gathered.empty()) queue(gathered);
}

// Takes every buffer of the table from its free queue and gives them back: once all are free,
// the stage that works on them has finished all that was queued. False when the deadline came
// first.
bool AwaitAllFree(OSA_BUFTAB_S& tab, int count, std::chrono::steady_clock::time_point deadline) {
    std::vector<int> taken;
    while (static_cast<int>(taken.size()) < count) {
        // Worked out anew in each round, so that all buffers share one deadline instead of getting
        // a full wait each.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        int id = -1;
        if (left.count() <= 0 || Media_bufGetEmpty(&tab, &id, static_cast<int>(left.count())) == nullptr)
            break;
        taken.push_back(id);
    }
    // Given back only after the loop: a buffer returned earlier could be taken again and counted
    // twice.
    for (const int id : taken) Media_bufPutEmpty(&tab, id);
    return static_cast<int>(taken.size()) == count;
}

// Waits until the decoder has taken the last packet and asked for the next, and every picture
// it made has been shown, so that the stream's end is on the screen when the test stops; a
// stalled decoder holds it up for two seconds at most.
void AwaitStreamShown() {
    Channel& c = channel();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The input comes first, because new pictures can appear as long as packets are being decoded.
    if (AwaitAllFree(c.inTab, kStreamBufs, deadline)) AwaitAllFree(c.outTab, kOutBufs, deadline);
}

}  // namespace

int Video_DecodeFileTest() {
    const File file(std::fopen(kTestStream, "rb"));
    if (file == nullptr) {
        std::perror(kTestStream);
        return -1;
    }
    Video_OsdHideRect(kTestX, kTestY, kTestWidth, kTestHeight);
    Video_SetWindow(kTestX, kTestY, kTestWidth, kTestHeight);
    // This opening comes on top of the one in Video_DecodeShowStart: Video_DecodeFileTest_Stop
    // closes this one, and Video_DecodeShowStop the other.
    if (TI_MPI_RSZ_Open() != 0) {
        Video_OsdShowRect(kTestX, kTestY, kTestWidth, kTestHeight);
        return -1;
    }
    const int started = Video_DecodeShowStart();
    if (started == 0) {
        StreamSlices(file.get());
        AwaitStreamShown();
    }
    // Runs after a failed start too, as the hidden OSD area and the first resizer opening already
    // need undoing by then.
    Video_DecodeFileTest_Stop();
    return started;
}

void Video_DecodeFileTest_Stop() {
    Video_OsdShowRect(kTestX, kTestY, kTestWidth, kTestHeight);
    TI_MPI_RSZ_Close();
    Video_DecodeShowStop();
}

namespace {

constexpr const char* kFrameTestIn = "H264ENC_640x480_00";
constexpr const char* kFrameTestOut = "H264DEC_OUT";
constexpr int kFrameTestBytes = 460800;
constexpr int kHeaderPacket = 128;
constexpr int kVideoStdPal = 6;

// With these two deleters the tests can return early at any point without leaving a decoder or
// copier behind.
struct DecoderDeleter {
    void operator()(VideoDec_Object* h) const { Video_DecDelete(h); }
};
struct CopierDeleter {
    void operator()(Framecopy_Object* h) const { Framecopy_delete(h); }
};

// The start of the file cut as the encoder cuts a key frame: its first 128 bytes, then packets
// ending before a start code.
std::vector<std::vector<std::uint8_t>> ReadPackets() {
    const File file(std::fopen(kFrameTestIn, "rb"));
    if (file == nullptr) {
        std::perror(kFrameTestIn);
        return {};
    }
    std::vector<std::uint8_t> data(kFrameTestBytes);
    // Shrinks to what was really read; an empty or unreadable file yields no packets, and the test
    // then fails.
    data.resize(std::fread(data.data(), 1, data.size(), file.get()));
    const int used = static_cast<int>(data.size());
    std::vector<std::vector<std::uint8_t>> packets;
    // The packets join without gaps: a file of 100 bytes gives one packet, a longer one starts
    // with 128 bytes. The loop ends only if Video_EncChunkLength returns at least 1.
    for (int pos = 0, len = 0; pos < used; pos += len) {
        len = pos == 0 ? std::min(kHeaderPacket, used) : Video_EncChunkLength(data.data(), pos, used);
        packets.emplace_back(data.begin() + pos, data.begin() + pos + len);
    }
    return packets;
}

// Decodes the first packet; the decoder takes the others through the channel's stream queue,
// which a feeder keeps filled while it decodes.
int DecodeFirstPicture(VideoDec_Handle decoder, std::vector<std::vector<std::uint8_t>>& packets,
                       OSA_BUFFER_S* out) {
    std::atomic<bool> decoded{false};
    std::thread feeder;
    try {
        // A thread of its own is needed because the decoder asks for more packets from inside
        // Video_DecProcess, which keeps the calling thread busy. It starts at packet 1, as packet
        // 0 is passed in directly.
        feeder = std::thread([&packets, &decoded] {
            for (std::size_t i = 1; i < packets.size() && !decoded; ++i)
                while (!decoded &&
                       TI_MPI_VDEC_PutStream(packets[i].data(), static_cast<int>(packets[i].size())) != 0) {
                }
        });
    } catch (const std::system_error&) {
        return -1;
    }
    OSA_BUFFER_S first{};
    first.userAddr = packets[0].data();
    first.size = first.bytesUsed = static_cast<int>(packets[0].size());
    const int result = Video_DecProcess(decoder, &first, out);
    // Must be set before the join: a feeder facing a full queue would otherwise go on trying, and
    // the join would not return.
    decoded = true;
    feeder.join();
    return result;
}

// The decoded picture copied into a 640 x 480 frame of its own, written whole.
int WritePicture(OSA_BUFFER_S* decoded) {
    // The copy leaves out the padding around the decoded picture, so the file holds the plain 640
    // x 480 frame.
    const VideoFrame frame(Video_BufferCreate(ColorSpace_YUV420PSEMI, kPictureWidth, kPictureHeight, 0));
    const std::unique_ptr<Framecopy_Object, CopierDeleter> copier(Framecopy_create());
    if (frame == nullptr || copier == nullptr || Framecopy_config(copier.get(), decoded, frame.get()) != 0 ||
        Framecopy_execute(copier.get(), decoded, frame.get()) != 0)
        return -1;
    const File file(std::fopen(kFrameTestOut, "wb"));
    const auto used = static_cast<std::size_t>(OSA_bufferGetNumBytesUsed(frame.get()));
    // The flush is checked as well, because fwrite may only have filled the buffer, and a full
    // disk would show up no earlier than here.
    if (file == nullptr || std::fwrite(frame->userAddr, 1, used, file.get()) != used ||
        std::fflush(file.get()) != 0) {
        std::perror(kFrameTestOut);
        return -1;
    }
    return 0;
}

}  // namespace

int Video_DecodeFrameTest() {
    // The decoder's further packets come through the channel's queue, which it needs to itself.
    if (Video_CheckModule(VIDEO_MODULE_VDEC) == 0) return -1;
    const VIDEO_CODEC_REQ_S req{kVideoStdPal, kPictureWidth, kPictureHeight, VIDEO_CODEC_H264};
    // This decoder is separate from the one TI_MPI_VDEC_Open creates; the test borrows just the
    // channel's packet queue.
    const std::unique_ptr<VideoDec_Object, DecoderDeleter> decoder(Video_DecCreate(Media_GetEngine(), &req));
    if (decoder == nullptr) return -1;
    PF_Trace("Vdec_getInBufSize(s_hVDec) = %d\n", Vdec_getInBufSize(decoder.get()));
    PF_Trace("Vdec_getOutBufSize(s_hVDec) = %d\n", Vdec_getOutBufSize(decoder.get()));
    std::vector<std::vector<std::uint8_t>> packets = ReadPackets();
    const VideoFrame out(Video_BufferCreate(ColorSpace_YUV420PSEMI, kPictureWidth, kPictureHeight,
                                            Vdec_getOutBufSize(decoder.get())));
    if (packets.empty() || out == nullptr || TI_MPI_VDEC_Open() != 0) return -1;
    const int decoded = DecodeFirstPicture(decoder.get(), packets, out.get());
    // The channel can close before the picture is written, because the output frame is the test's
    // own and not part of the channel's tables.
    TI_MPI_VDEC_Close();
    return decoded == 0 ? WritePicture(out.get()) : -1;
}
