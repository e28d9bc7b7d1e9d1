// src/intercom/addrlist_page.h — the setting page of an address list and its entry dialog, one
// family for the intercom (call-out) and the actuator (relay) lists: a list of name and address
// with Add, Delete, Adjust and Back, and a dialog where an entry's address, name and (intercom)
// call type are set and checked before the store keeps them. What the two members differ in is
// their ADDRLIST_PAGE_KIND.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "minigui.h"

// The entry dialog's task: iMode 0 add, 1 adjust entry iIndex.
struct LIST_ENTRY_PARAM {
    int iMode;
    int iIndex;
};

constexpr int ADDRLIST_PAGE_CAPACITY = 32;  // rows of the largest member
constexpr int ENTRY_NAME_SIZE = 257;

// The store operations a member edits its list with.
struct ADDRLIST_PAGE_STORE {
    int (*total)();
    int (*getMisc)(std::int16_t index, std::int32_t* address, std::int32_t* type, char* name);
    int (*add)(std::int32_t address, std::int32_t type, const char* name);
    int (*modify)(std::int16_t index, const char* name, std::int32_t address, std::int32_t type);
    int (*del)(std::int16_t index);
    int (*check)(std::int32_t address, const char* name, int editing, std::int16_t index);
};

struct ADDRLIST_PAGE_KIND {
    int pageWindow, entryWindow;  // window-list ids
    int capacity;
    int maxAddress;       // addresses 1..maxAddress
    int titleText;        // the page's title after "SYSTEM SETTINGS"
    int nameLabelText;    // above the dialog's name field
    int defaultNameText;  // "<text> <position + 1>" names an entry without its own
    bool callType;        // the Type column and the dialog's call-type select box
    int savedMessage;     // the dialog tells the page a stored entry
    RECT addressLabel, addressField;
    ADDRLIST_PAGE_STORE store;
};

// A member's page and dialog state: one page and one dialog of a member at a time.
struct ADDRLIST_PAGE {
    const ADDRLIST_PAGE_KIND& kind;
    std::array<int, ADDRLIST_PAGE_CAPACITY> rows{};  // row i's list-view handle
    char initialName[ENTRY_NAME_SIZE] = "";
    char currentName[ENTRY_NAME_SIZE] = "";
    int mode = 0;
};

// Runs the member's page modally over `host`; returns when it has closed.
int AddrListSettingPage(ADDRLIST_PAGE& page, HWND host);
// Runs the member's entry dialog modally over `owner` (the page).
void AddrListEntryDialog(ADDRLIST_PAGE& page, HWND owner, int mode, int index);
// The list's rows made equal to the member's store, row k showing entry k (name or default name,
// address, call-type icon); `rows` keeps the rows' handles.
void AddrListShowRows(const ADDRLIST_PAGE_KIND& kind, HWND list, int* rows);
// The entry dialog's address: the label (its text id), the field and the numeric keypad typing
// into it; the field's handle. The black list's dialog shares them.
constexpr int ADDRLIST_ADDRESS_TEXT_SIZE = 257;
constexpr int ADDRLIST_ADDRESS_FIELD_ID = 10026;
HWND AddrListCreateAddressField(HWND dlg, const RECT& label, int labelText, const RECT& field,
                                const RECT& keys);
// The address typed into the field (its text into `text`, ADDRLIST_ADDRESS_TEXT_SIZE bytes): an
// empty field says "Please input address!", a number outside 1..maxAddress "Please input right
// address!" (ERROR boxes) and gives 0.
std::int32_t AddrListReadAddress(HWND dlg, int maxAddress, char* text);
// The name of an entry without its own at `position` of a list whose entries are called
// `defaultNameText`: "<text> <position + 1>", as the language reads it (JoinInReadingOrder).
std::string AddrListDefaultName(int defaultNameText, int position);
// The member's default name for `position` into `out`.
void AddrListDefaultName(const ADDRLIST_PAGE_KIND& kind, int position, char* out, std::size_t size);
