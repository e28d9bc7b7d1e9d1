// media/mediainterface_record.cpp — voice recording into raw G.711 A-law files, and the
// microphone-to-loudspeaker loopback.
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "mediainterface.h"
#include "mediainterface_priv.h"
#include "pf_root.h"

namespace {

constexpr int kLoopbackVolumeLevel = 2;

struct Recorder {
    std::mutex recordMutex;
    // The recording under way: its thread, whether it runs, and what was set up for it.
    std::thread hThread;
    std::atomic<int> iRunning{0};
    unsigned uiFlags = 0;  // bit 0: a recording is set up
    std::atomic<int> s_iRecording{0};

    // Built after the audio engine's state, which the recording thread uses to its end.
    Recorder() { TI_MPI_AO_QueryDrained(); }
    ~Recorder() {
        iRunning = 0;
        if (hThread.joinable()) hThread.join();
    }
};
Recorder& recorder() {
    static Recorder r;
    return r;
}

// The recording keeps its sound once the audio path asked for before it has settled: what
// comes before is taken from the encoder and dropped.
void RecordFile(File file) {
    Recorder& r = recorder();
    bool settled = false;
    while (r.iRunning != 0) {
        AUDIO_STREAM_S stream{};
        if (TI_MPI_AENC_GetStream(&stream) != 0) continue;
        settled = settled || Audio_ModesSettled() != 0;
        // A frame that cannot be written is lost; the recording goes on.
        if (settled) std::fwrite(stream.pStream, 1, static_cast<std::size_t>(stream.u32Len), file.get());
        TI_MPI_AENC_ReleaseStream(&stream);
    }
}

}  // namespace

void ABS_Audio_RecordFile(std::FILE* file) {
    RecordFile(File(file));
}

int Audio_record_start(const char* path) {
    if (path == nullptr) return -1;
    Recorder& r = recorder();
    std::lock_guard lock(r.recordMutex);
    if (r.uiFlags & 1U) return -1;
    File file(OpenPrivateFile(path));
    if (!file) return -1;
    r.uiFlags |= 1U;
    r.iRunning = 1;
    bool ok = ABS_Audio_AI_Open(AUDIO_PT_G711A) == 0;
    if (ok && ABS_Audio_AENC_Open(AUDIO_PT_G711A) != 0) {
        ABS_Audio_AI_Close();
        ok = false;
    }
    if (ok && TI_MPI_AENC_Start() != 0) {
        ABS_Audio_AI_Close();
        ABS_Audio_AENC_Close();
        ok = false;
    }
    if (ok) {
        try {
            if (r.hThread.joinable()) r.hThread.join();
            r.hThread = std::thread(ABS_Audio_RecordFile, file.get());
            file.release();  // the recording thread closes it
        } catch (const std::system_error& e) {
            errno = e.code().value();
            perror("create thread error! (recording)");
            TI_MPI_AENC_Stop();
            ABS_Audio_AENC_Close();
            ABS_Audio_AI_Close();
            ok = false;
        }
    }
    if (!ok) {
        r.uiFlags &= ~1U;
        r.iRunning = 0;
        r.s_iRecording = 0;
        return -1;
    }
    r.s_iRecording = 1;
    return 0;
}

int Audio_record_stop() {
    Recorder& r = recorder();
    std::lock_guard lock(r.recordMutex);
    if (r.iRunning != 0) {
        r.iRunning = 0;
        if (r.hThread.joinable()) r.hThread.join();
        TI_MPI_AENC_Stop();
        ABS_Audio_AENC_Close();
        ABS_Audio_AI_Close();
    }
    r.uiFlags &= ~1U;
    r.s_iRecording = 0;
    return 0;
}

int IsAudioRecording() {
    return recorder().s_iRecording;
}

int Audio_loopback_start() {
    ClaimOutputForLoopback();
    ABS_Audio_AI_Open(AUDIO_PT_G711A);
    ABS_Audio_AO_Open(AUDIO_PT_G711A, kLoopbackVolumeLevel);
    return TI_MPI_AO_Start(AUDIO_PREVIEW_AI_TO_AO);
}

int Audio_loopback_stop() {
    TI_MPI_AO_Stop(AUDIO_PREVIEW_AI_TO_AO);
    ABS_Audio_AI_Close();
    const int closed = ABS_Audio_AO_Close();
    ReleaseOutputFromLoopback();
    return closed;
}
