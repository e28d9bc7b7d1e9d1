// src/testmode/testmode_neighbours.cpp
#include "testmode_neighbours.h"

#include "osa_handover.h"

// Keeps one table of calls, replaced as a whole by the setter and read by reference.
void TestMode_SetNeighbours(const TESTMODE_NEIGHBOURS& given) {
    HandedOver<TESTMODE_NEIGHBOURS>() = given;
}

const TESTMODE_NEIGHBOURS& TestModeNeighbours() {
    return HandedOver<TESTMODE_NEIGHBOURS>();
}
