// src/systemui/screensaver.cpp
//
// The counter and the flags are written from the GUI, phone and call threads, so they are
// atomics; the picture list, the display order and the clock belong to the GUI thread. A close
// asked from another thread is only posted: the saver's own thread takes it out of the window
// list and closes the picture display, never in the middle of a picture its timer shows.
#include "screensaver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "callorders.h"
#include "driverinterface.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "newwin.h"
#include "osa_Time.h"
#include "osa_dir.h"
#include "pf_clock.h"
#include "pf_root.h"
#include "phone.h"
#include "statusbar.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "systemui_neighbours.h"
#include "uiservices.h"
#include "winlist.h"

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 480;
constexpr int kClockTicks = 100;     // 1 s
constexpr int kPictureTicks = 2000;  // 20 s
constexpr int kClockSteps = 10;      // the clock moves every 10 s
constexpr int kClockMinXY = 30;
constexpr int kClockMaxX = kScreenW - SCREENSAVER_CLOCK_W - kClockMinXY;  // 550
constexpr int kClockMaxY = kScreenH - SCREENSAVER_CLOCK_H - kClockMinXY;  // 390
constexpr int kClockFont = 7;
constexpr int kDimmedBrightness = 1;
constexpr int kKeyLightAll = 4;
constexpr long kMaxPictureBytes = 0x2FFFFF;
constexpr std::size_t kFirstRead = 64 * 1024;
constexpr std::size_t kMaxReadBytes = 8 * 1024 * 1024;  // a frame header is never further in
constexpr int kNeverEntry = 3;

// GetScreensaverTime reads start and GetShutdownTime reads off, each through its own setting, so
// the two values in use may come from different rows: start 60 can go with off 300.
struct Threshold {
    int start, off;
};
constexpr std::array<Threshold, 4> kThresholds = {
    {{30, 300}, {60, 900}, {120, 1800}, {SCREENSAVER_NEVER, SCREENSAVER_NEVER}}};

struct Saver {
    std::atomic<std::uint32_t> idleTick{0};
    std::atomic<int> enable{1};
    std::atomic<int> allowed{1};
    std::atomic<int> running{0};
    // Set before a close is posted, so that a timer tick or a repaint handled before the close
    // arrives shows no further picture. StartSaver clears it for the next run.
    std::atomic<int> closing{0};
    // Nonzero from MSG_CREATE until EndSaver; CloseScreenSaver takes 0 as nothing to close.
    std::atomic<HWND> window{0};
    // Until the first saver window is created this is the id of no thread, so OnGuiThread answers
    // false everywhere.
    std::atomic<std::thread::id> guiThread{};
    std::atomic<int> startSeconds{kThresholds[0].start};
    std::atomic<int> offSeconds{kThresholds[0].start + kThresholds[0].off};
    std::atomic<int> type{eFromDigitClock};
    // GUI thread only.
    std::vector<std::string> pictures;
    // A permutation of the indices into pictures. Both lists must shrink together, and
    // LoadingSDCardImage empties this one, so ShuffleOrder has to run before a picture is shown.
    std::vector<int> order;
    int cursor = 0;
    POINT clock{kClockMinXY, kClockMinXY};
    int clockCount = 0;
};

Saver& saver() {
    static Saver s;
    return s;
}

// The option list's entry at a stored position; in fair mode one past the last is never.
int OptionEntry(int position, int count, int (*entry)(unsigned int)) {
    // Fair mode adds a choice behind the regular ones. With 3 regular options, position 3 gives
    // entry 3, the never row, without asking the option list.
    if (GetFairMode() != 0 && position == count) return kNeverEntry;
    // A negative position becomes -1, which ThresholdOf maps to the first row.
    return position < 0 ? -1 : entry(static_cast<unsigned int>(position));
}

// An entry outside the table falls back to the first row, 30 s and 300 s, so a bad stored setting
// still gives usable times.
Threshold ThresholdOf(int entry) {
    return entry >= 0 && entry < static_cast<int>(kThresholds.size()) ? kThresholds[entry] : kThresholds[0];
}

int KeyLightOffVariant() {
    const bool muted = GetSTMuteStatus() != 0;
    const bool autoUnlock = GetSTUnlockStatus() == 3;
    // The combined case must be tested first, or the muted test below would hide a pending
    // auto-unlock.
    if (muted && autoUnlock) return 5;
    if (muted) return 6;
    if (autoUnlock) return 7;
    return kKeyLightAll;
}

void SeedWithTimeOfDay() {
    timeval tv{};
    PF_GetTimeOfDay(&tv);
    // Mixing in the microseconds gives two starts within the same second different seeds.
    std::srand(static_cast<unsigned>(tv.tv_sec ^ tv.tv_usec));
}

// The division scales glibc's rand() to 0 up to but not including 1, and span stretches it.
// Results outside the range are clamped, not drawn again, so the limits come up more often: with
// span 800 and limits 30 and 550, a draw of 700 gives 550.
int RandomWithin(int span, int low, int high) {
    const int v = static_cast<int>(static_cast<double>(std::rand()) / 2147483648.0 * span);
    return std::clamp(v, low, high);
}

void PlaceClock(Saver& s) {
    s.clock.x = RandomWithin(kScreenW, kClockMinXY, kClockMaxX);
    s.clock.y = RandomWithin(kScreenH, kClockMinXY, kClockMaxY);
}

// A Fisher-Yates shuffle from the back. With 3 pictures, the first round swaps one of places 0 to
// 2 with place 2, the second one of places 0 and 1 with place 1, and the last needs no swap. With
// no pictures the loop does not run, so there is no remainder by zero.
void ShuffleOrder(Saver& s) {
    SeedWithTimeOfDay();
    const int count = static_cast<int>(s.pictures.size());
    s.order.resize(s.pictures.size());
    for (int i = 0; i < count; ++i) s.order[i] = i;
    for (int i = 0; i + 1 < count; ++i) {
        const int n = count - i;
        std::swap(s.order[std::rand() % n], s.order[n - 1]);
    }
    s.cursor = 0;
}

bool OnGuiThread(const Saver& s) {
    return s.guiThread.load() == std::this_thread::get_id();
}

void LeaveWindowList(HWND hwnd) {
    WLDeleteWindow(hwnd, IDW_SCREENSAVER, TYPE_FUNCWIN);
}

// Only the part after the last dot counts, in either case: "a.b.JPG" passes, "photo." and "jpg" do
// not. The wanted extensions must be given in lower case, since only the file's letters are
// lowered.
bool HasJpegExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot + 1);
    auto same = [ext](std::string_view want) {
        return ext.size() == want.size() &&
               std::equal(ext.begin(), ext.end(), want.begin(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    return same("jpg") || same("jpeg");
}

// The frame size of a regular file that is no link, read through the descriptor itself so that
// the name cannot be swapped for a link in between. The frame header lies near the start, so the
// file is read in growing pieces until it is found.
bool ReadJpegSize(const std::string& hostPath, long* bytes, int* width, int* height) {
    const int fd = open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool found = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        *bytes = static_cast<long>(st.st_size);
        std::vector<unsigned char> head;
        const std::size_t whole = static_cast<std::size_t>(st.st_size);
        // Each round keeps what was read and fetches only the rest. A 200 KB file is read up to 64
        // KB, then 128 KB, then 200 KB, stopping as soon as the size is found.
        for (std::size_t want = kFirstRead; !found; want *= 2) {
            const std::size_t had = head.size();
            head.resize(std::min(want, whole));
            const ssize_t n = pread(fd, head.data() + had, head.size() - had, static_cast<off_t>(had));
            // Also ends the loop for an empty file, where there is nothing to read and the size
            // could never be found.
            if (n <= 0) break;
            // A short read is cut to the bytes that really arrived, so the parser never sees the
            // zero filling behind them.
            head.resize(had + static_cast<std::size_t>(n));
            found = GetJPEGSizeFromMemory(head.data(), static_cast<int>(head.size()), width, height) == 1;
            // The limit is tested after the read and must be exceeded, so a round that ends at
            // exactly 8 MB is followed by one more.
            if (head.size() >= whole || head.size() > kMaxReadBytes) break;
        }
    }
    close(fd);
    return found;
}

bool UsablePicture(int w, int h, long bytes) {
    // A listed size is accepted at once; neither the limits below nor the byte limit apply to it.
    if (IsJpegSizeListed(w, h) == 1) return true;
    const int maxW = GetJpegMaxWidth(), maxH = GetJpegMaxHeight();
    if (w > maxW || h > maxH) return false;
    if (w < GetJpegMinWidth() || h < GetJpegMinHeight()) return false;
    if (static_cast<long long>(w) * h > static_cast<long long>(maxW) * maxH) return false;
    return bytes <= kMaxPictureBytes;
}

// 0 shown (or nothing to show); 1 the last picture failed; 2 a picture failed, others remain.
int DisplaySDCardImage(Saver& s) {
    // Besides having nothing to show, an empty list would make the remainder below divide by zero.
    if (s.pictures.empty()) return 0;
    if (s.cursor >= static_cast<int>(s.order.size())) s.cursor = 0;
    const int index = s.order[s.cursor];
    s.cursor = (s.cursor + 1) % static_cast<int>(s.order.size());
    if (Jpeg2Screen_Execute(s.pictures[index].c_str(), kScreenW, kScreenH) == 0) return 0;
    // The failed picture leaves both lists, and higher indices move down by one. With order 2 0 3
    // 1 and index 2 failing, order becomes 0 3 1 and then 0 2 1, which again fits the three
    // pictures left.
    s.pictures.erase(s.pictures.begin() + index);
    std::erase(s.order, index);
    for (int& o : s.order)
        if (o > index) --o;
    if (s.cursor >= static_cast<int>(s.order.size())) s.cursor = 0;
    Jpeg2Screen_DriveClose();
    return s.pictures.empty() ? 1 : 2;
}

void ShowNextPicture(HWND hwnd, Saver& s) {
    const int r = DisplaySDCardImage(s);
    // After the last picture has failed, the next saver shows the clock. EndSaver then skips its
    // own Jpeg2Screen_DriveClose, which DisplaySDCardImage has already done.
    if (r == 1) s.type = eFromDigitClock;
    // A single failure ends this run of the saver even when other pictures remain; the next start
    // shuffles those that are left.
    if (r != 0) SendMessage(hwnd, MSG_CLOSE, 0, 0);
}

void FillBackground(HDC hdc, const RECT& rc) {
    SetBrushColor(hdc, RGB2Pixel(hdc, 14, 22, 50));
    FillBox(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void RedrawClock(HWND hwnd) {
    const HDC hdc = GetClientDC(hwnd);
    DrawDigitClock(hdc);
    ReleaseDC(hdc);
}

void StepClock(HWND hwnd, Saver& s) {
    // Ticks 1 to 9 only refresh the time in place; the tenth moves the box.
    if (++s.clockCount < kClockSteps) {
        RedrawClock(hwnd);
        return;
    }
    const HDC hdc = GetClientDC(hwnd);
    // The old box must be painted over before PlaceClock overwrites its coordinates, or the old
    // time would stay on the screen.
    FillBackground(hdc,
                   {s.clock.x, s.clock.y, s.clock.x + SCREENSAVER_CLOCK_W, s.clock.y + SCREENSAVER_CLOCK_H});
    PlaceClock(s);
    DrawDigitClock(hdc);
    ReleaseDC(hdc);
    s.clockCount = 0;
}

void StartSaver(HWND hwnd, Saver& s) {
    s.closing = 0;
    s.running = 1;
    ShowPendingKeyLights();
    SetLcdBrightness(kDimmedBrightness);
    // The order is drawn anew at each start, which also rebuilds it after LoadingSDCardImage has
    // emptied it.
    ShuffleOrder(s);
    if (s.type == eFromDigitClock) {
        SeedWithTimeOfDay();
        PlaceClock(s);
        s.clockCount = 0;
        SetTimer(hwnd, TIMER_SCREENSAVER, kClockTicks);
        return;
    }
    if (Jpeg2Screen_DriveOpen() != 0) {
        // Nothing may be shown (and so nothing dropped) until the close arrives.
        s.closing = 1;
        PostMessage(hwnd, MSG_CLOSE, 0, 0);
        return;
    }
    // The pictures show on the video plane below; the window keeps only a corner.
    MoveWindow(hwnd, 0, 0, 10, 10, FALSE);
    // The timer brings only the later pictures; the first one is shown by MSG_PAINT.
    SetTimer(hwnd, TIMER_SCREENSAVER, kPictureTicks);
}

void EndSaver(HWND hwnd, Saver& s) {
    SetLcdBrightness(static_cast<std::int16_t>(GetBrightnessVal()));
    // The timer is missing when Jpeg2Screen_DriveOpen failed, because StartSaver returns before
    // setting it.
    if (IsTimerInstalled(hwnd, TIMER_SCREENSAVER)) KillTimer(hwnd, TIMER_SCREENSAVER);
    if (s.type == eFromSDCard) Jpeg2Screen_DriveClose();
    s.running = 0;
    s.window = 0;
    LeaveWindowList(hwnd);
}

LRESULT ScreenSaverProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    Saver& s = saver();
    switch (message) {
        case MSG_CREATE:
            // Recorded at creation, so that CloseScreenSaver can tell whether its caller runs on
            // the window's own thread.
            s.guiThread = std::this_thread::get_id();
            s.window = hwnd;
            WLCreateNewWindow(hwnd, IDW_SCREENSAVER, TYPE_FUNCWIN);
            break;
        case MSG_INITDIALOG:
            StartSaver(hwnd, s);
            return 0;
        case MSG_ERASEBKGND: {
            // Without a device context in wParam one is fetched here, and only that one may be
            // released; the other belongs to the sender.
            const bool own = wParam == 0;
            const HDC hdc = own ? GetClientDC(hwnd) : reinterpret_cast<HDC>(wParam);
            const auto* clip = reinterpret_cast<const RECT*>(lParam);
            if (clip != nullptr) SelectClipRect(hdc, clip);
            FillBackground(hdc, {0, 0, kScreenW, kScreenH});
            if (own) ReleaseDC(hdc);
            return 0;
        }
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            if (s.type == eFromDigitClock) DrawDigitClock(hdc);
            EndPaint(hwnd, hdc);
            // Runs after EndPaint because a failed picture sends MSG_CLOSE from inside this call.
            // Each repaint also moves on to the next picture.
            if (s.type == eFromSDCard && !s.closing) ShowNextPicture(hwnd, s);
            return 0;
        }
        // Ticks still queued when a close has been asked for are dropped here.
        case MSG_TIMER:
            if (static_cast<int>(wParam) != TIMER_SCREENSAVER || s.closing) return 0;
            if (s.type == eFromSDCard)
                ShowNextPicture(hwnd, s);
            else
                StepClock(hwnd, s);
            return 0;
        case MSG_CLOSE:
            EndDialog(hwnd, 0);
            return 0;
        case MSG_DESTROY:
            EndSaver(hwnd, s);
            break;
        default:
            break;
    }
    return DefaultDialogProc(hwnd, message, wParam, lParam);
}

}  // namespace

std::uint32_t GetIdleTick() {
    return saver().idleTick;
}

std::uint32_t CountIdleSecond() {
    // The atomic increment yields the new count in one step, so a reset from another thread cannot
    // slip in between counting and reading.
    return ++saver().idleTick;
}

void ResetIdleTick() {
    saver().idleTick = 0;
}

int IsScreenSaverRunning() {
    return saver().running;
}

// The idle count and key light are handled even when no saver is open, so that every activity
// delays the next start.
int CloseScreenSaver() {
    Saver& s = saver();
    s.idleTick = 0;
    if (GetLcdBackLightState() != 0 && GetKeyLightStatus() == 1) SetLedOn(kKeyLightAll);
    const HWND hwnd = s.window;
    if (hwnd == 0) return 1;
    // Must come before the message, or a picture could still be shown until the close is handled.
    s.closing = 1;
    SendNotifyMessage(hwnd, MSG_CLOSE, 0, 0);
    // On the GUI thread no picture can be in the middle of being shown, so the display and the
    // list entry go at once instead of waiting for the queued close. EndSaver repeats both steps
    // when the window is destroyed.
    if (OnGuiThread(s)) {
        Jpeg2Screen_DriveClose();
        LeaveWindowList(hwnd);
    }
    return 1;
}

// The argument says off while both calls take on, hence the inversion. Restarting the idle count
// gives a woken screen its full time before it sleeps again.
void SetScreenSleep(int off) {
    saver().idleTick = 0;
    NotifyBusScreenState(off != 0 ? 0 : 1);
    EnableLcdBcakLightVallorn(off != 0 ? 0 : 1);
}

void SetScreenSaverEnable(int enable) {
    saver().enable = enable;
}

int GetScreenSaverEnable() {
    return saver().enable;
}

int IsScreenSaverAllowed() {
    const int state = GetSystemState();
    const bool allowed = SystemUiNeighbours().getTestModeState() == 0 && IsAudioRecording() == 0 &&
                         GetPlayAudioPriority() == 0 && (state == SYSTEM_IDLE || state == SYSTEM_STATE_5);
    saver().allowed = allowed ? 1 : 0;
    return saver().allowed;
}

// The stored setting is a position in the option list, the list gives an entry, and the entry
// selects the row: entry 1 means 60 s.
int GetScreensaverTime() {
    return ThresholdOf(
               OptionEntry(GetScreensaverTimeIndex(), GetScreenSaverStartTimeCount(), GetStartTimeIndex))
        .start;
}

int GetShutdownTime() {
    return ThresholdOf(OptionEntry(GetShutdownTimeIndex(), GetScreenSaverEndTimeCount(), GetEndTimeIndex))
        .off;
}

int GetScreenSaverStartSeconds() {
    return saver().startSeconds;
}

int GetScreenSaverOffSeconds() {
    return saver().offSeconds;
}

E_SCREENSAVER_TYPE GetScreenSaverType() {
    return static_cast<E_SCREENSAVER_TYPE>(saver().type.load());
}

int ScreenSaver_UI_Initialize() {
    Saver& s = saver();
    const int start = GetScreensaverTime();
    s.startSeconds = start;
    // The off time counts from the saver's start: 60 and 300 give 360. One never is enough to make
    // the sum negative, as in 60 - 20000 = -19940, so readers must test the sign and not compare
    // with SCREENSAVER_NEVER.
    s.offSeconds = start + GetShutdownTime();
    const bool pictures = IsSDCardMounted() != 0 && GetScreensaverMethod() == 1;
    s.type = pictures ? eFromSDCard : eFromDigitClock;
    if (!pictures) return 0;
    if (LoadingSDCardImage() == 1) return 0;
    // Nothing usable was found, so the type chosen above is taken back before a saver can start
    // with an empty list.
    s.type = eFromDigitClock;
    return 2;
}

int LoadingSDCardImage() {
    Saver& s = saver();
    const std::string dir = std::string(OSA_GetVFAT()) + "/DCIM/";
    // Cleared before the folder is opened, so a missing card or folder leaves an empty list and
    // not the previous card's pictures.
    s.pictures.clear();
    s.order.clear();
    s.cursor = 0;
    DIR* d = opendir(PF_Path(dir).c_str());
    if (d == nullptr) return 0;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + std::string(name);
        // The limit leaves one byte for the terminator and applies to the path as stored, before
        // PF_Path maps it.
        if (path.size() > SCREENSAVER_PATH_MAX - 1) continue;
        const std::string hostPath = PF_Path(path);
        struct stat st {};
        // lstat does not follow links, so a link is skipped here even when it points to a picture.
        if (lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!HasJpegExtension(name)) continue;
        long bytes = 0;
        int w = 0, h = 0;
        if (!ReadJpegSize(hostPath, &bytes, &w, &h) || !UsablePicture(w, h, bytes)) continue;
        s.pictures.push_back(path);
        // Pictures are taken in the order readdir returns them, which is not sorted, so on a full
        // card that order decides which 100 are kept.
        if (static_cast<int>(s.pictures.size()) == SCREENSAVER_MAX_PICTURES) break;
    }
    closedir(d);
    return s.pictures.empty() ? 0 : 1;
}

int GetScreenSaverPictureCount() {
    return static_cast<int>(saver().pictures.size());
}

// The pointer belongs to the list and becomes invalid when LoadingSDCardImage runs again or a
// failed picture is dropped.
const char* GetScreenSaverPicture(int index) {
    const auto& list = saver().pictures;
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].c_str() : nullptr;
}

void ShowPendingKeyLights() {
    if (GetKeyLightStatus() == 1) SetLedOff(KeyLightOffVariant());
}

void DrawDigitClock(HDC hdc) {
    const Saver& s = saver();
    // The box is composed off screen and copied in one step, so the time does not flicker between
    // background and text.
    const HDC mem = CreateCompatibleDCEx(hdc, SCREENSAVER_CLOCK_W, SCREENSAVER_CLOCK_H);
    if (mem == HDC_INVALID) return;
    FillBackground(mem, {0, 0, SCREENSAVER_CLOCK_W, SCREENSAVER_CLOCK_H});
    SelectFont(mem, GetFont(kClockFont));
    SetBkMode(mem, BM_TRANSPARENT);
    SetTextColor(mem, PIXEL_lightwhite);
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    char text[TIME_TEXT_SIZE] = {};
    FormatTime(&now, text);
    RECT box{0, 0, SCREENSAVER_CLOCK_W, SCREENSAVER_CLOCK_H};
    DrawText(mem, text, -1, &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    BitBlt(mem, 0, 0, SCREENSAVER_CLOCK_W, SCREENSAVER_CLOCK_H, hdc, s.clock.x, s.clock.y, 0);
    DeleteCompatibleDC(mem);
}

// The dialog is modal: the call returns only after the saver has closed. All state lives in
// saver(), so the window gets no parameter.
int ScreenSaver(HWND hosting, int, int) {
    DLGTEMPLATE t{};
    t.dwStyle = WS_VISIBLE;
    t.w = kScreenW;
    t.h = kScreenH;
    t.caption = "";
    return DialogBoxIndirectParam(&t, hosting, ScreenSaverProc, 0);
}
