// media/sound.cpp
#include "sound.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "audio.h"
#include "codec_engine.h"
#include "pf_console.h"

namespace {

// Moves sound between the audio device and the codecs on four background tasks that pass numbered
// buffers through tables. For capture, the input task fills `aiTab`, the encoder task turns those
// frames into `aencTab`, and the caller borrows each result with `TI_MPI_AENC_GetStream` and gives
// it back. For playback, `TI_MPI_ADEC_SendStream` decodes on the caller's own thread, and the
// mixer task joins both channels and writes them out. Loopback copies microphone to output without
// a codec. `aoLock` guards only the output handle and its writer count, so stop the capture tasks
// before closing the tables and handles they use.
constexpr int kWaitMs = 100;
constexpr int kFrameBytes = 320;  // 10 ms of 8 kHz stereo, the unit of input and encoder
constexpr int kInputBufCount = 3;
constexpr int kLoopbackBytes = 80;
constexpr int kHeapMemory = 1;
constexpr auto kIdlePoll = std::chrono::milliseconds(10);

enum TaskIndex { kTaskAiToAo, kTaskEncoder, kTaskInput, kTaskMixer, kTaskCount };

// A joinable `thread` is what marks the task as running, so a body that has returned still counts
// as running until `StopTask` joins it.
struct Task {
    std::thread thread;
    std::atomic<bool> stop{false};
};

// G.711 uses `sdec`, MP3 uses `adec` and PCM neither. `store` carries an incomplete block over
// from one send to the next and has no lock, so a channel takes one sender at a time.
struct DecoderChannel {
    OSA_BUFTAB_S tab{};
    int payload = 0;
    int bufSize = 0;
    std::vector<std::uint8_t> store;  // bytes handed in and not yet decoded
    std::atomic<int> unwritten{0};    // blocks decoded and not yet written to the output
    SDEC1_HANDLE sdec = nullptr;
    Adec1_Handle adec = nullptr;
};

struct AudioCtrl {
    std::atomic<std::uint32_t> uiDecOpen{0};  // bit per open decoder channel
    std::array<Task, kTaskCount> tasks;
    OSA_BUFTAB_S aiTab{};
    SOUND_HANDLE hAiSound = nullptr;
    // The output is opened and closed by whichever thread plays, and written and queried by the
    // tasks and the players meanwhile. A write, which waits while the device's buffer is full,
    // holds no lock: it is counted, and the output is deleted once no write uses it.
    std::mutex aoLock;
    // Signalled when `aoWriters` falls to zero, which is what `DeleteOutput` waits for.
    std::condition_variable aoWritten;
    int aoWriters = 0;
    SOUND_HANDLE hAoSound = nullptr;
    OSA_BUFTAB_S aencTab{};
    SENC1_HANDLE hSenc = nullptr;
    std::array<DecoderChannel, 2> dec;

    // A program that ends while sound runs stops the tasks first.
    ~AudioCtrl() {
        for (Task& t : tasks) {
            t.stop = true;
            if (t.thread.joinable()) t.thread.join();
        }
    }
};
// Built on first use. Another static whose constructor calls into this code is therefore destroyed
// before it, and can still use the engine while it shuts down.
AudioCtrl& ctrl() {
    static AudioCtrl c;
    return c;
}

// A table of `count` heap buffers of `size` bytes; false (nothing left allocated) on failure.
bool AllocTable(OSA_BUFTAB_S& tab, int count, int size) {
    // The old record is overwritten, not freed, so a table must have been released before it is
    // allocated again.
    tab = OSA_BUFTAB_S{};
    tab.numBuf = count;
    tab.bufSize = size;
    tab.memType = kHeapMemory;
    tab.noAlloc = 0;
    if (Media_bufAlloc(&tab, nullptr) == 0) return true;
    Media_bufFree(&tab);
    return false;
}

int StartTask(TaskIndex index, void (*body)(std::atomic<bool>&), const char* failure) {
    Task& t = ctrl().tasks[index];
    if (t.thread.joinable()) return 0;  // already running
    // Cleared before the thread exists: a flag left set by the last `StopTask` would end the new
    // loop at once.
    t.stop = false;
    try {
        t.thread = std::thread(body, std::ref(t.stop));
    } catch (const std::system_error& e) {
        // `std::thread` reports failure by exception, while `perror` reads `errno`, so the code is
        // copied across first.
        errno = e.code().value();
        perror(failure);
        return e.code().value();
    }
    return 0;
}

// Blocks until the body next tests its flag. Waits on a buffer table are limited to `kWaitMs`, so
// an idle table delays this by about 100 ms at most, plus any device call under way. Harmless for
// a task that was never started.
void StopTask(TaskIndex index) {
    Task& t = ctrl().tasks[index];
    t.stop = true;
    if (t.thread.joinable()) t.thread.join();
}

// A buffer record over bytes the caller owns, for the codec wrappers.
OSA_BUFFER_S View(std::uint8_t* data, int size, int used) {
    OSA_BUFFER_S b{};
    OSA_bufferSetUserPtr(&b, data);
    OSA_bufferSetSize(&b, size);
    OSA_bufferSetNumBytesUsed(&b, used);
    return b;
}

// The answer may be out of date once the lock is released. It only decides whether to idle;
// `WriteOutput` tests the handle again for itself.
bool HasOutput() {
    AudioCtrl& c = ctrl();
    const std::lock_guard lock(c.aoLock);
    return c.hAoSound != nullptr;
}

// Nothing is written while the output is closed.
void WriteOutput(const void* data, int len) {
    AudioCtrl& c = ctrl();
    SOUND_HANDLE output = nullptr;
    {
        const std::lock_guard lock(c.aoLock);
        if (c.hAoSound == nullptr) return;
        output = c.hAoSound;
        // Counted under the same lock that read the handle, so `DeleteOutput` either sees this
        // write and waits, or has already cleared the handle and the write never starts.
        ++c.aoWriters;
    }
    Sound_oss_Write(output, data, len);
    const std::lock_guard lock(c.aoLock);
    if (--c.aoWriters == 0) c.aoWritten.notify_all();
}

// Takes the output away from new writes and deletes it once the writes under way have ended.
int DeleteOutput(std::unique_lock<std::mutex>& lock) {
    AudioCtrl& c = ctrl();
    const SOUND_HANDLE output = c.hAoSound;
    // Cleared before the wait, because waiting releases the lock: a write arriving meanwhile finds
    // no handle, while those under way can take the lock to count themselves out.
    c.hAoSound = nullptr;
    c.aoWritten.wait(lock, [&c] { return c.aoWriters == 0; });
    return Sound_oss_Delete(output);
}

void AiToAo(std::atomic<bool>& stop) {
    std::array<std::uint8_t, kLoopbackBytes> block{};
    while (!stop) {
        AudioCtrl& c = ctrl();
        // Reading waits for both ends, so microphone sound is not consumed while there is nowhere
        // to play it.
        if (c.hAiSound == nullptr || !HasOutput()) {
            std::this_thread::sleep_for(kIdlePoll);
            continue;
        }
        const int n = Sound_oss_Read(c.hAiSound, block.data(), kLoopbackBytes);
        if (n > 0) WriteOutput(block.data(), n);
    }
}

// Decoded blocks are 16-bit samples in heap buffers (suitably aligned).
std::span<std::int16_t> Samples(OSA_BUFFER_S* b) {
    // The used count is in bytes: 80 bytes give 40 samples, an odd last byte is left out, and a
    // negative count gives an empty span.
    return {reinterpret_cast<std::int16_t*>(OSA_bufferGetUserPtr(b)),
            static_cast<std::size_t>(std::max(0, OSA_bufferGetNumBytesUsed(b)) / 2)};
}

void Mixer(std::atomic<bool>& stop) {
    while (!stop) {
        AudioCtrl& c = ctrl();
        // One copy serves the whole round, so both channel tests below agree even if a channel
        // opens or closes meanwhile.
        const std::uint32_t open = c.uiDecOpen;
        if (open == 0) {
            std::this_thread::sleep_for(kIdlePoll);
            continue;
        }
        std::array<OSA_BUFFER_S*, 2> buf{};
        std::array<int, 2> id{-1, -1};
        if (open & 1U) {
            // While channel 0 is open it sets the pace: without a block from it the round starts
            // over and channel 1 is not polled. Channel 1 plays alone only when channel 0 is
            // closed.
            buf[0] = Media_bufGetFull(&c.dec[0].tab, &id[0], kWaitMs);
            if (buf[0] == nullptr) continue;
        }
        // A channel 1 that delivers nothing in time does not hold channel 0 back.
        if (open & 2U) buf[1] = Media_bufGetFull(&c.dec[1].tab, &id[1], kWaitMs);
        if (buf[0] != nullptr && buf[1] != nullptr) Audio_MixBlock(Samples(buf[0]), Samples(buf[1]));
        // The mix was made in place in channel 1's buffer, so that one is written whenever it
        // exists.
        OSA_BUFFER_S* out = buf[1] != nullptr ? buf[1] : buf[0];
        if (out != nullptr) WriteOutput(OSA_bufferGetUserPtr(out), OSA_bufferGetNumBytesUsed(out));
        for (int ch = 0; ch < 2; ++ch) {
            if (buf[ch] == nullptr) continue;
            // Lowered only after the write, so that `TI_MPI_AO_QueryDrained` does not report
            // silence while a block is between its table and the device.
            --c.dec[ch].unwritten;
            Media_bufPutEmpty(&c.dec[ch].tab, id[ch]);
        }
    }
}

void InputTask(std::atomic<bool>& stop) {
    while (!stop) {
        AudioCtrl& c = ctrl();
        int id = -1;
        // If the encoder falls behind, all the input buffers are full, this wait times out and the
        // microphone is not read until one comes back.
        OSA_BUFFER_S* buf = Media_bufGetEmpty(&c.aiTab, &id, kWaitMs);
        if (buf == nullptr) continue;
        const int n = Sound_oss_Read(c.hAiSound, OSA_bufferGetUserPtr(buf), kFrameBytes);
        // A failed read is passed on as an empty frame, which keeps the buffer in circulation.
        OSA_bufferSetNumBytesUsed(buf, std::max(n, 0));
        Media_bufPutFull(&c.aiTab, id);
    }
}

void EncoderTask(std::atomic<bool>& stop) {
    while (!stop) {
        AudioCtrl& c = ctrl();
        int encId = -1;
        // The output buffer is taken first: when nobody releases encoded streams, no microphone
        // frame is taken that would have nowhere to go.
        OSA_BUFFER_S* enc = Media_bufGetEmpty(&c.aencTab, &encId, kWaitMs);
        if (enc == nullptr) continue;
        int inId = -1;
        OSA_BUFFER_S* in = nullptr;
        while (in == nullptr && !stop) in = Media_bufGetFull(&c.aiTab, &inId, kWaitMs);
        // Reached only when stopping. The output buffer already held goes back so that the table
        // stays complete.
        if (in == nullptr) {
            Media_bufPutEmpty(&c.aencTab, encId);
            break;
        }
        // A frame that does not encode is dropped; both buffers go back to work.
        const bool ok = Senc1_process(c.hSenc, in, enc) == 0;
        Media_bufPutEmpty(&c.aiTab, inId);
        if (ok)
            Media_bufPutFull(&c.aencTab, encId);
        else
            Media_bufPutEmpty(&c.aencTab, encId);
    }
}

bool ValidChannel(int channel) {
    return channel == 0 || channel == 1;
}
// Channel 0 gives 1 and channel 1 gives 2, the same masks the mixer tests.
std::uint32_t Bit(int channel) {
    return 1U << channel;
}

void DeleteCodecs(DecoderChannel& d) {
    Sdec1_delete(d.sdec);
    // Both deletes run whatever the payload, so at least one is handed a null handle. Clearing
    // both afterwards keeps a reopened channel from seeing a stale codec.
    Adec1_delete(d.adec);
    d.sdec = nullptr;
    d.adec = nullptr;
}

// Bytes of the store that one decode takes.
int BlockSize(const DecoderChannel& d) {
    if (d.payload == AUDIO_PT_MP3) return Adec1_getInBufSize(d.adec);
    if (d.payload == AUDIO_PT_PCM) return d.bufSize;
    // For G.711 this is 320 / 8 = 40 bytes, which decode to 80 bytes of 16-bit samples, well
    // within the 320-byte buffer.
    return d.bufSize / 8;
}

// A zero `result` with zero `consumed` means the decoder needs more bytes before it can go on.
struct Decoded {
    int result;    // 0, or the decoder's error
    int consumed;  // bytes of the store used up
};

Decoded DecodeBlock(DecoderChannel& d, int block, OSA_BUFFER_S* out) {
    auto* dst = OSA_bufferGetUserPtr(out);
    if (d.payload == AUDIO_PT_PCM) {
        std::memcpy(dst, d.store.data(), static_cast<std::size_t>(block));
        OSA_bufferSetNumBytesUsed(out, block);
        return {0, block};
    }
    if (d.payload == AUDIO_PT_MP3) {
        // The decoder takes what it can of the store: a whole frame, junk before a frame, or
        // nothing when the frame has not fully arrived yet.
        const int avail = std::min(block, static_cast<int>(d.store.size()));
        OSA_BUFFER_S in = View(d.store.data(), avail, avail);
        // On failure all the bytes offered count as consumed, so the sender's loop always moves
        // forward. On success the decoder's own count is read back from the input record.
        if (Adec1_process(d.adec, &in, out) != 0) return {-1, avail};
        return {0, OSA_bufferGetNumBytesUsed(&in)};
    }
    OSA_BUFFER_S in = View(d.store.data(), block, block);
    if (Sdec1_process(d.sdec, &in, out) != 0) return {-1, block};
    // Each G.711 byte becomes one 16-bit sample, hence twice the bytes.
    OSA_bufferSetNumBytesUsed(out, block * 2);
    return {0, block};
}

}  // namespace

int TI_MPI_AO_Open(SOUND_ATTRS_S* attrs) {
    if (attrs == nullptr) return AUDIO_ERR_AO_NULL_ATTR;
    attrs->iMode = 0;
    AudioCtrl& c = ctrl();
    std::unique_lock lock(c.aoLock);
    // Opening replaces an output that is still open, after its writes have ended.
    DeleteOutput(lock);
    c.hAoSound = Sound_oss_Create(attrs);
    return c.hAoSound != nullptr ? 0 : AUDIO_ERR_AO_DEVICE;
}

int TI_MPI_AO_Close() {
    std::unique_lock lock(ctrl().aoLock);
    return DeleteOutput(lock);
}

int TI_MPI_AI_Open(SOUND_ATTRS_S* attrs) {
    if (attrs == nullptr) return AUDIO_ERR_AI_NULL_ATTR;
    attrs->iMode = 1;
    AudioCtrl& c = ctrl();
    if (!AllocTable(c.aiTab, kInputBufCount, kFrameBytes)) return AUDIO_ERR_AI_BUFTAB;
    c.hAiSound = Sound_oss_Create(attrs);
    if (c.hAiSound == nullptr) {
        Media_bufFree(&c.aiTab);
        return AUDIO_ERR_AI_DEVICE;
    }
    return 0;
}

// The table is freed without a lock, so the input and encoder tasks must have ended;
// `Audio_record_stop` stops them before it closes anything.
int TI_MPI_AI_Close() {
    AudioCtrl& c = ctrl();
    const int r = Media_bufFree(&c.aiTab);
    Sound_oss_Delete(c.hAiSound);
    c.hAiSound = nullptr;
    // Positive results are folded into 0; only a negative one reaches the caller as an error.
    return r < 0 ? r : 0;
}

int TI_MPI_AENC_Open(const CODEC_ATTRS_S* attrs) {
    if (attrs == nullptr || (attrs->iPayloadType != AUDIO_PT_G711A && attrs->iPayloadType != AUDIO_PT_G711U))
        return -1;
    AudioCtrl& c = ctrl();
    // Created before the table, and deleted again if the table cannot be allocated, so a failed
    // open leaves no encoder behind.
    c.hSenc = Senc1_create(Media_GetEngine(), "g711enc", attrs->iPayloadType);
    if (c.hSenc == nullptr) return -1;
    if (!AllocTable(c.aencTab, attrs->iBufCount, kFrameBytes)) {
        Senc1_delete(c.hSenc);
        c.hSenc = nullptr;
        return -1;
    }
    return 0;
}

int TI_MPI_AENC_Close(int payload) {
    AudioCtrl& c = ctrl();
    Media_bufFree(&c.aencTab);
    if (payload != AUDIO_PT_G711A && payload != AUDIO_PT_G711U) return -1;
    Senc1_delete(c.hSenc);
    c.hSenc = nullptr;
    return 0;
}

int TI_MPI_ADEC_Open1(const CODEC_ATTRS_S* attrs, int channel) {
    if (attrs == nullptr) return -1;
    if (!ValidChannel(channel)) return AUDIO_ERR_ADEC_CHANNEL;
    AudioCtrl& c = ctrl();
    if (c.uiDecOpen & Bit(channel)) return AUDIO_ERR_ADEC_OPEN;
    DecoderChannel& d = c.dec[static_cast<std::size_t>(channel)];
    d.store.clear();
    // Closing a channel discards its queued blocks without counting them down. A leftover count
    // would make the reopened channel look as if it still had sound to play.
    d.unwritten = 0;
    d.payload = attrs->iPayloadType;
    switch (d.payload) {
        case AUDIO_PT_G711A:
        case AUDIO_PT_G711U:
            d.sdec = Sdec1_create(Media_GetEngine(), "g711dec", d.payload);
            if (d.sdec == nullptr) return -1;
            d.bufSize = kFrameBytes;
            break;
        case AUDIO_PT_PCM:
            d.bufSize = kFrameBytes;
            break;
        case AUDIO_PT_MP3:
            d.adec = Adec1_create(Media_GetEngine(), "mp3dec");
            if (d.adec == nullptr) return -1;
            d.bufSize = Adec1_getOutBufSize(d.adec);
            break;
        default:
            return AUDIO_ERR_ADEC_PAYLOAD;
    }
    if (!AllocTable(d.tab, attrs->iBufCount, d.bufSize)) {
        DeleteCodecs(d);
        return -1;
    }
    // Marked open only when complete: the mixer reads the table as soon as the bit is set.
    c.uiDecOpen |= Bit(channel);
    return 0;
}

int TI_MPI_ADEC_Close1(int channel) {
    if (!ValidChannel(channel)) return AUDIO_ERR_ADEC_CHANNEL;
    AudioCtrl& c = ctrl();
    if ((c.uiDecOpen & Bit(channel)) == 0) return AUDIO_ERR_ADEC_NOT_OPEN;
    // Cleared before anything is freed, so later sends are refused and later mixer rounds skip the
    // channel. Blocks still queued are discarded; to hear them out, wait for
    // `TI_MPI_AO_QueryDrained` first.
    c.uiDecOpen &= ~Bit(channel);
    DecoderChannel& d = c.dec[static_cast<std::size_t>(channel)];
    d.store.clear();
    d.store.shrink_to_fit();
    const int r = Media_bufFree(&d.tab);
    DeleteCodecs(d);
    return r;
}

int TI_MPI_AO_Start(int type) {
    switch (type) {
        case AUDIO_PREVIEW_AI_TO_AO:
            return StartTask(kTaskAiToAo, AiToAo, "Create pthread error! (microphone to speaker)");
        case AUDIO_PREVIEW_ADEC1_TO_AO:
            return StartTask(kTaskMixer, Mixer, "Create pthread error! (sound mixer)");
        default:
            return -1;
    }
}

int TI_MPI_AO_Stop(int type) {
    switch (type) {
        case AUDIO_PREVIEW_AI_TO_AO:
            StopTask(kTaskAiToAo);
            return 0;
        case AUDIO_PREVIEW_ADEC1_TO_AO:
            StopTask(kTaskMixer);
            return 0;
        default:
            return -1;
    }
}

int TI_MPI_AENC_Start() {
    if (StartTask(kTaskEncoder, EncoderTask, "thread create fail (sound encoder)") != 0) return -1;
    return StartTask(kTaskInput, InputTask, "thread create fail (microphone input)");
}

int TI_MPI_AENC_Stop() {
    // Both flags are set before either join, so the two tasks wind down together rather than one
    // after the other.
    ctrl().tasks[kTaskEncoder].stop = true;
    ctrl().tasks[kTaskInput].stop = true;
    StopTask(kTaskEncoder);
    StopTask(kTaskInput);
    return 0;
}

// Returns 0, a decoder error, or -2 when no output buffer came free in time. After -2 the caller
// sends again what `stream` now describes; its bytes and length may have been changed, so the
// memory must be writable.
int TI_MPI_ADEC_SendStream(AUDIO_STREAM_S* stream, int channel) {
    if (stream == nullptr || stream->u32Len < 0 || (stream->u32Len > 0 && stream->pStream == nullptr))
        return -1;
    if (!ValidChannel(channel)) return AUDIO_ERR_ADEC_CHANNEL;
    AudioCtrl& c = ctrl();
    if ((c.uiDecOpen & Bit(channel)) == 0) return AUDIO_ERR_ADEC_NOT_OPEN;
    DecoderChannel& d = c.dec[static_cast<std::size_t>(channel)];
    const int block = BlockSize(d);
    // A size of zero would keep the loop below running forever, since a store of any length
    // satisfies it.
    if (block <= 0) return -1;
    d.store.insert(d.store.end(), stream->pStream, stream->pStream + stream->u32Len);

    const bool mp3 = d.payload == AUDIO_PT_MP3;
    int used = 0;
    int result = 0;
    // G.711 and PCM decode whole blocks only: 100 bytes of G.711 make two blocks of 40, and 20
    // wait for the next call. MP3 tries with whatever there is.
    while (mp3 ? !d.store.empty() : static_cast<int>(d.store.size()) >= block) {
        int id = -1;
        OSA_BUFFER_S* out = Media_bufGetEmpty(&d.tab, &id, kWaitMs);
        if (out == nullptr) {
            PF_Trace("leave TI_MPI_ADEC_SendStream 00000 channel=%d ,usedlen=%d\n", channel, used);
            // Hand back what was not taken: the caller sends it again.
            const auto len = static_cast<std::size_t>(stream->u32Len);
            // Say 20 bytes were left over and 100 arrived. If no block was decoded, the store
            // holds 120, is cut back to 20, and the stream stays whole. If one block of 40 was
            // decoded, the 80 remaining all belong to the stream, so they move to its front and
            // its length becomes 80.
            if (d.store.size() >= len) {
                d.store.resize(d.store.size() - len);
            } else {
                std::memcpy(stream->pStream, d.store.data(), d.store.size());
                stream->u32Len = static_cast<std::int32_t>(d.store.size());
                d.store.clear();
            }
            PF_Trace("g_stAudioCtrl.hDecodedStream1[channel].len=%d\n", static_cast<int>(d.store.size()));
            return -2;
        }
        const Decoded r = DecodeBlock(d, block, out);
        const bool produced = r.result == 0 && OSA_bufferGetNumBytesUsed(out) > 0;
        if (produced) {
            // Raised before the block is handed over; otherwise the mixer could write it and lower
            // the count first.
            ++d.unwritten;
            Media_bufPutFull(&d.tab, id);
        } else {
            Media_bufPutEmpty(&d.tab, id);
        }
        if (r.result != 0) {
            // A block that does not decode never will: it is dropped, and nothing of the
            // stream is left to send again.
            d.store.erase(d.store.begin(), d.store.begin() + r.consumed);
            stream->u32Len = 0;
            result = r.result;
            continue;
        }
        // Without this exit the loop would retry the same bytes endlessly. They stay in the store
        // until the next call adds more.
        if (r.consumed == 0) break;  // an MP3 frame still incomplete
        d.store.erase(d.store.begin(), d.store.begin() + r.consumed);
        used += r.consumed;
        // A block that decodes clears the error of an earlier bad one.
        result = 0;
    }
    return result;
}

// The stream points into the table's own buffer, so its bytes are valid only until
// `TI_MPI_AENC_ReleaseStream`. A failure may just mean that no frame arrived within 100 ms, which
// is why `RecordFile` simply tries again.
int TI_MPI_AENC_GetStream(AUDIO_STREAM_S* stream) {
    if (stream == nullptr) return -1;
    int id = -1;
    OSA_BUFFER_S* buf = Media_bufGetFull(&ctrl().aencTab, &id, kWaitMs);
    if (buf == nullptr) return -1;
    *stream = AUDIO_STREAM_S{OSA_bufferGetUserPtr(buf), OSA_bufferGetNumBytesUsed(buf), 0, id};
    return 0;
}

int TI_MPI_AENC_ReleaseStream(AUDIO_STREAM_S* stream) {
    if (stream == nullptr) return -1;
    Media_bufPutEmpty(&ctrl().aencTab, stream->iBufId);
    return 0;
}

int TI_MPI_AO_QueryDrained() {
    AudioCtrl& c = ctrl();
    // Held through the device query as well, so the output cannot be deleted during it.
    const std::lock_guard lock(c.aoLock);
    if (c.hAoSound == nullptr) return 0;
    // A block decoded and not yet written is sound still to be played.
    for (int ch = 0; ch < 2; ++ch)
        if ((c.uiDecOpen & Bit(ch)) != 0 && c.dec[static_cast<std::size_t>(ch)].unwritten > 0) return -2;
    return Sound_oss_QueryDrained(c.hAoSound);
}

// Each sample is halved before adding, so the sum cannot overflow: -32768 twice gives -32768, and
// 32767 twice gives 16383 + 16383 = 32766. The result has channel 1's length; where channel 0 is
// shorter it counts as silence, and channel 1 is still halved.
void Audio_MixBlock(std::span<const std::int16_t> channel0, std::span<std::int16_t> channel1) {
    for (std::size_t i = 0; i < channel1.size(); ++i) {
        const int s0 = i < channel0.size() ? channel0[i] : 0;
        channel1[i] = static_cast<std::int16_t>(s0 / 2 + channel1[i] / 2);
    }
}
