// src/testmode/testmode.cpp — the test-mode flag, the engineering test-mode menu and its service
// actions: clear all data, the brand switch with the boot-logo flash, fair mode and the light
// test; the fixture's requests of each protocol handed to its dispatcher (pcbatest).
#include "testmode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "autotest.h"
#include "bidi.h"
#include "bootscreen.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "driverinterface.h"
#include "fct.h"
#include "langtext.h"
#include "miscellan.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "osa.h"
#include "osa_Time.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "pcbatest.h"
#include "pf_root.h"
#include "phone.h"
#include "phone_common.h"
#include "popwin.h"
#include "protocol.h"
#include "record_files.h"
#include "screensaver.h"
#include "settings.h"
#include "systemConfig.h"
#include "testmode_neighbours.h"
#include "testpages.h"
#include "uiservices.h"
#include "watchdog.h"
#include "winlist.h"

namespace {

// Written by the GUI thread and the bus threads, read by the input engine: single words.
struct TestFlags {
    std::atomic<int> pcba{0};
    // A count and not a flag, because test pages nest: the menu makes it 1, FCT2 opened from it 2,
    // and closing FCT2 goes back to 1, so the mode stays on until the menu closes as well.
    std::atomic<int> testModeUsers{0};
    std::atomic<int> keyReport{0};
    std::atomic<int> key{0};
    std::atomic<int> touchX{0};
    std::atomic<int> touchY{0};
};

TestFlags& flags() {
    static TestFlags f;
    return f;
}

std::atomic<int>& pcbaTestState() {
    return flags().pcba;
}

enum MenuText : int {
    kTextMenuTitle = 0,
    kTextKeyTest = 1,
    kTextColorBar = 2,
    kTextWhiteScreen = 3,
    kTextBlackScreen = 4,
    kTextBacklight = 6,
    kTextSpeaker = 7,
    kTextMicrophone = 8,
    kTextCamera = 9,
    kTextCalibration = 12,
    kTextLinearity = 13,
    kTextSdCard = 15,
    kTextUart = 16,
    kTextFm2010 = 18,
    kTextDoorbell = 20,
    kTextRtc = 21,
    kTextReset = 22,
    kTextResetQuestion = 56,
    kTextAutoTest = 53,
    kTextClearData = 81,
    kTextResetPassword = 82,
    kTextFormatDone = 84,
    kTextAuthentication = 88,
    kTextNotice = 170,
    kTextError = 173,
    kTextBack = 180,
    kTextUpdateCompleted = 531,
};

// The three colour-screen ids must stay consecutive, because MenuAction subtracts the first of
// them to get the screen number.
enum MenuId : int {
    IDC_TM_BACK = 9501,
    IDC_TM_KEY = 9502,
    IDC_TM_COLORBAR = 9504,
    IDC_TM_WHITE = 9505,
    IDC_TM_BLACK = 9506,
    IDC_TM_BACKLIGHT = 9507,
    IDC_TM_SPEAKER = 9508,
    IDC_TM_MICROPHONE = 9509,
    IDC_TM_CAMERA = 9510,
    IDC_TM_SDCARD = 9511,
    IDC_TM_UART = 9512,
    IDC_TM_FM2010 = 9513,
    IDC_TM_CALIBRATION = 9514,
    IDC_TM_LINEARITY = 9515,
    IDC_TM_DOORBELL = 9517,
    IDC_TM_RTC = 9518,
    IDC_TM_RESET = 9519,
    IDC_TM_AUTOTEST = 9520,
    IDC_TM_CLEARDATA = 9522,
    IDC_TM_AUTHENTICATION = 9523,
    IDC_TM_LOGO = 9524,
    IDC_TM_FAIR = 9525,
    IDC_TM_VORN = 9526,
};

// Message box kinds, button sets and countdowns of the menu's boxes.
constexpr int kKindError = 1, kKindConfirm = 3, kKindNotice = 4, kKindBusy = 7;
constexpr int kNoButton = 1, kOneButton = 2, kCancelOk = 4;
constexpr int kNoCountdown = 0, kCountdown30s = 1;
constexpr int kPleaseWaitFormat = 1;  // the pop-up's "User space format, please wait …"
constexpr int MSG_LOGO_DONE = MSG_USER + 193;
constexpr std::uint32_t kBytesPerMByte = 1024000;
constexpr const char* kInvalidLogo = "Invalid logo file...";

void MenuAction(HWND menu, int id);

// One button of the menu: a language text or a fixed caption, its cell, what a press does.
struct MenuButton {
    int id;
    int text;             // -1: the fixed caption
    const char* caption;  // null: the language text
    int x, y;
};
// Wide and high enough for a caption of two lines in every language.
constexpr int kColumn[] = {0, 204, 408, 612};
constexpr int kRow[] = {50, 122, 194, 266, 338, 410};
// A button is 188 wide in columns 204 apart, which leaves gaps of 16, and the last column ends at
// 612 + 188 = 800. Rows are 72 apart, so 20 remain between them, and the last ends at 462.
constexpr int kButtonW = 188, kButtonH = 52;
// TestModeProc creates the buttons from this table at creation. A new entry also needs a case in
// MenuAction to do anything, and the array size must match.
constexpr std::array<MenuButton, 23> kMenuButtons{{
    {IDC_TM_BACK, kTextBack, nullptr, kColumn[3], kRow[5]},
    {IDC_TM_KEY, kTextKeyTest, nullptr, kColumn[0], kRow[0]},
    {IDC_TM_COLORBAR, kTextColorBar, nullptr, kColumn[1], kRow[0]},
    {IDC_TM_WHITE, kTextWhiteScreen, nullptr, kColumn[2], kRow[0]},
    {IDC_TM_BLACK, kTextBlackScreen, nullptr, kColumn[3], kRow[0]},
    {IDC_TM_BACKLIGHT, kTextBacklight, nullptr, kColumn[0], kRow[1]},
    {IDC_TM_SPEAKER, kTextSpeaker, nullptr, kColumn[1], kRow[1]},
    {IDC_TM_MICROPHONE, kTextMicrophone, nullptr, kColumn[2], kRow[1]},
    {IDC_TM_CAMERA, kTextCamera, nullptr, kColumn[3], kRow[1]},
    {IDC_TM_SDCARD, kTextSdCard, nullptr, kColumn[0], kRow[2]},
    {IDC_TM_UART, kTextUart, nullptr, kColumn[1], kRow[2]},
    {IDC_TM_FM2010, kTextFm2010, nullptr, kColumn[2], kRow[2]},
    {IDC_TM_CALIBRATION, kTextCalibration, nullptr, kColumn[3], kRow[2]},
    {IDC_TM_LINEARITY, kTextLinearity, nullptr, kColumn[0], kRow[3]},
    {IDC_TM_DOORBELL, kTextDoorbell, nullptr, kColumn[1], kRow[3]},
    {IDC_TM_RTC, kTextRtc, nullptr, kColumn[2], kRow[3]},
    {IDC_TM_AUTOTEST, kTextAutoTest, nullptr, kColumn[3], kRow[3]},
    {IDC_TM_RESET, kTextReset, nullptr, kColumn[0], kRow[4]},
    {IDC_TM_AUTHENTICATION, kTextAuthentication, nullptr, kColumn[1], kRow[4]},
    {IDC_TM_CLEARDATA, kTextClearData, nullptr, kColumn[2], kRow[4]},
    {IDC_TM_LOGO, kTextResetPassword, nullptr, kColumn[3], kRow[4]},
    {IDC_TM_FAIR, -1, "Fair", kColumn[0], kRow[5]},
    {IDC_TM_VORN, -1, "VORN Start", kColumn[1], kRow[5]},
}};

// The fixture's dispatcher of each protocol: the FCT2 dialog's mode and the factory touch
// calibration set while the gate is open (Vallorn only).
PcbaDispatcher& VallornFixture() {
    static PcbaDispatcher d(PcbaStationParts(), 3, true);
    return d;
}
PcbaDispatcher& KeltixFixture() {
    static PcbaDispatcher d(PcbaStationParts(), 2, false);
    return d;
}

// Works for both message types, which share the field names. The length is passed on as received,
// while the copy is limited to the room in the request.
template <typename Msg>
PcbaRequest RequestOf(const Msg& msg) {
    PcbaRequest r;
    r.len = msg.len;
    std::copy_n(msg.data.begin(), std::min<std::size_t>(msg.len, r.data.size()), r.data.begin());
    return r;
}

template <typename Msg>
int DealFixtureRequest(PcbaDispatcher& fixture, const Msg* msg) {
    if (msg == nullptr) return -1;
    // The reply function keeps the pointer and not a copy, so the message must stay alive for as
    // long as the dispatcher may call it. Each reply is built from the original message and sent
    // to the UART thread.
    return fixture.Deal(RequestOf(*msg), [msg](std::span<const std::uint8_t> data) {
        const Msg m = FctReply(*msg, data);
        SendMsgToUartThr(&m);
    });
}

// The staged boot logos of each brand: the images for mtd3 and mtd4, the drivers' folder.
struct LogoFiles {
    const char* image3;
    const char* image4;
    const char* driversDir;
};
constexpr const char* kLogoStage = "/tmp/.update_logo";
constexpr std::array<LogoFiles, 2> kLogoFiles{{
    {"/tmp/.update_logo/.ulogo_zel", "/tmp/.update_logo/.klogo_zel", "/tmp/.update_logo/.llogo_zel"},
    {"/tmp/.update_logo/.ulogo_qor", "/tmp/.update_logo/.klogo_qor", "/tmp/.update_logo/.llogo_qor"},
}};
// Brand 1 selects the second entry and every other value the first, the same split BrandLabel
// makes.
const LogoFiles& BrandLogo(int brand) {
    return kLogoFiles[brand == 1 ? 1 : 0];
}

// What outlives the menu: the light test runs on, the workers are joined at shut-down.
struct TestModeState {
    std::atomic<int> lightRunning{0};
    std::atomic<int> lightTimer{-1};
    std::atomic<int> lightToggle{0};  // 0: the next tick switches on
    std::atomic<int> logoBusy{0};
    // Lets the worker undo the switch by itself. It is taken with an exchange to -1, so one switch
    // is written back at most once from there.
    std::atomic<int> brandBeforeSwitch{-1};  // the brand a failed flash writes back; -1 none
    // Written by the worker after logoBusy has been cleared, so a reader must join the worker
    // first and not merely wait for the busy flag.
    std::atomic<int> logoResult{0};
    // Guards the two thread objects, not the work. The workers do not take it themselves, which is
    // why joining one while holding it cannot deadlock.
    std::mutex workersLock;
    std::thread formatWorker;
    std::thread logoWorker;
};

TestModeState& state() {
    static TestModeState s;
    return s;
}

// A std::thread that is still joinable may not be assigned to or destroyed, as that ends the
// program, so each worker passes through here before its replacement.
void Join(std::thread& worker) {
    if (worker.joinable()) worker.join();
}

bool RunCommand(const std::vector<std::string>& argv) {
    return OSA_ExecShellCmd(argv, 0) == 0;
}

// Blocks the calling thread for at least 2 s, as it sleeps 1 s before and 1 s after the command.
void Sync() {
    OSA_SleepMs(1000);
    RunCommand({"sync"});
    OSA_SleepMs(1000);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link to an image is refused.
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The staging folder is trusted only as a real folder of ours that nobody else may write to:
// its images go into the boot flash.
bool StagingFolderTrusted() {
    struct stat st {};
    const std::string dir = PF_Path(kLogoStage);
    // A link in place of the folder fails, because lstat describes the link itself. Mode 0755
    // passes, since 0755 & 0022 is 0; mode 0775 leaves 0020 and is refused.
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Checks a single brand, the one about to be written, and more strictly than LogoImagesPresent,
// which wants the images of both brands but only asks whether they exist.
bool BrandFilesStaged(int brand) {
    const LogoFiles& f = BrandLogo(brand);
    struct stat st {};
    return StagingFolderTrusted() && IsRegularFile(PF_Path(f.image3)) && IsRegularFile(PF_Path(f.image4)) &&
           lstat(PF_Path(f.driversDir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LogoImagesPresent() {
    for (const char* image :
         {kLogoFiles[0].image3, kLogoFiles[1].image3, kLogoFiles[0].image4, kLogoFiles[1].image4})
        if (OSA_FileIsExist(image) != 1) return false;
    return true;
}

// Erases the user flash, and has every store held in memory forget what it held there, so that
// nothing erased is written back, whether the unit restarts now or later. They forget on the
// GUI thread, where their pages run; the erase runs on a worker or the bus thread.
void EraseUserFlash() {
    FormatUserFlash();
    // With a desktop the stores are told by message; without one there is nobody to deliver it, so
    // they are cleared directly on this thread.
    if (const HWND desktop = GetDesktopWnd(); desktop != 0)
        SendNotifyMessage(desktop, MSG_FORGET_STORES, 0, 0);
    else
        RecordStoresForget();
}

// Every step of the flash in order; false at the first one that failed, and nothing after it.
bool WriteBrandLogos() {
    // The brand is read from the settings here and again at every step, so SetLogoType must have
    // stored the new one before the worker starts. This check comes before the first erase, so
    // missing files leave the flash as it was.
    if (!BrandFilesStaged(QueryLogoType())) return false;
    if (!RunCommand({"flash_eraseall", "/dev/mtd3"}) ||
        !RunCommand({"nandwrite", "-p", "/dev/mtd3", BrandLogo(QueryLogoType()).image3}))
        return false;
    // Erasing and writing the first partition can take long, so the watchdog is fed before the
    // second one begins.
    FeedWatchDog();
    Sync();
    if (!RunCommand({"flash_eraseall", "/dev/mtd4"}) ||
        !RunCommand({"nandwrite", "-p", "/dev/mtd4", BrandLogo(QueryLogoType()).image4}) ||
        OSA_CopyDirEntries(BrandLogo(QueryLogoType()).driversDir, "/opt/dm365/drivers/", 0) != 0)
        return false;
    Sync();
    // Settings, boot count and user data are cleared only once both partitions and the drivers are
    // in place; a failure earlier on leaves them alone.
    DeleteSystemCfgFile();
    DeleteAppBootCount();
    EraseUserFlash();
    return true;
}

void SetButtonText(HWND menu, int id, const char* text) {
    SetWindowText(GetDlgItem(menu, id), text);
}

const char* BrandLabel(int brand) {
    return brand == 1 ? "QOR" : "ZEL";
}

// Puts up the waiting pop-up and moves the erase to a worker, which closes the pop-up and reports
// to the menu with MSG_FORMAT_DONE. It does nothing while the automatic test runs.
void StartFormat(HWND menu) {
    if (GetAutoTestState() != 0) return;
    RequestNewWindow(WINFUNC_POPWIN_PLEASEWAIT, 0, TYPE_POPWIN, IDW_POPWIN_WAIT, kPleaseWaitFormat);
    std::lock_guard lock(state().workersLock);
    // Waits for an earlier format to end, so two never run at once from here.
    Join(state().formatWorker);
    state().formatWorker = std::thread([menu] { __StartFormatSpace(menu); });
}

void ShowFreeSpaceNotice(HWND menu) {
    std::uint32_t total = 0, used = 0, freeBytes = 0;
    OSA_GetDiskInfo(OSA_GetUserDir(), &total, &used, &freeBytes);
    const std::string text = FormatDoneNotice(freeBytes);
    // Only the answer 1 restarts the unit; any other leaves it running with the data already
    // erased.
    if (MessageBoxEx(menu, GetText(kTextNotice), text.c_str(), kKindNotice, kCancelOk, kNoCountdown, 0) != 1)
        return;
    SendRebootIntraCmd();
    RunCommand({"reboot"});
}

void ShowLogoError(HWND menu) {
    MessageBoxEx(menu, GetText(kTextError), kInvalidLogo, kKindError, kOneButton, kCountdown30s, 0);
}

// The brand switch and flash. Nothing changes unless every image is there; a flash that fails
// leaves the old brand, label and system state and no reboot.
void SwitchBrandAndFlash(HWND menu) {
    if (GetAutoTestState() != 0) return;
    // Tested before anything is changed, so this way out has nothing to restore.
    if (!LogoImagesPresent() || state().logoBusy != 0) {
        ShowLogoError(menu);
        return;
    }
    const int systemState = GetSystemState();
    const int previous = QueryLogoType();
    const int next = previous == 1 ? 0 : 1;
    SetSystemState(0);
    SetButtonText(menu, IDC_TM_LOGO, BrandLabel(next));
    // Has to come before FlashLogo, because the worker picks the images by the stored brand.
    SetLogoType(next);
    state().brandBeforeSwitch = previous;
    // Assumes failure, so that a flash which never started also ends in the restoring branch
    // below.
    state().logoResult = -1;
    if (FlashLogo() == 1) {
        FeedWatchDog();
        OSA_SleepMs(1000);
        // The worker closes this box in two ways: directly when it finishes, and through
        // MSG_LOGO_DONE to the menu, which helps when it finished before the box existed.
        MessageBoxEx(menu, "Updating logo...", "Updating", kKindBusy, kNoButton, kNoCountdown, 0);
        // The box ends by the worker; a box refused at once must still wait for it.
        std::lock_guard lock(state().workersLock);
        // After this join logoResult is final and can be read below.
        Join(state().logoWorker);
    }
    if (state().logoResult == 0) {
        MessageBoxEx(menu, GetText(kTextNotice), GetText(kTextUpdateCompleted), kKindNotice, kOneButton,
                     kCountdown30s, 0);
        RunCommand({"reboot"});
        return;
    }
    // The worker has already written the brand back if its flash failed; this also covers a flash
    // that was not started, and the label and system state are restored only here.
    SetLogoType(previous);
    SetButtonText(menu, IDC_TM_LOGO, BrandLabel(previous));
    SetSystemState(systemState);
    ShowLogoError(menu);
}

// Starts or stops the periodic timer that calls __VORNTestFunc. The timer does not belong to the
// menu, so the test goes on after the menu closes, and the next opening sets the caption from
// lightRunning.
void ToggleLightTest(HWND menu) {
    auto& s = state();
    if (s.lightRunning == 0) {
        s.lightRunning = 1;
        SetButtonText(menu, IDC_TM_VORN, "VORN Stop");
        s.lightTimer = OSA_SetTimer(1000, 1, __VORNTestFunc, 0, 1);
        return;
    }
    s.lightRunning = 0;
    SetButtonText(menu, IDC_TM_VORN, "VORN Start");
    // Needs the id kept from the start, which is why it is held in the lasting state and not in
    // the window.
    OSA_KillTimer(s.lightTimer);
    s.lightTimer = -1;
}

void MenuAction(HWND menu, int id) {
    switch (id) {
        case IDC_TM_BACK:
            SendNotifyMessage(menu, MSG_CLOSE, 0, 0);
            break;
        case IDC_TM_KEY:
            KeyTest(menu);
            break;
        case IDC_TM_COLORBAR:
        case IDC_TM_WHITE:
        case IDC_TM_BLACK:
            // Passes 0 for the colour bar, 1 for the white screen and 2 for the black one.
            ColorScreenTest(menu, id - IDC_TM_COLORBAR);
            break;
        case IDC_TM_BACKLIGHT:
            BacklightTest(menu);
            break;
        case IDC_TM_SPEAKER:
            SpeakerTest(menu);
            break;
        case IDC_TM_MICROPHONE:
            MicrophoneTest(menu);
            break;
        case IDC_TM_CAMERA:
            CameraTest(menu);
            break;
        case IDC_TM_SDCARD:
            SdCardTest(menu);
            break;
        case IDC_TM_UART:
            UartTest(menu);
            break;
        case IDC_TM_FM2010:
            // Mode 0 keeps the user's touch calibration in use while the dialog is open.
            FCT2Test(menu, 0);
            break;
        case IDC_TM_CALIBRATION:
            TouchCalibration(menu);
            break;
        case IDC_TM_LINEARITY:
            TouchLinearityTest(menu);
            break;
        case IDC_TM_DOORBELL:
            DoorbellTest(menu);
            break;
        case IDC_TM_RTC:
            RtcTest(menu);
            break;
        case IDC_TM_AUTOTEST:
            AutoTest(menu);
            break;
        case IDC_TM_RESET:
            MessageBoxEx(menu, GetText(kTextNotice), GetText(kTextResetQuestion), kKindConfirm, kCancelOk,
                         kNoCountdown, 0);
            break;
        case IDC_TM_AUTHENTICATION:
            AttestationTest(menu);
            break;
        case IDC_TM_CLEARDATA:
            StartFormat(menu);
            break;
        case IDC_TM_LOGO:
            SwitchBrandAndFlash(menu);
            break;
        case IDC_TM_FAIR:
            SetFairMode(1);
            break;
        case IDC_TM_VORN:
            ToggleLightTest(menu);
            break;
        default:
            break;
    }
}

LRESULT TestModeProc(HWND menu, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            EnterTestModeState();
            // Registers the menu under its id; FlashLogo finds it by that id to send its finished
            // message. MSG_CLOSE takes the entry out again.
            WLCreateNewWindow(menu, IDW_TESTMODE, TYPE_FUNCWIN);
            for (const MenuButton& b : kMenuButtons) {
                const RECT rc{b.x, b.y, b.x + kButtonW, b.y + kButtonH};
                CreateButtonCtrl(menu, &rc, b.id, b.caption != nullptr ? b.caption : GetText(b.text), 0);
            }
            SetWindowElementAttr(menu, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            return 0;
        case MSG_INITDIALOG:
            SetButtonText(menu, IDC_TM_LOGO, BrandLabel(QueryLogoType()));
            // The light test may still be running from an earlier opening, so the caption follows
            // the state.
            SetButtonText(menu, IDC_TM_VORN, state().lightRunning != 0 ? "VORN Stop" : "VORN Start");
            return 1;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(menu);
            SetBkMode(hdc, BM_TRANSPARENT);
            DrawTitleBar(hdc, GetText(kTextMenuTitle));
            EndPaint(menu, hdc);
            return 0;
        }
        case MSG_COMMAND:
            MenuAction(menu, static_cast<int>(wParam));
            return 0;
        case MSG_TIMER:
            if (wParam == AUTOTEST_MONKEY_TIMER) AutoTestStartMonkeys(menu);
            return 0;
        case MSG_FORMAT_DONE:
            ShowFreeSpaceNotice(menu);
            return 0;
        case MSG_LOGO_DONE:
            // Does nothing if the worker has already closed the box.
            if (const HWND box = WLFindWindowByID(IDW_POPWIN_PUBLIC2)) PostMessage(box, MSG_CLOSE, 1, 0);
            return 0;
        case MSG_CLOSE:
            WLDeleteWindow(menu, IDW_TESTMODE, TYPE_FUNCWIN);
            ExitTestModeState();
            EndDialog(menu, 0);
            return 0;
        default:
            return DefaultDialogProc(menu, message, wParam, lParam);
    }
}

}  // namespace

int GetPcbaTestState() {
    return pcbaTestState();
}
void EnterPcbaTestMode() {
    // Keeps the screen saver from covering the screen during the test.
    SetScreenSaverEnable(0);
    pcbaTestState() = 1;
}
void ExitPcbaTestMode() {
    (IsKeltixProtocol() ? KeltixFixture() : VallornFixture()).Leave();
}
void ClearPcbaTestState() {
    pcbaTestState() = 0;
}
int GetTestModeState() {
    return flags().testModeUsers > 0 ? 1 : 0;
}
void EnterTestModeState() {
    ++flags().testModeUsers;
}
// Lowers the count but never below 0, so a surplus call does no harm. If another thread changes
// the count in between, the exchange fails, loads the new value into users and the loop tests it
// again.
void ExitTestModeState() {
    int users = flags().testModeUsers;
    while (users > 0 && !flags().testModeUsers.compare_exchange_weak(users, users - 1)) {
    }
}
int GetPcbaKeyReportState() {
    return flags().keyReport;
}
void SetPcbaKeyReportState(int on) {
    flags().keyReport = on != 0 ? 1 : 0;
}
// Turns key codes 130 to 135 into 1 to 6, so 132 gives 3. Every other code stores 0, which
// therefore means no test key.
void PcbaTestSetKeyValue(int key) {
    constexpr int kFirstKey = 130, kLastKey = 135;
    flags().key = key >= kFirstKey && key <= kLastKey ? key - kFirstKey + 1 : 0;
}
int PcbaTestGetKeyValue() {
    return flags().key;
}
void PcbaTestSetTouchPos(int x, int y) {
    flags().touchX = x;
    flags().touchY = y;
}
void PcbaTestGetTouchPos(int* x, int* y) {
    *x = flags().touchX;
    *y = flags().touchY;
}
int DealRdw18PcbaTest(const CALL_MSG_S* msg) {
    return DealFixtureRequest(VallornFixture(), msg);
}
int DealRdw18PcbaTestEx(const CALL_MSG_EX_S* msg) {
    return DealFixtureRequest(KeltixFixture(), msg);
}

int TestMode(HWND hosting, int, int) {
    return TestPageRun(hosting, TestModeProc, 0);
}

// Divides by 1024000 and drops the remainder, so 52428800 free bytes are shown as 51 MBytes. The
// two parts are joined in reading order to suit the direction of the language.
std::string FormatDoneNotice(std::uint32_t freeBytes) {
    char figure[64];
    std::snprintf(figure, sizeof figure, " user free space = %u MBytes", freeBytes / kBytesPerMByte);
    return JoinInReadingOrder({GetText(kTextFormatDone), figure});
}

// Runs on the format worker started by the menu, but accepts 0 for notify, in which case nobody is
// told. The return value is 0 in every case.
int __StartFormatSpace(HWND notify) {
    EraseUserFlash();
    DeleteSystemCfgFile();
    DeleteAppBootCount();
    ResetFirstBoot();
    // Writes everything out before the pop-up closes and the menu is notified, because the
    // operator may then restart the unit straight away.
    Sync();
    if (const HWND wait = WLFindWindowByID(IDW_POPWIN_WAIT)) SendNotifyMessage(wait, MSG_CLOSE, 0, 0);
    if (notify != 0) SendNotifyMessage(notify, MSG_FORMAT_DONE, 0, 0);
    return 0;
}

// Only starts the flash: 1 means the worker is running, 0 that another flash is busy or an image
// is absent. The outcome arrives later in logoResult.
int FlashLogo() {
    auto& s = state();
    if (s.logoBusy != 0 || !LogoImagesPresent()) return 0;
    // Set before the thread exists and cleared by __UpdateLogoFunc at its end, so a call in
    // between is turned away.
    s.logoBusy = 1;
    FeedWatchDog();
    const HWND menu = WLFindWindowByID(IDW_TESTMODE);
    std::lock_guard lock(s.workersLock);
    // The previous worker is past its flash once logoBusy is 0, so this wait is short.
    Join(s.logoWorker);
    s.logoWorker = std::thread([menu] {
        state().logoResult = __UpdateLogoFunc(0);
        // Sent after the result is stored. Without a menu on the screen the flash still runs and
        // nobody is notified.
        if (menu != 0) PostMessage(menu, MSG_LOGO_DONE, 0, 0);
    });
    return 1;
}

int __UpdateLogoFunc(int) {
    auto& s = state();
    const bool written = WriteBrandLogos();
    // The old brand is taken out whether or not the flash succeeded, so it cannot be written back
    // after a later one.
    const int previous = s.brandBeforeSwitch.exchange(-1);
    if (!written && previous != -1) SetLogoType(previous);
    if (const HWND box = WLFindWindowByID(IDW_POPWIN_PUBLIC2)) PostMessage(box, MSG_CLOSE, 1, 0);
    s.logoBusy = 0;
    return written ? 0 : -1;
}

// Runs on each tick of the light timer and alternates the command: with toggle 0 it stores 1 and
// sends 2 (on), with toggle 1 it stores 0 and sends 1 (off).
void __VORNTestFunc(int) {
    constexpr int kSwitchOn = 2, kSwitchOff = 1;
    int toggle = state().lightToggle;
    // Repeats until the flip succeeds on the value just read, so two overlapping ticks cannot send
    // the same command.
    while (!state().lightToggle.compare_exchange_weak(toggle, toggle == 0 ? 1 : 0)) {
    }
    TestModeNeighbours().sendLightControlCommand(0, toggle == 0 ? kSwitchOn : kSwitchOff);
}

// Must be called before the program ends, since destroying a thread object that is still joinable
// would abort it. It blocks until a running format or flash has finished.
void JoinTestModeWorkers() {
    std::lock_guard lock(state().workersLock);
    Join(state().formatWorker);
    Join(state().logoWorker);
}
