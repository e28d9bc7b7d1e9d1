// src/systemui/phoneui/callwin_neighbours.cpp
#include "callwin_neighbours.h"

#include "osa_handover.h"

// Stores and returns the call windows' hooks in one shared HandedOver slot, replaced whole.
void CallWin_SetNeighbours(const CALLWIN_NEIGHBOURS& given) {
    HandedOver<CALLWIN_NEIGHBOURS>() = given;
}

const CALLWIN_NEIGHBOURS& CallWinNeighbours() {
    return HandedOver<CALLWIN_NEIGHBOURS>();
}
