// src/intercom/intercom_view.cpp — the intercom view: the call-out list in three columns (name,
// address, call type) from which the resident calls an entry through the call-out window.
#include <array>

#include "ctrlfactory.h"
#include "desktop.h"
#include "intercom.h"
#include "langtext.h"
#include "listview.h"
#include "newwin.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_scrollbar_basic.h"

BITMAP s_CallAddrTypeBmp[2];

namespace {

enum : int {
    IDC_INTERCOM_LIST = 9037,
    IDC_INTERCOM_SCROLL = 9038,
    IDC_INTERCOM_CALL = 9041,
    IDC_INTERCOM_BACK = 9044,
    IDC_INTERCOM_HINT = 9046,
};
constexpr int kTextBack = 180;
constexpr int kTextTitle = 310;
constexpr int kTextName = 313;
constexpr int kTextAddress = 314;
constexpr int kTextType = 315;
constexpr int kTextCall = 316;
constexpr int kTextEmptyHint = 324;
constexpr int kCallOutCapacity = 32;
constexpr const char* kTypeIcons[2] = {"./res/intercom/external.png", "./res/intercom/internal.png"};

constexpr LISTVIEW_COLUMN kColumns[] = {{353, kTextName}, {100, kTextAddress}, {80, kTextType}};
constexpr int kHeadings[] = {kTextName, kTextAddress, kTextType};
constexpr int kHeadingX[] = {6, 359, 459};

std::array<int, kCallOutCapacity>& rowHandles() {
    static std::array<int, kCallOutCapacity> rows{};
    return rows;
}

void CreateIntercomViewUIControl(HWND view) {
    struct Button {
        int id;
        RECT rc;
        int text;
    };
    for (const Button& b : {Button{IDC_INTERCOM_BACK, {603, 267, 794, 327}, kTextBack},
                            Button{IDC_INTERCOM_CALL, {603, 342, 794, 402}, kTextCall}}) {
        CreateButtonCtrl(view, &b.rc, b.id, "", 0);
        SetWindowText(GetDlgItem(view, b.id), GetText(b.text));
    }
    const int total = CallOutGetTotal();
    ZEL_SCROLLBARINI ini;
    ini.total_item = total;
    ini.page_item = LISTVIEW_PAGE_ROWS;
    ini.pressproc = [] { PlayTouchScreenTone(); };
    const RECT scroll{539, 82, 595, 405};
    CreateZELScrollBarWindow(view, IDC_INTERCOM_SCROLL, &scroll, &ini);
    const RECT list{6, 82, 539, 405};
    CreateListViewCtrl(view, &list, IDC_INTERCOM_LIST, "");
    if (total == 0) {
        const RECT hint{603, 117, 794, 252};
        CreateStaticCtrl(view, &hint, IDC_INTERCOM_HINT, GetText(kTextEmptyHint));
    }
}

void FillIntercomViewList(HWND view) {
    const HWND list = GetDlgItem(view, IDC_INTERCOM_LIST);
    ListViewAddColumns(list, kColumns, static_cast<int>(std::size(kColumns)));
    rowHandles().fill(0);
    ShowCallOutRows(list, rowHandles().data());
    SetFocusChild(list);
    SendMessage(list, LVM_SELECTITEM, 0, 0);
}

void DealIntercomViewCmd(HWND view, WPARAM id) {
    if (id == IDC_INTERCOM_BACK) {
        SendNotifyMessage(view, MSG_CLOSE, 0, 0);
        return;
    }
    if (id != IDC_INTERCOM_CALL) return;
    const HWND list = GetDlgItem(view, IDC_INTERCOM_LIST);
    const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    if (count < 1) return;
    const auto selected = static_cast<int>(SendMessage(list, LVM_GETSELECTEDITEM, 0, 0));
    const std::int16_t index =
        ListViewGetItemIndex(std::min(count, kCallOutCapacity), rowHandles().data(), selected);
    if (index < 0) return;
    RequestNewWindow(CallOutWindow, CallOutGetAddr(index), TYPE_FUNCWIN, IDW_CALLOUT, CallOutGetType(index));
}

LRESULT IntercomWindowProc(HWND view, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(view, IDW_INTERCOM, TYPE_FUNCWIN);
            CreateIntercomViewUIControl(view);
            LoadCallAddrTypeBmp();
            break;
        case MSG_INITDIALOG: {
            const HWND list = GetDlgItem(view, IDC_INTERCOM_LIST);
            SetWindowElementRenderer(list, "skin", nullptr);
            ExcludeWindowExStyle(list, WS_EX_TRANSPARENT);
            SetWindowElementAttr(list, WE_BGC_WINDOW, LISTVIEW_BACKGROUND);
            FillIntercomViewList(view);
            SetNotificationCallback(list, ListViewNotifyProc);
            break;
        }
        case MSG_ERASEBKGND:
            ListPageEraseBackground(view, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(view);
            DrawTitleBar(hdc, GetText(kTextTitle));
            ListPageDrawHeader(hdc, kHeadings, kHeadingX, 3);
            EndPaint(view, hdc);
            return 0;
        }
        case MSG_COMMAND:
            DealIntercomViewCmd(view, wParam);
            break;
        case MSG_SCROLL_NOTIFY:
            ListViewScrollFixedPage(GetDlgItem(view, IDC_INTERCOM_LIST), static_cast<int>(wParam),
                                    rowHandles().data());
            return 0;
        case MSG_KEYDOWN:
        case MSG_KEYUP:
            return 0;  // the station keys do nothing here
        case MSG_CLOSE:
            EndDialog(view, 0);
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(view, IDW_INTERCOM, TYPE_FUNCWIN);
            UnloadCallAddrTypeBmp();
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(view, message, wParam, lParam);
}

}  // namespace

void LoadCallAddrTypeBmp() {
    for (int i = 0; i < 2; ++i) LoadBitmapFromFile(HDC_SCREEN, &s_CallAddrTypeBmp[i], kTypeIcons[i]);
}

void UnloadCallAddrTypeBmp() {
    for (BITMAP& icon : s_CallAddrTypeBmp) {
        UnloadBitmap(&icon);
        icon = BITMAP{};
    }
}

int IntercomWindow(HWND hosting, int, int) {
    RunPageDialog(hosting, IntercomWindowProc, 0);
    return 0;
}
