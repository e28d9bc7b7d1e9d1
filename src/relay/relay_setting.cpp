// src/relay/relay_setting.cpp — the SWITCH ACTUATOR page and the actuator entry dialog: the relay
// list's member of the address-list page family.
#include "addrlist_page.h"
#include "relay.h"
#include "winlist.h"

namespace {

constexpr int kTextActuatorTitle = 326;
constexpr int kTextSwitchActuator = 327;
constexpr int kTextActuator = 328;
constexpr int kMaxActuatorAddress = 199;

// The capacity matches the 10 given to the store in relay.cpp and the 10 slots ShowRelayRows
// expects, so change them together.
const ADDRLIST_PAGE_KIND kRelayPage{
    .pageWindow = IDW_RELAYSETTING,
    .entryWindow = IDW_RELAYENTRY,
    .capacity = 10,
    .maxAddress = kMaxActuatorAddress,
    .titleText = kTextActuatorTitle,
    .nameLabelText = kTextSwitchActuator,
    .defaultNameText = kTextActuator,
    .callType = false,
    .savedMessage = MSG_RELAY_ENTRY_SAVED,
    .addressLabel = {210, 42, 396, 71},
    .addressField = {205, 72, 396, 132},
    .store = {RelayGetTotal, RelayGetMisc, Relay_AddRecord, Relay_ModifyRecordEx, Relay_Del, RelayCheckItem},
};

// One object for page and dialog, so GetRelayEntryName reads the name from the object the dialog
// was given.
ADDRLIST_PAGE& page() {
    static ADDRLIST_PAGE p{kRelayPage};
    return p;
}

}  // namespace

int RelaySetting(HWND host, int, int) {
    return AddrListSettingPage(page(), host);
}

void RelayEntryDialog(HWND owner, int mode, int index) {
    AddrListEntryDialog(page(), owner, mode, index);
}

const char* GetRelayEntryName() {
    return page().currentName;
}

// Needs only the constant description, not the page object.
void ShowRelayRows(HWND list, int* rows) {
    AddrListShowRows(kRelayPage, list, rows);
}
