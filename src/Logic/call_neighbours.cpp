// src/Logic/call_neighbours.cpp
#include "call_neighbours.h"

namespace {

CALL_NEIGHBOURS& neighbours() {
    static CALL_NEIGHBOURS n;
    return n;
}

}  // namespace

void Call_SetNeighbours(const CALL_NEIGHBOURS& given) {
    neighbours() = given;
}

const CALL_NEIGHBOURS& CallNeighbours() {
    return neighbours();
}
