// media/video.cpp
#include "video.h"

#include <sys/select.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "_Framecopy.h"
#include "_Resize.h"
#include "capture.h"
#include "decode.h"
#include "pf_console.h"

namespace {

// Runs the camera preview, the scaled picture table, snapshots, freezing and the shared resizer,
// along with the worker threads behind them. The preview worker takes captured frames, scales them
// into a work frame and shows them through Video_ShowInWindow, or hands them to a waiting
// snapshot. Another worker body, or a caller of TI_MPI_VI_PutFrame, fills the picture table for
// its readers. The state sits in one static Video, split among mutexes by subject. Geometry,
// devices and resizer must be set up before the workers start, and the workers stopped before
// these are closed.
constexpr int kPictureWidth = 640, kPictureHeight = 480;
// 640 * 480 * 2 = 614400 bytes, as UYVY takes two bytes a pixel.
constexpr int kPictureBytes = kPictureWidth * kPictureHeight * 2;
constexpr int kDriverBuffers = 3;
// The work frame is made once at this size, the largest scaled picture in kWindowFills.
constexpr int kWorkWidth = 1024, kWorkHeight = 768;
constexpr int kPanelWidth = 800, kPanelHeight = 480;
constexpr auto kSnapshotWait = std::chrono::milliseconds(1000);
constexpr int kViWaitMs = 100;

using Clock = std::chrono::steady_clock;

struct Resolution {
    int std, width, height;
};
// Looked up by std, not by position: there is no std 11, and std 12 sits at index 11.
constexpr Resolution kResolutions[] = {
    {0, 800, 480},    {1, 352, 288},    {2, 352, 240},    {3, 352, 288},   {4, 640, 480},   {5, 720, 480},
    {6, 720, 576},    {7, 720, 480},    {8, 720, 576},    {9, 1280, 720},  {10, 1280, 720}, {12, 1920, 1080},
    {13, 1920, 1080}, {14, 1920, 1080}, {15, 1920, 1080}, {16, 1920, 1080}};

// How a captured frame fills a window: scaled to scaleW x scaleH, of which the lines from
// showY on are shown. Windows not listed get the whole frame scaled to their size.
struct WindowFill {
    int winW, winH, scaleW, scaleH, showY;
};
// showY centres the shown lines: (768 - 600) / 2 = 84 and (600 - 480) / 2 = 60, so equal strips
// are cut off above and below.
constexpr WindowFill kWindowFills[] = {{1024, 600, 1024, 768, 84}, {800, 480, 800, 600, 60}};

// One worker slot. stop is 1 while the slot is idle and is cleared just before the thread starts;
// the worker polls it and ends at its next look.
struct Task {
    std::thread thread;
    std::atomic<int> stop{1};
};

// A mutex stands above the fields it guards; waits on viTab are the exception, see ViTableOpen.
// The capture, display and displayBak fields have no lock and rely on the order of open, start,
// stop and close.
struct Video {
    std::mutex maskLock;
    int modules = 0;

    std::mutex geometryLock;
    VIDEO_GEOMETRY_S geometry{};

    std::mutex resizerLock;
    Resize_Handle resizer = nullptr;
    // Opens not yet matched by a close; the resizer is deleted when this reaches 0.
    int resizerRefs = 0;

    Capture_Handle capture = nullptr;
    OSA_BUFTAB_S captureTab{};
    Display_Handle display = nullptr;
    OSA_BUFTAB_S displayTab{};

    std::mutex viTabLock;
    OSA_BUFTAB_S viTab{};

    std::mutex tasksLock;  // starts and stops of the worker slots
    std::array<Task, VIDEO_TASK_COUNT> tasks;

    std::mutex freezeLock;
    int frozen = 0;

    // Snapshot: the flag the preview polls, and the requester's buffer with its delivery.
    std::atomic<int> getVidataFlag{0};
    std::mutex snapLock;
    std::condition_variable snapDelivered;
    // Set only for the length of a request; SnapWantsLocked reads null as nobody waiting.
    OSA_BUFFER_S* requester = nullptr;
    bool delivered = false;
    Clock::time_point asked{};         // the requester takes pictures taken from then on
    Clock::time_point changedHands{};  // the live picture is another's since then
    Clock::time_point lastFrame{};     // the capture's last frame the request saw
    bool preparing = false;            // a frame it takes is being scaled for it
    bool refused = false;              // a frame it took could not be handed over

    OSA_BUFFER_S* displayBak = nullptr;
    int displayBakValid = 0;

    // The call thread may start a preview after the media layer's shut-down and before it is
    // joined itself; the program's exit still ends that worker.
    ~Video() {
        for (Task& t : tasks) {
            t.stop = 1;
            if (t.thread.joinable()) t.thread.join();
        }
    }
};
Video& video() {
    static Video v;
    return v;
}

// Test and set happen under one lock, so of two callers opening the same module just one gets true
// and does the work.
bool TakeBit(int bit) {
    Video& v = video();
    std::lock_guard lock(v.maskLock);
    if ((v.modules & bit) != 0) return false;
    v.modules |= bit;
    return true;
}

void ClearBit(int bit) {
    Video& v = video();
    std::lock_guard lock(v.maskLock);
    if ((v.modules & bit) != 0) v.modules &= ~bit;
}

VIDEO_AREA_S Area(int x, int y, int w, int h) {
    return {ColorSpace_UYVY, x, y, w, h, ColorSpace_getLineLength(w, ColorSpace_UYVY)};
}

// Frees a driver or frame table that was built and clears it; -1 when the release failed.
int FreeTable(OSA_BUFTAB_S& tab) {
    // numBuf 0 marks a table that was never built or is already freed, so nothing is released
    // then. The table is cleared even when the release fails, and that release is not tried again.
    const int result = tab.numBuf != 0 && Media_bufFree(&tab) != 0 ? -1 : 0;
    tab = {};
    return result;
}

void SetDims(OSA_BUFFER_S* buf, int x, int y, int w, int h, int lineLength) {
    const OSA_BUF_DIMS_S d{x, y, w, h, lineLength};
    OSA_bufferSetDimensions(buf, &d);
}

// Whether the open snapshot request takes a picture taken then: one taken after it was asked
// for, while the picture has not changed hands since. With snapLock held.
bool SnapWantsLocked(const Video& v, Clock::time_point taken) {
    // With a request asked at 500, a picture taken at 480 is turned down and one taken at 520
    // accepted, unless changedHands is later than 500.
    return v.requester != nullptr && !v.delivered && taken >= v.asked && v.changedHands <= v.asked;
}

// One captured frame into the display window: scaled into the work frame, whose shown part
// goes to the window.
void ShowFrame(OSA_BUFFER_S* captured, OSA_BUFFER_S* work, Framecopy_Handle copier, bool& configured) {
    VIDEO_AREA_S window{};
    Video_GetDisplayRect(&window.x, &window.y, &window.width, &window.height, &window.lineLength);
    // By default the whole frame is shown at the window's size. Only a listed window, such as 800
    // x 480, is scaled taller (800 x 600) and cut.
    WindowFill fill{window.width, window.height, window.width, window.height, 0};
    for (const WindowFill& f : kWindowFills)
        if (f.winW == window.width && f.winH == window.height) fill = f;
    const int workLine = ColorSpace_getLineLength(fill.scaleW, ColorSpace_UYVY);
    SetDims(work, 0, 0, fill.scaleW, fill.scaleH, workLine);
    OSA_bufferSetSize(work, ColorSpace_getFrameSize(fill.scaleW, fill.scaleH, ColorSpace_UYVY));
    TI_MPI_RSZ_Execute(captured, work, 1);
    SetDims(work, 0, fill.showY, window.width, window.height, workLine);
    Video_ShowInWindow(work, window, copier, &configured);
}

// The live preview: every captured frame, unless frozen or wanted by a snapshot, goes to the
// display window.
void video_TskViBuf2Vo(const std::atomic<int>& stop) {
    Video& v = video();
    // The work frame and the copier belong to this thread and are released on both ways out.
    OSA_BUFFER_S* work = Video_BufferCreate(ColorSpace_UYVY, kWorkWidth, kWorkHeight, 0);
    Framecopy_Handle copier = Framecopy_create();
    if (work == nullptr || copier == nullptr) {
        Video_BufferDelete(work);
        Framecopy_delete(copier);
        return;
    }
    bool configured = false;
    while (stop.load() == 0) {
        fd_set set;
        FD_ZERO(&set);
        OSA_BUFFER_S* captured = nullptr;
        if (CaptureFd_Select(v.capture, &set) != 0 || Capture_get(v.capture, &captured) != 0) continue;
        // Frames are still fetched and given back while frozen, so the driver's buffers keep
        // turning. Video_SnapFrameArrived is not called for them, so a snapshot waiting during a
        // long freeze runs into its time limit.
        if (TI_MPI_VO_IsFrozen() == 1) {
            Capture_put(v.capture, captured);
            continue;
        }
        if (GetVidataFlag() == 1) {
            // A frame without a known capture time counts as taken now.
            const Clock::time_point taken = Capture_takenAt(v.capture, captured).value_or(Clock::now());
            // A picture older than the request goes back at once, unscaled: on a busy machine the
            // scaling of the pictures queued before it would keep the request's own from coming.
            if (!Video_SnapFrameArrived(taken)) {
                Capture_put(v.capture, captured);
                continue;
            }
            SetDims(work, 0, 0, kPictureWidth, kPictureHeight, kPictureWidth * 2);
            OSA_bufferSetSize(work, kPictureBytes);
            TI_MPI_RSZ_Execute(captured, work, 1);
            // Given back before the copy, which needs only the work frame, so the driver has its
            // buffer again sooner.
            Capture_put(v.capture, captured);
            // A freeze that came while this frame was on its way holds it back.
            const bool frozen = TI_MPI_VO_IsFrozen() != 0;
            // A freeze is not a refusal: the request stays open for a later frame. Only a copy
            // that fails without a freeze ends it.
            Video_SnapFrameDone(!frozen && Video_CopySnapFrame(work, taken) != 0);
            continue;
        }
        ShowFrame(captured, work, copier, configured);
        Capture_put(v.capture, captured);
    }
    Video_BufferDelete(work);
    Framecopy_delete(copier);
}

}  // namespace

void Init_Video_Mutex() {
    Video& v = video();
    std::lock_guard lock(v.resizerLock);
    // Belongs before the first TI_MPI_RSZ_Open: with a resizer open, a count of 0 would make the
    // next open create another in its place.
    v.resizerRefs = 0;
}

int Video_GetColorSpace() {
    return ColorSpace_UYVY;
}

void Video_SetGeometry(int x, int y, int w, int h) {
    Video& v = video();
    const VIDEO_STD_CONF_S& conf = g_stVideoConf;
    std::lock_guard lock(v.geometryLock);
    // Takes the crop size that g_stVideoConf holds at this moment. TI_MPI_VI_Open opens the
    // capture with this area, so the geometry has to be set before it.
    v.geometry.stCapture = Area(0, 0, conf.cropWidth, conf.cropHeight);
    v.geometry.stPicture = Area(0, 0, kPictureWidth, kPictureHeight);
    v.geometry.stDisplay = Area(x, y, w, h);
}

void Video_SetDisplayRect(int x, int y, int w, int h) {
    Video& v = video();
    std::lock_guard lock(v.geometryLock);
    v.geometry.stDisplay = Area(x, y, w, h);
}

int Video_GetDisplayRect(int* x, int* y, int* w, int* h, int* lineLength) {
    if (x == nullptr || y == nullptr || w == nullptr || h == nullptr || lineLength == nullptr) return -1;
    Video& v = video();
    // The five values are copied under one lock, so a caller never gets the position of one window
    // with the size of another.
    std::lock_guard lock(v.geometryLock);
    const VIDEO_AREA_S& d = v.geometry.stDisplay;
    *x = d.x;
    *y = d.y;
    *w = d.width;
    *h = d.height;
    *lineLength = d.lineLength;
    return 0;
}

int Video_CheckModule(int bit) {
    Video& v = video();
    std::lock_guard lock(v.maskLock);
    // Note the sense: 0 means the module is open, so callers test for != 0 to find it closed.
    return (v.modules & bit) != 0 ? 0 : -1;
}

int Video_GetModuleMask() {
    Video& v = video();
    std::lock_guard lock(v.maskLock);
    return v.modules;
}

bool Video_TakeModule(int bit) {
    return TakeBit(bit);
}

void Video_ReleaseModule(int bit) {
    ClearBit(bit);
}

int TI_MPI_RSZ_Open() {
    Video& v = video();
    std::lock_guard lock(v.resizerLock);
    // Only the first open creates the resizer; later ones just count. Two opens need two closes:
    // the first takes the count from 2 to 1, the second deletes the resizer.
    if (v.resizerRefs > 0) {
        ++v.resizerRefs;
        return 0;
    }
    v.resizer = Resize_create(&Resize_Attrs_DEFAULT);
    if (v.resizer != nullptr && Resize_Config(v.resizer) != 0) {
        Resize_delete(v.resizer);
        v.resizer = nullptr;
    }
    // After a failure the count stays 0, so the next open tries again.
    v.resizerRefs = v.resizer != nullptr ? 1 : 0;
    return v.resizer != nullptr ? 0 : -1;
}

int TI_MPI_RSZ_Close() {
    Video& v = video();
    std::lock_guard lock(v.resizerLock);
    if (v.resizer == nullptr) return -1;
    if (v.resizerRefs > 0) --v.resizerRefs;
    if (v.resizerRefs > 0) return 0;
    const int result = Resize_delete(v.resizer);
    v.resizer = nullptr;
    return result != 0 ? -1 : 0;
}

int TI_MPI_RSZ_Execute(OSA_BUFFER_S* src, OSA_BUFFER_S* dst, int mode) {
    Video& v = video();
    // The lock is held for the whole scaling: calls from different threads take turns, and a close
    // cannot delete the resizer while it is in use.
    std::lock_guard lock(v.resizerLock);
    return v.resizer != nullptr ? Resize_execute(v.resizer, src, dst, mode) : -1;
}

int TI_MPI_VI_Open() {
    // Opening twice gives 0 without counting, so a single close ends the input for all its users.
    // The bit is taken first because TI_MPI_VI_Close, which undoes a failed open below, does
    // nothing without it.
    if (!TakeBit(VIDEO_MODULE_VI)) return 0;
    Video& v = video();
    Init_VideoStd();
    VIDEO_AREA_S capture{};
    {
        std::lock_guard lock(v.geometryLock);
        capture = v.geometry.stCapture;
    }
    const VIDEO_CHN_ATTR_S attr{
        1, 0, g_stVideoConf.videoStd, 0, capture.width, capture.height, ColorSpace_UYVY, kDriverBuffers};
    v.capture = Capture_open(&v.captureTab, &attr);
    if (v.capture == nullptr) {
        TI_MPI_VI_Close();
        return -1;
    }
    std::unique_lock lock(v.viTabLock);
    if (Video_PictureTableAlloc(&v.viTab, kDriverBuffers, kPictureBytes) != 0) {
        // TI_MPI_VI_Close takes viTabLock itself, and a thread must not lock a std::mutex it
        // already holds.
        lock.unlock();
        TI_MPI_VI_Close();
        return -1;
    }
    return 0;
}

int TI_MPI_VI_Close() {
    if (Video_CheckModule(VIDEO_MODULE_VI) != 0) return 0;
    Video& v = video();
    int result = 0;
    {
        std::lock_guard lock(v.viTabLock);
        if (FreeTable(v.viTab) != 0) result = -1;
    }
    if (Capture_close(v.capture) != 0) result = -1;
    v.capture = nullptr;
    if (FreeTable(v.captureTab) != 0) result = -1;
    // Cleared last, so a new open cannot begin while the old handle and tables are still being
    // released. A failing step above sets the result but does not keep the later ones from
    // running.
    ClearBit(VIDEO_MODULE_VI);
    return result;
}

namespace {

// The table's users (the encoder channel and its feeders) stop before the input closes, so
// the waits run without the table lock.
bool ViTableOpen() {
    Video& v = video();
    std::lock_guard lock(v.viTabLock);
    return v.viTab.numBuf != 0;
}

}  // namespace

int TI_MPI_VI_PutFrame(OSA_BUFFER_S* frame) {
    if (frame == nullptr || !ViTableOpen()) return -1;
    Video& v = video();
    const int used = OSA_bufferGetNumBytesUsed(frame);
    // An empty frame, or one larger than a table buffer, is refused before a buffer is taken, so
    // nothing needs giving back.
    if (used <= 0 || used > v.viTab.bufSize) return -1;
    int id = -1;
    // Waits up to 100 ms for a reader to return a buffer; after that the frame is not queued and
    // the caller gets -1.
    OSA_BUFFER_S* buf = Media_bufGetEmpty(&v.viTab, &id, kViWaitMs);
    if (buf == nullptr) return -1;
    std::memcpy(buf->userAddr, frame->userAddr, static_cast<std::size_t>(used));
    OSA_bufferSetNumBytesUsed(buf, used);
    // Marked full only after the data and its length are in place, as a reader may take it at
    // once.
    Media_bufPutFull(&v.viTab, id);
    return 0;
}

OSA_BUFFER_S* Video_ViGetFull(int* id, int timeoutMs) {
    return ViTableOpen() ? Media_bufGetFull(&video().viTab, id, timeoutMs) : nullptr;
}

void Video_ViPutEmpty(int id) {
    if (ViTableOpen()) Media_bufPutEmpty(&video().viTab, id);
}

void video_TskVi2Buf(const std::atomic<int>& stop) {
    Video& v = video();
    if (!ViTableOpen()) return;
    while (stop.load() == 0) {
        fd_set set;
        FD_ZERO(&set);
        OSA_BUFFER_S* captured = nullptr;
        if (CaptureFd_Select(v.capture, &set) != 0 || Capture_get(v.capture, &captured) != 0) continue;
        int id = -1;
        // With no buffer free within 100 ms this captured frame is skipped, so slow readers lose
        // pictures rather than hold up the capture for good.
        OSA_BUFFER_S* buf = Media_bufGetEmpty(&v.viTab, &id, kViWaitMs);
        // Only a picture the resizer wrote is handed on; the captured frame always goes back.
        if (buf != nullptr && TI_MPI_RSZ_Execute(captured, buf, 1) == 0)
            Media_bufPutFull(&v.viTab, id);
        else if (buf != nullptr)
            Media_bufPutEmpty(&v.viTab, id);
        Capture_put(v.capture, captured);
    }
}

int TI_MPI_VI_SetControl(int kind, int value) {
    if (Video_CheckModule(VIDEO_MODULE_VI) != 0) return -1;
    return Capture_setControl(video().capture, kind, value);
}

int TI_MPI_VI_GetData(OSA_BUFFER_S* buf) {
    // Asks from this moment on: a picture already waiting in the driver is too old for the
    // request.
    return Video_GetPictureTakenAfter(buf, Clock::now());
}

int Video_GetPictureTakenAfter(OSA_BUFFER_S* buf, std::chrono::steady_clock::time_point asked) {
    if (buf == nullptr || Video_CheckModule(VIDEO_MODULE_VI) != 0) return -1;
    Video& v = video();
    std::unique_lock lock(v.snapLock);
    // Once the picture changed hands after the asking, no later frame can satisfy SnapWantsLocked,
    // so this ends the request both before and during the wait.
    const auto handedOn = [&v, asked] { return v.changedHands > asked; };
    if (handedOn()) return -1;
    v.requester = buf;
    v.delivered = false;
    v.asked = asked;
    v.lastFrame = Clock::now();
    v.preparing = v.refused = false;
    // Raised when the request's fields are complete. The preview polls the flag without a lock and
    // only then meets snapLock.
    set_GetVidataFlag();
    // The request fails once the capture has delivered nothing for kSnapshotWait (a camera
    // without signal, a frozen display): a busy machine's slow frames still come to it.
    while (!v.delivered && !v.refused && !handedOn()) {
        // lastFrame moves on with each arriving frame, without a wake-up. If it was 0 ms and a
        // frame came at 900, the wait ends at 1000, finds the limit now at 1900 and goes on.
        const Clock::time_point until = v.lastFrame + kSnapshotWait;
        // A frame being scaled for the request suspends the limit, however long the scaling takes.
        if (!v.preparing && Clock::now() >= until) break;
        v.snapDelivered.wait_until(lock, v.preparing ? Clock::now() + kSnapshotWait : until);
    }
    clr_GetVidataFlag();
    v.requester = nullptr;
    return v.delivered ? 0 : -1;
}

void Video_PictureChangesHands() {
    Video& v = video();
    const std::lock_guard lock(v.snapLock);
    v.changedHands = Clock::now();
    v.snapDelivered.notify_all();
}

bool Video_SnapFrameArrived(std::chrono::steady_clock::time_point taken) {
    Video& v = video();
    const std::lock_guard lock(v.snapLock);
    // Even a frame too old for the request restarts the limit, as it shows that the capture still
    // delivers.
    v.lastFrame = Clock::now();
    v.preparing = SnapWantsLocked(v, taken);
    return v.preparing;
}

void Video_SnapFrameDone(bool refused) {
    Video& v = video();
    const std::lock_guard lock(v.snapLock);
    // A request that began since the frame was taken waits on: the frame was not taken for it.
    if (v.preparing) v.refused = refused;
    v.preparing = false;
    v.snapDelivered.notify_all();
}

int Video_CopySnapFrame(OSA_BUFFER_S* src, std::chrono::steady_clock::time_point taken) {
    if (src == nullptr) return -1;
    Video& v = video();
    // Held through the copy, so the requester cannot return and give up its buffer meanwhile.
    // TI_MPI_VO_IsFrozen takes freezeLock inside it, so code holding freezeLock must not take
    // snapLock.
    std::lock_guard lock(v.snapLock);
    // A frame grabbed just before a freeze is not handed to a request made after it.
    if (!SnapWantsLocked(v, taken) || TI_MPI_VO_IsFrozen() == 1) return -1;
    const int used = OSA_bufferGetNumBytesUsed(src);
    // A picture larger than the requester's buffer is not cut but turned down, and the preview
    // then ends the request through Video_SnapFrameDone.
    if (used < 0 || used > OSA_bufferGetSize(v.requester)) return -1;
    std::memcpy(OSA_bufferGetUserPtr(v.requester), OSA_bufferGetUserPtr(src), static_cast<std::size_t>(used));
    OSA_bufferSetNumBytesUsed(v.requester, used);
    v.delivered = true;
    v.snapDelivered.notify_all();
    return 0;
}

int GetVidataFlag() {
    return video().getVidataFlag.load();
}

void set_GetVidataFlag() {
    int clear = 0;
    video().getVidataFlag.compare_exchange_strong(clear, 1);
}

void clr_GetVidataFlag() {
    int set = 1;
    video().getVidataFlag.compare_exchange_strong(set, 0);
}

int TI_MPI_VO_Open() {
    // As with the input, a second open returns 0 and is not counted.
    if (!TakeBit(VIDEO_MODULE_VO)) return 0;
    Video& v = video();
    const VIDEO_CHN_ATTR_S attr{0, 5, 0, 0, 0, 0, ColorSpace_UYVY, kDriverBuffers};
    v.display = Display_open(&v.displayTab, &attr);
    if (v.display == nullptr) {
        TI_MPI_VO_Close();
        return -1;
    }
    return 0;
}

int TI_MPI_VO_Close() {
    if (Video_CheckModule(VIDEO_MODULE_VO) != 0) return 0;
    Video& v = video();
    int result = Display_close(v.display) != 0 ? -1 : 0;
    v.display = nullptr;
    if (FreeTable(v.displayTab) != 0) result = -1;
    ClearBit(VIDEO_MODULE_VO);
    return result;
}

Display_Handle TI_MPI_VO_GetHandle() {
    return video().display;
}

namespace {

bool DisplayRunning() {
    Video& v = video();
    const std::lock_guard lock(v.tasksLock);
    return v.tasks[VIDEO_TASK_DISPLAY].thread.joinable();
}

}  // namespace

int Video_TaskStart(int slot, VIDEO_TASK_FN body) {
    if (slot < 0 || slot >= VIDEO_TASK_COUNT || body == nullptr) return -1;
    Video& v = video();
    const std::lock_guard lock(v.tasksLock);
    Task& t = v.tasks[static_cast<std::size_t>(slot)];
    // A worker that returned by itself, say for want of memory, still fills its slot until
    // Video_TaskStop joins it.
    if (t.thread.joinable()) return -1;
    // Must come before the thread exists: a worker that found stop still 1 would leave its loop at
    // the first look.
    t.stop = 0;
    try {
        // std::thread copies its arguments, so cref is needed to share the slot's flag. The flag
        // lives in the static Video, whose destructor joins the worker before the flag goes.
        t.thread = std::thread(body, std::cref(t.stop));
    } catch (const std::system_error&) {
        t.stop = 1;
        return -1;
    }
    return 0;
}

int Video_TaskStop(int slot) {
    if (slot < 0 || slot >= VIDEO_TASK_COUNT) return -1;
    Video& v = video();
    const std::lock_guard lock(v.tasksLock);
    Task& t = v.tasks[static_cast<std::size_t>(slot)];
    t.stop = 1;
    // A thread cannot join itself: called from the slot's own worker this only sets stop and
    // returns -1, and the slot still has to be joined from elsewhere.
    if (!t.thread.joinable() || t.thread.get_id() == std::this_thread::get_id()) return -1;
    // tasksLock is kept during the join, so starts and stops of other slots wait until this worker
    // has ended.
    t.thread.join();
    return 0;
}

int TI_MPI_VO_Start(int previewType) {
    if (previewType != VIDEO_PREVIEW_TYPE_VI && previewType != VIDEO_PREVIEW_TYPE_VDEC) return -1;
    // A running preview keeps its freeze and its pending snapshot.
    if (DisplayRunning()) return -1;
    // A new preview never starts frozen or with a stale snapshot request; done before the thread
    // runs so that a request made right after the start is not cleared away.
    TI_MPI_VO_Unfreeze();
    if (previewType == VIDEO_PREVIEW_TYPE_VI) {
        clr_GetVidataFlag();
        return Video_TaskStart(VIDEO_TASK_DISPLAY, video_TskViBuf2Vo);
    }
    // The VDEC preview needs two workers; if the second cannot start, the first is stopped again
    // so that no half preview stays behind.
    if (Video_TaskStart(VIDEO_TASK_VDEC, video_TskVdec2Buf) != 0) return -1;
    if (Video_TaskStart(VIDEO_TASK_DISPLAY, video_TskVdecBuf2Vo) == 0) return 0;
    Video_TaskStop(VIDEO_TASK_VDEC);
    return -1;
}

int TI_MPI_VO_Stop(int previewType) {
    if (previewType == VIDEO_PREVIEW_TYPE_VI) {
        PF_Trace("======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======001\n");
        const int result = Video_TaskStop(VIDEO_TASK_DISPLAY);
        PF_Trace("======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======002\n");
        return result;
    }
    if (previewType != VIDEO_PREVIEW_TYPE_VDEC) return -1;
    PF_Trace("======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======004\n");
    // The reverse of the start order. The result of this stop is dropped; the caller gets that of
    // the VDEC slot.
    Video_TaskStop(VIDEO_TASK_DISPLAY);
    PF_Trace("======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======005\n");
    const int result = Video_TaskStop(VIDEO_TASK_VDEC);
    PF_Trace("======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======006\n");
    return result;
}

int Video_ShowInWindow(OSA_BUFFER_S* src, const VIDEO_AREA_S& window, Framecopy_Handle copier,
                       bool* configured) {
    Video& v = video();
    OSA_BUFFER_S* out = nullptr;
    if (src == nullptr || configured == nullptr || Display_get(v.display, &out) != 0) return -1;
    // Done with the first frame. The flag is the caller's and stays false after a failure, so the
    // next frame tries again.
    if (!*configured) *configured = Framecopy_config(copier, src, out) == 0;
    OSA_BUF_DIMS_S d{};
    OSA_bufferGetDimensions(out, &d);
    // A buffer last set up for another size could keep old picture around the new window, so it is
    // blacked first.
    if (d.width != window.width || d.height != window.height) _Z6200_blackFill(out);
    SetDims(out, window.x, window.y, window.width, window.height, d.lineLength);
    const int copied = Framecopy_execute(copier, src, out);
    // The display buffer goes back even when the copy failed; the caller learns of that from the
    // result.
    Display_put(v.display, out);
    return copied;
}

void TI_MPI_VO_Freeze() {
    Video& v = video();
    std::lock_guard lock(v.freezeLock);
    if (v.frozen == 0) v.frozen = 1;
}

void TI_MPI_VO_Unfreeze() {
    Video& v = video();
    std::lock_guard lock(v.freezeLock);
    if (v.frozen == 1) v.frozen = 0;
}

int TI_MPI_VO_IsFrozen() {
    Video& v = video();
    std::lock_guard lock(v.freezeLock);
    return v.frozen;
}

void TI_MPI_Set_DisplayBak() {
    Video& v = video();
    // Made once: later calls keep the buffer, so a pointer from TI_MPI_Get_DisplayBak holds until
    // TI_MPI_Free_DisplayBak.
    if (v.displayBakValid == 1) return;
    v.displayBak = Video_BufferCreate(ColorSpace_UYVY, kPanelWidth, kPanelHeight, 0);
    // A buffer that could not be blacked is deleted too, so TI_MPI_Get_DisplayBak never hands out
    // one with undefined content.
    if (v.displayBak == nullptr || _Z6200_blackFill(v.displayBak) != 0) {
        Video_BufferDelete(v.displayBak);
        v.displayBak = nullptr;
        v.displayBakValid = 0;
        return;
    }
    v.displayBakValid = 1;
}

OSA_BUFFER_S* TI_MPI_Get_DisplayBak() {
    Video& v = video();
    return v.displayBakValid == 1 ? v.displayBak : nullptr;
}

void TI_MPI_Free_DisplayBak() {
    Video& v = video();
    if (v.displayBakValid != 1) return;
    Video_BufferDelete(v.displayBak);
    v.displayBak = nullptr;
    v.displayBakValid = 0;
}

OSA_BUFFER_S* Video_BufferCreate(int colorSpace, int width, int height, int size) {
    Buffer_Attrs attrs = Buffer_Attrs_DEFAULT;
    attrs.colorSpace = colorSpace;
    attrs.width = width;
    attrs.height = height;
    attrs.lineLength = ColorSpace_getLineLength(width, colorSpace);
    // Size 0 means the size follows from the dimensions: 1024 x 768 in UYVY gives 1572864 bytes.
    // Another size is used as given.
    return OSA_bufferCreate(size != 0 ? size : ColorSpace_getFrameSize(width, height, colorSpace), &attrs);
}

int Video_PictureTableAlloc(OSA_BUFTAB_S* tab, int count, int size, int colorSpace) {
    if (tab == nullptr) return -1;
    *tab = {};
    tab->numBuf = count;
    tab->bufSize = size;
    tab->memType = 2;  // contiguous
    Buffer_Attrs attrs = Buffer_Attrs_DEFAULT;
    attrs.colorSpace = colorSpace;
    attrs.width = kPictureWidth;
    attrs.height = kPictureHeight;
    attrs.lineLength = ColorSpace_getLineLength(kPictureWidth, colorSpace);
    // On failure the table is cleared, so numBuf is 0 again and both ViTableOpen and FreeTable see
    // it as not built.
    if (Media_bufAlloc(tab, &attrs) == 0) return 0;
    *tab = {};
    return -1;
}

void Video_BufferDelete(OSA_BUFFER_S* buf) {
    if (buf != nullptr) OSA_bufferDelete(buf);
}

int VideoStd_getResolution(int videoStd, int* width, int* height) {
    if (width == nullptr || height == nullptr) return -1;
    for (const Resolution& r : kResolutions) {
        if (r.std == videoStd) {
            *width = r.width;
            *height = r.height;
            return 0;
        }
    }
    // A standard without an entry, such as 11, leaves the caller's width and height untouched.
    return -1;
}
