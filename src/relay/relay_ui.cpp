// src/relay/relay_ui.cpp — the actuator window "SWITCH ACTUATOR": the relay list by name and
// address; "Activate" hands the selected actuator to the call logic, which switches it on the
// Keltix bus. The window never changes the list.
#include <array>
#include <cstdio>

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
constexpr int kTextActuator = 328;
constexpr int kTextActivate = 329;
constexpr int kTextEmptyHint = 330;
constexpr int kRelayCapacity = 10;
constexpr int kActuatorCommand = 2;
constexpr LISTPAGE_COLUMN kColumns[] = {{433, kTextName, 6}, {100, kTextAddress, 439}};

std::array<int, kRelayCapacity>& rowHandles() {
    static std::array<int, kRelayCapacity> rows{};
    return rows;
}

void FillRelayUiList(HWND page) {
    const HWND list = GetDlgItem(page, IDC_LISTPAGE_LIST);
    SendMessage(list, MSG_FREEZECTRL, 1, 0);
    auto& rows = rowHandles();
    rows.fill(0);
    const int total = std::min(RelayGetTotal(), kRelayCapacity);
    for (int i = 0; i < total; ++i) {
        rows[static_cast<std::size_t>(i)] = AddListPageRow(list, i);
        std::int32_t address = 0, type = 0;
        char name[ADDRLIST_NAME_FIELD + 1] = "";
        RelayGetMisc(static_cast<std::int16_t>(i), &address, &type, name);
        char text[ADDRLIST_NAME_FIELD + 32];
        if (name[0] == '\0')
            std::snprintf(text, sizeof text, "%s %d", GetText(kTextActuator), i + 1);
        else
            std::snprintf(text, sizeof text, "%s", name);
        SetListPageCell(list, i, 0, text, nullptr);
        char number[16];
        std::snprintf(number, sizeof number, "%03d", address);
        SetListPageCell(list, i, 1, number, nullptr);
    }
    SendMessage(list, MSG_FREEZECTRL, 0, 0);
    SelectFirstListPageRow(list);
}

void DealRelayUiCmd(HWND page, WPARAM id) {
    if (id != IDC_LISTPAGE_ACTION) return;
    const int index =
        SelectedListPageRow(GetDlgItem(page, IDC_LISTPAGE_LIST), rowHandles().data(), kRelayCapacity);
    if (index < 0) return;
    SetSTLight(1);
    const std::int32_t address = RelayGetAddr(static_cast<std::int16_t>(index));
    phone_call(0, CALL_CMD_CAMERA, (address & 0xFF) << 8 | kActuatorCommand);
}

const LISTPAGE& RelayUiPage() {
    static const LISTPAGE def{IDW_RELAYUI, kTextTitle, kColumns, std::size(kColumns), rowHandles().data()};
    return def;
}

LRESULT RelayUiProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(page, IDW_RELAYUI, TYPE_FUNCWIN);
            CreateListPageControls(page, kTextActivate, RelayGetTotal(), kTextEmptyHint);
            break;
        case MSG_INITDIALOG:
            PrepareListPageList(GetDlgItem(page, IDC_LISTPAGE_LIST), kColumns, std::size(kColumns));
            FillRelayUiList(page);
            break;
        case MSG_COMMAND:
            DealRelayUiCmd(page, wParam);
            break;
        default:
            break;
    }
    return ListPageProc(page, message, wParam, lParam, RelayUiPage());
}

}  // namespace

int RelayUi(HWND hosting, int value, int) {
    RunPageDialog(hosting, RelayUiProc, value);
    return 0;
}
