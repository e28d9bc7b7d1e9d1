// src/systemui/phoneui/phonewin.h — the call window that is open now, for the call logic.
#pragma once
#include <cstdint>

// The handle of the open incoming-call, manual-call or call-out window; 0 when none is open.
std::uintptr_t GetPhoneWindow();
// The call window's state: 0 none open, 1 the incoming-call window rings, others its phases.
int GetPhoneUiState();
// What the programmable key does: 0 none, else kind + 1 with the entry's address and call type.
struct CUSTOM_KEY_ACTION {
    int kind;     // 0 second lock, 1 guard unit, 2 call-out entry, 3 switch actuator
    int address;  // the entry's address
    int calltype;
};
int GetCustomKeyAction(CUSTOM_KEY_ACTION* action);
