// src/intercom/intercom_setting.cpp — the INTERCOM SETTING page and the call-out entry dialog:
// the call-out list's member of the address-list page family.
#include "addrlist_page.h"
#include "intercom.h"
#include "winlist.h"

namespace {

// Configures the shared address-list pages for the call-out list. The constant page kind carries
// the texts, limits, layout and store functions, and the entry points pass it on, so the shared
// code works on this list through that table.
constexpr int kTextIntercom = 309;
constexpr int kTextIntercomSetting = 312;
constexpr int kMaxStationAddress = 250;

const ADDRLIST_PAGE_KIND kIntercomPage{
    .pageWindow = IDW_INTERCOM,
    .entryWindow = IDW_CALLOUTENTRY,
    .capacity = 32,
    .maxAddress = kMaxStationAddress,
    .titleText = kTextIntercomSetting,
    .nameLabelText = kTextIntercom,
    .defaultNameText = kTextIntercom,
    .callType = true,
    .savedMessage = MSG_CALLOUT_ENTRY_SAVED,
    .addressLabel = {434, 42, 595, 71},
    .addressField = {429, 72, 595, 131},
    .store = {CallOutGetTotal, CallOutGetMisc, CallOut_AddRecord, CallOut_ModifyRecordEx, CallOut_Del,
              CallOutCheckItem},
};

// The same object serves the page and the entry dialog, so GetCallOutEntryName reads the state
// they work on.
ADDRLIST_PAGE& page() {
    static ADDRLIST_PAGE p{kIntercomPage};
    return p;
}

}  // namespace

int IntercomSetting(HWND host, int, int) {
    return AddrListSettingPage(page(), host);
}

void CallOutEntryDialog(HWND owner, int mode, int index) {
    AddrListEntryDialog(page(), owner, mode, index);
}

const char* GetCallOutEntryName() {
    return page().currentName;
}

void ShowCallOutRows(HWND list, int* rows) {
    AddrListShowRows(kIntercomPage, list, rows);
}
