// src/systemui/phoneui/phonewin.h — the call window that is open now, for the call logic.
#pragma once
#include <cstdint>

// The handle of the open incoming-call, manual-call or call-out window; 0 when none is open.
std::uintptr_t GetPhoneWindow();
