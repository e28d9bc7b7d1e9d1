// src/relay/relay.h — the relay (actuator) list: up to 10 switch actuators, kept in
// "relay_list.dat" (addrlist.h). Operations as the call-out list's (intercom.h).
#pragma once
#include <cstdint>

#include "addrlist_file.h"
#include "minigui.h"

int RelayInit();  // loads the list; 1, or 0
void RelayDeInit();
int Relay_AddRecord(std::int32_t address, std::int32_t type, const char* name);
int Relay_Del(std::int16_t index);
int Relay_DelAll();
int Relay_ModifyRecord(std::int16_t index, const char* name);
int Relay_ModifyRecordEx(std::int16_t index, const char* name, std::int32_t address, std::int32_t type);
int RelayGetTotal();
int RelayGetMisc(std::int16_t index, std::int32_t* address, std::int32_t* type, char* name);
const char* RelayGetName(std::int16_t index);
std::int32_t RelayGetAddr(std::int16_t index);
int RelayCheckItem(std::int32_t address, const char* name, int editing, std::int16_t index);
int RelaySetUiNotifyCallback(int (*callback)(int), int value);
void RelayUiNotify();

// The SWITCH ACTUATOR page over `host`; returns when it has closed.
int RelaySetting(HWND host, int value, int unused);
// The actuator entry dialog over the page: mode 0 adds, 1 adjusts entry `index`.
void RelayEntryDialog(HWND owner, int mode, int index);
// The relay list in a list view's rows (name, address), as both actuator pages show it; `rows`
// (10 slots) keeps the rows' handles.
void ShowRelayRows(HWND list, int* rows);
const char* GetRelayEntryName();  // the entry dialog's current name
// The entry dialog to its page after a store: wParam the mode, lParam the index.
constexpr int MSG_RELAY_ENTRY_SAVED = 3515;

// The relay window, opened by request (RequestNewWindow).
int RelayUi(HWND hosting, int wparam, int pos);
