// src/intercom/intercom_view.cpp — the intercom view: the call-out list in three columns (name,
// address, call type) from which the resident calls an entry through the call-out window.
#include <array>

#include "desktop.h"
#include "intercom.h"
#include "langtext.h"
#include "listview.h"
#include "newwin.h"
#include "uiservices.h"
#include "winlist.h"

// Shows the call-out list and opens the call-out window for the selected entry. Creation builds
// the controls and loads the type icons, initialisation then fills the list, and the action button
// turns the selected row into an index whose address and type go into the window request. Messages
// not ended here go on to the shared ListPageProc. The icons are global and are loaded and freed
// through their own pair of functions.
BITMAP s_CallAddrTypeBmp[2];

namespace {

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
// Each heading starts where its column does: 6, then 6 + 353 = 359, then 359 + 100 = 459.
constexpr int kHeadingX[] = {6, 359, 459};

std::array<int, kCallOutCapacity>& rowHandles() {
    static std::array<int, kCallOutCapacity> rows{};
    return rows;
}

void FillIntercomViewList(HWND view) {
    const HWND list = GetDlgItem(view, IDC_LISTPAGE_LIST);
    // The handles are static and may still name the rows of an earlier view, so they are cleared
    // first.
    rowHandles().fill(0);
    ShowCallOutRows(list, rowHandles().data());
    ListViewSelectFirstRow(list);
}

void DealIntercomViewCmd(HWND view, WPARAM id) {
    if (id != IDC_LISTPAGE_ACTION) return;
    const int index =
        ListViewSelectedRow(GetDlgItem(view, IDC_LISTPAGE_LIST), rowHandles().data(), kCallOutCapacity);
    // No selected row means no call is requested.
    if (index < 0) return;
    const auto entry = static_cast<std::int16_t>(index);
    RequestNewWindow(WINFUNC_CALLOUT, CallOutGetAddr(entry), TYPE_FUNCWIN, IDW_CALLOUT,
                     CallOutGetType(entry));
}

const LISTPAGE& IntercomViewPage() {
    // Built once on first use; the handle array it is given is static as well, so the pointer
    // stays valid.
    static const LISTPAGE def =
        MakeListPage(IDW_INTERCOM, kTextTitle, kHeadings, kHeadingX, rowHandles().data());
    return def;
}

LRESULT IntercomWindowProc(HWND view, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(view, IDW_INTERCOM, TYPE_FUNCWIN);
            CreateListPageControls(view, kTextCall, CallOutGetTotal(), kTextEmptyHint);
            // The icons are loaded before MSG_INITDIALOG fills the rows that show them.
            LoadCallAddrTypeBmp();
            break;
        case MSG_INITDIALOG:
            PrepareListPageList(GetDlgItem(view, IDC_LISTPAGE_LIST), kColumns, std::size(kColumns));
            FillIntercomViewList(view);
            break;
        case MSG_COMMAND:
            DealIntercomViewCmd(view, wParam);
            break;
        case MSG_KEYDOWN:
        case MSG_KEYUP:
            return 0;  // the station keys do nothing here
        case MSG_DESTROY:
            UnloadCallAddrTypeBmp();
            break;
        default:
            break;
    }
    return ListPageProc(view, message, wParam, lParam, IntercomViewPage());
}

}  // namespace

void LoadCallAddrTypeBmp() {
    for (int i = 0; i < 2; ++i) LoadBitmapFromFile(HDC_SCREEN, &s_CallAddrTypeBmp[i], kTypeIcons[i]);
}

void UnloadCallAddrTypeBmp() {
    for (BITMAP& icon : s_CallAddrTypeBmp) {
        UnloadBitmap(&icon);
        // Clearing the struct leaves no pointer to the freed pixels.
        icon = BITMAP{};
    }
}

int IntercomWindow(HWND hosting, int, int) {
    RunPageDialog(hosting, IntercomWindowProc, 0);
    return 0;
}
