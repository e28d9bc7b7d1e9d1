// src/relay/relay_ui.cpp — the actuator window "SWITCH ACTUATOR": the relay list by name and
// address; "Activate" hands the selected actuator to the call logic, which switches it on the
// Keltix bus. The window never changes the list.
#include <array>

#include "desktop.h"
#include "langtext.h"
#include "listview.h"
#include "newwin.h"
#include "phonecall.h"
#include "relay.h"
#include "statusbar.h"
#include "uiservices.h"
#include "winlist.h"

namespace {

constexpr int kTextName = 313;
constexpr int kTextAddress = 314;
constexpr int kTextTitle = 326;
constexpr int kTextActivate = 329;
constexpr int kTextEmptyHint = 330;
constexpr int kRelayCapacity = 10;
constexpr int kActuatorCommand = 2;
constexpr LISTVIEW_COLUMN kColumns[] = {{433, kTextName}, {100, kTextAddress}};
constexpr int kHeadings[] = {kTextName, kTextAddress};
constexpr int kHeadingX[] = {6, 439};

// One static array serves every opening of the page, so its address stays fixed. RelayUiPage hands
// that address to a page definition that is built only once.
std::array<int, kRelayCapacity>& rowHandles() {
    static std::array<int, kRelayCapacity> rows{};
    return rows;
}

// The handles outlive the window, so they are zeroed before the rows are shown. Otherwise slots
// past the last relay could still hold handles from an earlier opening.
void FillRelayUiList(HWND page) {
    const HWND list = GetDlgItem(page, IDC_LISTPAGE_LIST);
    rowHandles().fill(0);
    ShowRelayRows(list, rowHandles().data());
    ListViewSelectFirstRow(list);
}

void DealRelayUiCmd(HWND page, WPARAM id) {
    // Other command ids are left to ListPageProc, which receives the message after this function
    // in any case.
    if (id != IDC_LISTPAGE_ACTION) return;
    const int index =
        ListViewSelectedRow(GetDlgItem(page, IDC_LISTPAGE_LIST), rowHandles().data(), kRelayCapacity);
    // A negative index means that no row is selected, as with an empty list, and nothing is
    // switched.
    if (index < 0) return;
    SetSTLight(1);
    const std::int32_t address = RelayGetAddr(static_cast<std::int16_t>(index));
    // The low byte of the address goes into bits 8 to 15 and the command into the low byte:
    // address 5 gives 0x0502. Higher address bits are masked off, so 0x105 gives 0x0502 as well.
    phone_call(0, CALL_CMD_CAMERA, (address & 0xFF) << 8 | kActuatorCommand);
}

const LISTPAGE& RelayUiPage() {
    static const LISTPAGE def =
        MakeListPage(IDW_RELAYUI, kTextTitle, kHeadings, kHeadingX, rowHandles().data());
    return def;
}

LRESULT RelayUiProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(page, IDW_RELAYUI, TYPE_FUNCWIN);
            CreateListPageControls(page, kTextActivate, RelayGetTotal(), kTextEmptyHint);
            break;
        case MSG_INITDIALOG:
            // The columns have to exist before FillRelayUiList puts cells into them.
            PrepareListPageList(GetDlgItem(page, IDC_LISTPAGE_LIST), kColumns, std::size(kColumns));
            FillRelayUiList(page);
            break;
        case MSG_COMMAND:
            DealRelayUiCmd(page, wParam);
            break;
        default:
            break;
    }
    // No case above returns early, so the shared list page code sees each message after the local
    // work is done.
    return ListPageProc(page, message, wParam, lParam, RelayUiPage());
}

}  // namespace

int RelayUi(HWND hosting, int value, int) {
    RunPageDialog(hosting, RelayUiProc, value);
    return 0;
}
