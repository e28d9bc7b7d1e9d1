// src/monitor/monitor_setting.cpp — the CAMERA LIST page: the monitor list with a tick per camera
// (shown in the monitor view or not), the visual-doorbell camera, renaming, deleting, the camera
// list switched on or off, a refresh that asks the bus for every station's cameras, and
// monitoring of the selected camera.
//
// The list view takes the pen, so the page learns where a row was pressed from the list's own
// pen-down: a tap in the tick column toggles the tick, one on the name only selects the row.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "calllimits.h"
#include "callstate.h"
#include "cameranum.h"
#include "ctrlfactory.h"
#include "editname.h"
#include "langtext.h"
#include "listview.h"
#include "monitor.h"
#include "newwin.h"
#include "phone.h"
#include "phonecall.h"
#include "popwin.h"
#include "protocol.h"
#include "relay.h"
#include "settingpage.h"
#include "settings_texts.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_button_basic.h"
#include "zel_checkbutton_basic.h"
#include "zel_scrollbar_basic.h"

namespace {

// Runs a modal page whose list rows carry the same numbers as the entries of the monitor store, so
// a selected row serves directly as a store index. The window procedure creates the controls,
// loads the saved settings and fills the rows, then hands button presses to one helper per action.
// Helpers that change the store or the doorbell choice redraw the rows from the store instead of
// patching the list. A refresh is driven by a timer and ends by closing the page and asking the
// settings menu to open it again. What the callbacks share sits in a single static state object,
// set up when the dialog is initialised.
enum : int {
    IDC_CAMERA_ENABLE = 77,
    IDC_CAMERA_REFRESH = 79,
    IDC_CAMERA_MONITOR = 80,
    IDC_CAMERA_SCROLL = 9038,
    IDC_CAMERA_DOORBELL = 9071,
    IDC_CAMERA_DELETE = 9073,
    IDC_CAMERA_BACK = 9074,
    IDC_CAMERA_ADJUST = 9075,
    IDC_CAMERA_LIST = 9076,
};
enum : int {
    kTextTitle = 332,
    kTextEnable = 333,
    kTextDoorbell = 334,
};
constexpr int TIMER_CAMERA_REFRESH = 25097;
constexpr int kRefreshUnitTicks = 50;  // 500 ms between two bus requests
constexpr int kKeltixRefreshSlots = 18;
// The last two slots send no request: they are ticks 47 and 48, which RefreshTick uses for the
// camera station count.
constexpr int kVallornRefreshSlots = 48;
constexpr int kVallornCameraStation = 10;
constexpr int kCameraSubCommand = 8;
constexpr int kListCapacity = 1024;
// The count is taken before the new tick is added: with 170 ticked the next one still goes through
// and makes 171, with 171 ticked it is refused.
constexpr int kMostTicked = 170;
// Page coordinates, while the list reports its own: with the list at x 6, list x 1 to 79 counts as
// the tick column.
constexpr int kCheckColumnLeft = 6, kCheckColumnRight = 86;  // page x, both excluded
constexpr int kListLeft = 6;
constexpr int kSettingsReopen = 9052;
constexpr int kCameraInfoUpdating = 0, kCameraInfoListFull = 1;
constexpr int kManualCallFromList = 3;

// `rows` is the row table handed to the list view helpers, and `checks` mirrors each entry's type
// by store index. A `doorbell` of 0 means that no camera is chosen. `listProc` is the list's own
// window procedure, which MonitorListProc must go on calling.
struct PageState {
    std::array<char, 257> name{};
    std::array<int, kListCapacity> rows{};
    std::array<int, kListCapacity> checks{};
    std::uint32_t doorbell = 0;
    int refreshTicks = 0;
    bool checkColumnPress = false;
    BITMAP doorbellIcon{};
    WNDPROC listProc = nullptr;
};
// One object serves every opening of the page and keeps its values after closing, so
// MSG_INITDIALOG and MSG_DESTROY have to reset what must not carry over.
PageState& state() {
    static PageState s;
    return s;
}

HWND List(HWND page) {
    return GetDlgItem(page, IDC_CAMERA_LIST);
}

// The second byte of the address: 0x0203 (515) gives station 2, and the low byte, 3, is the
// camera.
int Station(std::uint32_t address) {
    return static_cast<int>((address >> 8) & 0xFF);
}

// The store index of the selected row, -1 when none.
int SelectedIndex(HWND list) {
    return ListViewSelectedRow(list, state().rows.data(), kListCapacity);
}

struct Entry {
    std::uint32_t address = 0;
    std::int32_t type = 0;
    char name[ADDRLIST_NAME_FIELD + 1] = "";
};
// The fields start at zero and empty, so whatever the store leaves unfilled reads as address 0,
// hidden and without a name.
Entry Read(int index) {
    Entry e;
    MonitorGetMisc(static_cast<std::int16_t>(index), &e.address, &e.type, e.name);
    return e;
}

// `row` is used both as list row and as store index. The tick, the name and the doorbell icon are
// set from a fresh read of the entry, and `checks` is brought in line at the same time, because
// the toggle in MonitorListViewNotifyProc starts from that copy.
void UpdateMonitorSettingItem(HWND list, int row) {
    const Entry e = Read(row);
    auto& s = state();
    char shown[256] = "";
    if (e.name[0] != '\0')
        std::snprintf(shown, sizeof shown, "%s", e.name);
    else
        MonitorDefaultName(e.address, shown, sizeof shown);
    if (row < kListCapacity) s.checks[static_cast<std::size_t>(row)] = e.type;
    ListViewSetCell(list, row, 0, "", nullptr);
    ListViewSetCell(list, row, 1, "", GetCBDefaultBitmap(e.type != 0 ? 1 : 0));
    ListViewSetCell(list, row, 2, shown, nullptr);
    // Without the test for 0, an entry that reads as address 0 would show the icon while no
    // doorbell camera is chosen.
    const bool doorbell = s.doorbell != 0 && e.address == s.doorbell;
    ListViewSetCell(list, row, 3, "", doorbell ? &s.doorbellIcon : nullptr);
}

// The rows made equal to the store, each showing its entry.
void SyncRows(HWND page) {
    const HWND list = List(page);
    // The row table has room for kListCapacity rows, so the total is held to that and a negative
    // one counts as empty.
    const int total = std::clamp(MonitorGetTotal(), 0, kListCapacity);
    ListViewSyncRows(list, state().rows.data(), total, [&](int row) { UpdateMonitorSettingItem(list, row); });
}

// The button follows the selected entry, so this has to be called whenever the selection moves to
// another row.
void EnableDoorbellFor(HWND page, int index) {
    EnableWindow(GetDlgItem(page, IDC_CAMERA_DOORBELL), IsVisualDoorbellCamera(Read(index).address));
}

// The list view's pen-down tells the page whether the press lay in the tick column.
LRESULT MonitorListProc(HWND list, int message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_LBUTTONDOWN) {
        // LOSWORD keeps the sign of the coordinate. Adding the list's left edge turns it into page
        // x, the system the column limits use.
        const int x = LOSWORD(lParam) + kListLeft;
        // Each press overwrites the flag, so a press on the name also clears what an earlier press
        // in the tick column left behind.
        state().checkColumnPress = x > kCheckColumnLeft && x < kCheckColumnRight;
    }
    // The press still has to reach the list's own procedure, which does the selecting and
    // scrolling.
    return state().listProc(list, message, wParam, lParam);
}

// Second half of a tap: MonitorListProc has noted the column at pen-down, and the click
// notification then acts on the row the list has selected. The doorbell button is updated for a
// tap in either column, the tick for one column alone.
void MonitorListViewNotifyProc(HWND list, LRESULT, int code, DWORD) {
    if (code != LVN_ITEMCLK) return;
    auto& s = state();
    // Reading the flag also clears it, so one press can toggle at most one tick, even when the
    // function returns early below.
    const bool inCheckColumn = std::exchange(s.checkColumnPress, false);
    if (SendMessage(list, LVM_GETITEMCOUNT, 0, 0) < 1) return;
    const int k = SelectedIndex(list);
    if (k < 0) return;
    PlayTouchScreenTone();
    const HWND page = GetParent(list);
    const Entry e = Read(k);
    EnableWindow(GetDlgItem(page, IDC_CAMERA_DOORBELL), IsVisualDoorbellCamera(e.address));
    if (!inCheckColumn) return;
    const int ticked = s.checks[static_cast<std::size_t>(k)] != 0 ? 0 : 1;
    // Only switching a tick on is limited; switching one off works however many are set.
    if (ticked == 1 &&
        std::count_if(s.checks.begin(), s.checks.end(), [](int c) { return c != 0; }) > kMostTicked) {
        RequestNewWindow(WINFUNC_POPWIN_CAMERAINFO, 0, TYPE_POPWIN, IDW_POPWIN_CAMERAINFO,
                         kCameraInfoListFull);
        return;
    }
    s.checks[static_cast<std::size_t>(k)] = ticked;
    // Name and address go back as they were read, so an entry without a stored name keeps showing
    // its default text.
    Monitor_ModifyRecordEx(static_cast<std::int16_t>(k), e.name, e.address, ticked);
    ListViewSetCell(list, k, 1, "", GetCBDefaultBitmap(ticked));
}

void CreateMonitorSettingUIControl(HWND page) {
    struct Button {
        int id;
        RECT rc;
        int text;
    };
    const Button buttons[] = {{IDC_CAMERA_DOORBELL, {603, 117, 794, 177}, kTextDoorbell},
                              {IDC_CAMERA_DELETE, {603, 192, 794, 252}, kTextDelete},
                              {IDC_CAMERA_BACK, {603, 267, 794, 327}, kTextBack},
                              {IDC_CAMERA_ADJUST, {603, 342, 794, 402}, kTextAdjustEntry}};
    // The buttons are created with empty captions and get their texts in a second pass, looked up
    // by control id.
    for (const Button& b : buttons) CreateButtonCtrl(page, &b.rc, b.id, "", 0);
    for (const Button& b : buttons) SetWindowText(GetDlgItem(page, b.id), GetText(b.text));
    // The rename button stays visible but disabled while the engineer setting is 0.
    if (GetEngineerEditCameraStatus() == 0) EnableWindow(GetDlgItem(page, IDC_CAMERA_ADJUST), FALSE);
    ZEL_CHECKBUTTONINI check;
    check.enabled = 1;
    check.textid = kTextEnable;
    check.pressproc = [] { PlayTouchScreenTone(); };
    const RECT enable{603, 42, 794, 102};
    CreateCheckButtonWindow(page, IDC_CAMERA_ENABLE, &enable, &check);
    CreateListPageList(page, IDC_CAMERA_LIST, IDC_CAMERA_SCROLL, MonitorGetTotal());
    struct Icon {
        int id;
        RECT rc;
        const char* file;
    };
    for (const Icon& i : {Icon{IDC_CAMERA_MONITOR, {492, 42, 532, 82}, "./res/control/camera.png"},
                          Icon{IDC_CAMERA_REFRESH, {552, 42, 592, 82}, "./res/control/refresh.png"}}) {
        // The icon buttons have no caption: the background picture is blanked and the icon is
        // drawn as the foreground.
        CreateButtonCtrl(page, &i.rc, i.id, "", 0);
        SetBTBKPictureBlank(page, i.id, nullptr);
        SetBTFGPicture(page, i.id, i.file);
    }
}

// The columns must exist before SyncRows writes cells into them. The doorbell button is set for
// entry 0 because the first row is the one selected at the end.
void FillMonitorSettingList(HWND page) {
    const HWND list = List(page);
    constexpr LISTVIEW_COLUMN kColumns[] = {{6, 0}, {44, 0}, {433, kTextName}, {180, kTextAddress}};
    ListViewAddColumns(list, kColumns, 4);
    SyncRows(page);
    if (MonitorGetTotal() > 0)
        EnableDoorbellFor(page, 0);
    else if (g_strLocalInfo.IsSlaveFlag == 0)
        EnableWindow(GetDlgItem(page, IDC_CAMERA_DOORBELL), TRUE);
    ListViewSelectFirstRow(list);
}

// The type of station and the address are checked again here, independently of whether the button
// was enabled.
void ToggleDoorbell(HWND page) {
    const HWND list = List(page);
    if (g_strLocalInfo.IsSlaveFlag != 0) return;
    const int k = SelectedIndex(list);
    if (k < 0) return;
    const std::uint32_t address = Read(k).address;
    if (IsVisualDoorbellCamera(address) == 0) return;
    auto& s = state();
    // Choosing the current doorbell camera again clears the choice: with 2561 stored, pressing on
    // entry 2561 gives 0, while pressing on entry 2562 replaces it.
    s.doorbell = s.doorbell != 0 && s.doorbell == address ? 0 : address;
    SetMonitorListAddr(static_cast<int>(s.doorbell));
    // All rows are redrawn, because the icon may have to leave one row and appear in another.
    SyncRows(page);
}

// The selection is read after the confirmation box has closed, so the entry deleted is the one
// selected at that moment.
void DeleteSelected(HWND page) {
    if (MonitorGetTotal() < 1) return;
    if (MessageBoxEx(page, GetText(kTextConfirm), GetText(kTextDeleteEntry), 3, 4, 0, 0) != 1) return;
    const HWND list = List(page);
    const int k = SelectedIndex(list);
    if (k < 0) return;
    auto& s = state();
    // This has to come before the deletion: afterwards index k belongs to the next entry or to
    // none, and the address could no longer be compared.
    if (s.doorbell != 0 && Read(k).address == s.doorbell) {
        s.doorbell = 0;
        SetMonitorListAddr(0);
    }
    const int deleted = Monitor_Del(static_cast<std::int16_t>(k));
    SyncRows(page);
    const int count = MonitorGetTotal();
    // The selection stays at the same position, now held by the following entry, or moves to the
    // new last row. Deleting row 4 of 5 leaves 4 entries and gives 3; deleting the only entry
    // gives -1.
    const int m = std::min(k, count - 1);
    if (count > 0)
        EnableDoorbellFor(page, m);
    else
        EnableWindow(GetDlgItem(page, IDC_CAMERA_DOORBELL), TRUE);
    ListViewChooseRow(list, GetDlgItem(page, IDC_CAMERA_SCROLL), m);
    // The rows already show the store's real content when the box appears, so an entry that could
    // not be deleted is still visible behind it.
    if (deleted == 0) PopWin_ListNotSavedBox(page);
}

// Starts the renaming with the text the row shows, stored or default. The result comes back to the
// page as MSG_EDITNAME_RESULT and is handled by Renamed.
void AdjustSelected(HWND page) {
    const int k = SelectedIndex(List(page));
    if (k < 0) return;
    const Entry e = Read(k);
    char text[256] = "";
    if (e.name[0] != '\0')
        std::snprintf(text, sizeof text, "%s", e.name);
    else
        MonitorDefaultName(e.address, text, sizeof text);
    EditIndoorName(page, text, EDITNAME_KIND_CAMERA);
}

// A null name leaves the entry alone. The target is the row selected when the result arrives, and
// its address and type are written back unchanged so that only the name differs.
void Renamed(HWND page, const char* name) {
    if (name == nullptr) return;
    const int k = SelectedIndex(List(page));
    if (k < 0) return;
    const Entry e = Read(k);
    auto& buffer = state().name;
    buffer.fill('\0');
    CopyEntryName(buffer.data(), buffer.size(), name);
    const int stored = Monitor_ModifyRecordEx(static_cast<std::int16_t>(k), buffer.data(), e.address, e.type);
    SyncRows(page);
    if (stored == 0) PopWin_ListNotSavedBox(page);
}

// Under Vallorn the camera counts and the call video information are cleared first, so that the
// refresh collects them afresh. The requests themselves are sent from RefreshTick, one per timer
// message, while the popup is up.
void StartRefresh(HWND page) {
    if (!IsKeltixProtocol()) {
        ClearCameraNum();
        ResetCallVideoInfo();
    }
    SetTimer(page, TIMER_CAMERA_REFRESH,
             static_cast<unsigned>(ScaleCallLimit(kRefreshUnitTicks, CallLimitDivisor())));
    PopWin_Camera_Info(page, kCameraInfoUpdating, 0);
}

// Splits the address between two calls: 2818 (11 x 256 + 2) sets camera 2 and then asks for the
// manual-call window of station 11.
void MonitorSelected(HWND page) {
    const int k = SelectedIndex(List(page));
    if (k < 0) return;
    const std::uint32_t address = Read(k).address;
    SetMonitorCameraIdx(static_cast<int>(address & 0xFF));
    RequestManualCallWindow(Station(address), kManualCallFromList);
}

// `value` matters for the enable check button alone, where it is stored as the new list status.
void DealMonitorSettingCmd(HWND page, WPARAM id, LPARAM value) {
    switch (id) {
        case IDC_CAMERA_DOORBELL:
            ToggleDoorbell(page);
            return;
        case IDC_CAMERA_DELETE:
            DeleteSelected(page);
            return;
        case IDC_CAMERA_BACK:
            // Posted rather than sent, so the command handler returns before the page closes.
            SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            return;
        case IDC_CAMERA_ADJUST:
            AdjustSelected(page);
            return;
        case IDC_CAMERA_ENABLE:
            SetMonitorListStatus(static_cast<int>(value));
            return;
        case IDC_CAMERA_REFRESH:
            StartRefresh(page);
            return;
        case IDC_CAMERA_MONITOR:
            MonitorSelected(page);
            return;
        default:
            return;
    }
}

// One bus request per tick for the next camera slot; at the end the page gives way to a fresh
// one that lists what the bus reported meanwhile.
void RefreshTick(HWND page) {
    const int c = ++state().refreshTicks;
    // The slot goes into the high byte and the subcommand into the low one: slot 3 sends 3 x 256 +
    // 8 = 776.
    const auto request = [&] { phone_call(page, CALL_CMD_CAMERA, c * 256 + kCameraSubCommand); };
    bool finished = false;
    if (IsKeltixProtocol()) {
        if (c <= kKeltixRefreshSlots)
            request();
        else
            finished = true;
    } else if (c == kVallornRefreshSlots - 1 || c == kVallornRefreshSlots) {
        UpdateCallVideoNum(kVallornCameraStation);
    } else {
        // Under Vallorn five slots belong to each station, and its count is updated on the first
        // tick after them: tick 6 updates station 1, tick 11 station 2, tick 46 station 9. The
        // same tick then sends its own request.
        if (c > 5 && (c - 1) % 5 == 0) UpdateCallVideoNum((c - 1) / 5);
        if (c <= kVallornRefreshSlots)
            request();
        else
            finished = true;
    }
    // The final tick only ends the run: it is 19 under Keltix and 49 under Vallorn.
    if (!finished) return;
    KillTimer(page, TIMER_CAMERA_REFRESH);
    // Posted in this order, so that the page has closed before the menu opens it again.
    if (const HWND popup = WLFindWindowByID(IDW_POPWIN_CAMERAINFO); popup != 0 && popup != HWND_INVALID)
        SendNotifyMessage(popup, MSG_CLOSE, 0, 0);
    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
    if (const HWND settings = WLFindWindowByID(IDW_SETTINGS); settings != 0 && settings != HWND_INVALID)
        SendNotifyMessage(settings, MSG_COMMAND, kSettingsReopen, 0);
}

// Cases that return 0 end the message here; those that break also pass through DefaultDialogProc.
LRESULT MonitorSettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    auto& s = state();
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(page, IDW_MONITORSETTING, TYPE_FUNCWIN);
            CreateMonitorSettingUIControl(page);
            break;
        case MSG_INITDIALOG: {
            // The icon and the doorbell address are loaded before the list is filled, since
            // drawing a row uses both.
            LoadBitmapFromFile(HDC_SCREEN, &s.doorbellIcon,
                               "./res/control/vorn/08_104_des_levelcall_act.png");
            s.doorbell = static_cast<std::uint32_t>(GetMonitorListAddr());
            s.rows.fill(0);
            s.checks.fill(0);
            s.checkColumnPress = false;
            const HWND list = List(page);
            SetWindowElementRenderer(list, "skin", nullptr);
            ExcludeWindowExStyle(list, WS_EX_TRANSPARENT);
            SetWindowElementAttr(list, WE_BGC_WINDOW, LISTVIEW_BACKGROUND);
            // The previous procedure is kept, because MonitorListProc forwards every message to
            // it.
            s.listProc = SetWindowCallbackProc(list, MonitorListProc);
            FillMonitorSettingList(page);
            // Installed after the filling, so selecting the first row there does not run the click
            // handler.
            SetNotificationCallback(list, MonitorListViewNotifyProc);
            SetCBCheckStatus(page, IDC_CAMERA_ENABLE, GetMonitorListStatus());
            LoadCameraNumFile();
            break;
        }
        case MSG_ERASEBKGND:
            ListPageEraseBackground(page, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(page);
            SettingPageDrawTitle(hdc, kTextTitle);
            constexpr int kHeading[] = {kTextName};
            constexpr int kX[] = {62};
            ListPageDrawHeader(hdc, kHeading, kX, 1);
            EndPaint(page, hdc);
            return 0;
        }
        case MSG_COMMAND:
            DealMonitorSettingCmd(page, wParam, lParam);
            break;
        case MSG_TIMER:
            if (wParam != TIMER_CAMERA_REFRESH) break;
            RefreshTick(page);
            return 0;
        case MSG_EDITNAME_RESULT:
            Renamed(page, reinterpret_cast<const char*>(wParam));
            return 0;
        case MSG_RELAY_ENTRY_SAVED:
            return 0;
        case MSG_SCROLL_NOTIFY: {
            const HWND list = List(page);
            ListViewScrollFixedPage(list, static_cast<int>(wParam), s.rows.data());
            // Scrolling can leave another row selected, so the doorbell button is set again.
            if (const int k = SelectedIndex(list); k >= 0) EnableDoorbellFor(page, k);
            return 0;
        }
        case MSG_CLOSE:
            EndDialog(page, 0);
            return 0;
        // Also covers a page closed in the middle of a refresh: the popup is told to close, the
        // timer stops and the tick count returns to 0, so the next refresh starts at slot 1.
        case MSG_DESTROY:
            if (const HWND popup = WLFindWindowByID(IDW_POPWIN_CAMERAINFO);
                popup != 0 && popup != HWND_INVALID)
                SendNotifyMessage(popup, MSG_CLOSE, 0, 0);
            s.refreshTicks = 0;
            if (IsTimerInstalled(page, TIMER_CAMERA_REFRESH)) KillTimer(page, TIMER_CAMERA_REFRESH);
            UnloadBitmap(&s.doorbellIcon);
            // The descriptor is cleared after unloading, so the static state keeps no pointer to
            // freed pixels.
            s.doorbellIcon = BITMAP{};
            WLDeleteWindow(page, IDW_MONITORSETTING, TYPE_FUNCWIN);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(page, message, wParam, lParam);
}

}  // namespace

// On a master, address 2561 (station 10, camera 1) gives 1 and 2305 (station 9, camera 1) gives 0.
int IsVisualDoorbellCamera(std::uint32_t address) {
    const int station = Station(address);
    return g_strLocalInfo.IsSlaveFlag == 0 && station >= 10 && station <= 18 ? 1 : 0;
}

int MonitorSetting(HWND host, int, int) {
    return RunPageDialog(host, MonitorSettingProc, 0);
}
