// src/intercom/intercom_view.cpp — the intercom view: the call-out list in three columns (name,
// address, call type) from which the resident calls an entry through the call-out window.
#include <array>
#include <cstdio>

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
constexpr int kTextIntercom = 309;
constexpr int kTextTitle = 310;
constexpr int kTextName = 313;
constexpr int kTextAddress = 314;
constexpr int kTextType = 315;
constexpr int kTextCall = 316;
constexpr int kTextEmptyHint = 324;
constexpr int kHeadingFont = 3;
constexpr int kCallOutCapacity = 32;
constexpr DWORD kListBackground = MakeRGBA(0x1D, 0x27, 0x46, 0xFF);
constexpr const char* kTypeIcons[2] = {"./res/intercom/external.png", "./res/intercom/internal.png"};

struct Column {
    int width, heading;
};
constexpr Column kColumns[] = {{353, kTextName}, {100, kTextAddress}, {80, kTextType}};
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

void SetCell(HWND list, int row, int column, const char* text, const BITMAP* icon) {
    LVSUBITEM cell{};
    cell.flags = icon != nullptr ? LVFLAG_BITMAP : 0;
    cell.nItem = row;
    cell.subItem = column;
    cell.pszText = const_cast<char*>(text);
    cell.nTextColor = -1;
    cell.image = reinterpret_cast<DWORD>(icon);
    SendMessage(list, LVM_SETSUBITEM, 0, reinterpret_cast<LPARAM>(&cell));
}

void FillIntercomViewList(HWND view) {
    const HWND list = GetDlgItem(view, IDC_INTERCOM_LIST);
    for (std::size_t c = 0; c < std::size(kColumns); ++c) {
        LVCOLUMN column{};
        column.nCols = static_cast<int>(c);
        column.width = kColumns[c].width;
        column.pszHeadText = const_cast<char*>(GetText(kColumns[c].heading));
        column.colFlags = LVHF_CENTERALIGN;
        SendMessage(list, LVM_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    }
    SendMessage(list, LVM_SETHEADHEIGHT, 0, 0);
    SendMessage(list, MSG_FREEZECTRL, 1, 0);
    auto& rows = rowHandles();
    rows.fill(0);
    const int total = std::min(CallOutGetTotal(), kCallOutCapacity);
    for (int i = 0; i < total; ++i) {
        LVITEM item{};
        item.nItem = i;
        item.nItemHeight = LISTVIEW_ROW_HEIGHT;
        rows[static_cast<std::size_t>(i)] =
            static_cast<int>(SendMessage(list, LVM_ADDITEM, 0, reinterpret_cast<LPARAM>(&item)));
        std::int32_t address = 0, type = 0;
        char name[ADDRLIST_NAME_FIELD + 1] = "";
        CallOutGetMisc(static_cast<std::int16_t>(i), &address, &type, name);
        char text[ADDRLIST_NAME_FIELD + 32];
        if (name[0] == '\0')
            std::snprintf(text, sizeof text, "%s %d", GetText(kTextIntercom), i + 1);
        else
            std::snprintf(text, sizeof text, "%s", name);
        SetCell(list, i, 0, text, nullptr);
        char number[16] = "";
        if (type == 0) std::snprintf(number, sizeof number, "%03d", address);
        SetCell(list, i, 1, number, nullptr);
        SetCell(list, i, 2, "", type == 0 || type == 1 ? &s_CallAddrTypeBmp[type] : nullptr);
    }
    SendMessage(list, MSG_FREEZECTRL, 0, 0);
    SetFocusChild(list);
    SendMessage(list, LVM_SELECTITEM, 0, 0);
}

void DrawIntercomViewHeader(HDC hdc) {
    SelectFont(hdc, GetFont(kHeadingFont));
    SetTextColor(hdc, PIXEL_lightwhite);
    SetBkMode(hdc, BM_TRANSPARENT);
    for (std::size_t c = 0; c < std::size(kColumns); ++c)
        TextOutLen(hdc, kHeadingX[c], 48, GetText(kColumns[c].heading), -1);
    SetPenWidth(hdc, 1);
    SetPenColor(hdc, RGB2Pixel(hdc, 3, 36, 99));
    LineEx(hdc, 6, 42, 595, 42);
    LineEx(hdc, 6, 80, 595, 80);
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

void EraseView(HWND view, WPARAM wParam, LPARAM lParam) {
    const HDC hdc = BeginEraseDC(view, wParam, lParam);
    SetBrushColor(hdc, RGB2Pixel(HDC_SCREEN, 14, 22, 50));
    FillBox(hdc, 0, 0, 800, 420);
    FillBoxWithBitmap(hdc, 6, 42, 589, 363, &s_bmp_edit_bk);
    EndEraseDC(hdc, wParam);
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
            SetWindowElementAttr(list, WE_BGC_WINDOW, kListBackground);  // the page body's colour
            FillIntercomViewList(view);
            SetNotificationCallback(list, ListViewNotifyProc);
            break;
        }
        case MSG_ERASEBKGND:
            EraseView(view, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(view);
            DrawTitleBar(hdc, GetText(kTextTitle));
            DrawIntercomViewHeader(hdc);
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
