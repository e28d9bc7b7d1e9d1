// src/intercom/intercom.h — the call-out (intercom) list: up to 32 indoor stations the resident
// calls, kept in "call_out_list.dat" (addrlist.h). Entry type 0 is an external station (address
// 1..250), type 1 the internal call (address 0).
#pragma once
#include <cstdint>

#include "addrlist_file.h"
#include "minigui.h"

int CallOutInit();  // loads the list; 1, or 0 (also when it is loaded already)
void CallOutDeInit();
int CallOut_AddRecord(std::int32_t address, std::int32_t type, const char* name);
int CallOut_Del(std::int16_t index);
int CallOut_DelAll();
// The name changes only to a non-empty one; the list is saved in any case.
int CallOut_ModifyRecord(std::int16_t index, const char* name);
int CallOut_ModifyRecordEx(std::int16_t index, const char* name, std::int32_t address, std::int32_t type);
int CallOutGetTotal();
// Copies the entry; `name` holds at least 145 bytes.
int CallOutGetMisc(std::int16_t index, std::int32_t* address, std::int32_t* type, char* name);
const char* CallOutGetName(std::int16_t index);
std::int32_t CallOutGetAddr(std::int16_t index);
std::int32_t CallOutGetType(std::int16_t index);
// 1 for a null name; 2 when the address is negative or another entry has it (with `editing`,
// the entry at `index` is left out); else 0. The Ex form compares address and type together.
int CallOutCheckItem(std::int32_t address, const char* name, int editing, std::int16_t index);
int CallOutCheckItemEx(std::int32_t type, std::int32_t address, const char* name, int editing,
                       std::int16_t index);
// The stored name of the first entry with this address and type (an internal entry answers
// every internal lookup); null when none matches or the deciding entry has no name.
const char* CallOutGetNameByAddr(std::int32_t address, std::int32_t type);
int SetUiNotifyCallback(int (*callback)(int), int value);
void UiNotify();

// The call-type icons of the intercom lists: [0] external, [1] internal.
extern BITMAP s_CallAddrTypeBmp[2];
void LoadCallAddrTypeBmp();
void UnloadCallAddrTypeBmp();

// The INTERCOM SETTING page over `host`; returns when it has closed.
int IntercomSetting(HWND host, int value, int unused);
// The call-out entry dialog over the page: mode 0 adds, 1 adjusts entry `index`.
void CallOutEntryDialog(HWND owner, int mode, int index);
// The entry dialog's current name (the name field's text).
const char* GetCallOutEntryName();
// The call-out list in a list view's rows (name, address, call-type icon), as both intercom pages
// show it; `rows` (32 slots) keeps the rows' handles.
void ShowCallOutRows(HWND list, int* rows);
// The entry dialog to its page after a store: wParam the mode, lParam the index.
constexpr int MSG_CALLOUT_ENTRY_SAVED = 3514;

// The intercom window, opened by request (RequestNewWindow).
int IntercomWindow(HWND hosting, int wparam, int pos);
