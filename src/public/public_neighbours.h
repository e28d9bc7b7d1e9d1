// src/public/public_neighbours.h — what the services call in the libraries above them, handed
// over once at start-up, before any thread runs (SetApplicationHooks). Until then each does what
// its default says.
#pragma once
#include <cstdint>

#include "minigui.h"
#include "system_state.h"

struct PUBLIC_NEIGHBOURS {
    // The bus: the phone thread's system state; none: idle, no call to keep the sounds from.
    int (*getSystemState)() = [] { return static_cast<int>(SYSTEM_IDLE); };
    // The bus: a window-open request to the phone thread; none: nothing sent (-1).
    int (*sendDesktopMsgToPhoneThr)(int length, const std::uint8_t* bytes) = [](int, const std::uint8_t*) {
        return -1;
    };
    // The bus: a command for the bus interface; none: nothing sent (-1).
    int (*sendIntraCmd)(const std::uint8_t* bytes, std::uint16_t length) = [](const std::uint8_t*,
                                                                              std::uint16_t) { return -1; };
    // The system UI: the pages' message box; none: nothing shown (0, as for a refused box).
    int (*messageBoxEx)(HWND hParentWnd, const char* title, const char* text, int kind, int buttons,
                        int timeout,
                        int seconds) = [](HWND, const char*, const char*, int, int, int, int) { return 0; };
};
void Public_SetNeighbours(const PUBLIC_NEIGHBOURS& neighbours);
const PUBLIC_NEIGHBOURS& PublicNeighbours();
