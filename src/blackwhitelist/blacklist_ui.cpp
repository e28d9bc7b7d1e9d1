// src/blackwhitelist/blacklist_ui.cpp
//
// Row k shows entry k of the store. A deletion the store kept removes its row and leaves the
// other rows' numbers as they were until the page opens again; any other change (an add, or a
// deletion the store refused or could not save) makes the rows again from the store, so that
// the next Delete never reaches another entry.
#include "blacklist_ui.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "addrlist_page.h"
#include "blackwhitelist.h"
#include "ctrlfactory.h"
#include "langtext.h"
#include "listview.h"
#include "popwin.h"
#include "settingpage.h"
#include "settings_texts.h"
#include "winlist.h"
#include "zel_scrollbar_basic.h"

namespace {

enum : int {
    kTextNotice = 170,
    kTextTitle = 379,
    kTextNumber = 381,
    kTextRoom = 382,
    kTextExists = 383,
    kTextFull = 384,
    kTextAdd = 418,
    kTextDeleteIt = 422,
};
constexpr int kRoomDigits = 3;
constexpr int kAddressRoomSize = 10;

// One static state serves both the page and its Add dialog and outlives each window. An index into
// rows is also the index of the entry in the store, so the two must shift together.
struct PageState {
    std::array<int, BWLIST_MAX_ITEMS> rows{};  // row k's list-view handle
    char typed[ADDRLIST_ADDRESS_TEXT_SIZE] = "";
};
PageState& state() {
    static PageState s;
    return s;
}

HWND List(HWND page) {
    return GetDlgItem(page, IDC_BLACKLIST_LIST);
}

// The row picks the store's entry and the number is only what the first column shows, so the
// caller decides the numbering. The room is shown as a number padded to three digits: "7" appears
// as 007.
void ShowRow(HWND list, int row, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    ListViewSetCell(list, row, 0, text, nullptr);
    // Ten bytes are just what GetBWDepartmentNO may write, nine characters and a NUL. The buffer
    // starts empty because a refused lookup may leave it untouched, and the row then shows 000.
    char room[kAddressRoomSize] = "";
    GetBWDepartmentNO(TYPE_BLACKLIST, static_cast<std::uint16_t>(row), room);
    std::snprintf(text, sizeof text, "%03d", std::atoi(room));
    ListViewSetCell(list, row, 1, text, nullptr);
}

// Every row from the store, numbered from 01.
void ShowRows(HWND page) {
    const HWND list = List(page);
    // The handles go into an array of BWLIST_MAX_ITEMS, so the count is held within 0..32 before
    // any row is made.
    const int total = std::clamp<int>(BWListGetTotal(TYPE_BLACKLIST), 0, BWLIST_MAX_ITEMS);
    ListViewSyncRows(list, state().rows.data(), total, [&](int row) { ShowRow(list, row, row + 1); });
}

void ChooseRow(HWND page, int row) {
    ListViewChooseRow(List(page), GetDlgItem(page, IDC_BLACKLIST_SCROLL), row);
}

// A slave station gets neither the list nor Add and Delete, only Back. MSG_INITDIALOG therefore
// has to skip FillList there, as there is no list control to fill.
void CreatePageControls(HWND page) {
    if (SettingPageIsSlave() == 0) {
        CreateListPageList(page, IDC_BLACKLIST_LIST, IDC_BLACKLIST_SCROLL, BWListGetTotal(TYPE_BLACKLIST));
        const RECT add{603, 192, 794, 252}, del{603, 267, 794, 327};
        CreateButtonCtrl(page, &add, IDC_BLACKLIST_ADD, GetText(kTextAdd), 0);
        CreateButtonCtrl(page, &del, IDC_BLACKLIST_DELETE, GetText(kTextDelete), 0);
    }
    const RECT back{603, 342, 794, 402};
    CreateButtonCtrl(page, &back, IDC_BLACKLIST_BACK, GetText(kTextBack), 0);
    SetWindowElementAttr(page, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
    // Enters the page in the window list under IDW_BLACKLIST; MSG_DESTROY takes the same entry out
    // again, so the two calls must stay paired.
    WLCreateNewWindow(page, IDW_BLACKLIST, TYPE_FUNCWIN);
}

void FillList(HWND page) {
    const HWND list = List(page);
    constexpr LISTVIEW_COLUMN kColumns[] = {{200, 0}, {333, 0}};
    PrepareListPageList(list, kColumns, 2);
    // The array still holds the handles of the last time the page was open. They belong to a list
    // control that is gone, so they are zeroed before ShowRows makes rows in the new one.
    state().rows.fill(0);
    ShowRows(page);
    if (BWListGetTotal(TYPE_BLACKLIST) > 0) ListViewSelectFirstRow(list);
}

// The new entry is the store's first: the rows are made again and numbered anew.
void OnAdded(HWND page) {
    // The store inserts at its front, so the index of each older entry has grown by one. Adding a
    // single row would leave the handles one entry off, hence the full pass and the choice of row
    // 0.
    ShowRows(page);
    ChooseRow(page, 0);
}

// Deletes the selected row after a confirmation. The store goes first and the screen follows its
// answer, so a row disappears only once the list file has been written without it.
void DeleteSelected(HWND page) {
    auto& s = state();
    const HWND list = List(page);
    // k is used both as the row and as the store index, which holds only while rows keeps the
    // store's order. A negative k ends the step with nothing changed.
    const int k = ListViewSelectedRow(list, s.rows.data(), BWLIST_MAX_ITEMS);
    if (k < 0) return;
    if (MessageBoxEx(page, GetText(kTextWarning), GetText(kTextDeleteIt), 3, 4, 0, 0) != 1) return;
    // A result of 0 means the store kept its list as it was, so the rows are read again and the
    // same row is chosen before the message box appears.
    if (BWList_DelOne(TYPE_BLACKLIST, static_cast<std::uint16_t>(k)) == 0) {
        ShowRows(page);
        ChooseRow(page, k);
        PopWin_ListNotSavedBox(page);
        return;
    }
    // The item must be removed while rows[k] still holds its handle, since the copy below
    // overwrites that slot.
    SendMessage(list, LVM_DELITEM, 0, static_cast<LPARAM>(s.rows[static_cast<std::size_t>(k)]));
    // Closes the gap just as the store did. With five rows and k = 2, the handles at 3 and 4 move
    // to 2 and 3, so row 2 again stands for store entry 2.
    std::copy(s.rows.begin() + k + 1, s.rows.end(), s.rows.begin() + k);
    // The copy leaves the last slot with its old value, so it is cleared to keep one handle from
    // standing in two slots when the list was full.
    s.rows.back() = 0;
    ChooseRow(page, k - 1);
}

void OnAdd(HWND page) {
    // Asked before the dialog opens, so that nobody types a room that cannot be stored: with 32
    // entries the notice appears, with 31 the dialog does. BWList_AddOne checks the limit again by
    // itself.
    if (BWListGetTotal(TYPE_BLACKLIST) > BWLIST_MAX_ITEMS - 1) {
        MessageBoxEx(page, GetText(kTextNotice), GetText(kTextFull), 4, 2, 1, 0);
        return;
    }
    BlackListAddDialog(page);
}

void DrawPage(HDC hdc) {
    SetBkMode(hdc, BM_TRANSPARENT);
    SettingPageDrawTitle(hdc, kTextTitle);
    if (SettingPageIsSlave() != 0) {
        SettingPageDrawSlaveNotice(hdc);
        return;
    }
    constexpr int kHeadings[] = {kTextNumber, kTextRoom};
    constexpr int kXs[] = {6, 206};
    ListPageDrawHeader(hdc, kHeadings, kXs, 2);
}

LRESULT BlackListProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            CreatePageControls(page);
            return 0;
        case MSG_INITDIALOG:
            if (SettingPageIsSlave() == 0) FillList(page);
            return 0;
        case MSG_ERASEBKGND:
            if (SettingPageIsSlave() != 0)
                PageEraseBackground(page, wParam, lParam);
            else
                ListPageEraseBackground(page, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(page);
            DrawPage(hdc);
            EndPaint(page, hdc);
            return 0;
        }
        case MSG_COMMAND:
            if (wParam == IDC_BLACKLIST_ADD) OnAdd(page);
            if (wParam == IDC_BLACKLIST_DELETE) DeleteSelected(page);
            if (wParam == IDC_BLACKLIST_BACK) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            break;
        case MSG_SCROLL_NOTIFY:
            ListViewScrollFixedPage(List(page), static_cast<int>(wParam), state().rows.data());
            return 0;
        // The text pointer in wParam serves only as a sign that something was added; the rows
        // themselves are read from the store.
        case MSG_BLACKLIST_ADD:
            if (wParam != 0) OnAdded(page);
            return 0;
        case MSG_CLOSE:
            EndDialog(page, 0);
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(page, IDW_BLACKLIST, TYPE_FUNCWIN);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(page, message, wParam, lParam);
}

// ---- the Add dialog -----------------------------------------------------------------------------

constexpr SETTINGPAGE kAddDialog{IDW_BLACKLIST_ADD, kTextTitle, IDC_BLACKLIST_ENTRY_BACK,
                                 IDC_BLACKLIST_ENTRY_OK, nullptr};

// Takes the typed room through three checks. Text that cannot be read and a room already listed
// both return early, leaving the dialog open for another try; a store that cannot save shows a
// message and then closes the dialog like a success.
void OnAddOk(HWND dlg) {
    // The buffer is static because the notification below carries its address to the page, which
    // may handle it after this function has returned.
    char* typed = state().typed;
    if (AddrListReadAddress(dlg, BLACKLIST_ROOM_MAX, typed) == 0) return;
    // The store compares by numeric value, so typing 007 is refused when 7 is already listed.
    if (BWListIsExist(TYPE_BLACKLIST, typed) != 0) {
        MessageBoxEx(dlg, GetText(kTextNotice), GetText(kTextExists), 4, 2, 1, 0);
        return;
    }
    if (BWList_AddOne(TYPE_BLACKLIST, typed) != 0)
        SendNotifyMessage(GetHosting(dlg), MSG_BLACKLIST_ADD, reinterpret_cast<WPARAM>(typed), 0);
    else
        PopWin_ListNotSavedBox(dlg);
    SendNotifyMessage(dlg, MSG_CLOSE, 0, 0);
}

LRESULT BlackListAddProc(HWND dlg, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE: {
            SettingPageCreate(dlg, kAddDialog);
            const RECT label{11, 42, 227, 71}, field{6, 72, 197, 131}, keys{205, 72, 463, 402};
            AddrListCreateAddressField(dlg, label, kTextRoom, field, keys);
            return 0;
        }
        case MSG_INITDIALOG: {
            const HWND field = GetDlgItem(dlg, ADDRLIST_ADDRESS_FIELD_ID);
            // Three digits still allow 251 to 999, so the limit on length does not replace
            // BLACKLIST_ROOM_MAX, which is passed along when OK reads the field.
            SendNotifyMessage(field, EM_LIMITTEXT, kRoomDigits, 0);
            SetFocusChild(field);
            return 0;
        }
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(dlg);
            SetBkMode(hdc, BM_TRANSPARENT);
            SettingPageDrawTitle(hdc, kTextTitle, kTextAdd);
            EndPaint(dlg, hdc);
            return 0;
        }
        case MSG_COMMAND:
            // Only OK is handled here; other commands, Back among them, go on to SettingPageProc
            // with the dialog's description.
            if (wParam == IDC_BLACKLIST_ENTRY_OK) {
                OnAddOk(dlg);
                return 0;
            }
            break;
        default:
            break;
    }
    return SettingPageProc(dlg, message, wParam, lParam, kAddDialog);
}

}  // namespace

int BlackListSetting(HWND host, int parameter) {
    return SettingPageRun(host, BlackListProc, parameter);
}

int BlackListAddDialog(HWND page) {
    return SettingPageRun(page, BlackListAddProc, 0);
}
