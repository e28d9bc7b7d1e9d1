// src/settings/settings_menu.cpp — the settings menu: the categories of setting pages this station
// offers (by protocol and two switches), a list to choose one and "Adjust…" to open it; the
// factory reset (the engineer's switches kept), after which the menu reopens on the language
// page; and the firmware update from the SD card, which a check in a thread of its own makes
// possible when the card holds a package the updater takes.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "TimeSetting.h"
#include "autounlock_ui.h"
#include "bidi.h"
#include "callorders2.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "display_setting.h"
#include "doorpwd_setting.h"
#include "driverinterface.h"
#include "langtext.h"
#include "leavehome_setting.h"
#include "listview.h"
#include "miscellan.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "osa_Time.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "phone.h"
#include "popwin.h"
#include "protocol.h"
#include "screensaver.h"
#include "settings.h"
#include "settings_neighbours.h"
#include "settings_texts.h"
#include "setup_setting.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "timelist_interface.h"
#include "uiservices.h"
#include "updatefirmware.h"
#include "vallorn_update.h"
#include "winlist.h"
#include "zel_scrollbar_basic.h"

namespace {

enum : int {
    IDC_SETTINGS_RESET = 9051,
    IDC_SETTINGS_ADJUST = 9052,
    IDC_SETTINGS_LIST = 9054,
    IDC_SETTINGS_SCROLL = 9055,
    IDC_SETTINGS_BACK = 9056,
};
enum : int {
    kTextFail = 171,
    kTextAdjust = 195,
    kTextCategories = 196,
    kTextUpdateTo = 296,
    kTextUpdating = 297,
    kTextResetFactory = 298,
    kTextFailed = 305,
};
// The numbers index kSettingsContent and give the order of the rows. SettingsInitContent walks
// them as ranges, so a new category needs its place in both. kCategoryUpdate must stay the
// highest, because the colouring and the button rule take the last row for the update.
enum : int {
    kCategoryIntercom = 0,
    kCategoryActuator = 1,
    kCategoryProgramKey = 2,
    kCategoryLeaveHome = 3,
    kCategoryVoiceMessage = 4,
    kCategoryDoorPassword = 5,
    kCategoryBlacklist = 6,
    kCategoryAudio = 7,
    kCategoryAutoUnlock = 8,
    kCategoryDisplay = 9,
    kCategoryDateTime = 10,
    kCategoryCameraList = 11,
    kCategoryLanguage = 12,
    kCategorySetup = 13,
    kCategoryUpdate = 14,
};
// This is also the capacity of items and rows in MenuState, so it must cover the longest menu
// SettingsInitContent can build, which is all 15 categories.
constexpr int kCategories = 15;
// The text of each category's row.
constexpr std::array<int, kCategories> kSettingsContent{311, 327, 405, 407, 350, 375, 380, 183,
                                                        409, 185, 187, 331, 188, 412, 192};
// The limit is inclusive: taps 599 ms apart count as a double tap, taps 600 ms apart don't.
constexpr std::uint64_t kDoubleTapMs = 599;
constexpr int TIMER_SETTINGS_OPENLANG = 25079;
constexpr int TIMER_SETTINGS_SDDETECT = 25092;
constexpr unsigned kOpenLanguageTicks = 2, kCardCheckTicks = 10;
constexpr int kBoxQuestion = 3, kBoxFail = 6, kButtonsNoYes = 5, kButtonsOne = 2;
constexpr int kNoTimeOut = 0, kTimeOut30s = 1;
constexpr const char* kUpdater = "./VallornIndoor_update";
constexpr const char* kFileSystemMark = "filesystem";
// The last row's grey while no update can be had.
constexpr int kGreyRed = 126, kGreyGreen = 152, kGreyBlue = 179;

constexpr int kAutoUnlockDeviceType = 32;
constexpr int kKeyLightLed = 1;

// The engineer's switches, which a reset keeps.
struct EngineerSwitch {
    // Both functions of an entry must belong to the same switch, since ResetFactoryDefault reads
    // the value through get and writes it back through set.
    int (*get)();
    int (*set)(int);
};
constexpr std::array<EngineerSwitch, 7> kEngineerSwitches{{
    {GetEngineerSurveillanceStatus, SetEngineerSurveillanceStatus},
    {GetEngineerAutoSnapshotStatus, SetEngineerAutoSnapshotStatus},
    {GetEngineerManualSnapshotStatus, SetEngineerManualSnapshotStatus},
    {GetEngineerAutoUnlockStatus, SetEngineerAutoUnlockStatus},
    {GetEngineerCopySnapshotStatus, SetEngineerCopySnapshotStatus},
    {GetEngineerDelHistoryStatus, SetEngineerDelHistoryStatus},
    {GetEngineerEditCameraStatus, SetEngineerEditCameraStatus},
}};
// This is the index of the GetEngineerDelHistoryStatus entry above. If the table is reordered it
// must follow, or the reset would let another switch decide whether the call history is deleted.
constexpr std::size_t kDelHistory = 5;

struct SETTINGS_ITEM {
    int category;
    int text;
};

// State of the single settings menu. open covers the whole run of the dialog, while window is set
// only between MSG_INITDIALOG and MSG_DESTROY, so code that needs the window has to check it as
// well as open. Only the first count entries of items are valid.
struct MenuState {
    bool open = false;
    HWND window = HWND_INVALID;
    std::array<SETTINGS_ITEM, kCategories> items{};
    int count = 0;
    // SettingsInitListView hands this array to ListViewSyncRows; finding the selected row and
    // scrolling must use the same array, with count as its length.
    std::array<int, kCategories> rows{};
    int lastSelected = 0;
    std::uint64_t lastTapMs = 0;
};
MenuState& menu() {
    static MenuState m;
    return m;
}

// The SD-card check: one run at a time on a thread of its own; a card message during a run asks
// for one more. What it found reaches the GUI thread under the lock.
struct CardCheck {
    // It is atomic because the GUI thread reads it without the lock while the worker may be
    // writing it.
    std::atomic<int> updateFlag{0};  // as long as the process: a package may be installed
    std::mutex guard;
    // running and again are read and written only under guard; together they make sure that a
    // request made during a run is not lost.
    bool running = false;
    bool again = false;
    std::string package, version;
    std::thread worker;

    CardCheck() = default;
    CardCheck(const CardCheck&) = delete;
    CardCheck& operator=(const CardCheck&) = delete;
    // Destroying a std::thread that is still joinable ends the process, so the worker is waited
    // for first.
    ~CardCheck() { Join(); }
    void Join() {
        if (worker.joinable()) worker.join();
    }
};
CardCheck& card() {
    static CardCheck c;
    return c;
}

// The strings and the flag change under one lock, with the flag last, so a raised flag means that
// the package's name and version are already in place. A failed check empties both strings.
void KeepPackage(bool found) {
    auto& c = card();
    std::lock_guard lock(c.guard);
    c.package = found ? GetUpdatePackageName() : "";
    c.version = found ? GetUpdatePackageVer() : "";
    c.updateFlag = found ? 1 : 0;
}

// Whether the card holds a package the updater takes, with room for it; the package found is
// kept for the update start.
int IsAllowUpdateFirmware() {
    // The flag drops before the card is looked at, so no update can be started on the strength of
    // an earlier result while the check runs. The early return below leaves it at 0.
    card().updateFlag = 0;
    if (!OSA_FileIsExist(kUpdater) || IsSDCardMounted() == 0) return 0;
    // Zero means a package was found. The file-system package is tried first, so it wins when the
    // card holds both kinds; the space check further down concerns the other kind only.
    if (check_update_filesystem_package(OSA_GetVFAT()) == 0) {
        KeepPackage(true);
        return 1;
    }
    if (check_update_package(OSA_GetVFAT()) != 0 ||
        check_remaining_space_for_update(GetUpdatePackageName()) != 0) {
        KeepPackage(false);
        return 0;
    }
    KeepPackage(true);
    return 1;
}

// Body of the worker thread. It touches no window directly: a find is announced by a broadcast,
// and SettingsProc then recolours the row and the button on its own thread.
void detectSDCard() {
    auto& c = card();
    for (;;) {
        if (IsAllowUpdateFirmware() == 1) BroadcastMsg2MainWin(MSG_UPDATE_AVAILABLE, 0, 0);
        // The test of again and the clearing of running form one step under the lock. A request
        // from StartCardCheck therefore either comes before it and causes another round, or comes
        // after it, finds running false and starts a new thread.
        std::lock_guard lock(c.guard);
        if (!c.again) {
            c.running = false;
            return;
        }
        c.again = false;
    }
}

void StartCardCheck() {
    auto& c = card();
    {
        std::lock_guard lock(c.guard);
        if (c.running) {
            c.again = true;
            return;
        }
        c.running = true;
    }
    // The previous worker may have finished but is still joinable, and assigning to a joinable
    // std::thread ends the process. The join is done outside the lock, which the worker itself
    // needs; running is already false in the old worker, so the wait is short.
    c.Join();
    c.worker = std::thread(detectSDCard);
}

// Builds the rows in category order. With Keltix the first loop adds 0 to 7, otherwise only 7;
// category 8 depends on the two switches, and 9 to 14 always follow. The menu thus has 15 or 14
// rows with Keltix and 8 or 7 without, and the update is last in each case.
void SettingsInitContent() {
    auto& m = menu();
    m.count = 0;
    const auto add = [&](int category) {
        m.items[static_cast<std::size_t>(m.count++)] = {category, kSettingsContent[category]};
    };
    const int first = IsKeltixProtocol() ? kCategoryIntercom : kCategoryAudio;
    for (int c = first; c <= kCategoryAudio; ++c) add(c);
    if (GetCustomVersionFlag() == 0 && GetEngineerAutoUnlockStatus() != 0) add(kCategoryAutoUnlock);
    for (int c = kCategoryAutoUnlock + 1; c <= kCategoryUpdate; ++c) add(c);
}

// The row differs from the category number when categories are left out: language is category 12,
// but without Keltix and without auto unlock the rows are 7, 9, 10, 11, 12 and so on, which makes
// it row 4.
int SettingsGetLanguageRow() {
    const auto& m = menu();
    for (int n = 0; n < m.count; ++n)
        if (m.items[static_cast<std::size_t>(n)].category == kCategoryLanguage) return n;
    return 0;
}

void ColourLastRow(HWND list) {
    const auto& m = menu();
    if (m.count == 0) return;
    LVSUBITEM cell{};
    cell.nItem = m.count - 1;
    // The text is passed again together with the colour, because the same message carries both for
    // the cell. The cast only satisfies the structure's non-const field.
    cell.pszText = const_cast<char*>(GetText(m.items[static_cast<std::size_t>(m.count - 1)].text));
    cell.nTextColor = card().updateFlag != 0
                          ? -1
                          : static_cast<int>(RGB2Pixel(HDC_SCREEN, kGreyRed, kGreyGreen, kGreyBlue));
    SendMessage(list, LVM_SETSUBITEM, 0, reinterpret_cast<LPARAM>(&cell));
}

void SettingsInitListView(HWND list) {
    auto& m = menu();
    constexpr LISTVIEW_COLUMN kColumns[] = {{483, 0}, {50, 0}};
    ListViewAddColumns(list, kColumns, 2);
    const int language = SettingsGetLanguageRow();
    // The callback fills one row at a time: the category's text in the first column, and in the
    // second the icon for the language row or nothing. GetLanguageSettingBmp may also give null
    // while the icon isn't loaded.
    ListViewSyncRows(list, m.rows.data(), m.count, [&](int n) {
        ListViewSetCell(list, n, 0, GetText(m.items[static_cast<std::size_t>(n)].text), nullptr);
        ListViewSetCell(list, n, 1, "", n == language ? GetLanguageSettingBmp() : nullptr);
    });
    // The colour needs the last row to exist, so it is set after the rows are filled.
    ColourLastRow(list);
    if (m.count > 0) ListViewSelectFirstRow(list);
}

int SelectedRow(HWND list) {
    return ListViewSelectedRow(list, menu().rows.data(), menu().count);
}

bool SettingsIsUpdateRowSelected(HWND list) {
    return SelectedRow(list) == menu().count - 1;
}

// "Adjust…" opens the selected row; on the last row it reads "Updating" and works only while a
// package may be installed.
void ApplyAdjustRule(HWND hwnd) {
    const HWND adjust = GetDlgItem(hwnd, IDC_SETTINGS_ADJUST);
    const bool update = SettingsIsUpdateRowSelected(GetDlgItem(hwnd, IDC_SETTINGS_LIST));
    const char* caption = GetText(update ? kTextUpdating : kTextAdjust);
    char shown[64] = "";
    GetWindowText(adjust, shown, sizeof shown);
    // The caption is set only when it differs from the one shown, which spares the button a
    // needless redraw on each click or scroll.
    if (std::string_view(shown) != caption) SetWindowText(adjust, caption);
    EnableWindow(adjust, !update || card().updateFlag != 0 ? TRUE : FALSE);
}

// A second tap on the same row soon after the first acts as "Adjust…".
void SettingsListViewNotifyProc(HWND list, LRESULT, int code, DWORD) {
    if (code != LVN_ITEMCLK) return;
    const HWND hwnd = GetParent(list);
    // The rule is applied before the double-tap test, so the button's enabled state below already
    // belongs to the row just tapped.
    ApplyAdjustRule(hwnd);
    // A tap on the update row stays silent while no package may be installed.
    if (!SettingsIsUpdateRowSelected(list) || card().updateFlag != 0) PlayTouchScreenTone();
    auto& m = menu();
    const std::uint64_t now = GUI_PenMs();
    const auto selected = static_cast<int>(SendMessage(list, LVM_GETSELECTEDITEM, 0, 0));
    // For example, taps on row 3 at 10000 and 10400 ms are 400 ms apart and open the page; at
    // 10000 and 10700 they only select. The button must also be enabled, so a double tap can't
    // open the update row when the button itself couldn't.
    if (now - m.lastTapMs <= kDoubleTapMs && selected == m.lastSelected &&
        IsWindowEnabled(GetDlgItem(hwnd, IDC_SETTINGS_ADJUST)))
        SendNotifyMessage(hwnd, MSG_COMMAND, IDC_SETTINGS_ADJUST, 0);
    m.lastSelected = selected;
    m.lastTapMs = now;
}

void ShowFailure(HWND hWnd) {
    MessageBoxEx(hWnd, GetText(kTextFail), GetText(kTextFailed), kBoxFail, kButtonsOne, kTimeOut30s, 0);
}

// A file-system package is written by erasing the file-system partition and rebooting; each
// step only after the one before it succeeded.
void UpdateFileSystem(HWND hWnd, const std::string& version) {
    const std::string question = JoinInReadingOrder({GetText(kTextUpdateTo), " \n", version});
    if (PopWin_Update(hWnd, 0, 0, question.c_str()) != 1) return;
    // The || chain stops at the first command that returns nonzero: if touch fails nothing is
    // erased, and if the erase fails there is no reboot. In either case the failure box appears.
    if (OSA_ExecShellCmd({"touch", "/usr/mnt/needreboot"}, 0) != 0 ||
        OSA_ExecShellCmd({"flash_eraseall", "/dev/mtd2"}, 0) != 0 || OSA_ExecShellCmd({"reboot"}, 0) != 0)
        ShowFailure(hWnd);
}

// An application package goes to the updater, started apart from the station, which then ends.
// The station's protocol goes after the package and its version, so that the updater reads the
// settings as the station does.
void UpdateApplication(HWND hWnd, const std::string& package, const std::string& version) {
    const std::string question = JoinInReadingOrder({GetText(kTextUpdateTo), " ", version, "?"});
    // Only the answer 1 goes on; any other result leaves the station running and unchanged.
    if (MessageBoxEx(hWnd, GetText(kTextConfirm), question.c_str(), kBoxQuestion, kButtonsNoYes, kNoTimeOut,
                     0) != 1)
        return;
    SetSystemState(0);
    // The arguments are passed as separate strings in the order the updater gets them: package,
    // version, then "1" for Keltix or "0" otherwise.
    if (OSA_ExecShellCmdBackground({kUpdater, package, version, IsKeltixProtocol() ? "1" : "0"}) != 0) {
        ShowFailure(hWnd);
        return;
    }
    // Reached only when the updater was started; after a failed start the station goes on running.
    PostQuitMessage(GetBroadcastMainWin());
}

void StartFirmwareUpdate(HWND hWnd) {
    auto& c = card();
    // The button's state isn't relied on alone: SettingOnSelectApp can also be called from outside
    // the menu with the last row.
    if (c.updateFlag == 0) return;
    std::string package, version;
    {
        // Copies are taken so that the lock isn't held while a question waits for its answer, and
        // a new check can't change the strings in the meantime.
        std::lock_guard lock(c.guard);
        package = c.package;
        version = c.version;
    }
    // The kind of package is told by its name alone: any name containing "filesystem" takes the
    // path that erases the partition.
    if (package.find(kFileSystemMark) != std::string::npos)
        UpdateFileSystem(hWnd, version);
    else
        UpdateApplication(hWnd, package, version);
}

// A nonzero status only starts a check; the row and the button change later, when
// MSG_UPDATE_AVAILABLE arrives. Zero withdraws the update at once.
void OnCardStatus(HWND hwnd, WPARAM status) {
    if (status != 0) {
        StartCardCheck();
        return;
    }
    card().updateFlag = 0;
    ColourLastRow(GetDlgItem(hwnd, IDC_SETTINGS_LIST));
    ApplyAdjustRule(hwnd);
    // Whatever window is registered under this id gets closed, not just a question about the
    // update.
    if (const HWND box = WLFindWindowByID(IDW_POPWIN_PUBLIC); box != 0)
        SendNotifyMessage(box, MSG_CLOSE, 0, 0);
}

// Creation builds the controls, MSG_INITDIALOG fills the list and starts the timers, and later
// messages keep the last row and the button in step with the card. Cases that break still reach
// the default procedure; those that return 0 don't.
LRESULT SettingsProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    auto& m = menu();
    switch (message) {
        case MSG_CREATE: {
            const RECT reset{603, 42, 794, 102}, back{603, 267, 794, 327}, adjust{603, 342, 794, 402};
            CreateButtonCtrl(hwnd, &reset, IDC_SETTINGS_RESET, GetText(kTextResetFactory), 0);
            CreateButtonCtrl(hwnd, &back, IDC_SETTINGS_BACK, GetText(kTextBack), 0);
            CreateButtonCtrl(hwnd, &adjust, IDC_SETTINGS_ADJUST, GetText(kTextAdjust), 0);
            // The categories must be settled first, because the list below is created for m.count
            // rows.
            SettingsInitContent();
            CreateListPageList(hwnd, IDC_SETTINGS_LIST, IDC_SETTINGS_SCROLL, m.count);
            const HWND list = GetDlgItem(hwnd, IDC_SETTINGS_LIST);
            ExcludeWindowExStyle(list, WS_EX_TRANSPARENT);
            SetWindowElementAttr(hwnd, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            SetWindowElementRenderer(list, "skin", nullptr);
            SetWindowElementAttr(list, WE_BGC_WINDOW, LISTVIEW_BACKGROUND);
            WLCreateNewWindow(hwnd, IDW_SETTINGS, TYPE_FUNCWIN);
            break;
        }
        case MSG_INITDIALOG: {
            m.window = hwnd;
            const HWND list = GetDlgItem(hwnd, IDC_SETTINGS_LIST);
            SettingsInitListView(list);
            SetNotificationCallback(list, SettingsListViewNotifyProc);
            // The card check is put off to a timer, so the menu opens without waiting for it.
            SetTimer(hwnd, TIMER_SETTINGS_SDDETECT, kCardCheckTicks);
            // The requested language page isn't opened from here but by a one-shot timer, once
            // this message has been handled. The type is kept in the window's additional data,
            // where SettingOnSelectApp picks it up.
            if (lParam == LANGUAGE_AFTER_RESET || lParam == LANGUAGE_ASKED) {
                SetWindowAdditionalData2(hwnd, static_cast<DWORD>(lParam));
                SetTimer(hwnd, TIMER_SETTINGS_OPENLANG, kOpenLanguageTicks);
            }
            break;
        }
        case MSG_TIMER:
            if (wParam == TIMER_SETTINGS_SDDETECT) {
                // Killing the timer makes it fire once; later checks come from card messages.
                KillTimer(hwnd, TIMER_SETTINGS_SDDETECT);
                StartCardCheck();
            } else if (wParam == TIMER_SETTINGS_OPENLANG && IsTimerInstalled(hwnd, TIMER_SETTINGS_OPENLANG)) {
                KillTimer(hwnd, TIMER_SETTINGS_OPENLANG);
                SettingOnSelectApp(hwnd, static_cast<short>(SettingsGetLanguageRow()));
            }
            return 0;
        case MSG_ERASEBKGND:
            ListMenuEraseBackground(hwnd, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            SetBkMode(hdc, BM_TRANSPARENT);
            DrawTitleBar(hdc, GetText(kTextSystemSettings));
            constexpr int kHeading[] = {kTextCategories};
            constexpr int kX[] = {14};
            ListPageDrawHeader(hdc, kHeading, kX, 1);
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_COMMAND:
            if (wParam == IDC_SETTINGS_ADJUST)
                SettingOnSelectApp(hwnd,
                                   static_cast<short>(SelectedRow(GetDlgItem(hwnd, IDC_SETTINGS_LIST))));
            else if (wParam == IDC_SETTINGS_BACK)
                SendNotifyMessage(hwnd, MSG_CLOSE, 0, 0);
            else if (wParam == IDC_SETTINGS_RESET)
                PopWin_ResetFactory(hwnd, 0, 0);
            break;
        case MSG_SCROLL_NOTIFY:
            ListViewScrollFixedPage(GetDlgItem(hwnd, IDC_SETTINGS_LIST), static_cast<int>(wParam),
                                    m.rows.data());
            // Scrolling is followed by the rule because the selected row may have become, or
            // ceased to be, the update row.
            ApplyAdjustRule(hwnd);
            return 0;
        case MSG_UPDATE_AVAILABLE:
            ColourLastRow(GetDlgItem(hwnd, IDC_SETTINGS_LIST));
            ApplyAdjustRule(hwnd);
            return 0;
        case MSG_SDCARD_STATUS:
            OnCardStatus(hwnd, wParam);
            return 0;
        case MSG_CLOSE:
            EndDialog(hwnd, 0);
            return 0;
        case MSG_DESTROY:
            KillTimer(hwnd, TIMER_SETTINGS_SDDETECT);
            KillTimer(hwnd, TIMER_SETTINGS_OPENLANG);
            WLDeleteWindow(hwnd, IDW_SETTINGS, TYPE_FUNCWIN);
            // Closing the menu waits here for a running check, including any further round it was
            // asked for, so no worker outlives the window.
            card().Join();
            m.window = HWND_INVALID;
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Blocks until the menu closes. A call made while the menu is open starts no second dialog and
// returns 0; for the two language types it first opens the language page.
int Settings(HWND parent, int type, int) {
    auto& m = menu();
    if (m.open) {
        // A factory reset, or a caller asking for the language, reaches the open menu.
        if ((type == LANGUAGE_AFTER_RESET || type == LANGUAGE_ASKED) && m.window != 0 &&
            m.window != HWND_INVALID) {
            // The type must be stored before the next call, since SettingOnSelectApp reads it from
            // this window and not from a parameter.
            SetWindowAdditionalData2(m.window, static_cast<DWORD>(type));
            SettingOnSelectApp(parent, static_cast<short>(SettingsGetLanguageRow()));
        }
        return 0;
    }
    m.open = true;
    // A tap from an earlier opening must not pair with the first tap in this one.
    m.lastTapMs = 0;
    const int result = RunPageDialog(parent, SettingsProc, type);
    m.open = false;
    return result;
}

// row is a position in the menu as built, not a category number, so it has a meaning only after
// SettingsInitContent has run.
void SettingOnSelectApp(HWND hWnd, short row) {
    const auto& m = menu();
    if (row < 0 || row >= m.count) return;
    switch (m.items[static_cast<std::size_t>(row)].category) {
        case kCategoryIntercom:
            SettingsNeighbours().intercomSetting(hWnd, 0, 0);
            return;
        case kCategoryActuator:
            SettingsNeighbours().relaySetting(hWnd, 0, 0);
            return;
        case kCategoryProgramKey:
            SettingsNeighbours().customKeySetting(hWnd, 0, 0);
            return;
        case kCategoryLeaveHome:
            LeaveHomeSetting(hWnd, 0, 0);
            return;
        case kCategoryVoiceMessage:
            SettingsNeighbours().voiceMessage(hWnd, 0, 0);
            return;
        case kCategoryDoorPassword:
            DoorPwdSetting(hWnd, 0, 0);
            return;
        case kCategoryBlacklist:
            SettingsNeighbours().blackListSetting(hWnd, 0);
            return;
        case kCategoryAudio:
            VolumeSetting(hWnd, 0, 0);
            return;
        case kCategoryAutoUnlock:
            AutoUnlockSetting(hWnd, 0, 0);
            return;
        case kCategoryDisplay:
            DisplaySetting(hWnd, 0, 0);
            return;
        case kCategoryDateTime:
            TimeSetting(hWnd, 0, 0);
            return;
        case kCategoryCameraList:
            SettingsNeighbours().monitorSetting(hWnd, 0, 0);
            return;
        case kCategoryLanguage:
            // The type comes from the menu window's additional data, where MSG_INITDIALOG or
            // Settings put it.
            LanguageSetting(hWnd, static_cast<int>(GetWindowAdditionalData2(m.window)), 0);
            return;
        case kCategorySetup:
            SetupSetting(hWnd, 0, 0);
            return;
        // Only kCategoryUpdate is left for this branch. A new category without a case of its own
        // would also end up here and start the firmware update.
        default:
            StartFirmwareUpdate(hWnd);
            return;
    }
}

// The order matters: the engineer's switches are read while the old settings still exist, the
// settings file goes next, then the records, then CfgInit loads the settings anew and the screen,
// the sound and the windows are brought in line.
int ResetFactoryDefault() {
    std::array<int, kEngineerSwitches.size()> kept{};
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = kEngineerSwitches[i].get();
    // Nothing else goes unless the settings can: a failed reset leaves the station as it was.
    if (DeleteSystemCfgFile() != 1) {
        const HWND top = WLFindTopFuncWindow();
        ShowFailure(top != 0 ? top : GetDesktopWnd());
        return 0;
    }
    const SETTINGS_NEIGHBOURS& above = SettingsNeighbours();
    // The channel is looked up before the records are reset; its number is used further down for
    // sendOnOffCommand.
    const int channel = above.findVORNChannelByType(kAutoUnlockDeviceType);
    // The value saved above decides this. With the switch at 0 the call history survives the
    // reset.
    if (kept[kDelHistory] != 0) {
        above.callHistorySetDeleteAllStop(0);
        above.makeCallHis4Ui(0);
        above.callHistoryDelAll();
    }
    above.monitorResetAllRecords();
    if (IsKeltixProtocol()) ClearDoorPwdCmdEx();  // only Keltix has a door-open code
    if (!OSA_FileIsExist("system.cfg") || IsFirstBoot() == 1) SetLanguageReset(1);
    CfgInit();
    // From here on the values are read back after CfgInit, so the brightness, and further down the
    // mute state and the key light, follow the new settings rather than the old ones.
    SetLcdBrightness(static_cast<std::int16_t>(GetBrightnessVal()));
    Close_AllChildWindow(GetDesktopWnd());
    SendNotifyMessage(GetDesktopWnd(), MSG_LANGUAGE_CHANGED, 0, 0);
    SendNotifyMessage(GetSTBarWnd(), MSG_LANGUAGE_CHANGED, 0, 0);
    // The request to reopen the menu comes after the open windows were told to close; sent
    // earlier, the new menu could be closed along with them.
    BroadcastMsg2MainWin(MSG_OPEN_SETTINGS, LANGUAGE_AFTER_RESET, 0);
    SetSTMute(GetMuteStatus());
    if (GetKeyLightStatus() == 1) SetLedOff(kKeyLightLed);
    SetSTUnlock(0);
    above.sendOnOffCommand(channel, 1);
    // The fields not set below stay zero, so the clock starts at the beginning of 1 January 2013.
    DATE_TIME_S clock{};
    clock.u16Year = 2013;
    clock.u16Month = 1;
    clock.u16Day = 1;
    SetSystemDateTime(&clock);
    TCResetAutoUnlock();
    OSA_FileDel("./autounlock.cfg");
    ScreenSaver_UI_Initialize();
    if (IsKeltixProtocol() && IsIndoorNumBySoftware()) {
        SetIndoorStationAddr(1);
        SetLocalAddr2Num(1);
    }
    // Written back only now, after the file was deleted and CfgInit has run, so that neither step
    // can undo the engineer's choices.
    for (std::size_t i = 0; i < kept.size(); ++i) kEngineerSwitches[i].set(kept[i]);
    return 1;
}

HWND GetSettingsWnd() {
    return menu().window;
}

int GetUpdateFirmwareFlag() {
    return card().updateFlag;
}
