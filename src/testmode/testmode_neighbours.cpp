// src/testmode/testmode_neighbours.cpp
#include "testmode_neighbours.h"

namespace {

TESTMODE_NEIGHBOURS& neighbours() {
    static TESTMODE_NEIGHBOURS n;
    return n;
}

}  // namespace

void TestMode_SetNeighbours(const TESTMODE_NEIGHBOURS& given) {
    neighbours() = given;
}

const TESTMODE_NEIGHBOURS& TestModeNeighbours() {
    return neighbours();
}
