// src/intercom/addrlist_page.cpp
//
// After every change the page's rows are made to show what the store holds, row k entry k, also
// when the store answered 0: a failed save keeps the change in memory, and rows that still showed
// the old list would send the next Delete or Adjust to another entry.
#include "addrlist_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "addrlist_file.h"
#include "bidi.h"
#include "ctrlfactory.h"
#include "editname.h"
#include "intercom.h"
#include "langtext.h"
#include "listview.h"
#include "popwin.h"
#include "settingpage.h"
#include "settings_texts.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_scrollbar_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_softkeyboard_basic.h"

namespace {

// Runs the setting page of one address list and the dialog that adds or adjusts an entry. Both
// window procedures find their state through active(), which the two public entry points set
// before they start a modal dialog. The dialog checks the input, changes the store through the
// functions of the kind, and sends the kind's saved message to the page, which then reads the
// store into its rows again. Deleting goes from the page straight to the store and ends in the
// same row sync. The store is thus the source of the rows, and a row number doubles as a store
// index.
enum : int {
    IDC_ADDRLIST_LIST = 9037,
    IDC_ADDRLIST_SCROLL = 9038,
    IDC_ADDRLIST_ADD = 9042,
    IDC_ADDRLIST_DELETE = 9043,
    IDC_ADDRLIST_BACK = 9044,
    IDC_ADDRLIST_ADJUST = 9045,
    IDC_ENTRY_BACK = 10021,
    IDC_ENTRY_OK = 10022,
    IDC_ENTRY_TYPE_LABEL = 10023,
    IDC_ENTRY_TYPE = 10024,
    IDC_ENTRY_ADDRESS_LABEL = 10025,
    IDC_ENTRY_ADDRESS = ADDRLIST_ADDRESS_FIELD_ID,
    IDC_ENTRY_KEYPAD = 10027,
    IDC_ENTRY_NAME_LABEL = 10028,
    IDC_ENTRY_NAME = 10029,
};
enum : int {
    kTextType = 315,
    kTextCallType = 317,
    kTextAddressLabel = 318,
    kTextExternal = 320,
    kTextInternal = 321,
    kTextAddressExists = 346,
    kTextListFull = 402,
    kTextAdjustTitle = 404,
    kTextAdd = 418,
    kTextAddTitle = 419,
};
constexpr int kInternalCall = 1;
constexpr int kAddressDigits = 3;
constexpr int kReadSize = 256;

// The window procedures dereference this without a null test, so a page must be set before either
// dialog is run. It is one pointer for all kinds of list: setting another page redirects both
// procedures to it.
ADDRLIST_PAGE*& active() {
    static ADDRLIST_PAGE* page = nullptr;
    return page;
}

HWND List(HWND page) {
    return GetDlgItem(page, IDC_ADDRLIST_LIST);
}

int RowCount(HWND list) {
    return static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
}

// The store index of the selected row, -1 when none.
int SelectedIndex(const ADDRLIST_PAGE& p, HWND list) {
    return ListViewSelectedRow(list, p.rows.data(), p.kind.capacity);
}

// Fills one row from the store entry of the same index. An entry without its own name gets the
// default name for its current position, so that name changes when an earlier entry is deleted.
void SetRowCells(const ADDRLIST_PAGE_KIND& kind, HWND list, int row) {
    std::int32_t address = 0, type = 0;
    char name[ADDRLIST_NAME_FIELD + 1] = "";
    kind.store.getMisc(static_cast<std::int16_t>(row), &address, &type, name);
    char text[ENTRY_NAME_SIZE];
    if (name[0] == '\0')
        AddrListDefaultName(kind, row, text, sizeof text);
    else
        std::snprintf(text, sizeof text, "%s", name);
    ListViewSetCell(list, row, 0, text, nullptr);
    char number[16] = "";
    // In a list with call types only type 0 shows a number; the cell is written empty otherwise,
    // which also wipes what the row showed before. Address 7 reads "007".
    if (!kind.callType || type == 0) std::snprintf(number, sizeof number, "%03d", address);
    ListViewSetCell(list, row, 1, number, nullptr);
    // The icon table is indexed only for types 0 and 1; another stored type gets no picture
    // instead of an index outside those two.
    if (kind.callType)
        ListViewSetCell(list, row, 2, "", type == 0 || type == 1 ? &s_CallAddrTypeBmp[type] : nullptr);
}

void SyncRows(ADDRLIST_PAGE& p, HWND list) {
    AddrListShowRows(p.kind, list, p.rows.data());
}

void ChooseRow(HWND page, int row) {
    ListViewChooseRow(List(page), GetDlgItem(page, IDC_ADDRLIST_SCROLL), row);
}

void CreatePageControls(HWND page, const ADDRLIST_PAGE_KIND& kind) {
    struct Button {
        int id;
        RECT rc;
        int text;
    };
    const Button buttons[] = {{IDC_ADDRLIST_ADD, {603, 117, 794, 177}, kTextAdd},
                              {IDC_ADDRLIST_DELETE, {603, 192, 794, 252}, kTextDelete},
                              {IDC_ADDRLIST_BACK, {603, 267, 794, 327}, kTextBack},
                              {IDC_ADDRLIST_ADJUST, {603, 342, 794, 402}, kTextAdjustEntry}};
    for (const Button& b : buttons) CreateButtonCtrl(page, &b.rc, b.id, "", 0);
    for (const int i : {3, 0, 1, 2}) SetWindowText(GetDlgItem(page, buttons[i].id), GetText(buttons[i].text));
    CreateListPageList(page, IDC_ADDRLIST_LIST, IDC_ADDRLIST_SCROLL, kind.store.total());
}

void FillPageList(ADDRLIST_PAGE& p, HWND page) {
    const HWND list = List(page);
    if (p.kind.callType) {
        // Both layouts fill the same width: 353 + 100 + 80 = 533 and 353 + 180 = 533.
        constexpr LISTVIEW_COLUMN kColumns[] = {{353, kTextName}, {100, kTextAddress}, {80, kTextType}};
        ListViewAddColumns(list, kColumns, 3);
    } else {
        constexpr LISTVIEW_COLUMN kColumns[] = {{353, kTextName}, {180, kTextAddress}};
        ListViewAddColumns(list, kColumns, 2);
    }
    // The page object can outlive its window, so handles from an earlier run would name rows of a
    // list that is gone. They are cleared before the sync builds the new rows.
    p.rows.fill(0);
    SyncRows(p, list);
    ListViewSelectFirstRow(list);
}

void DeleteSelected(ADDRLIST_PAGE& p, HWND page) {
    if (p.kind.store.total() < 1) return;
    // Only answer 1 goes on to delete; every other result leaves the list alone.
    if (MessageBoxEx(page, GetText(kTextConfirm), GetText(kTextDeleteEntry), 3, 4, 0, 0) != 1) return;
    const HWND list = List(page);
    // The selection is read after the question is answered, so the index belongs to the row
    // selected at that moment.
    const int k = SelectedIndex(p, list);
    if (k < 0) return;
    const int stored = p.kind.store.del(static_cast<std::int16_t>(k));
    // The rows are synced before one is chosen, so row k already shows the entry that moved up.
    // Deleting index 2 of five entries selects index 2 again, which held index 3 before.
    SyncRows(p, list);
    ChooseRow(page, k);
    if (stored == 0) PopWin_ListNotSavedBox(page);
}

void DealPageCmd(ADDRLIST_PAGE& p, HWND page, WPARAM id) {
    switch (id) {
        case IDC_ADDRLIST_ADD:
            // A full list is refused before the dialog opens: with a capacity of 32, 31 entries
            // still allow an add and 32 bring the warning.
            if (p.kind.store.total() > p.kind.capacity - 1) {
                MessageBoxEx(page, GetText(kTextWarning), GetText(kTextListFull), 2, 2, 1, 0);
                return;
            }
            AddrListEntryDialog(p, page, 0, 0);
            return;
        case IDC_ADDRLIST_DELETE:
            DeleteSelected(p, page);
            return;
        case IDC_ADDRLIST_BACK:
            SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            return;
        case IDC_ADDRLIST_ADJUST:
            // Without a selected row the index is -1 and no dialog opens.
            if (const int k = SelectedIndex(p, List(page)); k >= 0) AddrListEntryDialog(p, page, 1, k);
            return;
        default:
            return;
    }
}

LRESULT AddrListPageProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    ADDRLIST_PAGE& p = *active();
    // The message number is a run-time value of the kind, so it cannot be a case label and is
    // tested ahead of the switch.
    if (message == p.kind.savedMessage) {
        SyncRows(p, List(page));
        // wParam carries the dialog's mode. After an add (0) the last row is selected, counted
        // only once the sync has made the new row; after an adjustment no row is chosen anew.
        if (wParam == 0) ChooseRow(page, RowCount(List(page)) - 1);
        return 0;
    }
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(page, p.kind.pageWindow, TYPE_FUNCWIN);
            CreatePageControls(page, p.kind);
            // The icons must be loaded before MSG_INITDIALOG fills the rows that show them;
            // MSG_DESTROY unloads them under the same condition.
            if (p.kind.callType) LoadCallAddrTypeBmp();
            break;
        case MSG_INITDIALOG: {
            const HWND list = List(page);
            SetWindowElementRenderer(list, "skin", nullptr);
            ExcludeWindowExStyle(list, WS_EX_TRANSPARENT);
            SetWindowElementAttr(list, WE_BGC_WINDOW, LISTVIEW_BACKGROUND);
            FillPageList(p, page);
            // Set after the list is filled, so selecting the first row during the fill does not
            // reach the callback.
            SetNotificationCallback(list, ListViewNotifyProc);
            break;
        }
        case MSG_ERASEBKGND:
            ListPageEraseBackground(page, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(page);
            SettingPageDrawTitle(hdc, p.kind.titleText);
            constexpr int kHeadings[] = {kTextName, kTextAddress, kTextType};
            // The headings stand at the column edges, starting from 6: 6 + 353 = 359 and 359 + 100
            // = 459. A changed column width in FillPageList needs a change here too.
            constexpr int kXs[] = {6, 359, 459};
            ListPageDrawHeader(hdc, kHeadings, kXs, p.kind.callType ? 3 : 2);
            EndPaint(page, hdc);
            return 0;
        }
        case MSG_COMMAND:
            DealPageCmd(p, page, wParam);
            break;
        case MSG_SCROLL_NOTIFY:
            ListViewScrollFixedPage(List(page), static_cast<int>(wParam), p.rows.data());
            return 0;
        case MSG_CLOSE:
            EndDialog(page, 0);
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(page, p.kind.pageWindow, TYPE_FUNCWIN);
            if (p.kind.callType) UnloadCallAddrTypeBmp();
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(page, message, wParam, lParam);
}

// ---- the entry dialog ---------------------------------------------------------------------------

const LIST_ENTRY_PARAM*& entryParam() {
    // Points at the caller's parameter instead of a copy, so it is valid only while that modal
    // dialog runs; MSG_DESTROY sets it back to null.
    static const LIST_ENTRY_PARAM* param = nullptr;
    return param;
}

// The kind is tested first because the dialog of a list without call types has no select box to
// ask.
bool Internal(HWND dlg) {
    return active()->kind.callType && GetSBCurSelect(dlg, IDC_ENTRY_TYPE) == kInternalCall;
}

// The caret goes behind the last digit. An address of 5 is shown as "005", which already uses up
// the three digits the field takes.
void ShowAddress(HWND field, int address) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", address);
    SetWindowText(field, text);
    SendNotifyMessage(field, EM_SETCARETPOS, 0, static_cast<LPARAM>(std::strlen(text)));
}

// The address field as the call type wants it: internal calls carry no address.
void FollowCallType(HWND dlg) {
    const HWND field = GetDlgItem(dlg, IDC_ENTRY_ADDRESS);
    const bool internal = Internal(dlg);
    // The typed address is dropped here, not kept aside: switching to internal and back to
    // external leaves an empty field.
    if (internal) SetWindowText(field, "");
    EnableSKBTarget(dlg, IDC_ENTRY_KEYPAD, field, internal ? FALSE : TRUE);
    SendNotifyMessage(field, EM_LIMITTEXT, internal ? 0 : kAddressDigits, 0);
}

// A click on the name field opens the name editor with the current name. The edited text arrives
// in the dialog as MSG_EDITNAME_RESULT, which updates both currentName and the field.
void EntryNameNotify(HWND field, LRESULT, int code, DWORD) {
    if (code != EN_CLICKED) return;
    PlayTouchScreenTone();
    EditIndoorName(GetParent(field), active()->currentName, 0);
}

void CreateEntryControls(HWND dlg, const ADDRLIST_PAGE_KIND& kind) {
    const RECT back{603, 267, 794, 327}, ok{603, 342, 794, 402};
    CreateButtonCtrl(dlg, &back, IDC_ENTRY_BACK, GetText(kTextBack), 0);
    CreateButtonCtrl(dlg, &ok, IDC_ENTRY_OK, GetText(kTextOk), 0);
    const RECT nameLabel{11, 42, 197, 71}, name{6, 72, 197, 131};
    CreateStaticCtrl(dlg, &nameLabel, IDC_ENTRY_NAME_LABEL, GetText(kind.nameLabelText));
    CreateSLEditCtrl(dlg, &name, IDC_ENTRY_NAME, "");
    const RECT keys{205, 162, 463, 402};
    AddrListCreateAddressField(dlg, kind.addressLabel, kTextAddressLabel, kind.addressField, keys);
    if (kind.callType) {
        const RECT typeLabel{210, 42, 396, 71}, type{205, 72, 421, 131};
        CreateStaticCtrl(dlg, &typeLabel, IDC_ENTRY_TYPE_LABEL, GetText(kTextCallType));
        ZEL_SELECTBOXINI ini;
        ini.style = WS_CHILD | WS_VISIBLE;
        // The order of the options gives the stored type: selection 0 is external and 1 internal.
        // InitEntryDialog selects by the stored type and Internal() compares the selection with
        // kInternalCall, so both depend on this order.
        ini.textids[0] = kTextExternal;
        ini.textids[1] = kTextInternal;
        ini.pressproc = [] { PlayTouchScreenTone(); };
        CreateSelectBoxButtonWindow(dlg, IDC_ENTRY_TYPE, &type, &ini);
    }
    SetWindowElementAttr(dlg, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
}

void InitEntryDialog(ADDRLIST_PAGE& p, HWND dlg, const LIST_ENTRY_PARAM* param) {
    // The page object still holds the names of the last dialog, so they are emptied first.
    p.initialName[0] = p.currentName[0] = '\0';
    const HWND name = GetDlgItem(dlg, IDC_ENTRY_NAME);
    const HWND address = GetDlgItem(dlg, IDC_ENTRY_ADDRESS);
    SetNotificationCallback(name, EntryNameNotify);
    entryParam() = param;
    // Without a parameter the fields stay blank, and OK does nothing because DealEntryOk makes the
    // same test.
    if (param == nullptr) return;
    p.mode = param->iMode;
    int shown = 0;
    if (param->iMode != 0) {
        std::int32_t stored = 0, type = 0;
        char stored_name[ADDRLIST_NAME_FIELD + 1] = "";
        p.kind.store.getMisc(static_cast<std::int16_t>(param->iIndex), &stored, &type, stored_name);
        // The type must be selected before Internal() is asked below, as that reads the select box
        // and not the store.
        if (p.kind.callType) SetSBCurSelect(dlg, IDC_ENTRY_TYPE, type);
        if (stored_name[0] != '\0')
            CopyEntryName(p.currentName, sizeof p.currentName, stored_name);
        else
            AddrListDefaultName(p.kind, param->iIndex, p.currentName, sizeof p.currentName);
        shown = stored;
    } else {
        // An add proposes values from the number of entries: with four stored, the default name
        // ends in 5 and the address reads "005". The address is only a proposal, checked on OK
        // like a typed one.
        const int n = p.kind.store.total();
        AddrListDefaultName(p.kind, n, p.currentName, sizeof p.currentName);
        shown = n + 1;
    }
    // Keeps the name as first shown, so DealEntryOk can tell whether the user changed it.
    std::memcpy(p.initialName, p.currentName, sizeof p.initialName);
    SetWindowText(name, p.currentName);
    if (Internal(dlg)) {
        FollowCallType(dlg);
    } else {
        SendNotifyMessage(address, EM_LIMITTEXT, kAddressDigits, 0);
        ShowAddress(address, shown);
        SetFocusChild(address);
    }
}

void ErrorBox(HWND dlg, int text) {
    MessageBoxEx(dlg, GetText(kTextError), GetText(text), 1, 2, 1, 0);
}

// Reads and checks the fields, then adds or modifies the entry. A refused address returns early
// with the dialog still open; once the store has been called, the dialog closes whatever the
// result.
void DealEntryOk(ADDRLIST_PAGE& p, HWND dlg) {
    const LIST_ENTRY_PARAM* param = entryParam();
    if (param == nullptr) return;
    const std::int32_t type = Internal(dlg) ? kInternalCall : 0;
    std::int32_t address = 0;
    if (type != kInternalCall) {
        char text[ADDRLIST_ADDRESS_TEXT_SIZE] = "";
        address = AddrListReadAddress(dlg, p.kind.maxAddress, text);
        // AddrListReadAddress has already shown its error box, and 0 is never a valid external
        // address.
        if (address == 0) return;
    }
    char name[kReadSize + 1] = "";
    GetWindowText(GetDlgItem(dlg, IDC_ENTRY_NAME), name, kReadSize);
    // The mode doubles as the `editing` flag, so an adjusted entry does not clash with its own
    // address. Only result 2 stops the save.
    if (p.kind.store.check(address, name, param->iMode, static_cast<std::int16_t>(param->iIndex)) == 2)
        return ErrorBox(dlg, kTextAddressExists);
    // An unchanged name goes to the store as null. Passing the text would hand over a generated
    // default name as the entry's own, and it would no longer follow the entry's position.
    const char* changed = std::strcmp(name, p.initialName) == 0 ? nullptr : name;
    const int stored = param->iMode != 0 ? p.kind.store.modify(static_cast<std::int16_t>(param->iIndex),
                                                               changed, address, type)
                                         : p.kind.store.add(address, type, changed);
    // A failed save only warns; the page must still be told, as the change may be in memory.
    if (stored == 0) PopWin_ListNotSavedBox(dlg);
    // Sent before the dialog closes, while its handle can still give the hosting page.
    SendNotifyMessage(GetHosting(dlg), p.kind.savedMessage, static_cast<WPARAM>(param->iMode), param->iIndex);
    SendMessage(dlg, MSG_CLOSE, 0, 0);
}

LRESULT AddrListEntryProc(HWND dlg, int message, WPARAM wParam, LPARAM lParam) {
    ADDRLIST_PAGE& p = *active();
    switch (message) {
        case MSG_CREATE:
            CreateEntryControls(dlg, p.kind);
            WLCreateNewWindow(dlg, p.kind.entryWindow, TYPE_FUNCWIN);
            break;
        case MSG_INITDIALOG:
            InitEntryDialog(p, dlg, reinterpret_cast<const LIST_ENTRY_PARAM*>(lParam));
            break;
        case MSG_ERASEBKGND:
            PageEraseBackground(dlg, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(dlg);
            SetBkMode(hdc, BM_TRANSPARENT);
            SettingPageDrawTitle(hdc, p.kind.titleText, p.mode != 0 ? kTextAdjustTitle : kTextAddTitle);
            EndPaint(dlg, hdc);
            return 0;
        }
        case MSG_SB_CURSELCHANGED:
            if (wParam == IDC_ENTRY_TYPE) FollowCallType(dlg);
            return 0;
        case MSG_EDITNAME_RESULT:
            // A null wParam leaves the name as it was; the focus is still moved below.
            if (const auto* edited = reinterpret_cast<const char*>(wParam)) {
                CopyEntryName(p.currentName, sizeof p.currentName, edited);
                SetWindowText(GetDlgItem(dlg, IDC_ENTRY_NAME), p.currentName);
            }
            // An internal call has no address to type, so no field takes the focus; otherwise it
            // returns to the address.
            if (Internal(dlg))
                SetNullFocus(dlg);
            else
                SetFocusChild(GetDlgItem(dlg, IDC_ENTRY_ADDRESS));
            return 0;
        case MSG_COMMAND:
            if (wParam == IDC_ENTRY_BACK)
                SendMessage(dlg, MSG_CLOSE, 0, 0);
            else if (wParam == IDC_ENTRY_OK)
                DealEntryOk(p, dlg);
            break;
        case MSG_CLOSE:
            EndDialog(dlg, 0);
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(dlg, p.kind.entryWindow, TYPE_FUNCWIN);
            entryParam() = nullptr;
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(dlg, message, wParam, lParam);
}

}  // namespace

// The total is clamped to the capacity, so at most that many handles are used. `rows` must have
// room for `capacity` entries, which for an ADDRLIST_PAGE means a capacity of no more than 32.
void AddrListShowRows(const ADDRLIST_PAGE_KIND& kind, HWND list, int* rows) {
    const int total = std::clamp(kind.store.total(), 0, kind.capacity);
    ListViewSyncRows(list, rows, total, [&](int row) { SetRowCells(kind, list, row); });
}

HWND AddrListCreateAddressField(HWND dlg, const RECT& label, int labelText, const RECT& field,
                                const RECT& keys) {
    CreateStaticCtrl(dlg, &label, IDC_ENTRY_ADDRESS_LABEL, GetText(labelText));
    // The field is made before the keypad because the keypad needs its handle as the target.
    const HWND address = CreateSLEditCtrl(dlg, &field, IDC_ENTRY_ADDRESS, "");
    ZEL_SOFTKEYBOARDINI keypad;
    keypad.target = address;
    keypad.pressproc = [] { PlayTouchScreenTone(); };
    CreateZELSoftkeyboardWindow(dlg, IDC_ENTRY_KEYPAD, &keys, &keypad);
    return address;
}

// Finds the field by its fixed id, so `dlg` must be a dialog whose field
// AddrListCreateAddressField made.
std::int32_t AddrListReadAddress(HWND dlg, int maxAddress, char* text) {
    return ReadAddressEdit(dlg, GetDlgItem(dlg, IDC_ENTRY_ADDRESS), maxAddress, text,
                           ADDRLIST_ADDRESS_TEXT_SIZE);
}

// Positions count from 0 and names from 1: position 4 gives the number 5.
std::string AddrListDefaultName(int defaultNameText, int position) {
    return TextWithNumber(defaultNameText, "%d", position + 1);
}

void AddrListDefaultName(const ADDRLIST_PAGE_KIND& kind, int position, char* out, std::size_t size) {
    // A name longer than `size` - 1 bytes is cut, and the result is terminated as long as `size`
    // is not 0.
    std::snprintf(out, size, "%s", AddrListDefaultName(kind.defaultNameText, position).c_str());
}

// `page` is kept by address and not copied, so it must live until the modal run returns.
int AddrListSettingPage(ADDRLIST_PAGE& page, HWND host) {
    active() = &page;
    return RunPageDialog(host, AddrListPageProc, 0);
}

void AddrListEntryDialog(ADDRLIST_PAGE& page, HWND owner, int mode, int index) {
    active() = &page;
    const LIST_ENTRY_PARAM param{mode, index};
    // The parameter is a local passed by address; this works because the call returns only after
    // the dialog has closed.
    RunPageDialog(owner, AddrListEntryProc, reinterpret_cast<LPARAM>(&param));
}
