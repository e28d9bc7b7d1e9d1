// src/public/system_state.h — the station's coarse mode, which the phone thread keeps
// (SetSystemState) and the services read to keep sounds and windows out of a call.
#pragma once

enum SYSTEM_STATE_E : int {
    SYSTEM_BLOCKED = 0,
    SYSTEM_IDLE = 1,
    SYSTEM_IN_CALL = 2,
    SYSTEM_MONITOR = 3,
    SYSTEM_MONITOR_TALK = 4,
    SYSTEM_STATE_5 = 5,
    SYSTEM_PRE_CALL = 6,
};
