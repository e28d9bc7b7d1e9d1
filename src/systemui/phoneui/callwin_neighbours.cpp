// src/systemui/phoneui/callwin_neighbours.cpp
#include "callwin_neighbours.h"

namespace {

CALLWIN_NEIGHBOURS& neighbours() {
    static CALLWIN_NEIGHBOURS n;
    return n;
}

}  // namespace

void CallWin_SetNeighbours(const CALLWIN_NEIGHBOURS& given) {
    neighbours() = given;
}

const CALLWIN_NEIGHBOURS& CallWinNeighbours() {
    return neighbours();
}
