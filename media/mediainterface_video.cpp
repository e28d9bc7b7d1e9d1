// media/mediainterface_video.cpp — video module handles, picture controls, the live video and
// its snapshots.
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "image.h"
#include "mediainterface.h"
#include "mediainterface_priv.h"
#include "osa.h"
#include "pf_console.h"
#include "pf_root.h"
#include "video.h"
#include "watchdog.h"

namespace {

// Video module bits.
constexpr int kBitVi = 0x01;
constexpr int kBitVo = 0x02;
constexpr int kBitShown = 0x04;
constexpr int kBitRsz = 0x10;

constexpr int kPanelWidth = 800, kPanelHeight = 480;
struct Rect {
    int x, y, w, h;
};
constexpr Rect kCallWindow{6, 42, 480, 360};
constexpr Rect kFullScreen{0, 0, kPanelWidth, kPanelHeight};

constexpr int kSnapAlignment = 32;
constexpr std::size_t kSnapPathLen = 256;

constexpr int kPictureKinds = 4;
constexpr int kPictureLevels = 10;
constexpr int kContrast = 2;
constexpr std::array<std::array<int, kPictureLevels>, kPictureKinds> kPictureLevel = {{
    {154, 180, 206, 232, 0, 26, 52, 78, 104, 127},
    {26, 52, 78, 104, 128, 154, 180, 206, 232, 255},
    {36, 72, 108, 144, 180, 195, 210, 225, 240, 255},
    {96, 128, 64, 104, 128, 154, 180, 206, 232, 255},
}};

struct SnapParam {
    int width, height, iNoFreeze;
    SNAP_CALLBACK callback;
    std::array<char, kSnapPathLen> path;
    std::chrono::steady_clock::time_point asked;
};

struct VideoState {
    // Serialised by the video mutex (live video) or the picture-display mutex (still pictures).
    ModuleBits bits;
    std::atomic<int> contrastPrevLevel{-1};

    std::mutex videoLock;
    int fullScreen = 0;

    std::mutex snapLock;  // held by the snapshot thread while it grabs, encodes and writes
    std::atomic<bool> snapBusy{false};
    std::mutex overLock;               // apart from snapLock: a waiter is never held up by the work
    std::condition_variable snapOver;  // busy cleared, under overLock
    SnapParam snap{};
    int snapCount = 0;
    int snapResult = 0;
};
// Never destroyed: a snapshot's thread, detached, may still be ending when the program exits.
VideoState& state() {
    static VideoState& s = *new VideoState;
    return s;
}

bool Has(int bit) {
    return state().bits.Has(bit);
}
void Mark(int bit, bool on) {
    state().bits.Mark(bit, on);
}

// The already-in-state rule of the VI and VO handles.
int OpenBit(int bit, int (*open)()) {
    if (Has(bit)) return 0;
    const int r = open();
    if (r == 0) Mark(bit, true);
    return r;
}
int CloseBit(int bit, int (*close)()) {
    if (!Has(bit)) return 0;
    const int r = close();
    if (r == 0) Mark(bit, false);
    return r;
}

struct CmemBlock {
    void operator()(std::uint8_t* p) const { OSA_cmemFree(p); }
};
using Cmem = std::unique_ptr<std::uint8_t, CmemBlock>;

// Writes the JPEG next to `path` and renames it into place once every byte is on disk, so that
// a failed write never leaves a truncated picture under the name. Freezes the display (unless
// told not to) once the file could be created, before the bytes go out; a snapshot that then
// fails lets the display go on, since nobody releases a freeze for a picture never taken.
int WriteSnapshot(const SnapParam& p, const OSA_BUFFER_S& jpeg) {
    PF_Trace("snappic 0003\n");
    if (p.path[0] == '\0') return SNAP_RESULT_FAILED;
    const std::string target = PF_Path(p.path.data());
    const std::string part = target + ".part";
    // Said once, with why: the record it was for then says it has no picture.
    const auto notSaved = [&p] {
        std::printf("snapshot %s not saved: %s\n", p.path.data(), std::strerror(errno));
        return SNAP_RESULT_FAILED;
    };
    File file(OpenPrivateFile(part));
    if (file == nullptr) return notSaved();
    const bool freeze = p.iNoFreeze == 0;
    if (freeze) TI_MPI_VO_Freeze();
    OSA_SleepMs(10);
    const auto length = static_cast<std::size_t>(OSA_bufferGetNumBytesUsed(const_cast<OSA_BUFFER_S*>(&jpeg)));
    const bool written = length > 0 && std::fwrite(jpeg.userAddr, 1, length, file.get()) == length &&
                         std::fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
    const bool closed = std::fclose(file.release()) == 0;
    if (written && closed && std::rename(part.c_str(), target.c_str()) == 0) return SNAP_RESULT_WRITTEN;
    const int result = notSaved();
    std::remove(part.c_str());
    if (freeze) TI_MPI_VO_Unfreeze();
    return result;
}

// Grabs one frame of the running preview, encodes it and writes the file.
int TakeSnapshot(const SnapParam& p) {
    const int frameBytes = p.width * p.height * 2;
    Cmem frame(OSA_cmemAlloc(frameBytes, kSnapAlignment));
    if (frame == nullptr) return SNAP_RESULT_FAILED;
    OSA_BUFFER_S in{};
    in.size = frameBytes;
    OSA_bufferSetUserPtr(&in, frame.get());
    if (Video_GetPictureTakenAfter(&in, p.asked) != 0) return SNAP_RESULT_FAILED;
    PF_Trace("snappic 0002\n");
    PF_Trace("Vidata.numUsed=%d\n", OSA_bufferGetNumBytesUsed(&in));
    OSA_SleepMs(10);
    FeedWatchDog();
    OSA_BUFFER_S out{};
    if (JpegEnc_start(p.width, p.height, &in, &out) != 0) return SNAP_RESULT_FAILED;
    const Cmem jpeg(out.userAddr);
    return WriteSnapshot(p, out);
}

void SnapshotNoLongerBusy() {
    VideoState& s = state();
    {
        // Under the lock, so that a waiter cannot miss it between its test and its wait.
        const std::lock_guard lock(s.overLock);
        s.snapBusy = false;
    }
    s.snapOver.notify_all();
}

void SnapshotThread() {
    VideoState& s = state();
    { const std::lock_guard pass(s.videoLock); }
    SnapParam p{};
    int result = SNAP_RESULT_FAILED;
    {
        const std::lock_guard lock(s.snapLock);
        p = s.snap;
        result = TakeSnapshot(p);
        s.snapResult = result;
    }
    // A failed snapshot is no longer busy when its callback runs; a written one only after.
    // Once only: a snapshot accepted while the callback of a failed one runs is busy.
    const bool written = result == SNAP_RESULT_WRITTEN;
    if (!written) SnapshotNoLongerBusy();
    if (p.callback != nullptr) p.callback(result, p.iNoFreeze, p.path.data());
    if (written) SnapshotNoLongerBusy();
}

}  // namespace

int ABS_Video_VI_Open() {
    return OpenBit(kBitVi, TI_MPI_VI_Open);
}
int ABS_Video_VI_Close() {
    return CloseBit(kBitVi, TI_MPI_VI_Close);
}
int ABS_Video_Vo_Open() {
    return OpenBit(kBitVo, TI_MPI_VO_Open);
}
int ABS_Video_Vo_Close() {
    return CloseBit(kBitVo, TI_MPI_VO_Close);
}

int ABS_Video_VRsz_Open() {
    if (TI_MPI_RSZ_Open() != 0) return -1;
    Mark(kBitRsz, true);
    return 0;
}

int ABS_Video_VRsz_Close() {
    TI_MPI_RSZ_Close();
    Mark(kBitRsz, false);
    return 0;
}

int ABS_Video_GetModuleBits() {
    return state().bits.Get();
}

int SetVideoPictureLevel(int kind, int level) {
    if (kind < 1 || kind > kPictureKinds || level < 0 || level >= kPictureLevels) return -1;
    const auto& values = kPictureLevel[static_cast<std::size_t>(kind - 1)];
    const int target = values[static_cast<std::size_t>(level)];
    if (kind != kContrast) {
        TI_MPI_VI_SetControl(kind, target);
        return 0;
    }
    // Contrast moves one unit at a time so that the camera picture changes smoothly.
    const int prev = state().contrastPrevLevel.exchange(level);
    if (prev < 0) {
        TI_MPI_VI_SetControl(kind, target);
        return 0;
    }
    const int from = values[static_cast<std::size_t>(prev)];
    if (target > from)
        for (int v = from + 1; v <= target; ++v) TI_MPI_VI_SetControl(kind, v);
    else
        for (int v = from - 1; v >= target; --v) TI_MPI_VI_SetControl(kind, v);
    return 0;
}

int SetVideoPictureDefault() {
    if (SetVideoPictureLevel(kContrast, 5) != 0) return -1;
    return SetVideoPictureLevel(3, 5);
}

int Start_videoShow(int x, int y, int width, int height, int osdMode) {
    VideoState& s = state();
    s.contrastPrevLevel = -1;
    const std::lock_guard lock(s.videoLock);
    if (Has(kBitShown)) return -2;
    Video_SetGeometry(x, y, width, height);
    if (ABS_Video_VRsz_Open() != 0) return -1;
    if (ABS_Video_VI_Open() != 0) {
        ABS_Video_VRsz_Close();
        return -1;
    }
    if (ABS_Video_Vo_Open() != 0) {
        ABS_Video_VRsz_Close();
        ABS_Video_VI_Close();
        return -1;
    }
    if (TI_MPI_VO_Start(VIDEO_PREVIEW_TYPE_VI) != 0) {
        ABS_Video_VRsz_Close();
        ABS_Video_VI_Close();
        ABS_Video_Vo_Close();
        return -1;
    }
    if (osdMode == -1) Set_OsdHide(x, y, width, height, 0);
    Mark(kBitShown, true);
    return 0;
}

int Start_videoOff(int restoreOsd) {
    VideoState& s = state();
    { const std::lock_guard pass(s.snapLock); }
    const std::lock_guard lock(s.videoLock);
    if (Has(kBitShown)) {
        if (restoreOsd != 0) Set_OsdShow(kFullScreen.x, kFullScreen.y, kFullScreen.w, kFullScreen.h, 0);
        TI_MPI_VO_Stop(VIDEO_PREVIEW_TYPE_VI);
        ABS_Video_Vo_Close();
        ABS_Video_VI_Close();
        ABS_Video_VRsz_Close();
        Mark(kBitShown, false);
    }
    return 0;
}

void SwitchVideoFullScreen() {
    VideoState& s = state();
    const std::lock_guard lock(s.videoLock);
    if (!Has(kBitShown)) return;
    if (s.fullScreen == 1) {
        s.fullScreen = 0;
        Video_SetDisplayRect(kCallWindow.x, kCallWindow.y, kCallWindow.w, kCallWindow.h);
        Set_OsdHide(kCallWindow.x, kCallWindow.y, kCallWindow.w, kCallWindow.h, 1);
    } else {
        s.fullScreen = 1;
        Video_SetDisplayRect(kFullScreen.x, kFullScreen.y, kFullScreen.w, kFullScreen.h);
        // The preview needs a frame in the new window before the GUI opens over it.
        OSA_SleepMs(80);
        Set_OsdHide(kFullScreen.x, kFullScreen.y, kFullScreen.w, kFullScreen.h, 1);
    }
}

int GetVideoFullScreen() {
    VideoState& s = state();
    const std::lock_guard lock(s.videoLock);
    return s.fullScreen;
}

void SetVideoFullScreen(int value) {
    VideoState& s = state();
    const std::lock_guard lock(s.videoLock);
    s.fullScreen = value;
}

int ShowOsdRect(int x, int y, int width, int height) {
    Set_OsdShow(x, y, width, height, 0);
    return 0;
}

int HideOsdRect(int x, int y, int width, int height) {
    Set_OsdHide(x, y, width, height, 0);
    return 0;
}

int snappic(int width, int height, int iNoFreeze, const char* path, SNAP_CALLBACK callback) {
    VideoState& s = state();
    if (s.snapBusy.exchange(true)) return -1;
    {
        // The previous thread let go of the request before it cleared busy.
        const std::lock_guard lock(s.snapLock);
        s.snap = {};
        s.snap.width = width;
        s.snap.height = height;
        s.snap.iNoFreeze = iNoFreeze;
        s.snap.callback = callback;
        s.snap.asked = std::chrono::steady_clock::now();
        if (path != nullptr) std::snprintf(s.snap.path.data(), s.snap.path.size(), "%s", path);
        ++s.snapCount;
    }
    try {
        std::thread(SnapshotThread).detach();
    } catch (const std::system_error&) {
        std::perror("create thread error! (snapshot)");
        SnapshotNoLongerBusy();
        return -1;
    }
    return 0;
}

void LivePictureChangesHands() {
    Video_PictureChangesHands();
}

int WaitSnapshotOver(int limitMs) {
    VideoState& s = state();
    std::unique_lock lock(s.overLock);
    if (s.snapOver.wait_for(lock, std::chrono::milliseconds(limitMs), [&s] { return !s.snapBusy; })) return 1;
    std::fprintf(stderr, "snapshot: the one under way has not ended after %d ms; not waited for any longer\n",
                 limitMs);
    return 0;
}

void WaitSnapshotDone() {
    const std::lock_guard pass(state().snapLock);
}

int GetSnapResult() {
    VideoState& s = state();
    const std::lock_guard lock(s.snapLock);
    return s.snapResult;
}

void SetSnapResult(int value) {
    VideoState& s = state();
    const std::lock_guard lock(s.snapLock);
    s.snapResult = value;
}

int GetSnapCount() {
    VideoState& s = state();
    const std::lock_guard lock(s.snapLock);
    return s.snapCount;
}
