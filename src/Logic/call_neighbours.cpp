// src/Logic/call_neighbours.cpp
#include "call_neighbours.h"

#include "osa_handover.h"

// Replaces the whole table, so a hook left unset in given reverts to its default.
void Call_SetNeighbours(const CALL_NEIGHBOURS& given) {
    HandedOver<CALL_NEIGHBOURS>() = given;
}

const CALL_NEIGHBOURS& CallNeighbours() {
    return HandedOver<CALL_NEIGHBOURS>();
}
