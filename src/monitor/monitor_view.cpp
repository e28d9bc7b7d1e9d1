// src/monitor/monitor_view.cpp — the monitor view "CAMERA LIST": the shown entries of the monitor
// list, from which the resident opens the manual-call window of the protocol for one camera. The
// list it builds outlives the page: the manual-call windows step through it.
#include <array>
#include <cstring>

#include "callstate.h"
#include "desktop.h"
#include "langtext.h"
#include "listview.h"
#include "monitor.h"
#include "newwin.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_control.h"

// Copies the entries with a non-zero type out of the monitor store into a fixed array, names
// already resolved, and moves one current index through that copy. The page builds the copy before
// it fills its rows, so row n is entry n of the copy. The action button turns the selected row
// into the current index, then sets the camera number and requests the call window. The total and
// the index are globals, and a rebuild resets both, so the lookup and stepping functions give
// addresses only after a build.
std::int16_t s_i16MonitorViewTotal = 0;
int sg_iCameraIndex = 0;

namespace {

constexpr int kTextName = 313;
constexpr int kTextSurveillance = 307;
constexpr int kTextCameraList = 332;
constexpr int kTextEmptyHint = 339;
// Equal to the most entries the monitor list holds, so showing all of them still fits.
constexpr int kViewCapacity = 171;
constexpr int kManualCallType = 2;
constexpr LISTVIEW_COLUMN kColumns[] = {{613, kTextName}};
constexpr int kHeadings[] = {kTextName};
constexpr int kHeadingX[] = {12};

struct ViewEntry {
    char name[MONITOR_VIEW_NAME_SIZE];
    std::uint32_t address;
    std::int32_t type;
};

// Both arrays use the same index; `rows` is the table the list view helpers work with.
struct View {
    std::array<ViewEntry, kViewCapacity> entries{};
    std::array<int, kViewCapacity> rows{};
};
View& view() {
    static View v;
    return v;
}

// Tests against the number of entries built, not the array size, and so also rejects the -1 left
// by a choice that matched no row.
bool InList(int index) {
    return index >= 0 && index < s_i16MonitorViewTotal;
}

// Counts straight from the store, because the controls are created at MSG_CREATE, before
// MSG_INITDIALOG has built the copy.
int ShownEntries() {
    int shown = 0;
    for (int i = 0; i < MonitorGetTotal(); ++i) {
        std::uint32_t address = 0;
        std::int32_t type = 0;
        char name[ADDRLIST_NAME_FIELD + 1];
        if (MonitorGetMisc(static_cast<std::int16_t>(i), &address, &type, name) != 0 && type != 0) ++shown;
    }
    return shown;
}

void FillMonitorViewList(HWND page) {
    const HWND list = GetDlgItem(page, IDC_LISTPAGE_LIST);
    View& v = view();
    v.rows.fill(0);
    ListViewSyncRows(list, v.rows.data(), s_i16MonitorViewTotal, [&](int row) {
        ListViewSetCell(list, row, 0, v.entries[static_cast<std::size_t>(row)].name, nullptr);
    });
    ListViewSelectFirstRow(list);
}

void DealMonitorViewCmd(HWND page, WPARAM id) {
    if (id != IDC_LISTPAGE_ACTION) return;
    const HWND list = GetDlgItem(page, IDC_LISTPAGE_LIST);
    if (SendMessage(list, LVM_GETITEMCOUNT, 0, 0) < 1) return;
    // The result is stored even when it is -1; a later MonitorViewStep then starts from the first
    // or the last entry.
    sg_iCameraIndex = ListViewSelectedRow(list, view().rows.data(), kViewCapacity);
    if (sg_iCameraIndex < 0) return;
    const std::uint32_t address = MonitorViewGetCurAddr();
    SetMonitorCameraIdx(static_cast<int>(address & 0xFF));
    RequestManualCallWindow(static_cast<int>((address >> 8) & 0xFF), kManualCallType);
}

// Built once on first use. It can hold the pointer to the row table for good, because view() is
// static too.
const LISTPAGE& MonitorViewPage() {
    static const LISTPAGE def =
        MakeListPage(IDW_MONITORVIEW, kTextCameraList, kHeadings, kHeadingX, view().rows.data());
    return def;
}

// Every message goes on to ListPageProc, including those handled here, which come first.
LRESULT MonitorViewWindowProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(page, IDW_MONITORVIEW, TYPE_FUNCWIN);
            CreateListPageControls(page, kTextSurveillance, ShownEntries(), kTextEmptyHint);
            break;
        case MSG_INITDIALOG:
            PrepareListPageList(GetDlgItem(page, IDC_LISTPAGE_LIST), kColumns, std::size(kColumns));
            // Must run before the filling, which reads the entries and the total it sets.
            MonitorViewBuildList();
            FillMonitorViewList(page);
            break;
        case MSG_COMMAND:
            DealMonitorViewCmd(page, wParam);
            break;
        default:
            break;
    }
    return ListPageProc(page, message, wParam, lParam, MonitorViewPage());
}

}  // namespace

// Hidden entries leave no gaps: store types 1, 0, 1 give view entries 0 and 1, taken from store
// indexes 0 and 2. View indexes must therefore not be used on the store.
void MonitorViewBuildList() {
    View& v = view();
    sg_iCameraIndex = 0;
    s_i16MonitorViewTotal = 0;
    // Clears what the previous opening left, so no old entry remains beyond the new total.
    v.entries.fill(ViewEntry{});
    for (int i = 0; i < MonitorGetTotal() && s_i16MonitorViewTotal < kViewCapacity; ++i) {
        char name[256] = "";
        std::uint32_t address = 0;
        std::int32_t type = 0;
        if (MonitorGetMisc(static_cast<std::int16_t>(i), &address, &type, name) == 0 || type == 0) continue;
        // The default text is put into the copy, so later users need not know whether a name was
        // stored.
        if (name[0] == '\0') MonitorDefaultName(address, name, sizeof name);
        ViewEntry& e = v.entries[static_cast<std::size_t>(s_i16MonitorViewTotal++)];
        ZEL_CopyText(e.name, sizeof e.name, name);
        e.address = address;
        e.type = type;
    }
}

std::uint32_t MonitorViewGetCurAddr() {
    return InList(sg_iCameraIndex) ? view().entries[static_cast<std::size_t>(sg_iCameraIndex)].address : 0;
}

std::uint32_t MonitorViewStep(int arrow) {
    const int total = s_i16MonitorViewTotal;
    // Also keeps the modulo below from dividing by zero.
    if (total < 1) return 0;
    if (!InList(sg_iCameraIndex))
        sg_iCameraIndex = arrow == 1 ? 0 : total - 1;
    else
        sg_iCameraIndex = (sg_iCameraIndex + (arrow == 1 ? 1 : total - 1)) % total;
    return MonitorViewGetCurAddr();
}

int MonitorViewWindow(HWND hosting, int wparam, int) {
    return RunPageDialog(hosting, MonitorViewWindowProc, wparam);
}
