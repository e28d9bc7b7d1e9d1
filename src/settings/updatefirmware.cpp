// src/settings/updatefirmware.cpp
//
// The card is watched while the update runs: taken out before the script starts, the update
// is called off (a box, a reboot); taken out while the script writes the flash, the unit is not
// rebooted under it, and the script's own outcome decides what the window tells.
#include "updatefirmware.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "ctrlfactory.h"
#include "langtext.h"
#include "miscellan.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "osa_thr.h"
#include "pf_input.h"
#include "pf_root.h"
#include "popwin.h"
#include "uiservices.h"
#include "vallorn_update.h"
#include "watchdog.h"
#include "zel_button_basic.h"
#include "zel_progressbar_basic.h"

namespace {

enum : int {
    IDC_UPDATE_TEXT = 9290,
    IDC_UPDATE_PROGRESS = 11103,
};
enum : int {
    TIMER_UPDATE_WATCHDOG = 25085,
    TIMER_UPDATE_START = 25086,
};
enum : int {
    kTextFailed = 305,
    kTextNotice = 170,
    kTextFail = 171,
    kTextCardRemoved = 518,
    kTextCopying = 530,
    kTextCompleted = 531,
    kTextNoPackage = 534,
    kTextTitle = 536,
    kTextCardPulled = 537,
};
constexpr unsigned kOneSecondTicks = 100;
constexpr RECT kTextRect = {160, 150, 760, 190};
constexpr RECT kProgressRect = {280, 100, 510, 140};
constexpr int kWindowWidth = 800, kWindowHeight = 480;
constexpr int kBoxKindNotice = 4, kBoxKindFail = 6, kBoxOkOnly = 2, kBoxCloses30s = 1;
// A card found in the slot is mounted by the SD-card thread shortly after the start.
constexpr auto kMountWait = std::chrono::seconds(5);
constexpr auto kMountPoll = std::chrono::milliseconds(100);
constexpr const char* kApplication = "DM365_VallornIndoor_debug";
constexpr const char* kSettingsFile = "system.cfg";

// Where the update stands, as the window and the worker see it under one lock: the card's
// removal calls the update off only before the script has started.
enum class Phase { Preparing, ScriptRunning, Finished, CalledOff };

struct UpdateState {
    std::array<char, UPDATE_PACKAGE_NAME_MAX + 1> packageName{};
    std::array<char, UPDATE_PACKAGE_VER_MAX + 1> packageVer{};
    HWND text = HWND_INVALID;
    std::mutex guard;  // phase and cardPulled
    Phase phase = Phase::Preparing;
    bool cardPulled = false;
};

UpdateState& update() {
    static UpdateState s;
    return s;
}

template <std::size_t N>
void CopyCut(std::array<char, N>& to, const char* from) {
    to.fill('\0');
    if (from != nullptr) std::strncpy(to.data(), from, N - 1);
}

// What the window tells for a result; a result not listed reboots without a word.
struct ResultNotice {
    int result;
    int title;
    int text;
    int kind;
    bool showsText;  // also in the window's text line
};
constexpr ResultNotice kResultNotices[] = {
    {UPDATE_RESULT_DONE, kTextNotice, kTextCompleted, kBoxKindNotice, true},
    {UPDATE_RESULT_NO_CARD, kTextNotice, kTextCardRemoved, kBoxKindNotice, false},
    {UPDATE_RESULT_FAILED, kTextFail, kTextFailed, kBoxKindFail, true},
    {UPDATE_RESULT_CARD_PULLED, kTextFail, kTextCardPulled, kBoxKindFail, true},
    {UPDATE_RESULT_NO_PACKAGE, kTextFail, kTextNoPackage, kBoxKindFail, true},
};

const ResultNotice* NoticeFor(int result) {
    for (const auto& n : kResultNotices)
        if (n.result == result) return &n;
    return nullptr;
}

void Reboot() {
    OSA_ExecShellCmd({"reboot"}, 0);
}

void ShowBox(HWND hwnd, int title, int text, int kind) {
    MessageBoxEx(hwnd, GetText(title), GetText(text), kind, kBoxOkOnly, kBoxCloses30s, 0);
}

// The worker's hand-over of a result: nothing once the window has called the update off.
void Finish(HWND hwnd, int result) {
    auto& s = update();
    {
        std::lock_guard lock(s.guard);
        if (s.phase == Phase::CalledOff) return;
        s.phase = Phase::Finished;
    }
    PostMessage(hwnd, MSG_UPDATE_RESULT, static_cast<WPARAM>(result), 0);
}

// True when the script may start: the card was not taken out before.
bool BeginScript() {
    auto& s = update();
    std::lock_guard lock(s.guard);
    if (s.phase != Phase::Preparing) return false;
    s.phase = Phase::ScriptRunning;
    return true;
}

bool CalledOff() {
    auto& s = update();
    std::lock_guard lock(s.guard);
    return s.phase == Phase::CalledOff;
}

// A card in the slot that is not mounted yet is waited for; a failed mount calls the update
// off through the window.
bool WaitForMountedCard() {
    const auto deadline = std::chrono::steady_clock::now() + kMountWait;
    while (IsSDCardInserted() == 1 && IsSDCardMounted() == 0 && !CalledOff() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kMountPoll);
    return IsSDCardMounted() == 1;
}

int ScriptResult(int scriptStatus) {
    auto& s = update();
    std::lock_guard lock(s.guard);
    if (scriptStatus == 0) return UPDATE_RESULT_DONE;
    return s.cardPulled ? UPDATE_RESULT_CARD_PULLED : UPDATE_RESULT_FAILED;
}

void* UpdateFirmwareFunc(void* arg) {
    const auto hwnd = static_cast<HWND>(reinterpret_cast<std::uintptr_t>(arg));
    // The application may still hold the card or the flash; its "no process found" is no fault.
    OSA_ExecShellCmd({"killall", kApplication}, 0);
    OSA_ExecShellCmd({"killall", kApplication}, 0);
    if (!WaitForMountedCard()) {
        Finish(hwnd, UPDATE_RESULT_NO_CARD);
        return nullptr;
    }
    if (GetUpdatePackageName()[0] == '\0' && check_update_package(OSA_GetVFAT()) != 0) {
        Reboot();
        return nullptr;
    }
    if (std::strchr(GetUpdatePackageName(), '/') == nullptr) {
        Finish(hwnd, UPDATE_RESULT_NO_PACKAGE);
        return nullptr;
    }
    if (!BeginScript()) return nullptr;
    const int status = RunUpdateScript();
    UmountDir(OSA_GetVFAT());
    Finish(hwnd, ScriptResult(status));
    return nullptr;
}

void StartWorker(HWND hwnd) {
    OSA_ThrHndl worker{};
    OSA_ThreadCreate(&worker, UpdateFirmwareFunc, reinterpret_cast<void*>(static_cast<std::uintptr_t>(hwnd)));
}

void CreateProgressBar(HWND hwnd) {
    ZEL_PROGRESSBARINI ini{};
    ini.max = 100;
    ini.step = 1;
    CreateZELProgressBarWindow(hwnd, IDC_UPDATE_PROGRESS, &kProgressRect, &ini);
    // The message toggles the busy mode: sent once to a fresh bar, it turns it on.
    SetPBAutoScroll(hwnd, IDC_UPDATE_PROGRESS, 1);
    SetPBBKColor(hwnd, IDC_UPDATE_PROGRESS, RGB2Pixel(HDC_SCREEN, 14, 22, 50));
}

void OnCardLost(HWND hwnd) {
    auto& s = update();
    {
        std::lock_guard lock(s.guard);
        if (s.phase == Phase::ScriptRunning) s.cardPulled = true;
        if (s.phase != Phase::Preparing) return;
        s.phase = Phase::CalledOff;
    }
    ShowBox(hwnd, kTextNotice, kTextCardRemoved, kBoxKindNotice);
    Reboot();
}

void OnResult(HWND hwnd, int result) {
    if (const ResultNotice* notice = NoticeFor(result)) {
        if (result == UPDATE_RESULT_DONE) OSA_FileDel(kSettingsFile);  // the new version starts afresh
        if (notice->showsText) SetWindowText(update().text, GetText(notice->text));
        ShowBox(hwnd, notice->title, notice->text, notice->kind);
    }
    Reboot();
}

}  // namespace

void SetUpdatePackageName(const char* path) {
    CopyCut(update().packageName, path);
}

void SetUpdatePackageVer(const char* version) {
    CopyCut(update().packageVer, version);
}

const char* GetUpdatePackageName() {
    return update().packageName.data();
}

const char* GetUpdatePackageVer() {
    return update().packageVer.data();
}

int UmountDir(const char* path) {
    if (path == nullptr || std::strcmp(path, OSA_GetVFAT()) != 0) return -1;
    std::array<char, PATH_MAX> cwd{};
    if (getcwd(cwd.data(), cwd.size()) != nullptr && PF_Path(path) == cwd.data())
        chdir(PF_Path("/usr/app/").c_str());
    return OSA_UMountVFat() == 1 ? 0 : -1;
}

LRESULT UpdateProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            SetCapture(hwnd);  // no other window takes a touch while the flash is written
            RegisterZELButtonControl();
            RegisterZELProgressBarControl();
            DeclareTitleBar(hwnd);
            update().text = CreateStaticCtrl(hwnd, &kTextRect, IDC_UPDATE_TEXT, GetText(kTextCopying));
            break;
        case MSG_INITDIALOG:
            SetBroadcastMainWin(hwnd);
            CreateProgressBar(hwnd);
            SetWindowElementAttr(hwnd, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            SetTimer(hwnd, TIMER_UPDATE_START, kOneSecondTicks);
            SetTimer(hwnd, TIMER_UPDATE_WATCHDOG, kOneSecondTicks);
            break;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            SetBkMode(hdc, BM_TRANSPARENT);
            DrawTitleBar(hdc, GetText(kTextTitle));
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_TIMER:
            if (wParam == TIMER_UPDATE_START) {
                KillTimer(hwnd, TIMER_UPDATE_START);
                SetPBStatus(hwnd, IDC_UPDATE_PROGRESS, MSG_PB_PLAY);
                StartWorker(hwnd);
            } else if (wParam == TIMER_UPDATE_WATCHDOG) {
                FeedWatchDog();
            }
            break;
        case MSG_SDCARD_STATUS:
            if (wParam != SDCARD_MOUNTED) OnCardLost(hwnd);
            return 0;
        case MSG_UPDATE_RESULT:
            OnResult(hwnd, static_cast<int>(wParam));
            break;
        case MSG_CLOSE:
            if (IsTimerInstalled(hwnd, TIMER_UPDATE_WATCHDOG)) KillTimer(hwnd, TIMER_UPDATE_WATCHDOG);
            DestroyAllControls(hwnd);
            UnregisterZELButtonControl();
            UnregisterZELProgressBarControl();
            break;
        default:
            break;
    }
    return DefaultMainWinProc(hwnd, message, wParam, lParam);
}

void RunUpdateWindow() {
    DLGTEMPLATE dlg{};
    dlg.dwStyle = WS_VISIBLE;
    dlg.w = kWindowWidth;
    dlg.h = kWindowHeight;
    dlg.caption = "";
    const HWND hwnd = CreateMainWindowIndirectParam(&dlg, HWND_DESKTOP, UpdateProc, 0);
    if (hwnd == HWND_INVALID) {
        std::puts("HWND_INVALID ");
        return;
    }
    PF_MarkInputTaken(true);  // the window holds the pointer: its boxes take the touches
    MSG msg{};
    while (GetMessage(&msg, hwnd)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    PF_MarkInputTaken(false);
    MainWindowThreadCleanup(hwnd);
}
