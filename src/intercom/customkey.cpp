// src/intercom/customkey.cpp
#include "customkey.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "addrlist_page.h"
#include "ctrlfactory.h"
#include "intercom.h"
#include "langtext.h"
#include "listview.h"
#include "phonewin.h"
#include "relay.h"
#include "settingpage.h"
#include "settings_texts.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_scrollbar_basic.h"

namespace {

// Lets the user choose what the programmable key does and turns that choice into an action. The
// page rebuilds its row texts from the intercom and actuator lists when it opens, puts them into a
// list view and selects the stored row; OK stores the number of the selected row.
// GetCustomKeyAction later decodes this number against the lists as they are then, so it and
// BuildCustomKeyItemText must keep the same order: second lock, guard unit, intercom entries,
// actuators, none. Texts and row handles sit in one static state shared by the page's functions.
enum : int {
    IDC_CUSTOMKEY_BACK = 10770,
    IDC_CUSTOMKEY_OK = 10771,
    IDC_CUSTOMKEY_LIST = 10772,
    IDC_CUSTOMKEY_SCROLL = 10773,
};
enum : int {
    kTextIntercom = 309,
    kTextActuator = 328,
    kTextProgramButton = 405,
    kTextTitle = 406,
    kTextGuardUnit = 425,
    kTextSecondLock = 426,
    kTextNone = 427,
};
// Values of the kind field that GetCustomKeyAction fills in. They are not row numbers: none is 4
// here, while its row comes after the last actuator.
enum : int { kActionSecondLock, kActionGuardUnit, kActionCallOut, kActionActuator, kActionNone };
constexpr int kFixedRows = 3;  // second lock, guard unit, none
// 32 is the capacity of the intercom list, which leaves 10 rows for actuators when it is full;
// with the fixed rows that makes 45 slots.
constexpr int kSlots = 32 + 10 + kFixedRows;
constexpr int kSlotSize = 257;

// Static storage outlives the page, so both arrays hold the previous opening's data until they are
// cleared and filled again.
struct PageState {
    std::array<std::array<char, kSlotSize>, kSlots> texts{};
    std::array<int, kSlots> rows{};
};
PageState& state() {
    static PageState s;
    return s;
}

int RowCount() {
    return CallOutGetTotal() + RelayGetTotal() + kFixedRows;
}

// One slot per row: the fixed rows, the intercom entries and the actuators by name.
void BuildCustomKeyItemText() {
    auto& texts = state().texts;
    for (auto& t : texts) t.fill('\0');
    const int calls = CallOutGetTotal(), relays = RelayGetTotal();
    auto put = [&](int slot, const char* name, int defaultText, int number) {
        if (slot >= kSlots) return;
        char* out = texts[static_cast<std::size_t>(slot)].data();
        // A null name leaves the slot blank, while an empty one gets the default name. The number
        // comes in counted from 1 and goes to AddrListDefaultName counted from 0.
        if (name == nullptr) return;
        if (name[0] != '\0')
            std::snprintf(out, kSlotSize, "%s", name);
        else
            std::snprintf(out, kSlotSize, "%s", AddrListDefaultName(defaultText, number - 1).c_str());
    };
    std::snprintf(texts[0].data(), kSlotSize, "%s", GetText(kTextSecondLock));
    std::snprintf(texts[1].data(), kSlotSize, "%s", GetText(kTextGuardUnit));
    for (int i = 0; i < calls; ++i)
        put(2 + i, CallOutGetName(static_cast<std::int16_t>(i)), kTextIntercom, i + 1);
    for (int i = 0; i < relays; ++i)
        put(2 + calls + i, RelayGetName(static_cast<std::int16_t>(i)), kTextActuator, i + 1);
    // With 3 intercom entries and 2 actuators, the entries fill slots 2 to 4, the actuators 5 and
    // 6, and none lands in slot 7, the last of the 8 rows.
    if (2 + calls + relays < kSlots)
        std::snprintf(texts[static_cast<std::size_t>(2 + calls + relays)].data(), kSlotSize, "%s",
                      GetText(kTextNone));
}

void FillCustomKeyList(HWND list, int rows) {
    if (list == 0 || rows <= 0) return;
    // 589 is the span from x 6 to 595 and 56 the scroll bar's width, so the column is 533 wide,
    // exactly the list's width from 6 to 539.
    constexpr LISTVIEW_COLUMN kColumn[] = {{589 - 56, 0}};
    ListViewAddColumns(list, kColumn, 1);
    auto& s = state();
    s.rows.fill(0);
    // The list is frozen while rows are added, so it doesn't repaint for each one.
    SendMessage(list, MSG_FREEZECTRL, 1, 0);
    for (int row = 0; row < std::min(rows, kSlots); ++row) {
        s.rows[static_cast<std::size_t>(row)] = ListViewAppendRow(list);
        ListViewSetCell(list, row, 0, s.texts[static_cast<std::size_t>(row)].data(), nullptr);
    }
    SendMessage(list, MSG_FREEZECTRL, 0, 0);
    ListViewSelectFirstRow(list);
}

// The stored choice selected and in view; an index naming no row selects the first.
void ShowStoredChoice(HWND page) {
    const auto rows = static_cast<unsigned>(RowCount());
    // A negative stored value turns into a huge unsigned one and so also ends up selecting the
    // first row.
    auto index = static_cast<unsigned>(GetCustomKeyIndex());
    const HWND scroll = GetDlgItem(page, IDC_CUSTOMKEY_SCROLL);
    // A valid row beyond the first page is placed at the bottom of the view: the first visible row
    // is then the index less a page, plus one.
    if (index >= rows)
        index = 0;
    else
        SendMessage(scroll, MSG_SCROLL_CHANGENUM,
                    index >= LISTVIEW_PAGE_ROWS ? index - (LISTVIEW_PAGE_ROWS - 1) : 0,
                    static_cast<LPARAM>(rows));
    SendMessage(GetDlgItem(page, IDC_CUSTOMKEY_LIST), LVM_CHOOSEITEM, index, 0);
}

void DealCustomKeySettingCmd(HWND page, WPARAM id) {
    const HWND list = GetDlgItem(page, IDC_CUSTOMKEY_LIST);
    if (list == 0) return;
    if (id == IDC_CUSTOMKEY_OK) {
        // OK with no row selected stores nothing, yet the page still closes.
        if (const int row = ListViewSelectedRow(list, state().rows.data(), kSlots); row >= 0)
            SetCustomKeyIndex(row);
    } else if (id != IDC_CUSTOMKEY_BACK) {
        return;
    }
    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
}

LRESULT CustomKeySettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE: {
            const RECT back{603, 267, 794, 327}, ok{603, 342, 794, 402};
            CreateButtonCtrl(page, &back, IDC_CUSTOMKEY_BACK, GetText(kTextBack), 0);
            CreateButtonCtrl(page, &ok, IDC_CUSTOMKEY_OK, GetText(kTextOk), 0);
            const RECT rc{6, 82, 539, 405};
            const HWND list = CreateListViewCtrl(page, &rc, IDC_CUSTOMKEY_LIST, "");
            ExcludeWindowExStyle(list, WS_EX_TRANSPARENT);
            ZEL_SCROLLBARINI ini;
            ini.total_item = RowCount();
            ini.page_item = LISTVIEW_PAGE_ROWS;
            ini.pressproc = [] { PlayTouchScreenTone(); };
            const RECT scroll{539, 82, 595, 405};
            CreateZELScrollBarWindow(page, IDC_CUSTOMKEY_SCROLL, &scroll, &ini);
            SetWindowElementAttr(page, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            SetWindowElementRenderer(list, "skin", nullptr);
            SetWindowElementAttr(list, WE_BGC_WINDOW, LISTVIEW_BACKGROUND);
            WLCreateNewWindow(page, IDW_PROGRAMKEY, TYPE_FUNCWIN);
            break;
        }
        // The texts must exist before the list is filled, and the list before a row can be chosen
        // in it. The notification callback comes last, so filling and choosing do not call it.
        case MSG_INITDIALOG: {
            BuildCustomKeyItemText();
            const HWND list = GetDlgItem(page, IDC_CUSTOMKEY_LIST);
            FillCustomKeyList(list, RowCount());
            ShowStoredChoice(page);
            SetNotificationCallback(list, ListViewNotifyProc);
            break;
        }
        case MSG_ERASEBKGND:
            ListMenuEraseBackground(page, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(page);
            SetBkMode(hdc, BM_TRANSPARENT);
            SettingPageDrawTitle(hdc, kTextTitle);
            constexpr int kHeading[] = {kTextProgramButton};
            constexpr int kX[] = {14};
            ListPageDrawHeader(hdc, kHeading, kX, 1);
            EndPaint(page, hdc);
            return 0;
        }
        case MSG_COMMAND:
            DealCustomKeySettingCmd(page, wParam);
            break;
        case MSG_SCROLL_NOTIFY:
            ListViewScrollFixedPage(GetDlgItem(page, IDC_CUSTOMKEY_LIST), static_cast<int>(wParam),
                                    state().rows.data());
            break;
        case MSG_CLOSE:
            EndDialog(page, 0);
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(page, IDW_PROGRAMKEY, TYPE_FUNCWIN);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(page, message, wParam, lParam);
}

}  // namespace

int CustomKeySetting(HWND host, int wparam, int) {
    return RunPageDialog(host, CustomKeySettingProc, wparam);
}

// An index past the "None" row (the lists shrank since it was stored) does nothing, rather than
// calling or switching address 0.
int GetCustomKeyAction(CUSTOM_KEY_ACTION* action) {
    if (action == nullptr) return 0;
    const auto index = static_cast<unsigned>(GetCustomKeyIndex());
    const auto calls = static_cast<unsigned>(CallOutGetTotal());
    const auto relays = static_cast<unsigned>(RelayGetTotal());
    // The none row must be tested before the actuator branch, which would otherwise read one entry
    // past the last actuator.
    const unsigned none = calls + relays + 2;
    // Returning 0 leaves the caller's struct untouched.
    if (index > none) return 0;
    action->address = 0;
    if (index == 0) {
        action->kind = kActionSecondLock;
    } else if (index == 1) {
        action->kind = kActionGuardUnit;
    } else if (index == none) {
        action->kind = kActionNone;
    } else if (const auto entry = static_cast<std::int16_t>(index - 2); index - 2 < calls) {
        // With 3 intercom entries and 2 actuators, index 4 is intercom entry 2 and index 6 is
        // actuator 1. The call type is set in this branch alone, so it has no meaning for the
        // other kinds.
        action->kind = kActionCallOut;
        action->address = CallOutGetAddr(entry);
        action->calltype = CallOutGetType(entry);
    } else {
        action->kind = kActionActuator;
        action->address = RelayGetAddr(static_cast<std::int16_t>(index - 2 - calls));
    }
    return 1;
}
