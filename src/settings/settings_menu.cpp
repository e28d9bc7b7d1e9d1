// src/settings/settings_menu.cpp — the settings menu: the categories of setting pages this station
// offers (by protocol and two switches), a list to choose one and "Adjust…" to open it. Only the
// pages that exist open; the other rows do nothing yet.
#include <array>
#include <cstdint>

#include "autounlock_ui.h"
#include "blacklist_ui.h"
#include "ctrlfactory.h"
#include "customkey.h"
#include "display_setting.h"
#include "doorpwd_setting.h"
#include "intercom.h"
#include "langtext.h"
#include "listview.h"
#include "main.h"
#include "monitor.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "relay.h"
#include "settings.h"
#include "settings_texts.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "voicemessage_ui.h"
#include "winlist.h"
#include "zel_scrollbar_basic.h"

namespace {

enum : int {
    IDC_SETTINGS_ADJUST = 9052,
    IDC_SETTINGS_LIST = 9054,
    IDC_SETTINGS_SCROLL = 9055,
    IDC_SETTINGS_BACK = 9056,
};
enum : int {
    kTextAdjust = 195,
    kTextCategories = 196,
};
enum : int {
    kCategoryIntercom = 0,
    kCategoryActuator = 1,
    kCategoryProgramKey = 2,
    kCategoryVoiceMessage = 4,
    kCategoryDoorPassword = 5,
    kCategoryBlacklist = 6,
    kCategoryAudio = 7,
    kCategoryAutoUnlock = 8,
    kCategoryDisplay = 9,
    kCategoryCameraList = 11,
    kCategoryLast = 14,
};
constexpr int kCategories = 15;
// The text of each category's row.
constexpr std::array<int, kCategories> kSettingsContent{311, 327, 405, 407, 350, 375, 380, 183,
                                                        409, 185, 187, 331, 188, 412, 192};
constexpr std::uint64_t kDoubleTapMs = 599;

struct SETTINGS_ITEM {
    int category;
    int text;
};

struct MenuState {
    bool open = false;
    HWND window = HWND_INVALID;
    std::array<SETTINGS_ITEM, kCategories> items{};
    int count = 0;
    std::array<int, kCategories> rows{};
    int lastSelected = 0;
    std::uint64_t lastTapMs = 0;
};
MenuState& menu() {
    static MenuState m;
    return m;
}

void SettingsInitContent() {
    auto& m = menu();
    m.count = 0;
    const auto add = [&](int category) {
        m.items[static_cast<std::size_t>(m.count++)] = {category, kSettingsContent[category]};
    };
    const int first = IsKeltixProtocol() ? kCategoryIntercom : kCategoryAudio;
    for (int c = first; c <= kCategoryAudio; ++c) add(c);
    if (GetCustomVersionFlag() == 0 && GetEngineerAutoUnlockStatus() != 0) add(kCategoryAutoUnlock);
    for (int c = kCategoryAutoUnlock + 1; c <= kCategoryLast; ++c) add(c);
}

void SettingsInitListView(HWND list) {
    auto& m = menu();
    constexpr LISTVIEW_COLUMN kColumns[] = {{483, 0}, {50, 0}};
    ListViewAddColumns(list, kColumns, 2);
    SendMessage(list, MSG_FREEZECTRL, 1, 0);
    for (int n = 0; n < m.count; ++n) {
        m.rows[static_cast<std::size_t>(n)] = ListViewAppendRow(list);
        LVSUBITEM cell{};
        cell.nItem = n;
        cell.pszText = const_cast<char*>(GetText(m.items[static_cast<std::size_t>(n)].text));
        cell.nTextColor = n == m.count - 1 ? static_cast<int>(RGB2Pixel(HDC_SCREEN, 126, 152, 179)) : -1;
        SendMessage(list, LVM_SETSUBITEM, 0, reinterpret_cast<LPARAM>(&cell));
        ListViewSetCell(list, n, 1, "", nullptr);
    }
    SendMessage(list, MSG_FREEZECTRL, 0, 0);
    if (m.count > 0) {
        ListViewSelectFirstRow(list);
    }
}

int SelectedRow(HWND list) {
    const auto selected = static_cast<int>(SendMessage(list, LVM_GETSELECTEDITEM, 0, 0));
    return ListViewGetItemIndex(menu().count, menu().rows.data(), selected);
}

// A second tap on the same row soon after the first acts as "Adjust…".
void SettingsListViewNotifyProc(HWND list, LRESULT, int code, DWORD) {
    if (code != LVN_ITEMCLK) return;
    PlayTouchScreenTone();
    auto& m = menu();
    const std::uint64_t now = GUI_NowMs();
    const auto selected = static_cast<int>(SendMessage(list, LVM_GETSELECTEDITEM, 0, 0));
    if (now - m.lastTapMs <= kDoubleTapMs && selected == m.lastSelected)
        SendNotifyMessage(GetParent(list), MSG_COMMAND, IDC_SETTINGS_ADJUST, 0);
    m.lastSelected = selected;
    m.lastTapMs = now;
}

LRESULT SettingsProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    auto& m = menu();
    switch (message) {
        case MSG_CREATE: {
            const RECT back{603, 267, 794, 327}, adjust{603, 342, 794, 402};
            CreateButtonCtrl(hwnd, &back, IDC_SETTINGS_BACK, GetText(kTextBack), 0);
            CreateButtonCtrl(hwnd, &adjust, IDC_SETTINGS_ADJUST, GetText(kTextAdjust), 0);
            const RECT rc{6, 82, 539, 405};
            const HWND list = CreateListViewCtrl(hwnd, &rc, IDC_SETTINGS_LIST, "");
            ExcludeWindowExStyle(list, WS_EX_TRANSPARENT);
            SettingsInitContent();
            ZEL_SCROLLBARINI ini;
            ini.total_item = m.count;
            ini.page_item = LISTVIEW_PAGE_ROWS;
            ini.pressproc = [] { PlayTouchScreenTone(); };
            const RECT scroll{539, 82, 595, 405};
            CreateZELScrollBarWindow(hwnd, IDC_SETTINGS_SCROLL, &scroll, &ini);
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
            break;
        }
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
            break;
        case MSG_SCROLL_NOTIFY:
            ListViewScrollFixedPage(GetDlgItem(hwnd, IDC_SETTINGS_LIST), static_cast<int>(wParam),
                                    m.rows.data());
            return 0;
        case MSG_CLOSE:
            EndDialog(hwnd, 0);
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(hwnd, IDW_SETTINGS, TYPE_FUNCWIN);
            m.window = HWND_INVALID;
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(hwnd, message, wParam, lParam);
}

}  // namespace

int Settings(HWND parent, int type, int) {
    auto& m = menu();
    if (m.open) return 0;
    m.open = true;
    m.lastTapMs = 0;
    const int result = RunPageDialog(parent, SettingsProc, type);
    m.open = false;
    return result;
}

void SettingOnSelectApp(HWND hWnd, short row) {
    const auto& m = menu();
    if (row < 0 || row >= m.count) return;
    switch (m.items[static_cast<std::size_t>(row)].category) {
        case kCategoryIntercom:
            IntercomSetting(hWnd, 0, 0);
            return;
        case kCategoryActuator:
            RelaySetting(hWnd, 0, 0);
            return;
        case kCategoryProgramKey:
            CustomKeySetting(hWnd, 0, 0);
            return;
        case kCategoryVoiceMessage:
            VoiceMessage(hWnd, 0, 0);
            return;
        case kCategoryDoorPassword:
            DoorPwdSetting(hWnd, 0, 0);
            return;
        case kCategoryBlacklist:
            BlackListSetting(hWnd, 0);
            return;
        case kCategoryAutoUnlock:
            AutoUnlockSetting(hWnd, 0, 0);
            return;
        case kCategoryDisplay:
            DisplaySetting(hWnd, 0, 0);
            return;
        case kCategoryCameraList:
            MonitorSetting(hWnd, 0, 0);
            return;
        default:
            return;
    }
}

HWND GetSettingsWnd() {
    return menu().window;
}
